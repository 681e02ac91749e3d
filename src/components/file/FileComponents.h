#pragma once
// Circuit access to files: the byte reader (one byte per falling clock on "D0".."D7"), the byte
// writer (one byte per rising clock appended) and the line reader (the line with index "i").
// The byte components open their file only for the moment of each access.

#include "components/file/FileBlock.h"

#include <QStringList>

// File name, settings dialog and hint shared by the three.
class TBTFileAccess : public TBTFileBlock {
public:
    TV_CLASS_NAME(TBTFileAccess)

    QString FileName;

    // The file name as a String; the dialog's file row stays its own.
    void DescribeSettings(TSettingsFields& fields) override;
    int EditProperties() override;
    QString GetHint() const override;

protected:
    TBTFileAccess(const TComponentDescription& description, QString fileName, bool saveRow);
    // Runs when the settings dialog closes.
    virtual void DialogClosed() {}

private:
    bool m_saveRow;
};

class TBTFileRead : public TBTFileAccess {
public:
    TV_CLASS_NAME(TBTFileRead)
    TBTFileRead();
    static const TComponentDescription Description;
    enum { InClock, InReset };
    enum { OutEof };  // at the bottom; "D0" at the top

    int64_t Position = 0;

    void Calculate() override;
    void SimReset() override;

private:
    void SetByte(int byte);

    bool m_lastClock = false;
    bool m_lastReset = true;
    bool m_reset = true;
};

class TBTFileWrite : public TBTFileAccess {
public:
    TV_CLASS_NAME(TBTFileWrite)
    TBTFileWrite();
    static const TComponentDescription Description;
    enum { InClock = 8, InReset };

    void Calculate() override;
    void SimReset() override;

private:
    // The name to write to: as stored, or resolved in the data folders when its folder does
    // not exist.
    QString Target();
    void Truncate();

    bool m_lastClock = false;
    bool m_lastReset = true;
    bool m_reset = true;
};

class TBTFileReadLine : public TBTFileAccess {
public:
    TV_CLASS_NAME(TBTFileReadLine)
    TBTFileReadLine();
    static const TComponentDescription Description;
    enum { InIndex, InReset };
    enum { OutEof, OutLine };  // drawn "$LN" on top
    // A larger file is not loaded (the list stays empty) and is reported once per run.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
    // A longer line keeps its first kMaxLineChars characters, reported once per run.
    static constexpr qsizetype kMaxLineChars = 65536;

    QStringList Lines;

    void Calculate() override;
    void SimReset() override;
    // Nothing: the file is read at the run's start and at "|RST" only, never at its end.
    void SimEnd() override;

private:
    void Load();

    bool m_lastReset = false;
    bool m_loadReported = false;
    bool m_longLineReported = false;
};
