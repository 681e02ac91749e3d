#include "shell/tools/CompileCommand.h"

#include "components/file/FileComponents.h"
#include "components/file/Sampler.h"
#include "components/file/UserLibrary.h"
#include "components/media/Browser.h"
#include "components/media/MediaPlayer.h"
#include "platform/MediaProcess.h"
#include "components/media/Projector.h"
#include "components/signal/Sound.h"
#include "components/timing/Memory.h"
#include "core/circuit/Makro.h"
#include "core/board/Platine.h"
#include "core/board/StateFile.h"
#include "frontpanel/Design.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/elements/decor/Decor.h"
#include "frontpanel/elements/recorders/Tabelle.h"
#include "frontpanel/elements/recorders/YtRecorder.h"
#include "hardware/framework/device/BtHardware.h"
#include "hardware/framework/device/HardwareSettings.h"
#include "platform/CodeGate.h"
#include "platform/Context.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileIO.h"
#include "platform/IniFile.h"
#include "platform/JudgedFile.h"
#include "platform/MessageBox.h"
#include "platform/NameInFolder.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/WriteTurn.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/tools/CompiledFolder.h"
#include "shell/tools/CompiledProgramNames.h"
#include "ui/CompileWindow.h"
#include "ui/Formats.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QScopeGuard>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <thread>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QString WithSeparator(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder;
}

QString FileNameOnly(QString name)
{
    name.replace(u'\\', u'/');
    return name.mid(name.lastIndexOf(u'/') + 1);
}

QString NotCopiedText()
{
    return Lang3Q("*** NICHT KOPIERT ***", "*** NOT COPIED ***", "*** NON COPIE ***");
}

QString ErrorMark()
{
    return Lang3Q("*** FEHLER ***", "*** ERROR ***", "*** ERREUR ***");
}

// "4,29 GB", "100 MB", "0,9 MB" (French "Go", "Mo"): three digits at most, with the decimal
// sign of the program's language.
QString SizeText(qint64 bytes)
{
    const QLocale locale(Ctx().CurrentLanguage == 1 ? QLocale::English
                         : Ctx().CurrentLanguage == 2 ? QLocale::French : QLocale::German);
    const QString units[] = {Lang3Q("kB", "kB", "ko"), Lang3Q("MB", "MB", "Mo"),
                             Lang3Q("GB", "GB", "Go"), Lang3Q("TB", "TB", "To")};
    int scale = 0;  // of the units: 1000 ^ (scale + 1) bytes
    while (scale < 3 && bytes >= 999.5 * std::pow(1000.0, scale + 1))
        ++scale;
    return locale.toString(double(bytes) / std::pow(1000.0, scale + 1), 'g', 3) + u' '
           + units[scale];
}

// Copies source to target in a thread of its own while this thread keeps the windows answering
// (only the progress window takes input while it may be stopped); the bar shows done plus what
// is copied of total, and the progress window's Cancel stops the copy (*cancelled).
bool CopyAnswering(const TOpenedFile& source, const QString& target, qint64 done, qint64 total,
                   QString* reason, bool* cancelled)
{
    QObject context;  // where the copy's reports are handled: this thread
    std::atomic<bool> stop = ProgressCancelRequested();
    std::atomic<bool> finished = false;
    bool copied = false;
    QString why;
    std::thread worker([&] {
        int shown = -1;
        copied = CopyOpenedFile(source, target, &why, [&](qint64 bytes) {
            const int percent = total > 0 ? int((done + bytes) * 100 / total) : 100;
            if (percent != shown) {
                shown = percent;
                QMetaObject::invokeMethod(
                    &context, [percent] { ProgressSetPosition(percent); }, Qt::QueuedConnection);
            }
            return !stop;
        });
        finished = true;
        QMetaObject::invokeMethod(&context, [] {}, Qt::QueuedConnection);  // wakes the loop
    });
    const QEventLoop::ProcessEventsFlags events =
        QEventLoop::WaitForMoreEvents
        | (ProgressSink() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    while (!finished) {
        QCoreApplication::processEvents(events);
        if (ProgressCancelRequested())
            stop = true;
    }
    worker.join();
    QCoreApplication::sendPostedEvents(&context);
    *cancelled = !copied && stop;
    *reason = why;
    return copied;
}

} // namespace

QStringList CompileDataFiles(const TIOBauteil& component)
{
    QStringList files;
    if (const auto* sound = dynamic_cast<const TBTSound*>(&component)) {
        if (!sound->FileName.isEmpty())
            files << sound->FileName;
    } else if (const auto* memory = dynamic_cast<const TBTMemory*>(&component)) {
        if (memory->AutoLoad && !memory->FileName.isEmpty())
            files << memory->FileName;
    } else if (const auto* media = dynamic_cast<const TBTMediaPlayer*>(&component)) {
        if (!media->GetMediaFileName().isEmpty())
            files << media->GetMediaFileName();
    } else if (const auto* library = dynamic_cast<const TBTDLL*>(&component)) {
        if (!library->LibraryFile.isEmpty())
            files << library->LibraryFile;
    } else if (dynamic_cast<const TBTFileRead*>(&component)
               || dynamic_cast<const TBTFileReadLine*>(&component)) {
        const auto& reader = static_cast<const TBTFileAccess&>(component);
        if (!reader.FileName.isEmpty())
            files << reader.FileName;
    } else if (const auto* sampler = dynamic_cast<const TBTSampler*>(&component)) {
        // The default sample file exists only once something was saved to it.
        if (!sampler->SampleFile.isEmpty() && QFileInfo(FindDataFile(sampler->SampleFile)).isFile())
            files << sampler->SampleFile;
    } else if (const auto* projector = dynamic_cast<const TBTProjektor*>(&component)) {
        files << projector->PictureFiles();
    }
    return files;
}

