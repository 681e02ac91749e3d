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
    // Plays the sound the run's start loaded, in place of any sound playing; without one the
    // edge plays nothing.
    void Calculate() override;
    // The run's start: the file is read and handed to the player here, so that the step only
    // plays. The start waits for no sound output: an edge before it answered plays once it has.
    // Without a sound output nothing plays; the user is told once.
    void SimPrepare() override;
    void SimReset() override;

private:
    std::unique_ptr<TSoundPlayer> m_player;  // made at the first start
    bool m_loaded = false;                   // the player holds this run's sound
    // Whether the component still lives when the sound output answers.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
