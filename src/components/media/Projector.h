#pragma once
// The slide projector component: its input chooses the picture its projector element shows
// (the whole part of the level, 0 to 1000; 0 shows none).

#include "components/panel/PanelComponent.h"

class TProjektor;

class TBTProjektor : public TBTPanelComponent {
public:
    TV_CLASS_NAME(TBTProjektor)
    TBTProjektor();
    static const TComponentDescription Description;

    Extended LastLevel = -1.0L;   // the input level last applied

    void Calculate() override;
    void SimReset() override;
    void Paint(TCanvas& canvas) override;
    // The picture files of its element, for the compile command.
    QStringList PictureFiles() const;

private:
    TProjektor* Element() const;
};

// The slides symbol of the projector and the browser: three overlapping white cards.
void DrawSlidesSymbol(TCanvas& canvas, int cx, int cy);