QStringList CompileProgramFiles(const TIOBauteil& component)
{
    QStringList files;
    const QDir program(Ctx().ProgramFolder);
    if (dynamic_cast<const TBTBrowser*>(&component)) {
        const QString module = program.filePath(BrowserModuleName());
        if (QFileInfo::exists(module))
            files << module;
    } else if (dynamic_cast<const TBTMediaPlayer*>(&component)) {
        // The media process plays the copy's media from its folder as it plays this program's.
        if (QFileInfo::exists(MediaProgramFile()))
            files << MediaProgramFile();
    } else if (const auto* hardware = dynamic_cast<const TBTHardware*>(&component)) {
        if (hardware->Interface)
            for (const char* file : hardware->Interface->DeviceDescription().MakerFiles) {
                const QString path = program.filePath(QString::fromLatin1(file));
                if (QFileInfo::exists(path))
                    files << path;
            }
    }
    return files;
}

QStringList CompileElementFiles(const TFP_Element& element)
{
    QStringList files;
    if (const auto* logo = dynamic_cast<const TLogo*>(&element))
        files << logo->BildDatei;
    else if (const auto* chart = dynamic_cast<const TFPGraf*>(&element))
        files << chart->StartFile;
    else if (const auto* table = dynamic_cast<const TTabelle*>(&element))
        files << table->WordTemplate << table->ExcelTemplate;
    files.removeAll(QString());
    return files;
}

TCompileCommand::TCompileCommand(TCompiler& window, TProjectFiles& project, TPlatine& mainBoard)
    : ExecutableFile(QCoreApplication::applicationFilePath())
    , ProgramFolder(Ctx().ProgramFolder)
    , m_window(window)
    , m_project(project)
    , m_mainBoard(mainBoard)
{
}

TCompileCommand::~TCompileCommand() = default;

void TCompileCommand::Prepare()
{
    const QString title = m_project.ProjectFileName.isEmpty()
                              ? QString()
                              : QFileInfo(FileNameOnly(m_project.ProjectFileName)).completeBaseName().toUpper();
    m_window.FolderName = QStringLiteral("Compilation_") + title;
    if (Ctx().ProjectFolder.isEmpty())
        Ctx().ProjectFolder = ProgramFolder;
    // The project's folder as it is written (in another case it would be another folder), the
    // proposed folder's name in lower case.
    m_window.CompilePath->setText(WithSeparator(Ctx().ProjectFolder) + m_window.FolderName.toLower()
                                  + u'/');
    m_window.FileEdit->setText(title.isEmpty() ? QStringLiteral("compilation") : title.toLower());
    // A program of this system carries no extension.
    m_window.Label3->hide();
}

QStringList TCompileCommand::StatusLines() const
{
    QStringList lines;
    for (int i = 0; i < m_window.StatusLines->count(); ++i)
        lines << m_window.StatusLines->item(i)->text();
    return lines;
}

void TCompileCommand::AddLine(const QString& line)
{
    m_window.StatusLines->addItem(line);
    m_window.StatusLines->scrollToBottom();
}

void TCompileCommand::AppendToLine(const QString& text)
{
    const int last = m_window.StatusLines->count() - 1;
    if (last >= 0)
        m_window.StatusLines->item(last)->setText(m_window.StatusLines->item(last)->text() + text);
}

