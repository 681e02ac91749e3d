// Captions, hints, tab and dialog texts of the main window in German, English and French.
// The window is built with the German texts; TranslateMenus replaces them for English and
// French from the same table and composes five texts through the word table in every language.

#include "shell/mainwindow/MainWindow.h"

#include "core/model/Translator.h"
#include "platform/Context.h"
#include "widgets/PlainText.h"
#include "widgets/SpeedButton.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

namespace {

// Two tables hold the main window's texts in three languages, one keyed by object name and one by
// command. ApplyCaptions walks both for one language column: an object-name entry goes through
// SetCaption, whose kind decides where the text lands, while a command entry sets its action's
// text directly. SetStoredCaptions applies the German column. TranslateMenus first composes the
// texts that are in neither table from single translated words, then applies the English or French
// column. The menus, buttons, actions and combo box must exist before any of this runs, since a
// menu or button not found by its name is passed over and gets no text.
enum TCaptionKind : int {
    kCaption,  // menu title, menu item text, button text
    kHint,     // tool tip
    kTitle,    // file dialog title
    kFilter,   // file dialog filter
    kTab0,     // first board tab
    kItems,    // combo items, separated by '|'
    kPrefix,   // caption prefix of the macro palette's delete item
};

// The same name may stand in several entries of different kind: SaveDialog1 has one for its title
// and one for its filter, and each writes its own field.
struct TCaptionEntry {
    // The object name of a menu, or the key into m_buttons or m_fileDialogs. The kinds kTab0,
    // kItems and kPrefix have one fixed target, so SetCaption does not look at the name for them.
    const char* Name;
    TCaptionKind Kind;
    // The index is the column handed to ApplyCaptions, so it must stay within 0 to 2.
    const char* Texts[3];  // German (nullptr: nothing stored), English, French (nullptr: German)
};

// clang-format off
const TCaptionEntry kCaptions[] = {
    {"Datei1", kCaption, {"&Datei", "&File", "&Fichier"}},
    {"Bearbeiten1", kCaption, {"&Bearbeiten", "&Edit", "&Editer"}},
    {"Frontplatte1", kCaption, {"&Frontplatte", "&Front panel", "&Panneau de contrôle"}},
    {"Option", kCaption, {"&Optionen", "&Options", "&Options"}},
    {"Konfiguration1", kCaption, {"Konfiguration", "&Configuration", "&Configuration"}},
    {"Fenster1", kCaption, {"&Fenster", "&Window", "&Fenêtre"}},
    {"DeleteMacroPrefix", kPrefix, {"Makro löschen: ", "Delete macro: ", "Effacer macro: "}},
    {"ToolButton1", kHint, {"Neu", "New", "Nouveau"}},
    {"ToolButton2", kHint, {"Öffnen", "Open", "Ouvrir"}},
    {"ToolButton3", kHint, {"Speichern", "Save", "Sauvegarder"}},
    {"ToolButton4", kHint, {"Drucken", "Print", "Imprimer"}},
    {"ToolButton6", kHint, {"Ausschneiden", "Cut", "Couper"}},
    {"ToolButton7", kHint, {"Kopieren", "Copy", "Copier"}},
    {"ToolButton8", kHint, {"Einfügen", "Paste", "Coller"}},
    {"ToolButton12", kHint, {"Duplizieren", "Duplicate", "Dupliquer"}},
    {"ToolButton9", kHint, {"Löschen", "Delete", "Effacer"}},
    {"ToolButton15", kHint, {"Neuer Text", "Label", "Texte"}},
    {"SB_Raster", kHint, {"Raster", "Grid", "Grille"}},
    {"ToolButton17", kHint, {"Stückliste", "Components list", "Liste de composants"}},
    {"tb_ZoomAll", kHint, {"Zoom (ganzer Arbeitsbereich)", "Zoom (page)", "Zoom (page)"}},
    {"tb_ZoomObjects", kHint, {"Zoom (alle Objekte)", "Zoom (objects)", "Zoom (objets)"}},
    {"tb_ZoomMarked", kHint, {"Zoom (alle markierten Objekte)", "Zoom (marked objects)", "Zoom (Objets sélectionnés)"}},
    {"tb_Compile", kHint, {"Compilieren...", "Compile...", "Compiler..."}},
    {"StandardBtn", kHint, {"Standard", "Edit", "Editer"}},
    {"LineBtn", kHint, {"Verbindungen", "Connect", "Connecter"}},
    {"ZoomBtn", kHint, {"Zoom", "Zoom", "Zoom"}},
    {"SB_Start", kHint, {"Start (F9)", "Start (F9)", "Début (F9)"}},
    {"SB_Stop", kHint, {"Stop (ESC)", "Stop (ESC)", "Fin (ESC)"}},
    {"SB_HILO", kHint, {"Leitungszustand anzeigen", "Show wire status", "Montrer état du fil"}},
    {"SB_Status", kHint, {"Bauteilzustand anzeigen", "Show pin status", "Montrer état de la broche"}},
    {"SB_Front", kHint, {"Frontplatte anzeigen (F12)", "Show front panel", "Montrer panneau de contrôle"}},
    {"HintBtn", kHint, {"Bauteilhinweise anzeigen", "Show component hints", "Montrer commentaire composant"}},
    {"cb_NurText", kHint, {"Nur Text", "Text only", "Texte seul"}},
    {"TabSet", kTab0, {" Hauptschaltung ", " Main circuit ", " Circuit principal "}},
    {"sb_BiboPlus", kHint, {"Nächste Seite", "Next page", "Page suivante"}},
    {"sb_BiboMinus", kHint, {"Vorige Seite", "Previous page", "Page précédente"}},
    {"SaveDialog1", kTitle, {"Projekt speichern", "Save project", "Sauvegarder projet"}},
    {"SaveMakroDialog", kTitle, {"Makro speichern", "Save macro", "Sauvegarder macro"}},
    {"SearchBtn", kHint, {"Schnell finden...", "Quick find...", "Trouvaille rapide..."}},
    {"CloseBibo", kHint, {"Bibliothek ein-/ausblenden", "Hide/show library", "Fermer/ouvrir la librairie"}},
    {"cbSpeed", kItems, {"Fast|Slow", nullptr, "Rapide|Lente"}},
    {"OpenDialog1", kFilter, {"Projektdatei|*.prj|Makro|*.mak", "Project|*.prj|Macro|*.mak", "Projet|*.prj|Macro|*.mak"}},
    {"SaveDialog1", kFilter, {"Projektdatei|*.prj", "Project|*.prj", "Projet|*.prj"}},
    {"SaveMakroDialog", kFilter, {"Makro|*.mak", "Macro|*.mak", "Macro|*.mak"}},
};

// The texts of the commands' items, as above.
struct TCommandCaption {
    // Action() is dereferenced without a check for this command, so a command may be listed here
    // only if it has an action.
    TCommand Command;
    // An '&' marks the next letter as the item's keyboard mnemonic; it should be unique within one
    // menu in each language.
    const char* Texts[3];
};

// HardwareConfig, AppConfig and ComPorts are not listed because TranslateMenus composes their
// texts.
const TCommandCaption kCommandCaptions[] = {
    {TCommand::New, {"&Neu", "&New", "&Nouveau"}},
    {TCommand::Open, {"Ö&ffnen...", "&Open...", "&Ouvrir..."}},
    {TCommand::Save, {"&Speichern", "&Save", "&Sauvegarder"}},
    {TCommand::SaveAs, {"Speichern &unter...", "Save &as...", "Sauvegarder &comme..."}},
    {TCommand::Examples, {"&Beispiele...", "&Examples...", "&Exemples..."}},
    {TCommand::ImportMacro, {"&Makro importieren...", "&Import macro...", "&Importer macro..."}},
    {TCommand::SaveAsMacro, {"Als Makro s&peichern...", "Save as &macro...", "Sauvegarder comme &macro..."}},
    {TCommand::Print, {"&Drucken...", "&Print...", "&Imprimer..."}},
    {TCommand::Quit, {"&Beenden", "&Quit", "&Quitter"}},
    {TCommand::Compile, {"&Compilieren...", "&Compile...", "&Compiler..."}},
    {TCommand::Cut, {"A&usschneiden", "&Cut", "&Couper"}},
    {TCommand::Copy, {"Kopieren", "&Copy", "&Copier"}},
    {TCommand::Paste, {"&Einfügen", "&Paste", "&Coller"}},
    {TCommand::Duplicate, {"&Duplizieren", "&Duplicate", "&Dupliquer"}},
    {TCommand::SelectAll, {"&Alles auswählen", "&Select all", "&Tout sélectionner"}},
    {TCommand::Delete, {"&Löschen", "&Delete", "&Effacer"}},
    {TCommand::ToFront, {"Nach &vorne setzen", "&To front", "&Vers l´avant"}},
    {TCommand::ToBack, {"Nach &hinten setzen", "To &back", "Vers &l´arrière"}},
    {TCommand::CleanUp, {"Aufräumen", "&Clean up", "&Éclaircir"}},
    {TCommand::PanelProperties, {"&Eigenschaften...", "P&roperties...", "&Propriétés..."}},
    {TCommand::ShowPanel, {"&Anzeigen", "&Show", "&Montrer"}},
    {TCommand::NewPanel, {"&Hinzufügen", "&Add new front panel", "&Ajouter nouveau panneau de contrôle"}},
    {TCommand::DeletePanel, {"&Löschen", "&Delete", "&Effacer"}},
    {TCommand::PrintPanel, {"&Drucken...", "&Print...", "&Imprimer..."}},
    {TCommand::CopyPanel, {"&Kopieren", "&Copy", "&Copier"}},
    {TCommand::Grid, {"&Raster", "&Grid", "&Grille"}},
    {TCommand::PartsList, {"&Stückliste erstellen...", "&Components list...", "&Liste de composants..."}},
    {TCommand::Hints, {"&Hinweistexte", "&Show hints", "&Montrer commentaires"}},
    {TCommand::NextTab, {"&Nächstes", "&Next", "&Suivant"}},
    {TCommand::CloseMacroTab, {"Makro&fenster schliessen", "&Close macro", "&Fermer macro"}},
    {TCommand::HelpIndex, {"&Hilfethemen...", "&Contents", "&Contenu"}},
    {TCommand::SupportedHardware, {"Unterstützte Har&dware...", "&Supported hardware...", "&Soutien matériel..."}},
    {TCommand::InternetUpdate, {"Internet &Update...", nullptr, "&Mise à jour Internet..."}},
    {TCommand::PaletteControls, {"Frontplattenelemente", "Control elements", "Eléments de commande"}},
    {TCommand::PaletteLogic, {"Logikbauteile", "Logic components", "Composants logiques"}},
    {TCommand::PaletteAnalog, {"Analoges", "Analogue components", "Composants analogiques"}},
    {TCommand::PaletteMisc, {"Diverses", "Miscellaneous", "Divers"}},
    {TCommand::PaletteHardware, {"Hardware", "Hardware components", "Composants Hardware"}},
    {TCommand::MacroPalette, {"Makros", "Macros", "Macros"}},
    {TCommand::SearchAdd, {"Zum Projekt hinzufügen", "Add to project", "Ajoutez au projet"}},
    {TCommand::Mirror, {"Drehen", "Flip", "Rotation"}},
    {TCommand::Properties, {"Eigenschaften", "Properties...", "Propriétés..."}},
    {TCommand::EditMacro, {"Makro bearbeiten", "Edit macro", "Editer macro"}},
    {TCommand::ComponentHelp, {nullptr, "Help...", "Aide..."}},
    {TCommand::MakerInfo, {"Weitere Informationen...", "More information...", "Plus d´information..."}},
};
// clang-format on

} // namespace

