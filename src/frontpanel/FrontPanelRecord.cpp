// The front panel's persistent data: the window record in the project, the settings files
// "*.EST" and the front panel's part of the component state file.

#include "frontpanel/FrontPanelRecord.h"

#include "core/board/StateFile.h"
#include "core/model/FormatVersion.h"
#include "frontpanel/Design.h"
#include "frontpanel/FrontPanel.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/Paths.h"
#include "platform/PrintRecord.h"
#include "platform/ScreenFit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace {

// Both names are part of the stored files. This section holds the window options, and the root
// path is given to the root page when saving, matching and loading, so changing either would cut
// off existing files.
const QString kSection = QStringLiteral("Tavrinol");
const QString kRootPath = QStringLiteral("MainModul");

// The print settings in the window record's print record.
constexpr TPrintRecordLayout<TPanelPrintSettings, Extended> kPrintLayout{
    &TPanelPrintSettings::PrintPosition, &TPanelPrintSettings::PreviewOffset,
    &TPanelPrintSettings::Zoom,          &TPanelPrintSettings::PrintScale,
    &TPanelPrintSettings::Headline,      &TPanelPrintSettings::Hidden,
    &TPanelPrintSettings::Centered,      &TPanelPrintSettings::Background,
    &TPanelPrintSettings::PrinterIndex,  &TPanelPrintSettings::Orientation,
    &TPanelPrintSettings::Comment};

QString EstFilter()
{
    return Lang3Q("Einstellungen (*.EST)", "Settings (*.EST)", "Réglages (*.EST)");
}

} // namespace

void SetPanelColor(QWidget& window, int32_t color)
{
    // The colour is kept in the shared state as well as the palette, because the window record and
    // the INI files are written from there.
    FPState().DesignPanelColor = color;
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, TColorToQColor(color));
    window.setPalette(pal);
}

std::function<void(const QString&)>& EstLoadHook()
{
    // Created on the first call and returned by reference, so callers can set the hook through it
    // at any point of the program's start.
    static std::function<void(const QString&)> hook;
    return hook;
}

bool& EstKeepWindow()
{
    // While this is true, ReadWindowOptions leaves the window's place and state alone, whatever
    // its own argument says.
    static bool keep = false;
    return keep;
}

QString StateFileName(const QString& projectFile)
{
    return ResolvePath(ComponentStateFileName(projectFile));
}

// --- Window state ---------------------------------------------------------------------------------

int32_t TFrontplatte::WindowStateCode() const
{
    const Qt::WindowStates s = windowState();
    // Qt may report several flags together, so minimized is tested first: a window minimized from
    // maximized gives 1. Full screen gives 2 like maximized and is told apart by the FullScreen
    // option stored beside it.
    if (s & Qt::WindowMinimized)
        return 1;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return 2;
    return 0;
}

void TFrontplatte::SetWindowStateCode(int32_t code)
{
    // Codes other than 1 and 2 give a normal window, so an unknown stored value does no more than
    // that.
    setWindowState(code == 1 ? Qt::WindowMinimized
                   : code == 2 ? Qt::WindowMaximized
                               : Qt::WindowNoState);
}

QString TFrontplatte::ProjectFileName() const
{
    return m_events.ProjectFileNameHook ? m_events.ProjectFileNameHook() : QString();
}

// --- Window record --------------------------------------------------------------------------------

