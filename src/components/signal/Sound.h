#pragma once
// The sound module: plays a wave file on every falling edge of its input, without waiting.

#include "core/model/GrundBT.h"

#include <memory>

class TSoundPlayer;

class TBTSound : public TGrundBT {
public:
    TV_CLASS_NAME(TBTSound)
    TBTSound();
    ~TBTSound() override;
    static const TComponentDescription Description;

    static constexpr int MaxFileName = 255;

    QString FileName;        // at most 255 characters
    QString PlayName;        // the file of the current run, taken at the start
    bool LastLevel = false;  // level of "|E" in the previous step

    void Paint(TCanvas& canvas) override;
    // The file name as a raw short string of at most 255 characters; the dialog's file row
    // stays its own.
    void DescribeSettings(TSettingsFields& fields) override;
    // The stored name is looked up among the data files.
    void ReadData(TReader& reader, uint8_t version) override;
    int EditProperties() override;
    QString GetHint() const override;
    // Plays the sound the run's start asked for, in place of any sound playing; without one the
    // edge plays nothing.
    void Calculate() override;
    // The run's start: the file is handed to the player to be read away from the window, so
    // that the step only plays. The start waits for neither the reading nor the sound output:
    // an edge before either is done plays once both are. Without a sound output nothing plays
    // for the run, and a WAV of a format no sound module plays stays silent; the user is told
    // each once.
    void SimPrepare() override;
    void SimReset() override;

private:
    std::unique_ptr<TSoundPlayer> m_player;  // this run's sound; none without a sound output
    // Whether the component still lives when the sound output answers.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
