#include "shell/mainwindow/ProjectFiles.h"

#include "core/board/BoardHooks.h"
#include "core/board/Platine.h"
#include "core/board/StateFile.h"
#include "core/model/Iobt.h"
#include "frontpanel/Design.h"
#include "frontpanel/FrontPanel.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/ApplicationTitle.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/NotShownNotice.h"
#include "platform/PictureStore.h"
#include "shell/mainwindow/FileNameDialog.h"
#include "widgets/FittedText.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabBar>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace {

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// The bytes that write puts into a file stream.
QByteArray FileStreamBytes(const std::function<void(TWriter&)>& write)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(buffer, true);
        write(writer);
    }
    return bytes;
}

QString FolderOf(const QString& fileName)
{
    return QFileInfo(fileName).absolutePath();
}

QString ShowFileDialog(bool save, const QString& folder)
{
    return AskFileName({.Save = save,
                        .Folder = folder,
                        .Suffix = QStringLiteral("prj"),
                        .Filter = Lang3Q("Projekte (*.prj)", "Projects (*.prj)", "Projets (*.prj)")});
}

}  // namespace

TProjectFiles::TProjectFiles() = default;
TProjectFiles::~TProjectFiles() = default;

// --- Access --------------------------------------------------------------------------------------

TFrontplatte* TProjectFiles::Panel() const
{
    return FrontPanel ? FrontPanel : Frontplatte();
}

TDesign* TProjectFiles::RootDesign() const
{
    TFrontplatte* panel = Panel();
    return panel ? panel->RootDesign() : nullptr;
}

TDesign* TProjectFiles::ActiveDesign() const
{
    return CurrentDesign ? CurrentDesign : RootDesign();
}

TPlatine* TProjectFiles::ActiveBoard() const
{
    return CurrentBoard ? CurrentBoard : MainBoard;
}

void TProjectFiles::BindBoard(TPlatine& board)
{
    board.SetWithFrontPanel(true);
    board.Events().OnMacroRemoving = [this](TMakro& macro) {
        if (OnMacroRemoving)
            OnMacroRemoving(macro);
    };
}

// --- Header --------------------------------------------------------------------------------------

void TProjectFiles::WriteProjectHeader(TWriter& writer)
{
    if (CompiledCopy)
        for (int i = 0; i < kCompiledNoiseCount; ++i)
            writer.WriteInteger(int32_t(QRandomGenerator::global()->bounded(30000)));
    const uint8_t header[kHeaderSize] = {2, 0, 0, FormatVersion::kCurrent, 0};
    writer.WriteBuffer(header, kHeaderSize);
}

void TProjectFiles::WriteHeaderAndCircuit(TWriter& writer, TPlatine& board)
{
    WriteProjectHeader(writer);
    board.WriteCircuit(writer, false);
}

QByteArray TProjectFiles::HeaderAndCircuitBytes(TPlatine& board)
{
    return FileStreamBytes([&](TWriter& writer) { WriteHeaderAndCircuit(writer, board); });
}

uint8_t TProjectFiles::ReadProjectHeader(TReader& reader)
{
    if (CompiledCopy)
        for (int i = 0; i < kCompiledNoiseCount; ++i)
            reader.ReadInteger();
    uint8_t header[kHeaderSize] = {};
    reader.ReadBuffer(header, kHeaderSize);
    FileVersion = header[3];
    return FileVersion;
}

bool TProjectFiles::CheckProjectHeader(const QByteArray& header, QString* why)
{
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (header.size() < kHeaderSize)
        return fail(Lang3Q("Die Datei ist zu kurz.", "The file is too short.",
                           "Le fichier est trop court."));
    const auto* b = reinterpret_cast<const uint8_t*>(header.constData());
    if (b[0] != 2 || b[1] != 0 || b[2] != 0 || b[3] == 0)
        return fail(Lang3Q("Die Datei ist keine Projektdatei.", "The file is not a project file.",
                           "Le fichier n'est pas un fichier de projet."));
    if (b[3] > FormatVersion::kCurrent)
        return fail(Lang3Q("Die Datei stammt von einer neueren Programmversion.",
                           "The file comes from a newer version of the program.",
                           "Le fichier provient d'une version plus récente du programme."));
    return true;
}

