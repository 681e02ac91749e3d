/*
 * Keeps the fixed table of palette categories, derives the menu order from it and builds a
 * category's library from the registered classes. The row number is the common key: it indexes the
 * table, names a category in the menu and is compared with the category of components and devices.
 * The full menu is made once; a copy with the hardware group thinned out is handed to callers, who
 * pass it back to the stepping functions. The search functions further down split the typed text
 * into words and match them against names.
 */
#include "shell/palette/PaletteCategories.h"

#include "core/board/Platine.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Iobt.h"
#include "core/model/Translator.h"
#include "hardware/framework/device/BtHardware.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/palette/Bibo.h"

#include <QBuffer>

#include <algorithm>

namespace {

// The position of a row is its number, used in kOrder, in kHotkeysRow and as the category of
// registered classes, so rows may be appended but not moved or removed. The last value is the menu
// group. A caption writes "&&" for one visible "&", since a single one would mark an access key.
const TPaletteCategoryInfo kCategories[PaletteCategoryCount] = {
    {{"Bedienung digital", "Digital controls", "Commandes digitales"}, "bedien_d.bib", 0},
    {{"Bedienung analog", "Analogue controls", "Commandes analogiques"}, "bedien_a.bib", 0},
    {{"Gatter", "Gates", "Portes"}, "gatter.bib", 1},
    {{"Flipflops", "Flip-flops", "Flip-flops"}, "flipflop.bib", 1},
    {{"Zähler", "Counter", "Compteurs"}, "zaehler.bib", 1},
    {{"Register", "Register", "Registres"}, "register.bib", 1},
    {{"Schieberegister", "Shift register", "Reg. à décalage"}, "schieber.bib", 1},
    {{"Multiplexer", "Multiplexer", "Multiplexeurs"}, "mux.bib", 1},
    {{"Arithmetik", "Arithmetic", "Arithmétique"}, "arithm.bib", 1},
    {{"Ram && Rom", "RAM && ROM", "RAM && ROM"}, "ramrom.bib", 1},
    {{"Zeitgeber", "Timer", "Timers"}, "timer.bib", 1},
    {{"Diverses", "Miscellaneous", "Divers"}, "diverses.bib", 3},
    {{"Allgemein, PC", "Miscellaneous", "PC général"}, "hardware.bib", 4},
    {{"Berechnung", "Calculation", "Calcul"}, "Math.bib", 2},
    {{"AD/DA-Wandler", "AD/DA", "AN/NA"}, "wandler.bib", 1},
    {{"Sonstige", "Miscellaneous", "Divers"}, "analog.bib", 2},
    {{"Anzeigen", "Displays", "Afficheurs"}, "anzeigen.bib", 0},
    {{"Digitales", "Logic", "Logique"}, "digital.bib", 1},
    {{"Kolter", "Kolter", "Kolter"}, "kolter.bib", 4},
    {{"ELV", "ELV", "ELV"}, "elv.bib", 4},
    {{"ModulBus", "ModulBus", "ModulBus"}, "modulbus.bib", 4},
    {{"RS-232", "RS-232", "RS-232"}, "com.bib", 4},
    {{"Uhren", "Clocks", "Horloges"}, "uhren.bib", 0},
    {{"Dekoder", "Decoder", "Décodeur"}, "dekoder.bib", 1},
    {{"Multimeter", "Multimeter", "Multimètres"}, "dmm.bib", 4},
    {{"Relaiskarten", "Relay cards", "Cartes Relais"}, "relais.bib", 4},
    {{"Portzugriffe", "Port access", "Port d´accès"}, "ports.bib", 4},
    {{"Digitales", "Logic", "Logique"}, "digital.bib", 1},
    {{"BMC", "BMC", "BMC"}, "bmc.bib", 4},
    {{"Meilhaus", "Meilhaus", "Meilhaus"}, "meilhaus.bib", 4},
    {{"Phidgets", "Phidgets", "Phidgets"}, "phidgets.bib", 4},
    {{"LabJack", "LabJack", "LabJack"}, "labjack.bib", 4},
    {{"Hygrosens", "Hygrosens", "Hygrosens"}, "Hygrosens.bib", 4},
    {{"fischertechnik", "fischertechnik", "fischertechnik"}, "fischertechnik.bib", 4},
    {{"Regler", "Controllers", "Controlleurs"}, "Regler.bib", 2},
    {{"Strings", "Strings", "Chaîne"}, "Strings.bib", 3},
    {{"Schreiber", "Plots", "Plots"}, "Schreiber.bib", 0},
    {{"Dateizugriff", "File access", "Fichers"}, "Files.bib", 3},
    {{"DDE", "DDE", "DDE"}, "DDE.bib", 3},
    {{"Hotkeys", nullptr, nullptr}, "Hotkeys.bib", 3},
    {{"Conrad", "Conrad", "Conrad"}, "Conrad.bib", 4},
    {{"Velleman", "Velleman", "Velleman"}, "Velleman.bib", 4},
    {{"OPC", "OPC", "OPC"}, "OPC.bib", 4},
    {{"MIDI", "MIDI", "MIDI"}, "MIDI.bib", 4},
    {{"Vergleicher", "Comparators", "Comparateurs"}, "Vergleicher.bib", 2},
    {{"Verstärker", "Amplifiers", "Amplificateurs"}, "Verstaerker.bib", 2},
    {{"Multiplexer", "Multiplexer", "Multiplexeurs"}, "AMUX.bib", 2},
    {{"Quellen", "Sources", "Sources"}, "Quellen.bib", 2},
    {{"Plus,Masse,Test", "Vcc,Ground,Test", "Vcc,Ground,Test"}, "Masse.bib", 3},
    {{"Andere Hersteller", "Other manufacturers", "Autres fabricants"}, "HW_Andere.bib", 4},
    {{"Data Translation", "Data Translation", "Data Translation"}, "DataTranslation.bib", 4},
    {{"Modbus/TCP", "Modbus/TCP", "Modbus/TCP"}, "ModbusTCP.bib", 4},
    {{"Modbus/RTU", "Modbus/RTU", "Modbus/RTU"}, "ModbusRTU.bib", 4},
    {{"Korvan", "Korvan", "Korvan"}, "Korvan.bib", 4},
    {{"Code Mercenaries", "Code Mercenaries", "Code Mercenaries"}, "CodeMercs.bib", 4},
    {{"Toradex", "Toradex", "Toradex"}, "Toradex.bib", 4},
    {{"H-TRONIC", "H-TRONIC", "H-TRONIC"}, "Htronic.bib", 4},
    {{"Quancom", "Quancom", "Quancom"}, "Quancom.bib", 4},
};

// Must follow the "Hotkeys" row if the table ever changes; that row has no English or French text
// of its own.
constexpr int kHotkeysRow = 39;
// Negative, so it cannot be mistaken for a row.
constexpr int kSeparator = -1;

// Sorts the steps into their groups, keeping their order within each group. The group of a row
// comes from the category table; SeparatorGroup counts only for separators and is 0 elsewhere. Row
// 16 thus goes to group 0, while the step {kSeparator, 3} puts a line into group 3 between rows 35
// and 11. Rows 17 and 27 have no step and so no place in the menu.
TPaletteMenu MakeMenu()
{
    // Menu order of the rows; a separator goes into the group given.
    struct TStep {
        int Row;
        int SeparatorGroup;
    };
    static const TStep kOrder[] = {
        {16, 0}, {1, 0}, {0, 0}, {36, 0}, {22, 0}, {14, 0}, {8, 0}, {23, 0}, {3, 0}, {2, 0},
        {7, 0}, {9, 0}, {5, 0}, {6, 0}, {10, 0}, {4, 0}, {48, 0}, {37, 0}, {38, 0}, {39, 0},
        {35, 0}, {kSeparator, 3}, {11, 0}, {13, 0}, {46, 0}, {47, 0}, {34, 0}, {44, 0},
        {45, 0}, {kSeparator, 2}, {15, 0}, {12, 0}, {43, 0}, {52, 0}, {51, 0}, {24, 0},
        {42, 0}, {26, 0}, {25, 0}, {21, 0}, {kSeparator, 4}, {53, 0}, {28, 0}, {54, 0},
        {40, 0}, {50, 0}, {19, 0}, {33, 0}, {56, 0}, {32, 0}, {18, 0}, {31, 0}, {29, 0},
        {20, 0}, {30, 0}, {57, 0}, {55, 0}, {41, 0}, {kSeparator, 4}, {49, 0},
    };
    TPaletteMenu menu(PaletteGroupCount);
    for (const TStep& step : kOrder) {
        if (step.Row == kSeparator)
            menu[size_t(step.SeparatorGroup)].push_back(kSeparator);
        else
            menu[size_t(kCategories[step.Row].Group)].push_back(step.Row);
    }
    return menu;
}

} // namespace

