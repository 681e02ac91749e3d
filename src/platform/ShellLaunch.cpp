#include "platform/ShellLaunch.h"

#include "platform/CodeGate.h"
#include "platform/Context.h"
#include "platform/JudgedFile.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <optional>

namespace {

TLauncher& InstalledLauncher()
{
    static TLauncher launcher;
    return launcher;
}

bool IsAddress(const QString& file)
{
    return file.contains(QLatin1String("://"))
           || file.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
}

// The program to start: an executable file by its path, or a bare name found on the PATH.
QString ProgramOf(const QString& file, const QFileInfo& info)
{
    if (info.isFile() && info.isExecutable())
        return info.absoluteFilePath();
    if (!info.exists() && !file.contains(u'/') && !file.contains(u'\\'))
        return QStandardPaths::findExecutable(file);
    return QString();
}

bool OpenLocal(const QString& path)
{
    return OpenWithDesktop(QUrl::fromLocalFile(path));
}

// Starts the program as a judged file: a program that another user could have changed or put
// there is refused with the reason.
TLaunchResult StartJudged(const QString& program, const QStringList& arguments,
                          const QString& folder, QString* why)
{
    const TJudgedFile file = TJudgedFile::Open(program, TJudgeRule::Named);
    if (!file.IsOpen()) {
        if (why)
            *why = file.Reason();
        return TLaunchResult::Refused;
    }
    return StartDetachedProgram(file, arguments, folder, why) ? TLaunchResult::Done
                                                              : TLaunchResult::Failed;
}

} // namespace

TLaunchResult SystemLaunch(const TLaunchRequest& request, QString* why)
{
    const QString operation = request.Operation.trimmed().toUpper();
    const QString file = request.File.trimmed();
    if (file.isEmpty())
        return TLaunchResult::NotFound;
    if (IsAddress(file)) {
        if (!operation.isEmpty() && operation != QLatin1String("OPEN"))
            return TLaunchResult::Unsupported;
        return OpenWithDesktop(QUrl(file)) ? TLaunchResult::Done : TLaunchResult::Failed;
    }
    const QString path = ResolvePath(file);
    const QFileInfo info(path);
    if (operation.isEmpty() || operation == QLatin1String("OPEN")) {
        const QString program = ProgramOf(file, info);
        if (!program.isEmpty()) {
            const QString folder =
                request.Folder.isEmpty() ? QString() : ResolvePath(request.Folder);
            return StartJudged(program, SplitCommandLine(request.Parameters), folder, why);
        }
        if (!info.exists())
            return TLaunchResult::NotFound;
        return OpenLocal(path) ? TLaunchResult::Done : TLaunchResult::Failed;
    }
    if (operation == QLatin1String("EXPLORE")) {
        if (!info.exists())
            return TLaunchResult::NotFound;
        return OpenLocal(info.isDir() ? path : info.absolutePath()) ? TLaunchResult::Done
                                                                     : TLaunchResult::Failed;
    }
    if (operation == QLatin1String("PRINT")) {
        if (!info.isFile())
            return TLaunchResult::NotFound;
        const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
        if (lp.isEmpty())
            return TLaunchResult::Failed;
        return StartJudged(lp, {path}, QString(), why);
    }
    return TLaunchResult::Unsupported;
}

TLaunchResult Launch(const TLaunchRequest& request, QString* why)
{
    const TLauncher& launcher = InstalledLauncher();
    return launcher ? launcher(request) : SystemLaunch(request, why);
}

void SetLauncher(TLauncher launcher)
{
    InstalledLauncher() = std::move(launcher);
}

namespace {

std::function<bool()>& InstalledBrowserCheck()
{
    static std::function<bool()> check;
    return check;
}

// The first line a desktop tool prints, empty when it is missing or fails.
QString ToolAnswer(const QString& tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return QString();
    const std::optional<QByteArray> output =
        ProgramOutput(TJudgedFile::Open(program, TJudgeRule::Named), arguments, 3000);
    return output ? QString::fromLocal8Bit(*output).section(u'\n', 0, 0).trimmed() : QString();
}

} // namespace

bool WebBrowserConfigured()
{
    if (const auto& check = InstalledBrowserCheck())
        return check();
    if (!qEnvironmentVariable("BROWSER").trimmed().isEmpty())
        return true;
    return !ToolAnswer(QStringLiteral("xdg-settings"), {QStringLiteral("get"), QStringLiteral("default-web-browser")}).isEmpty()
           || !ToolAnswer(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                       QStringLiteral("x-scheme-handler/https")}).isEmpty();
}

void SetWebBrowserCheck(std::function<bool()> check)
{
    InstalledBrowserCheck() = std::move(check);
}

QString LaunchFailureText(TLaunchResult result, const TLaunchRequest& request, const QString& why)
{
    switch (result) {
    case TLaunchResult::Done:
        return QString();
    case TLaunchResult::Refused:
        return Lang3Q("\"%1\" wird nicht gestartet: %2", "\"%1\" is not started: %2",
                      "\"%1\" n'est pas lancé : %2")
            .arg(request.File, why);
    case TLaunchResult::NotFound:
        return Lang3Q("\"%1\" wurde nicht gefunden.", "\"%1\" was not found.",
                      "\"%1\" est introuvable.")
            .arg(request.File);
    case TLaunchResult::Unsupported:
        return Lang3Q("Die Aktion \"%2\" ist für \"%1\" nicht möglich.",
                      "The action \"%2\" is not possible for \"%1\".",
                      "L'action \"%2\" n'est pas possible pour \"%1\".")
            .arg(request.File, request.Operation);
    case TLaunchResult::Failed:
        break;
    }
    const QString text = Lang3Q("\"%1\" lässt sich nicht starten oder öffnen.",
                                "\"%1\" cannot be started or opened.",
                                "\"%1\" ne peut pas être démarré ou ouvert.")
                             .arg(request.File);
    return why.isEmpty() ? text : text + u'\n' + why;
}
