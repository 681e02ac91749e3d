// The front-panel window's texts in the current language and its properties dialog.

#include "frontpanel/FrontPanel.h"

#include "core/model/Translator.h"
#include "frontpanel/Design.h"
#include "frontpanel/FrontPanelRecord.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "platform/Picture.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/ShownValue.h"
#include "ui/WidgetHelpers.h"
#include "widgets/PlainText.h"
#include "widgets/SpeedButton.h"

#include <QAction>
#include <QDir>
#include <QTabBar>
#include <QToolButton>

namespace {

// Each entry is a label and its patterns divided by '|', with ';' between the patterns of one
// entry. The three languages list the same six entries in the same order, so a new file type has
// to be added to all three texts.
QString HelpFileFilter()
{
    return Lang3Q("Hilfedateien (*.HLP;*.CHM)|*.HLP;*.CHM|Textdateien (*.TXT;*.RTF)|*.TXT;*.RTF|"
                  "Word-Dokumente (*.DOC;*.WRI)|*.DOC;*.WRI|HTML-Dokumente (*.HTM)|*.HTM|"
                  "Acrobat-Dateien (*.PDF)|*.PDF|Alle Dateien (*.*)|*.*",
                  "Help files (*.HLP;*.CHM)|*.HLP;*.CHM|Text files (*.TXT;*.RTF)|*.TXT;*.RTF|"
                  "Word documents (*.DOC;*.WRI)|*.DOC;*.WRI|HTML files (*.HTM)|*.HTM|"
                  "Acrobat files (*.PDF)|*.PDF|All files (*.*)|*.*",
                  "Fichiers d´aide (*.HLP;*.CHM)|*.HLP;*.CHM|Fichiers texte (*.TXT;*.RTF)|*.TXT;*.RTF|"
                  "Documents Word (*.DOC;*.WRI)|*.DOC;*.WRI|Fichiers HTML (*.HTM)|*.HTM|"
                  "Fichiers Acrobat (*.PDF)|*.PDF|Tous fichiers (*.*)|*.*");
}

} // namespace