// No range check: the caller must pass 0 to PaletteCategoryCount - 1.
const TPaletteCategoryInfo& PaletteCategoryInfo(int row)
{
    return kCategories[row];
}

QString PaletteCategoryCaption(int row)
{
    // The table has only one language for this row, so its caption goes through the translator
    // instead.
    if (row == kHotkeysRow)
        return Translate(QStringLiteral("Hotkeys"));
    return kCategories[row].Caption.Current();
}

const TPaletteMenu& PaletteMenu()
{
    static const TPaletteMenu menu = MakeMenu();
    return menu;
}

// True if at least one registered component or device names this row as its category. Devices are
// kept in a list of their own, so both have to be searched.
bool CategoryHasEntries(int row)
{
    for (const TClassRegistry::TPaletteGroup& group : ClassRegistry().ComponentsByCategory())
        if (int(group.Category) == row)
            return true;
    for (const TDeviceDescription* device : ClassRegistry().Devices())
        if (int(device->Category) == row)
            return true;
    return false;
}

// Only the hardware group is thinned out; the other groups keep all their rows even when a
// category is empty. It works on a copy, so the shared menu stays whole.
TPaletteMenu ShownPaletteMenu()
{
    TPaletteMenu menu = PaletteMenu();
    std::vector<int>& hardware = menu[size_t(HardwarePaletteGroup)];
    std::vector<int> shown;
    bool separatorDue = false;
    for (int row : hardware) {
        if (row == kSeparator) {
            // A separator is only noted here and written once another row follows. None can
            // therefore stand first, last or next to another: if row 49 has no entries, the line
            // before it disappears too.
            separatorDue = !shown.empty();
        } else if (CategoryHasEntries(row)) {
            if (separatorDue)
                shown.push_back(kSeparator);
            separatorDue = false;
            shown.push_back(row);
        }
    }
    hardware = std::move(shown);
    return menu;
}