bool TCompileCommand::CompileButtonClick(bool start)
{
    m_window.StatusLines->clear();
    const QString path = m_window.CompilePath->text();
    if (!PrepareTargetFolder(path)) {
        AddLine(path + Lang3Q(" ... *** NICHT ERSTELLT ***", " ... *** NOT CREATED ***",
                              " ... *** NON CREE ***"));
        return false;
    }
    // The folder stays open until the program is started from it; a new folder not put in
    // place goes with it. Every box meanwhile names its files as the user knows them.
    const auto close = qScopeGuard([this] { m_folder.reset(); });
    const TScopedShownText shown([this](const QString& text) {
        return m_folder ? m_folder->ShownText(text) : text;
    });
    // The folder is there for the compile, with its two folders, before its line says OK.
    QString why;
    if (m_folder->MakeNew(&why)) {
        for (const char* name : {"Settings", "Data"})
            if (why.isEmpty() && ::mkdirat(m_folder->New().Handle(), name, 0755) != 0)
                why = CannotWriteText(m_folder->Shown(QString::fromLatin1(name)),
                                      SystemErrorText(errno));
    }
    if (!why.isEmpty()) {
        m_folder->Discard();
        AddLine(path + Lang3Q(" ... *** NICHT ERSTELLT ***", " ... *** NOT CREATED ***",
                              " ... *** NON CREE ***"));
        MessageBoxText(Lang3Q("Zielverzeichnis konnte nicht angelegt werden.\n",
                              "Error in creation of destination directory.\n",
                              "Erreur dans la création du dossier de destination.\n")
                           + why,
                       Lang3Q("Compiler", "Compiler", "Compilateur"), mbOK, mtError);
        return false;
    }
    AddLine(path + QStringLiteral(" ... OK"));
    const QString name = m_window.FileEdit->text();
    const QString program = PathInFolder(m_folder->PathOf(QString()), name);
    if (program.isEmpty())
        return Abort(CannotWriteText(m_folder->Shown(VisibleName(name))));
    if (!CompileProject(program))
        return false;
    if (start) {
        // The very file written, opened in the folder now at the name (where the new folder was
        // made inside it, that one is gone) without following a link, judged and started
        // through that open file, in that folder.
        const TJudgedFile written = TJudgedFile::Open(
            PathInFolder(m_folder->PathOf(QString()), name), TJudgeRule::Named, TNameLinks::Refuse);
        QString error = written.Reason();
        const bool started =
            written.IsOpen()
            && (StartProgram ? StartProgram(written)
                             : StartDetachedProgram(written, {}, m_folder->New(), &error));
        // A medium mounted so that nothing on it starts (/tmp at times, a stick): the program
        // is whole, only not to be started there.
        struct statvfs medium {};
        const bool startsNothing = written.IsOpen() && ::fstatvfs(written.Handle(), &medium) == 0
                                   && (medium.f_flag & ST_NOEXEC) != 0;
        if (!started)
            MessageDlg(Lang3Q("Das Programm konnte nicht gestartet werden: ",
                              "The program could not be started: ",
                              "Le programme n'a pas pu être lancé : ") +
                           m_folder->Shown(FileNameOnly(program))
                           + (error.isEmpty() ? QString() : u'\n' + error)
                           + (startsNothing
                                  ? u'\n'
                                        + Lang3Q("Der Datenträger, auf dem der Ordner liegt, lässt "
                                                 "keine Programme starten (eingehängt mit "
                                                 "\"noexec\").\nAbhilfe: in einen Ordner auf einem "
                                                 "anderen Datenträger compilieren oder den "
                                                 "Datenträger ohne \"noexec\" einhängen lassen.",
                                                 "The medium the folder lies on lets no program "
                                                 "start (mounted \"noexec\").\nTo mend it: compile "
                                                 "into a folder on another medium, or have the "
                                                 "medium mounted without \"noexec\".",
                                                 "Le support où se trouve le dossier ne laisse "
                                                 "lancer aucun programme (monté avec "
                                                 "\"noexec\").\nPour y remédier : compilez dans un "
                                                 "dossier sur un autre support, ou faites monter "
                                                 "le support sans \"noexec\".")
                                  : QString()),
                       mtError, mbOK);
    }
    return true;
}