// Sets m_title back to the standard title of the language, so a title from the properties dialog
// or a file lasts only if it is assigned after this call. Translate looks a text up by its German
// wording, while Lang3Q is given the German, English and French texts on the spot.
void TFrontplatte::ApplyLanguage()
{
    // Common start of the three configuration hints; in German the hardware button gets
    // "Konfiguration: Hardware... F6".
    const QString config = Translate(QStringLiteral("Konfiguration")) + QStringLiteral(": ");
    SetToolTipText(InternalBtn, config + Translate(QStringLiteral("Anwendung")) + QStringLiteral("..."));
    SetToolTipText(HWBtn, config + Translate(QStringLiteral("Hardware")) + QStringLiteral("... F6"));
    SetToolTipText(DlgBtn, config + Translate(QStringLiteral("Frontplatte")) + QStringLiteral("... F7"));

    m_title = Lang3Q("Frontplatte", "Front panel", "Panneau de contrôle");
    setWindowTitle(m_title);
    SB_Raster->setText(Lang3Q("Raster", "Grid", "Grille"));
    SetToolTipText(OpenBtn, Lang3Q("Einstellungen laden... (F3)", "Load setting... F3", "Charger réglages... F3"));
    SetToolTipText(SaveBtn, Lang3Q("Einstellungen speichern... (F2)", "Save setting... F2",
                                   "Sauvegarder réglages... F2"));
    SetToolTipText(PrintBtn, Lang3Q("Frontplatte drucken... (F5)", "Print front panel... F5",
                                    "Imprimer panneau de contrôle... F5"));
    SetToolTipText(CopyBtn, Lang3Q("Frontplatte in Zwischenablage kopieren (F4)",
                                   "Copy front panel to clipboard F4",
                                   "Copier panneau de contrôle dans presse-papiers F4"));
    SetToolTipText(HintBtn, Lang3Q("Hinweistexte ein-/ausschalten (F8)", "Hints on/off F8",
                                   "Commentaires on/off F8"));
    SetToolTipText(HelpBtn, Lang3Q("Hilfedokument anzeigen... (F1)", "Show help document... F1",
                                   "Montrer document d´aide... F1"));
    using C = TPanelCommand;
    Command(C::Properties)->setText(Translate(QStringLiteral("Eigenschaften")) + QStringLiteral("..."));
    Command(C::MovePageLeft)->setText(Lang3Q("Nach links setzen", "Move left", "Déplacer à gauche"));
    Command(C::MovePageRight)->setText(Lang3Q("Nach rechts setzen", "Move right", "Déplacer à droite"));
    Command(C::NewPage)->setText(Lang3Q("Neue Frontplatte hinzufügen", "Add new front panel",
                                        "Ajouter nouveau panneau de contrôle"));
    Command(C::DeletePage)->setText(Lang3Q("Frontplatte löschen", "Remove front panel", "Enlever panneau decontrôle"));
    SetToolTipText(SB_Raster, Lang3Q("Rasterfang ein/aus", "Capture on/off", "Capture on/off"));
    // The buttons come paired with their grid step, which replaces %1: a step of 8 gives "Grid: 8
    // pixels". A button added to GridStepButtons gets its hint here without further code.
    for (const auto& [button, size] : GridStepButtons())
        SetToolTipText(button, Lang3Q("Raster: %1 Pixel", "Grid: %1 pixels", "Grille: %1 pixels").arg(size));
    SetToolTipText(SB_ZeichneRaster, Lang3Q("Raster einblenden", "Show grid", "Montrer grille"));
    SetToolTipText(SB_Left, Lang3Q("Nach links verschieben", "Move left", "Déplacer à gauche"));
    SetToolTipText(SB_Right, Lang3Q("Nach rechts verschieben", "Move right", "Déplacer à droite"));
    SetToolTipText(SB_Up, Lang3Q("Nach oben verschieben", "Move up", "Déplacer en haut"));
    SetToolTipText(SB_Down, Lang3Q("Nach unten verschieben", "Move down", "Déplacer en bas"));
    SetToolTipText(ar_Links_Btn, Lang3Q("Links ausrichten", "Adjust left", "Ajuster à gauche"));
    SetToolTipText(ar_Rechts_Btn, Lang3Q("Rechts ausrichten", "Adjust right", "Ajuster à droite"));
    SetToolTipText(ar_Oben_Btn, Lang3Q("Oben ausrichten", "Adjust top", "Ajuster en haut"));
    SetToolTipText(ar_Unten_Btn, Lang3Q("Unten ausrichten", "Adjust bottom", "Ajuster en bas"));
    SetToolTipText(SpeedButton3, Lang3Q("Mittig ausrichten", "Adjust center", "Ajuster au centre"));
    SetToolTipText(SpeedButton4, Lang3Q("Mittig ausrichten", "Adjust center", "Ajuster au centre"));
    SetToolTipText(GridColorBtn, Lang3Q("Rasterfarbe", "Grid colour", "Couleur grille"));
}