// --- Project streams -----------------------------------------------------------------------------

void TProjectFiles::WriteProject(TWriter& writer, bool asMacro)
{
    TPlatine* board = asMacro ? ActiveBoard() : MainBoard;
    TDesign* design = asMacro ? ActiveDesign() : RootDesign();
    if (board) {
        WriteHeaderAndCircuit(writer, *board);
    } else {
        TPlatine empty;
        WriteHeaderAndCircuit(writer, empty);
    }
    if (design)
        design->SaveElements(writer);
    else
        WriteEmptyElementList(writer);
    if (TFrontplatte* panel = Panel())
        panel->WritePanelData(writer);
}

void TProjectFiles::ReadProjectBody(TReader& reader, uint8_t version)
{
    TFrontplatte* panel = Panel();
    {
        // The tabs are the file's own (its window record): the elements' pages are checked
        // against them once it is read.
        const bool wasReading = panel && panel->ReadingProject();
        if (panel)
            panel->SetReadingProject(true);
        const auto reading = qScopeGuard([panel, wasReading] {
            if (panel)
                panel->SetReadingProject(wasReading);
        });
        if (MainBoard)
            MainBoard->ReadCircuit(reader, version);
        if (TDesign* root = RootDesign()) {
            root->LoadElements(reader, version);
            root->RestoreZOrder();
        } else {
            FrontPanelHooks().LoadElements(nullptr, reader, version);
        }
        // A file written without a front panel ends here.
        if (panel && !reader.AtEnd())
            panel->ReadPanelData(reader, version);
    }
    if (panel)
        panel->CheckeFrontplattenNummern(false);
}

QByteArray TProjectFiles::ProjectBytes(bool asMacro)
{
    return FileStreamBytes([&](TWriter& writer) { WriteProject(writer, asMacro); });
}

void TProjectFiles::ReadProjectBytes(QByteArray& data)
{
    const QScopedValueRollback loading(LoadingProject, true);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer, true);
    const uint8_t version = ReadProjectHeader(reader);
    ReadProjectBody(reader, version);
}

// --- Save question and New -----------------------------------------------------------------------

bool TProjectFiles::AskSaveChanges()
{
    if (!MainBoard || MainBoard->CircuitItems().empty() || Ctx().RuntimeMode || !Modified())
        return true;
    const int answer = MessageBoxText(
        QString::fromUtf8(Lang3("Möchten Sie die aktuelle Schaltung speichern?", "Save changes?",
                                "Sauvegarder modifications ?")),
        QStringLiteral("Tavrinol"), mbYesNoCancel, mtConfirmation);
    if (answer == mrCancel)
        return false;
    if (answer == mrYes)
        return Save();  // a cancelled or failed save keeps the circuit
    return true;
}