bool TCompileCommand::PrepareTargetFolder(const QString& folder)
{
    // Only what the message says depends on the name here; what is written goes by the walk.
    const QFileInfo named(QString(folder).replace(u'\\', u'/'));
    const bool existed = named.exists() || named.isSymLink();
    QString why;
    m_folder = TCompiledFolder::Judge(folder, &why);
    if (!m_folder) {
        MessageBoxText((existed ? QString()
                                : Lang3Q("Zielverzeichnis konnte nicht angelegt werden.\n",
                                         "Error in creation of destination directory.\n",
                                         "Erreur dans la création du dossier de destination.\n"))
                           + why,
                       Lang3Q("Compiler", "Compiler", "Compilateur"), mbOK, mtError);
        return false;
    }
    if (m_folder->Before() == TCompiledFolder::TBefore::Nothing)
        return true;
    // The folder standing there is replaced or put aside, or its entries are: never one that
    // holds the project or this program.
    const QString at = m_folder->Shown();
    const auto holds = [&at](const QString& inner) {
        const QString real = QFileInfo(inner).canonicalFilePath();
        return !real.isEmpty() && (real == at || real.startsWith(at + u'/'));
    };
    // Nor the user's home folder, or one that holds it: all his files would be moved.
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    const QString refusal =
        holds(ProgramFolder) || (!m_project.ProjectFileName.isEmpty() && holds(m_project.ProjectFileName))
            ? Lang3Q("Der Ordner \"%1\" enthält das Projekt oder dieses Programm selbst; das "
                     "compilierte Programm bekommt einen Ordner für sich allein.",
                     "The folder \"%1\" holds the project or this program itself; the compiled "
                     "program gets a folder of its own.",
                     "Le dossier \"%1\" contient le projet ou ce programme lui-même ; le "
                     "programme compilé reçoit un dossier à lui seul.")
        : !home.isEmpty() && (home == at || home.startsWith(at + u'/'))
            ? Lang3Q("Der Ordner \"%1\" ist oder enthält Ihren Benutzerordner; das compilierte "
                     "Programm bekommt einen Ordner für sich allein.",
                     "The folder \"%1\" is or holds your home folder; the compiled program gets "
                     "a folder of its own.",
                     "Le dossier \"%1\" est ou contient votre dossier personnel ; le programme "
                     "compilé reçoit un dossier à lui seul.")
            : QString();
    if (!refusal.isEmpty()) {
        MessageBoxText(refusal.arg(at), Lang3Q("Compiler", "Compiler", "Compilateur"), mbOK, mtError);
        m_folder.reset();
        return false;
    }
    // What becomes of the folder standing there: one a compile made is replaced, what in it the
    // compile does not write anew kept beside; any other is kept beside whole. Where it cannot
    // be replaced whole, the new program is written into it, and what lay in it is kept in a
    // folder there.
    const bool earlier = m_folder->Before() == TCompiledFolder::TBefore::EarlierCompile;
    const QString fate =
        m_folder->Way() == TCompiledFolder::TWay::Inside
            ? (earlier
                   ? Lang3Q("Es stammt von einer früheren Compilierung; das neue Programm wird in "
                            "den Ordner selbst geschrieben. Was darin nicht neu geschrieben wird "
                            "(etwa was das compilierte Programm dort aufgezeichnet hat), wird "
                            "nicht gelöscht, sondern in den Ordner \"%1\" darin verschoben.",
                            "It comes from an earlier compilation; the new program is written "
                            "into the folder itself. Whatever in it is not written anew (such as "
                            "what the compiled program recorded there) is not deleted but moved "
                            "into the folder \"%1\" in it.",
                            "Il provient d'une compilation antérieure ; le nouveau programme est "
                            "écrit dans le dossier lui-même. Ce qui s'y trouve et n'est pas "
                            "réécrit (comme ce que le programme compilé y a enregistré) n'est pas "
                            "supprimé mais déplacé dans le dossier \"%1\" qu'il contient.")
                   : Lang3Q("Es stammt nicht von einer Compilierung: was darin liegt, bleibt "
                            "erhalten und wird in den Ordner \"%1\" darin verschoben; das neue "
                            "Programm wird in den Ordner selbst geschrieben.",
                            "It does not come from a compilation: whatever lies in it is kept and "
                            "moved into the folder \"%1\" in it; the new program is written into "
                            "the folder itself.",
                            "Il ne provient pas d'une compilation : ce qu'il contient est conservé "
                            "et déplacé dans le dossier \"%1\" qu'il contient ; le nouveau "
                            "programme est écrit dans le dossier lui-même."))
        : earlier
            ? Lang3Q("Es stammt von einer früheren Compilierung und wird durch das neue ersetzt. "
                     "Was darin nicht neu geschrieben wird (etwa was das compilierte Programm "
                     "dort aufgezeichnet hat), wird nicht gelöscht, sondern nach \"%1\" "
                     "verschoben.",
                     "It comes from an earlier compilation and will be replaced by the new one. "
                     "Whatever in it is not written anew (such as what the compiled program "
                     "recorded there) is not deleted but moved to \"%1\".",
                     "Il provient d'une compilation antérieure et sera remplacé par le nouveau. "
                     "Ce qui s'y trouve et n'est pas réécrit (comme ce que le programme compilé "
                     "y a enregistré) n'est pas supprimé mais déplacé dans \"%1\".")
            : Lang3Q("Es stammt nicht von einer Compilierung: es bleibt erhalten, wird in \"%1\" "
                     "umbenannt, und das neue tritt an seine Stelle.",
                     "It does not come from a compilation: it is kept, renamed \"%1\", and the new "
                     "one takes its place.",
                     "Il ne provient pas d'une compilation : il est conservé, renommé \"%1\", et le "
                     "nouveau prend sa place.");
    const bool yes =
        MessageBoxText(Lang3Q("Das Zielverzeichnis existiert schon. ",
                              "The destination directory already exists! ",
                              "Le dossier de destination existe déjà ! ")
                           + fate.arg(m_folder->AsideName()) + u'\r'
                           + Lang3Q("Möchten Sie das Projekt trotzdem compilieren?",
                                    "Continue compilation?", "Continuer la compilation?")
                           + QStringLiteral("\r\r") + m_folder->Shown() + u'\r'
                           + Lang3Q("Eigentümer: %1", "Owner: %1", "Propriétaire : %1")
                                 .arg(m_folder->OwnerName()),
                       QStringLiteral("Compiler"), mbYesNo, mtConfirmation)
        == mrYes;
    if (!yes)
        m_folder.reset();
    return yes;
}

bool TCompileCommand::CopyCompileFile(const QString& source, const QString& destination)
{
    return CopyCompileFile(TOpenedFile::Open(source), destination);
}

bool TCompileCommand::CopyCompileFile(const TOpenedFile& source, const QString& destination,
                                      const std::function<bool(QString*, bool*)>& copy)
{
    AddLine(FileNameOnly(destination) + QStringLiteral(" ... "));
    // A missing source is told by its line alone; a copy that cannot be written is collected
    // for the closing message. The file that was there before stays whole either way.
    bool ok = source.IsOpen();
    bool cancelled = false;
    if (ok) {
        QString reason;
        // The copy is a new file put under the name, so its time is the copy's time.
        ok = EnsureFolderFor(destination, &reason)
             && (copy ? copy(&reason, &cancelled) : CopyOpenedFile(source, destination, &reason));
        if (!ok && !cancelled)
            m_failures << CannotWriteText(destination, reason);
    }
    AppendToLine(ok ? QStringLiteral("OK") : cancelled ? NotCopiedText() : ErrorMark());
    return ok;
}

bool TCompileCommand::Abort(const QString& error)
{
    AddLine(Lang3Q("Abgebrochen.", "Cancelled.", "Annulé."));
    // The lines above may say OK: what they name went with the new folder.
    if (m_folder && m_folder->New().IsOpen()) {
        m_folder->Discard();
        AddLine(Lang3Q("Wieder entfernt: alle oben mit OK gemeldeten Dateien.",
                       "Removed again: every file reported OK above.",
                       "Supprimés : tous les fichiers signalés OK ci-dessus."));
        if (m_folder->Before() == TCompiledFolder::TBefore::Nothing)
            AddLine(Lang3Q("Der Ordner wurde nicht angelegt.", "The folder was not created.",
                           "Le dossier n'a pas été créé."));
        else if (m_folder->Kept().isEmpty())
            AddLine(Lang3Q("Der Ordner bleibt, wie er war.", "The folder stays as it was.",
                           "Le dossier reste tel qu'il était."));
        else
            AddKeptLines();
    }
    if (!error.isEmpty())
        MessageDlg(error, mtError, mbOK);
    return false;
}

