#pragma once
// The media player component: plays ("|RUN"), stops ("|STP") and rewinds to its position
// input ("|RST") its media player element on falling edges; a change of the position input
// ("POS", per cent of the length) seeks at once; the "POS" output is the position in per cent
// of the length (0 without a medium).

#include "components/panel/PanelComponent.h"

class TMediPlayer;

class TBTMediaPlayer : public TBTPanelComponent {
public:
    TV_CLASS_NAME(TBTMediaPlayer)
    TBTMediaPlayer();
    ~TBTMediaPlayer() override;
    static const TComponentDescription Description;

    bool PrevRun = false, PrevStop = false, PrevReset = false;
    Extended LastPosition = 0;   // the position input last applied

    void Calculate() override;
    void SimReset() override;
    void Paint(TCanvas& canvas) override;
    // Stops and seeks to the position input, unlimited (the element's "= RST" hotkey).
    void SeekToInput();
    // The element's media file, for the compile command.
    QString GetMediaFileName() const;

private:
    TMediPlayer* Element() const;
};