void TProjectFiles::NewProject()
{
    // What the new project does not show is told anew.
    ForgetNotShownTold();
    PictureStore().ForgetAll();
    TFrontplatte* panel = Panel();
    TDesign* root = RootDesign();
    CurrentDesign = nullptr;
    CurrentBoard = nullptr;
    if (panel && root)
        panel->ActivateDesign(root);

    if (MainBoard) {
        {
            const auto paint = qScopeGuard([board = MainBoard, was = MainBoard->NoPaint()] {
                board->SetNoPaint(was);
            });
            MainBoard->SetNoPaint(true);
            MainBoard->SelectAll(true);
            MainBoard->DeleteSelection();
        }
        MainBoard->Repaint();
    }

    if (panel && root) {
        panel->DeleteAllElements();
        panel->SetTitle(Lang3Q("Frontplatte", "Front panel", "Panneau de contrôle"));
        root->ElementName = panel->Title();
        FPState().RootDesignName = panel->Title();
        panel->ResetPageTabs();
        panel->ActivateDesign(root);
        panel->ShowSelectedTab();

        TFrontPanelOptions& o = panel->Options();
        o.DlgBtn = true;        // configuration at run time
        o.OpenBtn = true;       // "Einstellungen laden"
        o.SaveBtn = true;       // "Einstellungen speichern"
        o.HelpBtn = false;      // "Hilfe"
        o.ToolTitel = false;    // "Kleine Titelzeile"
        o.Skalierbar = false;   // "Grösse einstellbar"
        o.AutoSave = true;      // "Letzte Einstellung merken"
        panel->SetHelpFile(QString());
        panel->SetRunMode(false);
        panel->SetOpenDialogFileName(QString());

        FPState().DesignPanelColor = 14215660;
        root->BorderWidth = 0;
        root->BevelWidth = 1;
        root->BevelInner = bvNone;
        root->BevelOuter = bvNone;
        root->HintergrundFarbe = FPState().DesignPanelColor;
        root->Color = FPState().DesignPanelColor;
        root->userEdit = true;
        root->SetisEditing(true);
        root->setEnabled(true);
        root->SetisVisible(true);
        panel->ShowToolStrip(true);
        panel->SetPublishMode(0);
        root->update();
    }

    m_unchangedHash.clear();
    m_seen = {};
    SetProjectName(QString());
    if (OnProjectReset)
        OnProjectReset();
}

bool TProjectFiles::NewCommand()
{
    if (MainBoard && MainBoard->Preparing())
        return false;  // a run is being prepared on the current circuit
    if (!AskSaveChanges())
        return false;
    NewProject();
    return true;
}

// --- Open ----------------------------------------------------------------------------------------