// Puts one text where its kind says. The kind decides how the name is looked up, and a menu or
// button that is not found is skipped without a message.
void TForm1::SetCaption(const QString& name, int kind, const QString& text)
{
    switch (kind) {
    case kCaption:
        // A menu of that name wins; only when there is none is the name tried as a button. value()
        // gives a null pointer for an unknown key, so the lookup adds nothing to m_buttons.
        if (auto* menu = findChild<QMenu*>(name))
            menu->setTitle(text);
        else if (QToolButton* button = m_buttons.value(name))
            button->setText(text);
        break;
    case kHint:
        if (QToolButton* button = m_buttons.value(name))
            SetButtonHint(*button, text);
        break;
    case kTitle:
        m_fileDialogs[name].Title = text;
        break;
    case kFilter:
        // The whole string is stored unsplit: label and pattern alternate, so
        // "Projektdatei|*.prj|Makro|*.mak" stands for two filters. A translation must keep the
        // patterns and their order.
        m_fileDialogs[name].Filter = text;
        break;
    case kTab0:
        // Only the first tab is renamed; the titles of further tabs stay as they are.
        if (TabSet && TabSet->count() > 0)
            TabSet->setTabText(0, text);
        break;
    case kItems: {
        const QStringList items = text.split(u'|');
        // Texts are replaced in place, so the number of items and the current selection survive a
        // change of language. The loop ends at the shorter of the two lists: "Rapide|Lente"
        // renames items 0 and 1 and leaves a third item alone.
        for (int i = 0; i < items.size() && i < cbSpeed->count(); ++i)
            cbSpeed->setItemText(i, items[i]);
        break;
    }
    case kPrefix:
        // Only stored here, so a caption already built with the old prefix does not change. The
        // trailing space belongs to the text, as the prefix stands before something else.
        m_deleteMacroPrefix = text;
        break;
    default:
        break;
    }
}