void TFrontplatte::WritePanelData(TWriter& writer)
{
    // The order and width of these fields are the format: ReadPanelData takes them in the same
    // sequence. A new field belongs at the end, with a version check in the reader.
    const QRect bounds = WindowBounds();
    // Bounds are stored as 16-bit numbers, so they keep their value between -32768 and 32767.
    writer.WriteRawInt16(static_cast<int16_t>(bounds.x()));
    writer.WriteRawInt16(static_cast<int16_t>(bounds.y()));
    writer.WriteRawInt16(static_cast<int16_t>(bounds.width()));
    writer.WriteRawInt16(static_cast<int16_t>(bounds.height()));
    writer.WriteRawShortString(m_title, 50);
    writer.WriteInteger(TabControl1->count());
    for (int i = 0; i < TabControl1->count(); ++i)
        writer.WriteString(TabControl1->tabText(i));
    writer.WriteInteger(TabControl1->currentIndex());
    // The reader lists these seven options in the same order. Swapping two in one place would
    // exchange their values without an error, as they are plain booleans.
    for (bool option : {m_options.DlgBtn, m_options.OpenBtn, m_options.SaveBtn, m_options.HelpBtn,
                        m_options.ToolTitel, m_options.Skalierbar, m_options.AutoSave})
        writer.WriteBoolean(option);
    writer.WriteString(m_helpFile);
    writer.WriteBoolean(m_showHints);
    writer.WriteBoolean(m_options.HintBtn);
    writer.WriteBoolean(m_options.PrintBtn);
    writer.WriteBoolean(m_options.CopyBtn);
    writer.WriteString(m_iconFile);
    writer.WriteBoolean(m_options.HWBtn);
    writer.WriteRawInt32(FPState().DesignPanelColor);
    writer.WriteBoolean(m_options.InternalBtn);
    WritePrintRecord(writer, m_print, kPrintLayout);
    writer.WriteInteger(m_toolbarMode);
    writer.WriteString(m_webServerPath);
    writer.WriteInteger(m_publishMode);
    writer.WriteInteger(m_webRefreshSeconds);
    writer.WriteInteger(WindowStateCode());
    writer.WriteBoolean(m_options.FullScreen);
}