bool TProjectFiles::OpenProject(const QString& fileName)
{
    if (MainBoard && MainBoard->Preparing())
        return false;  // a run is being prepared on the current circuit
    if (!AskSaveChanges())
        return false;

    QString name = fileName;
    if (QFileInfo(name).isRelative())
        name = QDir::current().absoluteFilePath(name);
    const QString folder = FolderOf(name);

    // Everything is checked before the current project is touched.
    QByteArray data;
    TSeenFile seen;
    if (QString error; !ReadWholeFile(name, kMaxFileSize, &data, &error, TLinkPolicy::Follow, &seen)) {
        ReportError(Lang3Q("Die Datei kann nicht geöffnet werden:\n",
                           "The file cannot be opened:\n",
                           "Le fichier ne peut pas être ouvert :\n") +
                    error);
        return false;
    }
    // A save of it that did not end: the content it was writing, or the file as it stands.
    bool recovered = false;
    if (const std::optional<TUnendedSave> unended = UnendedSaveOf(name, data, kMaxFileSize)) {
        const bool readable = !unended->bytes.isEmpty();
        const QString question = Lang3Q("Den Inhalt öffnen, den jenes Speichern schrieb (Ja), oder die Datei, wie "
                                        "sie ist (Nein)?",
                                        "Open the content that save was writing (Yes), or the file as it stands "
                                        "(No)?",
                                        "Ouvrir le contenu que cet enregistrement écrivait (Oui), ou le fichier tel "
                                        "qu'il est (Non) ?");
        const int answer = MessageDlg(unended->text + (readable ? QStringLiteral("\n\n") + question : QString()),
                                      mtWarning, readable ? mbYesNoCancel : mbOKCancel, 0, mrCancel);
        if (answer == mrCancel)
            return false;
        recovered = answer == mrYes;
        if (recovered)
            data = unended->bytes;
    }
    {
        QString why;
        QByteArray header;
        try {
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            TReader reader(buffer, true);
            if (CompiledCopy)
                for (int i = 0; i < kCompiledNoiseCount; ++i)
                    reader.ReadInteger();
            header = reader.ReadBytes(kHeaderSize);
        } catch (const std::exception&) {
            header.clear();
        }
        if (!CheckProjectHeader(header, &why)) {
            ReportError(ShownName(QDir::toNativeSeparators(name)) + QLatin1Char('\n') + why);
            return false;
        }
    }

    // A copy of the current project to come back to when the file turns out to be damaged.
    const QString previousName = ProjectFileName;
    const TSeenFile previousSeen = m_seen;
    const QByteArray previousUnchanged = m_unchangedHash;
    const QString previousFolder = Ctx().ProjectFolder;
    const QString previousCurrent = QDir::currentPath();
    const TNotShownTold previousTold = NotShownTold();
    QByteArray snapshot;
    bool haveSnapshot = false;
    try {
        snapshot = ProjectBytes(false);
        haveSnapshot = true;
    } catch (const std::exception&) {
        haveSnapshot = false;
    }

    QDir::setCurrent(folder);
    NewProject();
    Ctx().ProjectFolder = folder;
    QString failure;
    try {
        ReadProjectBytes(data);
    } catch (const std::exception& e) {
        failure = ErrorText(e);
        if (failure.isEmpty())
            failure = QStringLiteral("?");
    }
    // The file's bytes go before the wires are normalised, when the open needs the most memory.
    data = QByteArray();

    if (!failure.isEmpty()) {
        // No part of the damaged file stays; the previous project comes back under its name, read
        // from its own folder, where its data files are looked up.
        NewProject();
        Ctx().ProjectFolder = previousFolder;
        QDir::setCurrent(previousCurrent);
        QString restoredName;
        if (haveSnapshot) {
            // What was told of it is not told again.
            RestoreNotShownTold(previousTold);
            try {
                ReadProjectBytes(snapshot);
                restoredName = previousName;
                m_unchangedHash = previousUnchanged;
                m_seen = previousSeen;
            } catch (const std::exception&) {
                NewProject();
            }
        }
        if (MainBoard) {
            MainBoard->NormaliseAllWires();
            MainBoard->SelectAll(false);
        }
        SetProjectName(restoredName);
        if (OnProjectLoaded)
            OnProjectLoaded();
        ReportError(Lang3Q("Fehler beim Lesen der Datei ", "Error while reading the file ",
                           "Erreur de lecture du fichier ") +
                    ShownName(QDir::toNativeSeparators(name)) + QStringLiteral(":\n") + failure);
        return false;
    }

    SetProjectName(name);
    if (MainBoard) {
        MainBoard->NormaliseAllWires();
        MainBoard->SelectAll(false);
    }
    AddToHistory(name);
    // A compiled program goes by its front panel's name.
    if (TFrontplatte* panel = Panel(); panel && Ctx().RuntimeMode)
        ApplicationTitleSetting() = panel->windowTitle();
    if (TFrontplatte* panel = Panel(); panel && !Ctx().RuntimeMode) {
        panel->show();
        if (TDesign* shown = panel->ActiveDesign())
            shown->RefreshTransparency(panel);
    }
    if (OnProjectLoaded)
        OnProjectLoaded();
    // What a save that did not end was writing is not the file yet.
    MarkUnchanged();
    if (recovered)
        m_unchangedHash.clear();
    m_seen = seen;
    return true;
}

// --- Save ----------------------------------------------------------------------------------------

bool TProjectFiles::StreamBytes(bool asMacro, QByteArray* bytes, QString* error)
{
    TFrontplatte* panel = Panel();
    TDesign* root = RootDesign();
    TDesign* shownBefore = panel ? panel->ActiveDesign() : nullptr;
    if (!asMacro && panel && root) {
        if (shownBefore != root)
            panel->ActivateDesign(root);
        root->RenumberElements();
    }
    bool written = false;
    try {
        *bytes = ProjectBytes(asMacro);
        written = true;
    } catch (const std::exception& e) {
        if (error)
            *error = ErrorText(e);
    }
    if (panel && shownBefore && panel->ActiveDesign() != shownBefore)
        panel->ActivateDesign(shownBefore);
    return written;
}