void TCompileCommand::AddKeptLines()
{
    AddLine(m_folder->KeptInPart()
                ? Lang3Q("Der Rest der früheren Compilierung liegt nun in:",
                         "The rest of the earlier compilation is now in:",
                         "Le reste de la compilation antérieure se trouve maintenant dans :")
            : m_folder->Way() == TCompiledFolder::TWay::Inside
                ? Lang3Q("Was im Ordner lag, liegt nun in:", "What lay in the folder is now in:",
                         "Ce que contenait le dossier se trouve maintenant dans :")
                : Lang3Q("Der Ordner, der dort stand, heißt nun:",
                         "The folder that stood there is now:",
                         "Le dossier qui s'y trouvait est maintenant :"));
    AddLine(m_folder->Kept());
}

void TCompileCommand::CollectBoardFiles(TPlatine& board, QStringList& named,
                                        QStringList& libraries, QStringList& own)
{
    for (const auto& item : board.CircuitItems()) {
        if (auto* macro = dynamic_cast<TMakro*>(item.get())) {
            if (macro->InnerBoard())
                CollectBoardFiles(*macro->InnerBoard(), named, libraries, own);
            continue;
        }
        if (const auto* component = dynamic_cast<const TIOBauteil*>(item.get())) {
            (dynamic_cast<const TBTDLL*>(component) ? libraries : named)
                << CompileDataFiles(*component);
            own << CompileProgramFiles(*component);
        }
    }
}

void TCompileCommand::CollectDesignFiles(const TDesign& design, QStringList& named)
{
    for (const TFP_Element* element : design.Elements) {
        if (const auto* page = dynamic_cast<const TDesign*>(element))
            CollectDesignFiles(*page, named);
        else
            named << CompileElementFiles(*element);
    }
}

namespace {

// Why a data file the project names is asked about before it goes into a folder to be handed
// on, judged by the opened file: where it really lies, who can reach it, its name, its size.
QStringList DataFileConcerns(const TOpenedFile& file, const QString& name,
                             const QStringList& allowed, qint64 large)
{
    QStringList concerns;
    const QString real = file.RealPath();
    const QString folder = QFileInfo(real).absolutePath();
    if (real.isEmpty() || !allowed.contains(folder))
        concerns << Lang3Q("außerhalb", "outside", "hors du dossier");
    // Private also when its mode lets others read it but a folder above it lets them not in.
    if (!file.OthersMayReadAnyway())
        concerns << Lang3Q("privat", "private", "privé");
    // Hidden: its name here or there, or a folder on its way below the project's folder.
    QString below = QFileInfo(real).fileName();
    for (const QString& base : allowed)
        if (!base.isEmpty() && real.startsWith(base + u'/'))
            below = real.mid(base.size() + 1);
    if (HasHiddenPart(name) || HasHiddenPart(below))
        concerns << Lang3Q("versteckt", "hidden", "caché");
    // A large file (sparse ones too: the copy writes every byte) is copied on the user's word.
    if (file.Status().st_size > large)
        concerns << Lang3Q("groß: %1", "large: %1", "volumineux : %1")
                        .arg(SizeText(file.Status().st_size));
    return concerns;
}

// Whether the user agreed to load the opened library file (judged as a run's start judges it).
bool AgreedLibrary(const TOpenedFile& opened, const QString& path)
{
    const TJudgedFile judged = OpenLibraryFile(path);
    return judged.IsOpen() && judged.Status().st_dev == opened.Status().st_dev
           && judged.Status().st_ino == opened.Status().st_ino
           && UserLibraryAgreement(judged) == TAgreement::Agreed;
}

} // namespace