void TFrontplatte::ReadPanelData(TReader& reader, uint8_t version)
{
    const int left = reader.ReadRawInt16();
    const int top = reader.ReadRawInt16();
    const int width = reader.ReadRawInt16();
    const int height = reader.ReadRawInt16();
    // The stored bounds may come from another screen, so they are fitted before use, and the
    // fitted ones are kept as the saved bounds.
    m_savedBounds = FitToScreen(QRect(left, top, width, height));
    SetWindowBounds(m_savedBounds);

    m_title = reader.ReadRawShortString(50);
    setWindowTitle(m_title);
    m_rootDesign->ElementName = m_title;
    FPState().RootDesignName = m_title;

    // The block lasts to the end of the method, so the tab changes below send no signals.
    // ShowSelectedTab is called at the end instead, when the options have been read.
    const QSignalBlocker block(TabControl1);
    int32_t tabIndex = 0;
    // The oldest records end after the title. This branch reads nothing more and sets defaults, so
    // the reader stays at the end of the record.
    if (version < FormatVersion::kPanelPages) {
        ResetPageTabs();
        m_options.DlgBtn = m_options.OpenBtn = m_options.SaveBtn = m_options.HelpBtn = false;
        m_options.ToolTitel = false;
        m_toolbarMode = 0;
        m_options.Skalierbar = true;
        m_options.AutoSave = true;
        m_helpFile.clear();
        m_showHints = true;
        m_options.HintBtn = m_options.PrintBtn = m_options.CopyBtn = false;
        SetIcon(QString());
        m_options.HWBtn = false;
        SetPanelColor(*this, 14215660);
    } else {
        // The tab count is a 16-bit number.
        const int16_t stored = static_cast<int16_t>(reader.ReadInteger());
        // The limit allows at least two bytes for a name: with 10 bytes left there can be no more
        // than 5 tabs. This keeps a damaged count from starting a long loop.
        const qint64 most = std::min<qint64>(reader.BytesLeft() / 2, 32767);
        const int32_t tabs = TReader::CheckCount(stored, 0, static_cast<int32_t>(most), "tabs");
        // Every name is read; the bar takes the first ones, as many as pages can be numbered.
        QStringList names;
        for (int32_t i = 0; i < tabs; ++i) {
            // A name beyond the bar's limit must still be read, or the tab index after the names
            // would be taken from the wrong place.
            QString name = reader.ReadString();
            if (i < TPageTabBar::kMostTabs)
                names << std::move(name);
        }
        TabControl1->SetTabs(names);
        tabIndex = reader.ReadInteger();
        for (bool* option : {&m_options.DlgBtn, &m_options.OpenBtn, &m_options.SaveBtn, &m_options.HelpBtn,
                             &m_options.ToolTitel, &m_options.Skalierbar, &m_options.AutoSave})
            *option = reader.ReadBoolean();
        m_helpFile = reader.ReadString();
        m_showHints = reader.ReadBoolean();
        m_options.HintBtn = reader.ReadBoolean();
        m_options.PrintBtn = reader.ReadBoolean();
        m_options.CopyBtn = reader.ReadBoolean();
        SetIcon(reader.ReadString());
        m_options.HWBtn = reader.ReadBoolean();
        SetPanelColor(*this, reader.ReadRawInt32());
        // The version checks are nested because fields were added at the end: a record without
        // print settings has no web or window state fields either. Newer fields need their check
        // inside the newest branch.
        if (version < FormatVersion::kPrintSettings) {
            m_options.InternalBtn = false;
        } else {
            m_options.InternalBtn = reader.ReadBoolean();
            ReadPrintRecordHead(reader, m_print, kPrintLayout);
            // The lines are appended one by one, so those of the record read before must go first.
            m_print.Comment.clear();
            const int32_t lines = reader.ReadCount("lines");
            for (int32_t i = 0; i < lines; ++i)
                m_print.Comment << reader.ReadString();
            m_toolbarMode = reader.ReadInteger();
            if (version < FormatVersion::kWebPublishing) {
                m_webServerPath = DefaultWebServerPath();
                SetPublishMode(0);
                m_webRefreshSeconds = 5;
            } else {
                m_webServerPath = reader.ReadString();
                SetPublishMode(reader.ReadInteger());
                m_webRefreshSeconds = reader.ReadInteger();
            }
            if (version < FormatVersion::kWindowState) {
                SetWindowStateCode(0);
                m_options.FullScreen = false;
            } else {
                SetWindowStateCode(reader.ReadInteger());
                m_options.FullScreen = reader.ReadBoolean();
            }
        }
    }
    HintBtn->setChecked(m_showHints);
    // A page always has a tab.
    if (TabControl1->count() == 0)
        TabControl1->addTab(m_rootDesign->GetPageCaption());
    // The stored index may not fit the tabs: with 3 tabs, 7 becomes 2 and -1 becomes 0. The tab
    // added above keeps the upper bound from falling below 0, which std::clamp does not allow.
    TabControl1->setCurrentIndex(std::clamp(tabIndex, 0, TabControl1->count() - 1));
    ShowSelectedTab();
    // The mode passed is the one the window already has; the call is made so that the options just
    // read take effect in it.
    SetRunMode(m_runMode);
    ActivateDesign(m_activeDesign);
}

// --- Window options in INI files -------------------------------------------------------------------