// Gives the group and position of a row, or a default place if the menu does not hold it.
TMenuPlace FindPaletteMenuPosition(int row, const TPaletteMenu& menu)
{
    for (size_t g = 0; g < menu.size(); ++g)
        for (size_t j = 0; j < menu[g].size(); ++j)
            if (row >= 0 && menu[g][j] == row)
                return TMenuPlace{int(g), int(j)};
    return TMenuPlace{};
}

// The row after the given one, going on to the next group at the end of a group and from the last
// back to the first. In the full menu 22 is followed by 14, and 49 by 16. A row not in the menu
// leads to the start of the first group with rows.
int NextPaletteRow(int row, const TPaletteMenu& menu)
{
    const TMenuPlace place = FindPaletteMenuPosition(row, menu);
    int i = std::max(place.Group, 0);
    int j = place.Position;
    if (place.Group >= 0 && j < int(menu[size_t(i)].size()) - 1) {
        ++j;
        // One step over the line is enough, because a separator is always followed by a row: from
        // 35 at position 4 the line at 5 is skipped and 11 at 6 is given.
        if (menu[size_t(i)][size_t(j)] == kSeparator)
            ++j;
    } else {
        if (place.Group >= 0)
            i = (i + 1) % PaletteGroupCount;
        // The hardware group can be empty after thinning. The loop ends only if some group has
        // rows.
        while (menu[size_t(i)].empty())
            i = (i + 1) % PaletteGroupCount;
        j = 0;
    }
    return menu[size_t(i)][size_t(j)];
}

// The counterpart of NextPaletteRow: before the first row of a group comes the last row of the
// nearest earlier group that is not empty, so in the full menu 16 leads back to 49, and 11 steps
// over the line to 35.
int PreviousPaletteRow(int row, const TPaletteMenu& menu)
{
    const TMenuPlace place = FindPaletteMenuPosition(row, menu);
    int i = std::max(place.Group, 0);
    int j = place.Position;
    if (j < 1) {
        do
            i = (i + PaletteGroupCount - 1) % PaletteGroupCount;
        while (menu[size_t(i)].empty());
        j = int(menu[size_t(i)].size()) - 1;
    } else {
        --j;
        if (menu[size_t(i)][size_t(j)] == kSeparator)
            --j;
    }
    return menu[size_t(i)][size_t(j)];
}