void TCompileCommand::PlanDataFiles(const QString& folder, const QString& program)
{
    m_dataFiles.clear();
    QStringList named;
    QStringList libraries;
    QStringList own;
    CollectBoardFiles(m_mainBoard, named, libraries, own);
    if (FrontPanel) {
        if (FrontPanel->RootDesign())
            CollectDesignFiles(*FrontPanel->RootDesign(), named);
        for (const QString& file : {FrontPanel->HelpFile(), FrontPanel->IconFile()})
            if (!file.isEmpty() && QFileInfo(ResolvePath(file)).isFile())
                named << ResolvePath(file);
    }

    // Every name the compile writes itself is taken before any data file; the program's own
    // files (from its folder) may take theirs. Names are compared as the compiled program's
    // resolver finds its files.
    struct TTaken {
        QString by;          // the file copied there, or the compile's own file
        bool reserved = false;
    };
    QHash<QString, TTaken> taken;
    for (const QString& name : CompileOwnNames(FileNameOnly(program)))
        taken.insert(FileNameKey(name), {m_folder ? m_folder->Shown(name) : folder + name, true});

    const QFileInfo dataFolder(ResolvePath(QStringLiteral("Data"), ProgramFolder));
    const QStringList allowed = {QFileInfo(Ctx().ProjectFolder).canonicalFilePath(),
                                 dataFolder.canonicalFilePath()};
    enum class TKind { Program, Data, Library };
    const auto plan = [&](const QString& source, TKind kind) {
        TDataFile file;
        const QString path = kind == TKind::Program ? source : FindDataFile(source);
        const QFileInfo info(path);
        // Compared and written only by the name PathInFolder gives: one the system would take
        // otherwise than it is compared (cut at a NUL) is none, and its file is not opened.
        file.target = PathInFolder(folder, path);
        if (file.target.isEmpty()) {
            file.name = VisibleName(FileNameOnly(path));
            file.shown = QDir::toNativeSeparators(VisibleName(info.absoluteFilePath()));
            m_dataFiles.push_back(std::move(file));
            return;
        }
        file.name = FileNameOnly(file.target);
        // Opened here and kept open until it is copied: a link changed meanwhile (while the
        // question stands, too) brings no other file.
        file.file = TOpenedFile::Open(path);
        file.size = file.file.IsOpen() ? file.file.Status().st_size : 0;
        const QString real =
            file.file.RealPath().isEmpty() ? info.absoluteFilePath() : file.file.RealPath();
        const auto it = taken.find(FileNameKey(file.name));
        if (kind != TKind::Program && ReadBesideProgram(file.name, kind == TKind::Library)) {
            file.readBeside = true;
        } else if (it != taken.end() && !(kind == TKind::Program && it->reserved)) {
            if (!it->reserved && it->by == real)
                return;  // the same file for a second component
            file.collision = it->by;
        } else {
            taken.insert(FileNameKey(file.name), {real, false});
        }
        if (kind != TKind::Program && file.file.IsOpen() && file.collision.isEmpty()
            && !file.readBeside) {
            file.concerns = DataFileConcerns(file.file, file.name, allowed, LargeFileBytes);
            // The compiled program loads its libraries unasked: one the user never agreed to
            // load (this very file) goes along only on the user's word.
            if (kind == TKind::Library && !AgreedLibrary(file.file, path))
                file.concerns << Lang3Q("nicht zugestimmt", "not agreed to", "non accepté");
        }
        file.shown = QDir::toNativeSeparators(info.absoluteFilePath());
        if (real != info.absoluteFilePath())
            file.shown += QStringLiteral(" -> ") + QDir::toNativeSeparators(real);
        m_dataFiles.push_back(std::move(file));
    };
    for (const QString& file : own)
        plan(file, TKind::Program);
    for (const QString& file : libraries)
        plan(file, TKind::Library);
    for (const QString& file : named)
        plan(file, TKind::Data);
}

void TCompileCommand::AskAboutDataFiles()
{
    QStringList asked;
    qint64 size = 0;
    for (const TDataFile& file : m_dataFiles)
        if (!file.concerns.isEmpty()) {
            asked << file.shown + QStringLiteral(" (") + file.concerns.join(QStringLiteral(", ")) + u')';
            size += file.size;
        }
    if (asked.isEmpty())
        return;
    // A compiled folder is made to be handed on: what the project names from elsewhere, and
    // what is private or hidden, goes along only when the user says so.
    const bool copy =
        MessageDlg(Lang3Q("Das Projekt nennt %1 Datei(en), die nicht ohne Weiteres in den "
                          "compilierten Ordner gehören: außerhalb seines Ordners und des "
                          "Data-Ordners des Programms, privat (andere Benutzer können sie nicht "
                          "lesen), versteckt, groß (über %2), oder eine Bibliothek, deren Laden "
                          "Sie nicht zugestimmt haben (das compilierte Programm lädt sie ohne "
                          "Rückfrage). Der compilierte Ordner ist zur Weitergabe "
                          "bestimmt; prüfen Sie, ob sie hineingehören.\nSollen diese Dateien "
                          "mitkopiert werden?",
                          "The project names %1 file(s) that do not simply belong in the "
                          "compiled folder: outside its own folder and the program's Data "
                          "folder, private (other users cannot read them), hidden, large (above "
                          "%2), or a library you have not agreed to load (the compiled program "
                          "loads it without asking). A compiled folder is meant to be handed on; "
                          "check that they belong in it.\nCopy these files too?",
                          "Le projet nomme %1 fichier(s) qui n'ont pas d'emblée leur place dans "
                          "le dossier compilé : hors de son dossier et du dossier Data du "
                          "programme, privés (les autres utilisateurs ne peuvent pas les lire), "
                          "cachés, volumineux (plus de %2), ou une bibliothèque dont vous n'avez "
                          "pas accepté le chargement (le programme compilé la charge sans "
                          "demander). Un dossier compilé est destiné à être transmis ; vérifiez "
                          "qu'ils y ont leur place.\nFaut-il aussi copier ces fichiers ?")
                           .arg(asked.size())
                           .arg(SizeText(LargeFileBytes)) +
                       QStringLiteral("\n\n") + asked.join(u'\n') + QStringLiteral("\n\n") +
                       Lang3Q("Größe zusammen: %1", "Total size: %1", "Taille totale : %1")
                           .arg(SizeText(size)),
                   mtWarning, mbYesNo, 0, mrNo) == mrYes;
    if (!copy)
        for (TDataFile& file : m_dataFiles)
            file.declined = !file.concerns.isEmpty();
}