// column 0: the German texts the window is built with; 1 English, 2 French. A missing English
// or French text keeps the German one; a missing German text leaves the control as it is.
void TForm1::ApplyCaptions(int column)
{
    // For column 1, cbSpeed has no English text and so gets the German "Fast|Slow".
    for (const TCaptionEntry& entry : kCaptions) {
        const char* text = entry.Texts[column];
        if (!text)
            text = entry.Texts[0];
        if (!text)
            continue;
        // Names are plain ASCII, but the texts hold umlauts and accents and are decoded as UTF-8,
        // so this source must be saved as UTF-8.
        SetCaption(QString::fromLatin1(entry.Name), entry.Kind, QString::fromUtf8(text));
    }
    // The same fallback as above: InternetUpdate shows its German text in English. ComponentHelp
    // has no German text, so column 0 leaves its action untouched.
    for (const TCommandCaption& entry : kCommandCaptions) {
        const char* text = entry.Texts[column] ? entry.Texts[column] : entry.Texts[0];
        if (text)
            Action(entry.Command)->setText(QString::fromUtf8(text));
    }
}

void TForm1::SetButtonHint(QToolButton& button, const QString& text)
{
    // A button that gives an item's command shows the item's hint.
    auto* speedButton = dynamic_cast<TWLXBaseGraphicButton*>(&button);
    // The cast gives null for other kinds of tool button, and those carry the hint themselves, as
    // does a speed button without an action.
    if (speedButton && speedButton->Action())
        SetToolTipText(speedButton->Action(), text);
    else
        SetToolTipText(&button, text);
}