// Builds the rows, runs the dialog and then applies the result. Rows bound to plain fields need
// nothing more than the refresh at the end. Caption, colour, icon and publish mode go through
// copies, because each takes effect only through a call of its own.
void TFrontplatte::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(m_title, 5400);
    TPropScrollbox& sheet = *dlg.PropScrollbox;

    // A settings file loaded while the dialog stands (a browser's pick in a settings list) may
    // change the options: the rows are bound to the window's own fields and write back only
    // what the person changed, and the values taken apart are taken only when he changed them.
    const int tab = TabControl1->currentIndex();
    // Without a current page the index is -1 and the caption is empty. The index is kept for the
    // whole dialog, so the new caption goes to the page that was current when it opened.
    TShown<QString> tabCaption(TabControl1->tabText(tab));
    TShown<int32_t> color(FPState().DesignPanelColor);
    TShown<QString> iconFile(m_iconFile);
    TShown<int32_t> publishMode(m_publishMode);
    const QString config = Tr("Konfiguration") + QStringLiteral(": ");

    sheet.AddCaptionProp(Tr("Optionen"));
    sheet.AddEditProp(Tr("Titel"), m_title, 0, 180);
    sheet.AddEditProp(Tr("Name"), tabCaption.Value, 0, 180);
    sheet.AddColorProp(Tr("Farbe"), color.Value);
    sheet.AddFileProp(QStringLiteral("Icon"), iconFile.Value, 0, 180, QStringLiteral("Icons (*.ico)|*.ico"),
                      QStringLiteral(".ICO"));
    sheet.AddCheckProp(Tr("Letzte Einstellung merken"), m_options.AutoSave);
    sheet.AddCheckProp(Tr("Kleine Titelzeile"), m_options.ToolTitel);
    sheet.AddCheckProp(Tr("Hinweistexte anzeigen"), m_showHints);
    sheet.AddCaptionProp(Tr("Laufzeit-Optionen"));
    // The mode is tied to the order of the entries, here and in the publish row below; a new entry
    // belongs at the end, or existing values change their meaning.
    sheet.AddComboProp(Tr("Werkzeugleiste"), m_toolbarMode,
                       {Tr("Offen"), QStringLiteral("Auto"), Tr("Geschlossen")}, 180);
    sheet.AddCheckProp(Tr("Einstellungen laden"), m_options.OpenBtn);
    sheet.AddCheckProp(Tr("Einstellungen speichern"), m_options.SaveBtn);
    // Offered only while the layout may be edited; otherwise the row is missing and DlgBtn keeps
    // its value.
    if (EditLayout())
        sheet.AddCheckProp(config + Tr("Frontplatte"), m_options.DlgBtn);
    sheet.AddCheckProp(config + Tr("Anwendung"), m_options.InternalBtn);
    sheet.AddCheckProp(config + Tr("Hardware"), m_options.HWBtn);
    sheet.AddCheckProp(Tr("Hinweistexte ein-/ausschaltbar"), m_options.HintBtn);
    sheet.AddCheckProp(Tr("Drucken"), m_options.PrintBtn);
    sheet.AddCheckProp(Tr("Zwischenablage"), m_options.CopyBtn);
    sheet.AddCheckProp(Tr("Hilfe"), m_options.HelpBtn);
    sheet.AddFileProp(Tr("Datei") + QStringLiteral(" [") + Tr("Hilfe") + u']', m_helpFile, 0, 180,
                      HelpFileFilter(), QString());
    sheet.AddCheckProp(Tr("Grösse einstellbar"), m_options.Skalierbar);
    sheet.AddCheckProp(Tr("Vollbild"), m_options.FullScreen);
    sheet.AddCaptionProp(QStringLiteral("WebServer"));
    sheet.AddComboProp(Tr("Veröffentlichen"), publishMode.Value,
                       {Tr("Niemals"), Tr("Nur zur Laufzeit"), Tr("Jederzeit")}, 200);
    sheet.AddSpinProp(QStringLiteral("Refresh [s]"), m_webRefreshSeconds, 0, 3600, 40);

    // Any other way out skips all the applying below, and the four copies are dropped with their
    // changes.
    if (dlg.Execute() != mrOk)
        return;

    // The test for a page keeps -1 away from the tab control. An untouched caption is not written,
    // so one that changed while the dialog stood is kept.
    if (tab >= 0 && tabCaption.Changed())
        TabControl1->setTabText(tab, tabCaption.Value);
    // The row wrote m_showHints only; without this line the tool button would go on showing the
    // old state.
    HintBtn->setChecked(m_showHints);
    if (color.Changed())
        SetPanelColor(*this, color.Value);
    // The root page carries the title as its name (the settings sections use it).
    m_rootDesign->ElementName = m_title;
    // The title is held three times: in m_title, in the root page's name and in this shared state.
    // All three must change together, or the settings sections and the window would go by
    // different names.
    FPState().RootDesignName = m_title;
    if (iconFile.Changed())
        SetIcon(iconFile.Value, true);
    setWindowTitle(m_title);
    SaveDefaultWindowOptions(ProjectFileName());
    // The mode itself stays the same. It is set again because options just edited, such as the
    // tool buttons, sizing and full screen, count in run mode; therefore this must come after they
    // have been stored.
    SetRunMode(m_runMode);
    m_rootDesign->RefreshTransparency(this);
    // Activates the page that is already active, once the root page has been refreshed.
    ActivateDesign(m_activeDesign);
    // With AutoSave on, the states come back from the last stop, so start values are applied only
    // without it, and only while the layout may be edited.
    if (EditLayout() && !m_options.AutoSave)
        m_rootDesign->ApplyStartValue();
    // Takes the copy over only if the row was changed. If the field went from 0 to 2 while the
    // dialog stood and the row was left alone, it stays 2. SetPublishMode then runs in either
    // case, with the value that finally holds.
    publishMode.TakeInto(m_publishMode);
    SetPublishMode(m_publishMode);
}