bool TCompileCommand::CopyDataFiles()
{
    // Large together: copied while the progress window shows how far and offers to stop.
    qint64 total = 0;
    for (const TDataFile& file : m_dataFiles)
        if (file.file.IsOpen() && !file.readBeside && file.collision.isEmpty() && !file.declined)
            total += file.size;
    const bool answering = total > LargeFileBytes;
    if (answering) {
        ProgressSetCancellable(true);
        ProgressBegin(Lang3Q("Datendateien kopieren (%1)", "Copying data files (%1)",
                             "Copie des fichiers de données (%1)")
                          .arg(SizeText(total)),
                      true);
    }
    const auto progress = qScopeGuard([answering] {
        if (answering)
            ProgressEnd();
    });
    qint64 done = 0;
    for (const TDataFile& file : m_dataFiles) {
        if (file.target.isEmpty()) {
            AddLine(file.name + QStringLiteral(" ... ") + ErrorMark());
            m_noNames << file.shown;
        } else if (file.readBeside) {
            AddLine(file.name + QStringLiteral(" ... ") + ErrorMark());
            m_readBeside << file.shown;
        } else if (!file.collision.isEmpty()) {
            AddLine(file.name + QStringLiteral(" ... ") + ErrorMark());
            m_collisions << file.shown + QStringLiteral(" <> ") + file.collision;
        } else if (file.declined) {
            AddLine(file.name + QStringLiteral(" ... ") + NotCopiedText());
        } else if (!answering) {
            CopyCompileFile(file.file, file.target);
        } else {
            ProgressSetCaption(Lang3Q("%1 kopieren (%2)", "Copying %1 (%2)", "Copie de %1 (%2)")
                                   .arg(file.name, SizeText(file.size)));
            bool cancelled = false;
            CopyCompileFile(file.file, file.target, [&](QString* reason, bool* stopped) {
                const bool copied =
                    CopyAnswering(file.file, file.target, done, total, reason, stopped);
                cancelled = *stopped;
                return copied;
            });
            // A Cancel pressed while the last piece was being made durable stops here.
            if (cancelled || ProgressCancelRequested())
                return false;
            done += file.size;
        }
    }
    return true;
}