// Sets only the texts in the two tables; those composed in TranslateMenus are not touched.
void TForm1::SetStoredCaptions()
{
    ApplyCaptions(0);
}

// The composing runs for every language, German included, because these texts have no stored
// German version to fall back on.
void TForm1::TranslateMenus()
{
    const QString config = Translate(QStringLiteral("Konfiguration")) + QStringLiteral(": ");
    // With words that Translate returns unchanged, tb_Config gets "Konfiguration: Anwendung...".
    // The lambda holds config by reference, so it must not outlive this function.
    auto hint = [this, &config](const char* button, const char* word) {
        if (QToolButton* b = m_buttons.value(QString::fromLatin1(button)))
            SetButtonHint(*b, config + Translate(QString::fromLatin1(word)) + QStringLiteral("..."));
    };
    hint("tb_Config", "Anwendung");
    hint("tb_ConfigHW", "Hardware");
    hint("tb_Frontplatte", "Frontplatte");
    // The '&' goes in front of the translated word, so the mnemonic is its first letter in
    // whatever language: "Hardware" becomes "&Hardware...".
    Action(TCommand::HardwareConfig)->setText(u'&' + Translate(QStringLiteral("Hardware")) + QStringLiteral("..."));
    Action(TCommand::AppConfig)->setText(u'&' + Translate(QStringLiteral("Anwendung")) + QStringLiteral("..."));
    Action(TCommand::ComPorts)->setText(Translate(QStringLiteral("COM-Schnittstellen")) + QStringLiteral("..."));

    const int language = Ctx().CurrentLanguage;
    // Any other value leaves the table texts as they were last set, so going back from French to
    // German also needs SetStoredCaptions. The test also keeps the column within the range of
    // Texts.
    if (language == 1 || language == 2)
        ApplyCaptions(language);
}