bool TProjectFiles::WriteFile(const QString& fileName, bool asMacro, QString* error,
                              TLinkPolicy links, QByteArray* written,
                              const std::function<void()>& streamed, TSeenFile* seen)
{
    QByteArray bytes;
    if (!StreamBytes(asMacro, &bytes, error))
        return false;
    if (streamed)
        streamed();
    // The old file is replaced only by a complete new one, and only the file opened or saved is
    // saved into: another under its name, or none, is the person's to choose (no: not saved, no
    // error).
    while (!WriteWholeFile(fileName, bytes, error, links, seen)) {
        if (!seen || !seen->differs)
            return false;
        if (MessageDlg(*error + QStringLiteral("\n\n")
                           + Lang3Q("Trotzdem speichern?", "Save anyway?", "Enregistrer quand même ?"),
                       mtConfirmation, mbYesNo, 0, mrNo)
            != mrYes) {
            error->clear();
            return false;
        }
        seen->Accept();
    }
    if (written)
        *written = std::move(bytes);
    return true;
}

QByteArray TProjectFiles::StreamHash(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

void TProjectFiles::MarkUnchanged()
{
    QByteArray bytes;
    m_unchangedHash = StreamBytes(false, &bytes, nullptr) ? StreamHash(bytes) : QByteArray();
}

bool TProjectFiles::Modified()
{
    QByteArray bytes;
    return m_unchangedHash.isEmpty() || !StreamBytes(false, &bytes, nullptr) ||
           StreamHash(bytes) != m_unchangedHash;
}

bool TProjectFiles::SaveProject(const QString& fileName, const std::function<void()>& streamed)
{
    const bool asMacro = QFileInfo(fileName).suffix().toUpper() == QStringLiteral("MAK");
    // The project's own file goes only into the file opened or last saved; a name just chosen (a
    // save as, a macro file) has its links judged; a compiled copy is the program's.
    TSeenFile chosen;
    TSeenFile* seen = CompiledCopy ? nullptr : !asMacro && fileName == ProjectFileName ? &m_seen : &chosen;
    QString error;
    QByteArray written;
    if (!WriteFile(fileName, asMacro, &error, TLinkPolicy::Follow, &written, streamed, seen)) {
        if (error.isEmpty())
            return false;
        ReportError(Lang3Q("Die Datei konnte nicht gespeichert werden:\n",
                           "The file could not be saved:\n",
                           "Le fichier n'a pas pu être enregistré :\n") +
                    ShownName(QDir::toNativeSeparators(fileName)) + QLatin1Char('\n') + error);
        return false;
    }
    // A macro file is not the project: a later Save still writes the project.
    if (asMacro) {
        if (OnMacroFileSaved)
            OnMacroFileSaved(fileName);
        return true;
    }
    // A compiled copy is no save of the project: its stream starts with random numbers, and
    // the project is as changed or unchanged as before.
    if (!CompiledCopy) {
        m_unchangedHash = StreamHash(written);
        m_seen = *seen;
    }
    SetProjectName(fileName);
    AddToHistory(fileName);
    return true;
}

bool TProjectFiles::Save()
{
    if (ProjectFileName.isEmpty())
        return SaveAs();
    return SaveProject(ProjectFileName);
}

bool TProjectFiles::SaveAs()
{
    const QString name = AskSaveFileName ? AskSaveFileName(Ctx().ProjectFolder)
                                         : ShowFileDialog(true, Ctx().ProjectFolder);
    if (name.isEmpty())
        return false;
    if (!SaveProject(name))
        return false;
    Ctx().ProjectFolder = FolderOf(name);
    TFrontplatte* panel = Panel();
    // Both write the same state file: a failure is reported once.
    const bool stateFileWritten =
        !(panel && panel->Options().AutoSave)
        || panel->SaveDefaultSettings(ProjectFileName) != TIniFile::TSave::Failed;
    if (MainBoard && stateFileWritten)
        SaveComponentStateFile(*MainBoard, ProjectFileName);
    if (OnSavedAs)
        OnSavedAs(ProjectFileName);
    return true;
}

QString TProjectFiles::BackupFileName() const
{
    return Ctx().ProgramFolder + QStringLiteral("Backup.prj");
}

bool TProjectFiles::SaveBackup(QString* errorOut)
{
    // A backup is a copy: the project keeps its name and the history stays as it is. An empty
    // board is never worth one: it would only replace the last good backup.
    if (!MainBoard || MainBoard->CircuitItems().empty())
        return true;
    QString error;
    // Nobody chose this name: a link put there is refused, never written through.
    if (WriteFile(BackupFileName(), false, &error, TLinkPolicy::Refuse))
        return true;
    if (errorOut) {
        *errorOut = error;
        return false;
    }
    ReportError(Lang3Q("Die Sicherungskopie konnte nicht gespeichert werden:\n",
                       "The backup copy could not be saved:\n",
                       "La copie de sauvegarde n'a pas pu être enregistrée :\n") +
                QDir::toNativeSeparators(BackupFileName()) + QLatin1Char('\n') + error);
    return false;
}

// --- Open, Examples, History commands ------------------------------------------------------------

bool TProjectFiles::OpenCommand()
{
    const QString name = AskOpenFileName ? AskOpenFileName(Ctx().ProjectFolder)
                                         : ShowFileDialog(false, Ctx().ProjectFolder);
    return !name.isEmpty() && OpenProject(name);
}

bool TProjectFiles::ExamplesCommand()
{
    const QString folder =
        Ctx().ProgramFolder + QString::fromUtf8(Lang3("Beispiele", "Examples", "Exemples"));
    const QString name = AskOpenFileName ? AskOpenFileName(folder) : ShowFileDialog(false, folder);
    return !name.isEmpty() && OpenProject(name);
}

bool TProjectFiles::OpenHistory(int tag)
{
    if (tag < 1 || tag > kHistorySize)
        return false;
    const QString name = History[size_t(tag - 1)];
    return name.size() > 1 && OpenProject(name);
}

// --- Name and history ----------------------------------------------------------------------------

void TProjectFiles::SetProjectName(const QString& fileName)
{
    ProjectFileName = fileName;
    if (OnProjectNameChanged)
        OnProjectNameChanged(fileName);
}

static QString HistoryFile(const QString& configured)
{
    return configured.isEmpty() ? Ctx().ProgramFolder + QStringLiteral("Settings/QUORIN.INI")
                                : configured;
}

// The list [History] D1 .. D4 of the file.
static std::array<QString, TProjectFiles::kHistorySize> HistoryIn(const TIniFile& ini)
{
    std::array<QString, TProjectFiles::kHistorySize> list;
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = ini.ReadString(QStringLiteral("History"), QStringLiteral("D%1").arg(i + 1),
                                 QString());
    return list;
}

void TProjectFiles::ReadHistory()
{
    History = HistoryIn(TIniFile(HistoryFile(HistoryIniFile)));
    if (OnHistoryChanged)
        OnHistoryChanged();
}

void TProjectFiles::AddToHistory(const QString& fileName)
{
    if (Ctx().RuntimeMode || !fileName.toLower().endsWith(QStringLiteral(".prj")))
        return;
    // The name goes into the list as the file holds it now, so that a project another
    // instance of the program put there meanwhile stays; the menu then shows that list.
    TIniFile ini(HistoryFile(HistoryIniFile));
    ini.PushToList(QStringLiteral("History"), QStringLiteral("D"), kHistorySize, fileName);
    if (ini.UpdateFile() == TIniFile::TSave::Failed) {
        ReportError(ini.LastError());
        ini.DiscardChanges();
    }
    const auto before = History;
    History = HistoryIn(ini);
    if (History != before && OnHistoryChanged)
        OnHistoryChanged();
}

void TProjectFiles::ReportError(const QString& text)
{
    MessageDlg(text, mtError, mbOK);
}