void TFrontplatte::WriteWindowOptions(TIniFile& ini)
{
    // The keys must match those in ReadWindowOptions. The title, the tabs, DlgBtn and the print
    // and web settings are not among them and stay in the window record.
    ini.WriteBool(kSection, QStringLiteral("InternalBtn"), m_options.InternalBtn);
    ini.WriteBool(kSection, QStringLiteral("OpenBtn"), m_options.OpenBtn);
    ini.WriteBool(kSection, QStringLiteral("SaveBtn"), m_options.SaveBtn);
    ini.WriteBool(kSection, QStringLiteral("HelpBtn"), m_options.HelpBtn);
    ini.WriteBool(kSection, QStringLiteral("ToolTitel"), m_options.ToolTitel);
    ini.WriteInteger(kSection, QStringLiteral("ToolbarMode"), m_toolbarMode);
    ini.WriteBool(kSection, QStringLiteral("Skalierbar"), m_options.Skalierbar);
    ini.WriteBool(kSection, QStringLiteral("AutoSave"), m_options.AutoSave);
    ini.WriteString(kSection, QStringLiteral("HelpFile"), m_helpFile);
    ini.WriteBool(kSection, QStringLiteral("ShowHint"), m_showHints);
    ini.WriteBool(kSection, QStringLiteral("HintBtn"), m_options.HintBtn);
    ini.WriteBool(kSection, QStringLiteral("PrintBtn"), m_options.PrintBtn);
    ini.WriteBool(kSection, QStringLiteral("CopyBtn"), m_options.CopyBtn);
    ini.WriteString(kSection, QStringLiteral("IconFile"), m_iconFile);
    ini.WriteBool(kSection, QStringLiteral("HWBtn"), m_options.HWBtn);
    ini.WriteInteger(kSection, QStringLiteral("Color"), FPState().DesignPanelColor);
    ini.WriteBool(kSection, QStringLiteral("FullScreen"), m_options.FullScreen);
    const int32_t state = WindowStateCode();
    ini.WriteInteger(kSection, QStringLiteral("Window state"), state);
    // The bounds of a minimized or maximized window are not its normal place, so they are not
    // written. In a state file that is updated, the bounds of an earlier save remain and serve as
    // the normal place when reading.
    if (state == 0) {
        const QRect bounds = WindowBounds();
        ini.WriteInteger(kSection, QStringLiteral("Left"), bounds.x());
        ini.WriteInteger(kSection, QStringLiteral("Top"), bounds.y());
        ini.WriteInteger(kSection, QStringLiteral("Width"), bounds.width());
        ini.WriteInteger(kSection, QStringLiteral("Height"), bounds.height());
    }
}

void TFrontplatte::ReadWindowOptions(TIniFile& ini, bool keepWindow)
{
    // A missing key reads as false, so an option absent from the file is switched off. The toolbar
    // mode differs: without a key it becomes 1.
    const auto b = [&ini](const char* key) { return ini.ReadBool(kSection, QString::fromLatin1(key), false); };
    m_options.InternalBtn = b("InternalBtn");
    m_options.OpenBtn = b("OpenBtn");
    m_options.SaveBtn = b("SaveBtn");
    m_options.HelpBtn = b("HelpBtn");
    m_options.ToolTitel = b("ToolTitel");
    m_toolbarMode = ini.ReadInteger(kSection, QStringLiteral("ToolbarMode"), 1);
    m_options.Skalierbar = b("Skalierbar");
    m_options.AutoSave = b("AutoSave");
    m_helpFile = ini.ReadString(kSection, QStringLiteral("HelpFile"), QString());
    m_showHints = b("ShowHint");
    HintBtn->setChecked(m_showHints);
    m_options.HintBtn = b("HintBtn");
    m_options.PrintBtn = b("PrintBtn");
    m_options.CopyBtn = b("CopyBtn");
    SetIcon(ini.ReadString(kSection, QStringLiteral("IconFile"), QString()));
    m_options.HWBtn = b("HWBtn");
    SetPanelColor(*this, ini.ReadInteger(kSection, QStringLiteral("Color"), 14215660));
    if (!keepWindow && !EstKeepWindow()) {
        m_options.FullScreen = b("FullScreen");
        const int32_t state = ini.ReadInteger(kSection, QStringLiteral("Window state"), 0);
        // The bounds are stored only for a normal window; without them the window keeps its
        // bounds (a maximized window's options do not move its normal place).
        const bool stored = ini.ValueExists(kSection, QStringLiteral("Left"));
        // With state 0 and no stored bounds the window gets 10, 10, 600 x 400. With state 2 and
        // stored bounds it gets those first and is maximized after.
        if (state == 0 || stored) {
            const QRect bounds =
                FitToScreen(QRect(ini.ReadInteger(kSection, QStringLiteral("Left"), 10),
                                  ini.ReadInteger(kSection, QStringLiteral("Top"), 10),
                                  ini.ReadInteger(kSection, QStringLiteral("Width"), 600),
                                  ini.ReadInteger(kSection, QStringLiteral("Height"), 400)));
            // In full screen the saved bounds keep their earlier value instead of taking the
            // stored ones.
            if (!m_options.FullScreen)
                m_savedBounds = bounds;
            // The window is made normal before the bounds are set, so that they count as its
            // normal place. The stored state follows last.
            SetWindowStateCode(0);
            SetWindowBounds(bounds);
        }
        SetWindowStateCode(state);
    }
    SetRunMode(m_runMode);
}

