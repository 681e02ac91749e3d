/*
 * Gives file components a captioned symbol, checked writes and once-per-run notices. A write
 * passes the run's shared record of its file to the platform writer; on failure the reason goes to
 * the block's own notice list, which queues a message for after the step. ForgetWriteFailures
 * resets both and belongs before a run's first write.
 */
#include "components/file/FileBlock.h"

#include "components/signal/SignalSupport.h"
#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

#include <QDir>

#include <map>

TBTFileBlock::TBTFileBlock(const TComponentDescription& description, int dx, int dy)
    : m_dx(dx), m_dy(dy)
{
    Describe(description);
    SignalSupport::MakeBlock(*this, true);
}

void TBTFileBlock::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    canvas.Font.setItalic(false);
    canvas.Font.setBold(false);
    DrawMarkText(canvas, CenterX() - m_dx, CenterY() - m_dy, 36, Caption());
    canvas.Brush.Style = Qt::SolidPattern;
}

bool TBTFileBlock::ReplaceFileChecked(const QString& fileName, const QByteArray& bytes)
{
    QString reason;
    if (WriteWholeFile(fileName, bytes, &reason, TLinkPolicy::Follow, FileWrites::RunFile(fileName)))
        return true;
    ReportWriteFailure(fileName, reason);
    return false;
}

bool TBTFileBlock::AppendChecked(const QString& fileName, const QByteArray& bytes)
{
    QString reason;
    if (AppendToFile(fileName, bytes, &reason, FileWrites::RunFile(fileName)))
        return true;
    ReportWriteFailure(fileName, reason);
    return false;
}

void TBTFileBlock::ReportWriteFailure(const QString& fileName, const QString& reason)
{
    m_told.Tell(fileName, TWriteFailureNotice::WriteFailureText(fileName, reason), GetLabel());
}

// Shares its key list with ReportWriteFailure: after either has spoken about a file, further texts
// about that file stay silent until ForgetWriteFailures.
void TBTFileBlock::TellOnce(const QString& fileName, const QString& text)
{
    m_told.Tell(fileName, text, GetLabel());
}

void TBTFileBlock::ForgetWriteFailures()
{
    // The notices are this block's own, but the table cleared next serves the writers of all
    // blocks.
    m_told.Forget();
    FileWrites::ForgetRunFiles();
}

void TWriteFailureNotice::Tell(const QString& key, const QString& text, const QString& caption)
{
    if (m_keys.contains(key))
        return;
    m_keys << key;
    MessageBoxAfterStep(text, caption, mtWarning);
}

QString TWriteFailureNotice::WriteFailureText(const QString& fileName, const QString& reason)
{
    return CannotWriteText(fileName, reason) + u'\n' +
           Lang3Q("Die Simulation läuft weiter; was nicht geschrieben werden kann, geht verloren.",
                  "The simulation goes on; what cannot be written is lost.",
                  "La simulation continue ; ce qui ne peut pas être écrit est perdu.");
}

namespace FileWrites {

namespace {
std::map<QString, TSeenFile>& RunFiles()
{
    static std::map<QString, TSeenFile> files;
    return files;
}
} // namespace

TSeenFile* RunFile(const QString& fileName)
{
    // The key is the name as spelled, so writers share an entry only if they pass the same string.
    // The first request creates the entry.
    return RunFiles()[fileName].For(fileName);
}

void ForgetRunFiles()
{
    RunFiles().clear();
}

QString DataFolder()
{
    // Made by the walk, as every folder of a file written (a writer that cannot make it says so).
    const QString folder = ProgramPath(QStringLiteral("Data/"));
    // The '-' serves as a file name, making "Data" the folder to be ensured rather than the last
    // part of the path.
    EnsureFolderFor(folder + u'-');
    return folder;
}

QString NamePart(const QString& path)
{
    // Without a separator both searches give -1 and the whole text is returned; "a\b/c.txt" gives
    // "c.txt", and a trailing separator gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

QString HintWithFile(const QString& hint, const QString& path)
{
    const QString name = NamePart(path);
    return name.isEmpty() ? hint : hint + QLatin1Char('\r') + name;
}

} // namespace FileWrites