bool TCompileCommand::CompileProject(const QString& program)
{
    // Nothing is written but into a new folder of a folder judged for it.
    if (!m_folder || !m_folder->New().IsOpen())
        return Abort(CannotWriteText(program));
    const QString folder = WithSeparator(QFileInfo(program).absolutePath());
    if (OnStatusText)
        OnStatusText(QStringLiteral("Compilation..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        if (OnStatusText)
            OnStatusText(QStringLiteral("---"));
    });
    m_collisions.clear();
    m_readBeside.clear();
    m_noNames.clear();
    m_failures.clear();
    // The data files stay open from the plan to their copies, however many a project names.
    const TManyOpenFiles openFiles;
    const auto closeFiles = qScopeGuard([this] { m_dataFiles.clear(); });
    // Asked before anything is written, so that the compile then runs through.
    PlanDataFiles(folder, program);
    AskAboutDataFiles();

    // Without the program nothing else is of use. One that cannot be opened is told with why.
    const TOpenedFile self = TOpenedFile::Open(ExecutableFile);
    if (!CopyCompileFile(self, program)) {
        const QString shown = QDir::toNativeSeparators(ExecutableFile);
        return Abort(!m_failures.isEmpty() ? m_failures.join(u'\n')
                     : self.Error() != 0
                         ? CannotWriteText(program, shown + QStringLiteral(": ")
                                                        + SystemErrorText(self.Error()))
                         : CannotWriteText(program, NotRegularFileText(shown)));
    }
    for (const char* name : {"Sprache.ini", "Settings/Colors.dat", "Settings/Speed.ini",
                             "Settings/COMPORTS.INI"}) {
        const QString source = ResolvePath(QString::fromLatin1(name), ProgramFolder);
        if (QFileInfo::exists(source))
            CopyCompileFile(source, folder + QString::fromLatin1(name));
    }

    // The project as "comp.mod"; its name, the caption and the file format come back whatever
    // happens.
    {
        AddLine(QStringLiteral("comp.mod ... "));
        const QString name = m_project.ProjectFileName;
        const bool compiled = m_project.CompiledCopy;
        m_project.CompiledCopy = true;
        const auto restore = qScopeGuard([&] {
            m_project.CompiledCopy = compiled;
            m_project.SetProjectName(name);
        });
        if (!m_project.SaveProject(folder + QStringLiteral("comp.mod"))) {
            AppendToLine(ErrorMark());
            return Abort(QString());  // the project files told the user
        }
        AppendToLine(QStringLiteral("OK"));
    }

    // Stopped by the user: the folder at the name stays as it was.
    if (!CopyDataFiles())
        return Abort(QString());
    // A published front panel needs the web-server program beside the copy.
    if (FrontPanel && FrontPanel->PublishMode() != 0) {
        const QString server = ResolvePath(QStringLiteral("tvwebserver"), ProgramFolder);
        if (QFileInfo(server).isFile())
            CopyCompileFile(server, folder + QStringLiteral("tvwebserver"));
    }

    {
        AddLine(QStringLiteral("HARDWARE.INI ... "));
        QString error;
        const QString settings = folder + QStringLiteral("Settings/HARDWARE.INI");
        // A write that waits for its turn is not made: the folder is put in place only whole,
        // and what waits for it goes.
        const TIniFile::TSave saved =
            WriteHardwareSettingsFile(m_mainBoard, settings, &error, TLinkPolicy::Refuse);
        if (saved == TIniFile::TSave::Waiting)
            TIniFile::DropWaiting(settings);
        if (saved != TIniFile::TSave::Written) {
            AppendToLine(ErrorMark());
            return Abort(error);
        }
        // The settings writers' lock file belongs to the folder's writers, not to what is
        // handed on: the compiled program's writers make their own when they write.
        m_folder->RemoveTurnLockFile(TWriteTurn::LockFileName(settings, TLinkPolicy::Refuse));
        AppendToLine(QStringLiteral("OK"));
    }

    if (FrontPanel && FrontPanel->Options().AutoSave) {
        FrontPanel->SetRunMode(true);
        const QString project = folder + QStringLiteral("comp.mod");
        const TIniFile::TSave saved = FrontPanel->SaveDefaultSettings(project);
        FrontPanel->SetRunMode(false);
        const QString stateFile = ResolvePath(ComponentStateFileName(project));
        if (saved == TIniFile::TSave::Written)
            m_folder->RemoveTurnLockFile(TWriteTurn::LockFileName(stateFile, TLinkPolicy::Refuse));
        if (saved == TIniFile::TSave::Failed)
            return Abort(QString());  // the settings file told the user
        if (saved == TIniFile::TSave::Waiting) {
            const auto waiting = TIniFile::WaitingWrites();
            const auto it = std::find_if(waiting.begin(), waiting.end(), [&](const auto& w) {
                return w.fileName == stateFile;
            });
            TIniFile::DropWaiting(stateFile);
            return Abort(CannotWriteText(stateFile, it != waiting.end() ? it->reason : QString()));
        }
    }

    AddLine(QString());
    // A folder that lacks a file it was to get is not put in place: the one at the name stays.
    if (!m_failures.isEmpty())
        return Abort(m_failures.join(u'\n'));
    QString why;
    if (!m_folder->PutInPlace(&why))
        return Abort(why);
    if (!m_folder->Kept().isEmpty())
        AddKeptLines();
    AddLine(Lang3Q("Fertig.", "Completed.", "Terminé."));
    QStringList notCopied;
    if (!m_collisions.isEmpty())
        notCopied << Lang3Q("Mehrere Dateien tragen denselben Namen; im Zielordner ist nur Platz "
                            "für eine davon. Nicht kopiert wurde:\n",
                            "Several files have the same name; the target folder holds only one "
                            "of them. Not copied:\n",
                            "Plusieurs fichiers portent le même nom ; le dossier cible n'en "
                            "contient qu'un. Non copié :\n") +
                         m_collisions.join(u'\n');
    if (!m_readBeside.isEmpty())
        notCopied << Lang3Q("Dateien dieser Namen liest Qt oder das System neben dem Programm "
                            "selbst (wie \"qt.conf\" oder Bibliotheken \"lib*.so*\"); keine "
                            "Datendatei darf einen davon tragen. Nicht kopiert wurde:\n",
                            "Qt or the system reads files of these names beside the program "
                            "itself (such as \"qt.conf\" or libraries \"lib*.so*\"); no data "
                            "file may have one of them. Not copied:\n",
                            "Qt ou le système lit lui-même les fichiers de ces noms à côté du "
                            "programme (comme \"qt.conf\" ou les bibliothèques \"lib*.so*\") ; "
                            "aucun fichier de données ne peut porter l'un d'eux. Non copié :\n") +
                         m_readBeside.join(u'\n');
    if (!m_noNames.isEmpty())
        notCopied << Lang3Q("Diese Namen enthalten ein Steuerzeichen oder keinen Dateinamen; "
                            "Dateien solcher Namen werden nicht kopiert:\n",
                            "These names hold a control character or no file name; files of "
                            "such names are not copied:\n",
                            "Ces noms contiennent un caractère de contrôle ou aucun nom de "
                            "fichier ; les fichiers de tels noms ne sont pas copiés :\n") +
                     m_noNames.join(u'\n');
    if (!notCopied.isEmpty())
        MessageDlg(notCopied.join(QStringLiteral("\n\n")), mtWarning, mbOK);
    return true;
}

TIniFile::TSave WriteHardwareSettingsFile(TPlatine& board, const QString& fileName, QString* error,
                                          TLinkPolicy links)
{
    // Written anew: what an older file held goes, but only once the new one is whole.
    TIniFile file(fileName, links);
    for (const QString& section : file.ReadSections())
        file.EraseSection(section);
    int32_t number = 1;
    SaveHardwareSettings(board, file, number);
    if (file.Modified()) {
        const TIniFile::TSave saved = file.UpdateFile();
        if (saved != TIniFile::TSave::Written && error)
            *error = file.LastError();
        if (saved == TIniFile::TSave::Failed)
            file.DiscardChanges();  // told by the caller, not again by the file
        return saved;
    }
    // The file exists also when no device writes a section: made empty in its write turn, so
    // that what another writer wrote meanwhile stays. What stands there is judged as the write
    // judges it: with links refused, a link is no file.
    struct stat there {};
    const QByteArray name = QFile::encodeName(fileName);
    if ((links == TLinkPolicy::Refuse ? ::lstat(name.constData(), &there) : ::stat(name.constData(), &there)) == 0
        && S_ISREG(there.st_mode))
        return TIniFile::TSave::Written;
    QString reason;
    if (TIniFile::WriteFile(fileName, links, TIniFile::kEndWaitMs, &reason,
                            [](const QByteArray& current, bool mergeable) {
                                return mergeable ? std::optional(current) : std::nullopt;
                            })
        == TIniFile::TSave::Written)
        return TIniFile::TSave::Written;
    if (error)
        *error = CannotWriteText(fileName, reason);
    return TIniFile::TSave::Failed;
}