// Puts one component of each matching class on a temporary board and returns it in the form of a
// library file, so that the palette reads it the same way as an installed one. A category without
// classes gives a library with no entries.
QByteArray BuildCategoryLibrary(int row)
{
    TPlatine board;
    board.SetLibraryMode(true);
    for (const TClassRegistry::TPaletteGroup& group : ClassRegistry().ComponentsByCategory()) {
        if (int(group.Category) != row)
            continue;
        for (const TComponentDescription* description : group.Components) {
            std::unique_ptr<TBauteil> item =
                ClassRegistry().CreateBoardItem(QString::fromLatin1(description->Name));
            // Registered classes that are not of this type are dropped, and their unique_ptr
            // deletes them. For the others ownership moves from the base class pointer to one of
            // the type AddComponent takes, which is why release() comes only after the check.
            auto* component = dynamic_cast<TIOBauteil*>(item.get());
            if (!component)
                continue;
            item.release();
            component->LayoutPins();
            board.AddComponent(std::unique_ptr<TIOBauteil>(component));
        }
    }
    // Devices are placed as the hardware component that owns them.
    for (const TDeviceDescription* description : ClassRegistry().Devices()) {
        if (int(description->Category) != row)
            continue;
        std::unique_ptr<TBTHardware> device =
            CreateHardwareComponent(QString::fromLatin1(description->Name));
        device->LayoutPins();
        board.AddComponent(std::move(device));
    }
    return TProjectFiles().HeaderAndCircuitBytes(board);
}

// Splits at single blanks. "and gate" gives two words and a blank at the end adds none, but a
// leading or doubled blank gives an empty word, with which MatchesAllWords accepts no name.
QStringList SearchWords(const QString& text)
{
    QStringList words;
    QString rest = text;
    for (int blank = rest.indexOf(u' '); blank >= 0; blank = rest.indexOf(u' ')) {
        words << rest.left(blank);
        rest = rest.mid(blank + 1);
    }
    if (!rest.isEmpty())
        words << rest;
    return words;
}

namespace {

// Upper case without hyphens, and the at sign read as the "E" it stands for in "@mail", so that
// "E-Mail", "EMail" and "@mail" are one word to the quick find.
QString SearchKey(const QString& text)
{
    QString key = text.toUpper();
    key.remove(u'-');
    key.replace(u'@', u'E');
    return key;
}

} // namespace

// Each word must occur somewhere in the name, in any order and also inside a longer word. With no
// words the answer is true, so an empty search shows everything.
bool MatchesAllWords(const QString& name, const QStringList& words)
{
    // Kept beside the key because the key has lost its hyphens, and a word made of hyphens can
    // only be found in the full name.
    const QString upper = name.toUpper();
    const QString key = SearchKey(name);
    for (const QString& word : words) {
        if (word.isEmpty())
            return false;
        const QString wordKey = SearchKey(word);
        // A word of hyphens alone is looked for as it stands.
        if (!(wordKey.isEmpty() ? upper.contains(word.toUpper()) : key.contains(wordKey)))
            return false;
    }
    return true;
}

// Collects the texts an entry can be found by: type name, symbol caption and the search names of
// its description, if it has one.
QString SearchKeys(const TIOBauteil& entry)
{
    QStringList keys{TBibo::OneLineCaption(entry)};
    QString caption = entry.SymbolCaption();
    // Character 13 is the line break within the caption; as a blank it lets the caption read as
    // one line.
    caption.replace(QChar(13), u' ');
    keys << caption;
    if (const TComponentDescription* description = entry.GetDescription())
        keys << description->SearchNames.Current();
    // Compares equal to empty texts as well, so entries without a caption or search names leave no
    // blank lines.
    keys.removeAll(QString());
    // Joined with a line break rather than a blank, so that the texts stay apart.
    return keys.join(u'\n');
}

// Reads and checks the header, then gives the format version from byte 3. A header that fails the
// check throws, with the reason as its text, so the caller must be ready to drop the library.
uint8_t ReadLibraryHeader(TReader& reader)
{
    // A damaged header would read the entries with whatever version it names.
    const QByteArray header =
        reader.ReadBytes(std::min<qint64>(TProjectFiles::kHeaderSize, reader.BytesLeft()));
    QString why;
    if (!TProjectFiles::CheckProjectHeader(header, &why))
        throw EFilerError(EFilerError::InvalidData, why);
    return uint8_t(header[3]);
}
