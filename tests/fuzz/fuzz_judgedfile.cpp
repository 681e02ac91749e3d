// A file this program would load, start, publish or hash, by a name from a project, the
// settings or a peer: the input's first line is the name (below a scratch folder that holds a
// file, a link to it, a pipe, a folder and a hidden folder), the rest the file's content. The
// name is opened once and judged by what was opened, under both rules and with links followed
// and refused; the content is hashed through the open file.

#include "FuzzSupport.h"

#include "platform/Context.h"
#include "platform/JudgedFile.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TFuzzReader hashed("a file opened, judged and hashed through its opening");
TFuzzReader throughLink("a name that is a link, judged where it leads");
TFuzzReader refused("a name refused with its reason");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    static const QString folder = [] {
        const QString made = Ctx().ProgramFolder + QStringLiteral("judged/");
        QDir().mkpath(made + QStringLiteral("folder"));
        QDir().mkpath(made + QStringLiteral(".hidden"));
        QFile::link(made + QStringLiteral("file"), made + QStringLiteral("link"));
        mkfifo(QFile::encodeName(made + QStringLiteral("pipe")).constData(), 0600);
        // The scratch folder lies in the shared temporary one, which counts as no other's.
        SetJudgeStopFolders({QDir::tempPath()});
        return made;
    }();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype end = input.indexOf('\n');
    const QString name = QString::fromUtf8(end < 0 ? input : input.left(end));
    const QByteArray content = end < 0 ? QByteArray() : input.mid(end + 1);
    for (const QString& stored : {QStringLiteral("file"), QStringLiteral(".hidden/file")}) {
        QFile file(folder + stored);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
    }
    // Below the scratch folder, though a name may climb out of it; only a file inside it is
    // hashed (a system file such as /proc/kcore would be read without end).
    const QString path = folder + name;
    static const QString inside = QFileInfo(folder).canonicalFilePath() + u'/';

    for (const TNameLinks links : {TNameLinks::Follow, TNameLinks::Refuse}) {
        const TOpenedFile opened = TOpenedFile::Open(path, links);
        if (opened.IsOpen()) {
            opened.OthersMayRead();
            opened.OthersMayReadAnyway();
        }
        for (const TJudgeRule rule : {TJudgeRule::Named, TJudgeRule::Installed}) {
            const TJudgedFile judged = TJudgedFile::Open(path, rule, links);
            if (judged.IsOpen() && judged.RealPath().startsWith(inside)
                && !judged.ContentHash().isEmpty()) {
                hashed.Reached();
                if (name == QStringLiteral("link") && judged.RealPath().endsWith(QStringLiteral("/file")))
                    throughLink.Reached();
            } else if (!judged.IsOpen() && !judged.Reason().isEmpty() && !judged.Missing()) {
                refused.Reached();
            }
        }
    }
    VisibleName(name);
    HasHiddenPart(path);
    FolderWrittenByNoOther(QFileInfo(path).path());
    boxes.Clear();
    return 0;
}