// --- Settings files -------------------------------------------------------------------------------

TIniFile::TSave TFrontplatte::SaveEstFile(const QString& fileName)
{
    TIniFile ini(fileName);
    // An existing file is emptied first. Sections left from another project would not match this
    // one's elements, and LoadEstFile would then warn about the file.
    for (const QString& section : ini.ReadSections())
        ini.EraseSection(section);
    // LoadEstFile takes a file without this key as no settings file, so it must be written even
    // when the project has no name.
    ini.WriteString(kSection, QStringLiteral("Project"), UpperFileTitle(ProjectFileName()));
    WriteWindowOptions(ini);
    m_rootDesign->SaveSettings(ini, kRootPath);
    // A failure is reported by the file when it closes.
    return ini.UpdateFile();
}

void TFrontplatte::SaveSettingsFile()
{
    QString defaultName = UpperFileTitle(ProjectFileName());
    if (defaultName.isEmpty())
        defaultName = Lang3Q("Neues_Projekt", "New_project", "Nouveau_projet");
    QFileDialog dlg(this);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilter(EstFilter());
    dlg.setDefaultSuffix(QStringLiteral("EST"));
    // The dialog proposes the settings file loaded last, or else the project's name with the EST
    // ending.
    dlg.selectFile(m_openDialogFileName.isEmpty() ? defaultName + QStringLiteral(".EST")
                                                : m_openDialogFileName);
    if (ShowModal(dlg) != mrOk || dlg.selectedFiles().isEmpty())
        return;
    SaveEstFile(dlg.selectedFiles().constFirst());
}

void TFrontplatte::LoadSettingsFile()
{
    QFileDialog dlg(this);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(EstFilter());
    dlg.setDefaultSuffix(QStringLiteral("EST"));
    if (!m_openDialogFileName.isEmpty())
        dlg.selectFile(m_openDialogFileName);
    if (ShowModal(dlg) != mrOk || dlg.selectedFiles().isEmpty())
        return;
    // Remembered before loading, so both dialogs propose this file next time even if its settings
    // are refused.
    m_openDialogFileName = dlg.selectedFiles().constFirst();
    LoadEstFile(m_openDialogFileName);
}

void TFrontplatte::LoadEstFile(const QString& fileName)
{
    TIniFile ini(fileName);
    // The default stands for a missing key. The project name itself is not compared; whether the
    // file fits is decided by its sections below.
    if (ini.ReadString(kSection, QStringLiteral("Project"), QStringLiteral("ERROR"))
        == QStringLiteral("ERROR")) {
        MessageBoxText(Lang3Q("Diese Datei enthält keine gültigen Einstellungen!",
                              "No valid setting found in this file!",
                              "Aucun réglage valide trouvé dans ce fichier !"),
                       windowTitle(), mbOK, mtWarning);
        return;
    }
    bool match = true;
    for (const QString& section : ini.ReadSections()) {
        // The window options have a section of their own that names no element, so it is left out
        // of the match.
        if (section.compare(kSection, Qt::CaseInsensitive) == 0)
            continue;
        if (!m_rootDesign->MatchQualifiedName(kRootPath, section))
            match = false;
    }
    // Asked with true before the user decides; the elements' settings are loaded with false
    // further down. It is skipped when a section name has already failed, since the warning comes
    // anyway.
    if (match)
        match = m_rootDesign->LoadSettings(ini, kRootPath, true);
    if (!match) {
        const QString text =
            Lang3Q("Die Einstellungsdatei stimmt nicht mit dem Projekt überein.\r"
                   "Das Laden kann zu unerwarteten Einstellungen führen.\r\r"
                   "Möchten Sie die Einstellung trotzdem laden?",
                   "The setting in this file does not match the project.\r"
                   "Unexpected settings can occur.\r\r"
                   "Load setting file anyway?",
                   "Les réglages de ce fichier ne correspondent pas à ce fichier.\r"
                   "Des réglages inappropriés peuvent survenir.\r\r"
                   "Charger tout de même les réglages ?");
        // An answer other than Yes ends here, before the window options or the elements' settings
        // are loaded.
        if (MessageBoxText(text, Lang3Q("Warnung", "Warning", "Warning"), mbYesNo, mtWarning)
            != mrYes)
            return;
    }
    // Called without keepWindow, so the window also takes the stored place and state unless
    // EstKeepWindow is set.
    ReadWindowOptions(ini);
    m_rootDesign->LoadSettings(ini, kRootPath, false);
    if (!match)
        MessageBoxText(Lang3Q("Bitte überprüfen Sie die Einstellungen und\r"
                              "speichern Sie die Einstellungsdatei neu ab.",
                              "Please verify all settings and \rsave the setting file again.",
                              "Vérifiez s´il vous plait tous les réglages et \r"
                              "sauvegardez à nouveau le fichier des réglages."),
                       Lang3Q("Hinweis", "Information", "Information"), mbOK, mtInformation);
}

