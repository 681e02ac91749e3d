#pragma once
// Records 1 to 16 inputs at a fixed sample period while "RUN" is high and "P/R" was high when
// "RUN" rose, and plays such a recording back on its outputs ("P/R" low), once or in a loop.
// The recording lies in a working file of the component (frames of one 4-byte little-endian
// float per channel, no header) and can be saved to and loaded from a sample file.

#include "components/file/FileBlock.h"

#include <QFile>

class TBTSampler : public TBTFileBlock {
public:
    TV_CLASS_NAME(TBTSampler)
    TBTSampler();
    ~TBTSampler() override;
    static const TComponentDescription Description;
    static constexpr int kMaxChannels = 16;
    enum { InRun, InPlayRecord, InFirstChannel };

    int32_t Channels = 4;
    int32_t PeriodMs = 1000;
    bool Loop = true;
    bool RecordToFile = false;
    QString SampleFile;            // "Data/SAMPLE.SMP" in the program folder

    // The working file (a temporary file of the component's own, deleted with it unless the
    // user was told that it holds a recording).
    const QString& WorkingFile() const { return m_workingFile; }
    bool Active() const { return m_active; }
    bool Recording() const { return m_recording; }

    // The channel count, the period (brought into 1 .. 1000 ms), the two options and the
    // sample file; the channel count read sets the pins.
    void DescribeSettings(TSettingsFields& fields) override;
    void ReadData(TReader& reader, uint8_t version) override;
    int EditProperties() override;
    QString GetHint() const override;
    void Calculate() override;
    void SimReset() override;
    void SimEnd() override;
    void NameInputs() override;
    void NameOutputs() override;
    void CheckStoredPins(int32_t inputs, int32_t outputs) const override;

private:
    void SetChannelCount(int32_t channels);
    void ShowState(bool playRecord);
    // Copies the working file to the sample file (the old sample file stays when that fails,
    // and the user is told where the recording is kept). A recording that lost frames is not
    // copied: the user is told that the sample file stays and where what was recorded is kept.
    // Either is told once a run; every such recording is kept.
    void Save();
    // Keeps the recording where the user finds it after the program ends: a copy under a new
    // name in the program's Data folder. When no copy can be made there, the working file
    // itself is the user's from now on: it stays when the component goes, and the next
    // recording or load takes a new one. Returns the file that holds the recording.
    QString KeepRecording();
    // A fresh, empty working file of the component's own (empty name when none can be made).
    void MakeWorkingFile();
    // Before the working file is written anew: a kept one is left to the user.
    void TakeNewWorkingFileIfKept();
    // Copies the sample file into the working file (which stays when the sample is unreadable).
    void Load();
    void PlayFrame(bool playRecord);
    // Appends a frame to the recording; a frame that does not fit is cut off and told.
    void WriteFrame(const char* frame, qint64 size);
    // The recording misses frames from here on: remembered for Save and told.
    void LoseFrames(const QString& reason);

    QString m_workingFile;
    bool m_workingFileKept = false;  // the user was told it holds a recording: never deleted
    QFile m_stream;
    bool m_lastRun = false;
    bool m_active = false;
    bool m_recording = false;
    bool m_sampleNow = false;      // the first sample is taken in the step "RUN" changed
    int64_t m_lastSample = 0;
    qint64 m_recordedBytes = 0;    // whole frames in the working file
    QString m_lostReason;          // why the recording misses frames; empty while it is whole
};
