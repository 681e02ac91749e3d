#pragma once
// What the file components share: a block whose symbol shows a caption at a given place, and
// the notice that a file could not be written.

#include "core/model/GrundBT.h"
#include "platform/FileIO.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a writer has told the user in this run: each file once, after the step, as a warning
// captioned with the writer's label.
class TWriteFailureNotice {
public:
    // Tells text unless something under key (a file name) was told already in this run.
    void Tell(const QString& key, const QString& text, const QString& caption);
    void Forget() { m_keys.clear(); }
    // "The file cannot be written (reason)." and that the run goes on.
    static QString WriteFailureText(const QString& fileName, const QString& reason);

private:
    QStringList m_keys;
};

class TBTFileBlock : public TGrundBT {
public:
    TV_CLASS_NAME(TBTFileBlock)
    void Paint(TCanvas& canvas) override;

    // Index of the k-th output from the top (outputs are drawn in reverse list order).
    int OutputFromTop(int k) const { return OutputCount - 1 - k; }

protected:
    // The caption's top left lies dx left of and dy above the body's centre.
    TBTFileBlock(const TComponentDescription& description, int dx, int dy);
    virtual QString Caption() const { return SymbolCaption(); }

    // The writes of the file components: the whole file replaced, or a whole record appended,
    // within a run only into the file its first write found or made (FileWrites::RunFile). A
    // failure keeps what the file held before and is told to the user (ReportWriteFailure).
    bool ReplaceFileChecked(const QString& fileName, const QByteArray& bytes);
    bool AppendChecked(const QString& fileName, const QByteArray& bytes);
    // Tells the user, once per run and file and after the step, that the file could not be
    // written; the run goes on.
    void ReportWriteFailure(const QString& fileName, const QString& reason);
    // Tells text about fileName to the user, once per run and file and after the step.
    void TellOnce(const QString& fileName, const QString& text);
    // At run start: every file is told again, and found anew.
    void ForgetWriteFailures();

private:
    int m_dx;
    int m_dy;
    TWriteFailureNotice m_told;
};

namespace FileWrites {
// The program's "Data" folder with a trailing '/', created when it is missing.
QString DataFolder();
// The file fileName stood for as this run's writers last left it, shared by every writer of that
// name: a run writes only into the files its first writes found or made, whatever is moved under
// their names meanwhile (a member's file in a group's folder).
TSeenFile* RunFile(const QString& fileName);
// At a run's start: every file is found anew.
void ForgetRunFiles();
// The name part of a path (after the last '/' or '\').
QString NamePart(const QString& path);
// A component's hint followed by a line with the name part of its file, when there is one.
QString HintWithFile(const QString& hint, const QString& path);
} // namespace FileWrites