// --- Component state file -------------------------------------------------------------------------

TIniFile::TSave TFrontplatte::SaveDefaultSettings(const QString& projectFile)
{
    // Unlike SaveEstFile, nothing is erased first: the state file also holds data that is not the
    // front panel's, and that must stay. Links are refused here just as in LoadDefaultSettings.
    TIniFile ini(StateFileName(projectFile), TLinkPolicy::Refuse);
    WriteWindowOptions(ini);
    m_rootDesign->SaveSettings(ini, kRootPath);
    return ini.UpdateFile();
}

void TFrontplatte::LoadDefaultSettings(const QString& projectFile, bool keepWindow)
{
    // The state file's folder may be shared: a link there is not read.
    TIniFile ini(StateFileName(projectFile), TLinkPolicy::Refuse);
    // Without stored options (no state file yet) the window keeps its own; reading the
    // defaults would switch AutoSave itself off.
    if (ini.SectionExists(kSection))
        ReadWindowOptions(ini, keepWindow);
    // Runs even without stored window options, since the elements have sections of their own.
    m_rootDesign->LoadSettings(ini, kRootPath, false);
}

void TFrontplatte::RunStarting(const QString& projectFile)
{
    // Noted before loading, because ReadWindowOptions may replace the saved bounds with those of
    // the state file.
    m_savedBounds = WindowBounds();
    show();
    // The elements get their values from one of two sources: the state file with AutoSave, or
    // their start values without it. LoadDefaultSettings may change AutoSave itself, which
    // RunStopped then goes by.
    if (m_options.AutoSave)
        LoadDefaultSettings(projectFile);
    else
        m_rootDesign->ApplyStartValue();
}

void TFrontplatte::RunStopped(const QString& projectFile)
{
    // Saved before run mode ends, so the file gets the values and the window state of the run
    // rather than what the switch back leaves.
    if (m_options.AutoSave)
        SaveDefaultSettings(projectFile);
    SetRunMode(false);
    // The active page is activated again after the mode change, since ActivateDesign treats nested
    // pages differently in run mode. Without an active page the root page is taken.
    ActivateDesign(m_activeDesign ? m_activeDesign : m_rootDesign);
    SetPublishMode(m_publishMode);
    // With AutoSave the values of the run stay in the elements; without it they go back to their
    // start values, as when the run began.
    if (!m_options.AutoSave)
        m_rootDesign->ApplyStartValue();
}

TIniFile::TSave TFrontplatte::SaveDefaultWindowOptions(const QString& projectFile)
{
    TIniFile ini(StateFileName(projectFile), TLinkPolicy::Refuse);
    // Writes the window options alone, so the elements' settings already in the state file stay as
    // the last full save left them.
    WriteWindowOptions(ini);
    return ini.UpdateFile();
}
