/*
 * Counts the parts of a board and shows the result as text lines in a window that can load, save
 * and print them. The palette libraries are read once, for the first list, into categories of
 * class, device class and caption. The components of a board are then matched against these
 * entries, so a component that no entry matches gets no line. Macros are counted by name
 * afterwards, and on request their inner boards go through the same routine with a deeper indent.
 * The window does no counting: it takes finished lines through SetLines and reports a ticked
 * option through OnChange.
 */
#include "shell/tools/PartsList.h"

#include "core/board/BoardHooks.h"
#include "core/circuit/Makro.h"
#include "core/board/Platine.h"
#include "hardware/framework/device/BtHardware.h"
#include "hardware/framework/device/IoInterface.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/Printing.h"
#include "shell/palette/Bibo.h"
#include "shell/palette/PaletteCategories.h"
#include "ui/WidgetHelpers.h"
#include "widgets/Bitmaps.h"
#include "widgets/BoxRows.h"
#include "widgets/PlainText.h"
#include "widgets/ToolGlyphs.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPartsListHelpContext = 12000;

// The parts of these classes are split by their number of inputs, with one line for each number.
// TBTADC is not in the set because ListBoardParts tests for it by name and splits it by outputs.
bool CountsByInputs(const QString& className)
{
    static const QSet<QString> kClasses = {QStringLiteral("TBTAnd"), QStringLiteral("TBTNand"),
                                           QStringLiteral("TBTOr"),  QStringLiteral("TBTNor"),
                                           QStringLiteral("TBTExor"), QStringLiteral("TBTDAC")};
    return kClasses.contains(className);
}

} // namespace

// Palette entries and board components are compared by class and by this name together, so two
// hardware parts of one class are still told apart by their device. A hardware component without
// an Interface gives the same empty name as an ordinary component.
QString DeviceClassOf(const TIOBauteil& component)
{
    if (!component.IsHardware())
        return {};
    const auto* hardware = dynamic_cast<const TBTHardware*>(&component);
    return hardware && hardware->Interface ? QString::fromLatin1(hardware->Interface->ClassName())
                                           : QString();
}

// --- Counting ---------------------------------------------------------------------------------

TPartsLister::TPartsLister() = default;
TPartsLister::~TPartsLister() = default;

void TPartsLister::LoadCategories()
{
    // Set before anything is read: the libraries are not asked for again by later lists, even if a
    // row turned out empty or unreadable.
    m_loaded = true;
    m_categories.clear();
    QSet<QString> files;
    TBibo library;
    library.OnReadHeader = ReadLibraryHeader;
    library.NoPaint = true;
    for (int row = 0; row < PaletteCategoryCount; ++row) {
        TCategory category;
        // A doubled ampersand in a caption stands for one plain character, so "A && B" becomes "A
        // & B" in the heading.
        category.Caption = PaletteCategoryCaption(row).replace(QStringLiteral("&&"),
                                                               QStringLiteral("&"));
        // A library named by two rows is counted under the first.
        const QString file = LibraryName ? LibraryName(row).toLower() : QString::number(row);
        const QByteArray bytes = Library ? Library(row) : QByteArray();
        // Without LibraryName the row number serves as the name, so no two rows pass for the same
        // file. A row without bytes does not enter the set, and a later row of the same name can
        // still be read.
        if (!files.contains(file) && !bytes.isEmpty()) {
            files.insert(file);
            try {
                library.LoadLibrary(bytes, QString());
                for (const auto& entry : library.Entries) {
                    // Macros are counted by name from the board itself, so library macros give no
                    // entry here.
                    if (dynamic_cast<const TMakro*>(entry.get()))
                        continue;
                    category.Entries.push_back({QString::fromLatin1(entry->ClassName()),
                                                DeviceClassOf(*entry),
                                                TBibo::OneLineCaption(*entry)});
                }
            } catch (const std::exception&) {
                category.Entries.clear();  // an unreadable library lists nothing
            }
        }
        // A row without a usable library still gets its category; having no entries, it later
        // yields neither lines nor a heading.
        m_categories.push_back(std::move(category));
    }
}

QStringList TPartsLister::List(TPlatine& board)
{
    if (!m_loaded)
        LoadCategories();
    QStringList lines;
    ListBoardParts(board, 0, lines);
    return lines;
}

// Appends the list of one board to lines, each part indented by the given number of spaces. It
// calls itself for the inner boards of macros, so everything it counts with is local to the call;
// only lines is shared.
void TPartsLister::ListBoardParts(TPlatine& board, int indent, QStringList& lines)
{
    const QString prefix(indent, u' ');
    std::vector<const TIOBauteil*> components;
    std::vector<TMakro*> macros;
    // The macro test comes first, so a macro cannot land among the components as well.
    for (const auto& item : board.CircuitItems()) {
        if (auto* macro = dynamic_cast<TMakro*>(item.get()))
            macros.push_back(macro);
        else if (const auto* component = dynamic_cast<const TIOBauteil*>(item.get()))
            components.push_back(component);
    }

    qsizetype headingLines = 0;
    QSet<QString> counted;  // class (and device) already listed on this board
    for (const TCategory& category : m_categories) {
        bool headed = false;
        for (const TEntry& entry : category.Entries) {
            // The first entry with this key takes all matching components of the board, and later
            // entries with the same key are passed over. Otherwise a class offered in two
            // categories would be counted twice.
            const QString key = entry.ClassName + u'/' + entry.DeviceClass;
            if (counted.contains(key))
                continue;
            std::vector<const TIOBauteil*> matching;
            for (const TIOBauteil* c : components)
                if (QString::fromLatin1(c->ClassName()) == entry.ClassName &&
                    DeviceClassOf(*c) == entry.DeviceClass)
                    matching.push_back(c);
            if (matching.empty())
                continue;
            counted.insert(key);
            // The heading waits for the first entry with a match, so a category of which the board
            // has no parts stays out of the list.
            if (Groups && !headed) {
                lines << QString() << prefix + QStringLiteral("--- ") + category.Caption +
                                          QStringLiteral(" ---");
                headed = true;
                headingLines = lines.size();
            }
            const bool byInputs = CountsByInputs(entry.ClassName);
            if (byInputs || entry.ClassName == QStringLiteral("TBTADC")) {
                // One line per pin count that occurs. Five matching parts, three with 2 inputs and
                // two with 4, give "3x ..., 2 Eingänge" and "2x ..., 4 Eingänge".
                for (int k = 2; k <= 16; ++k) {
                    int n = 0;
                    for (const TIOBauteil* c : matching)
                        n += (byInputs ? c->InputCount : c->OutputCount) == k;
                    if (n > 0)
                        lines << prefix + QString::number(n) + QStringLiteral("x ") +
                                     entry.PaletteName + QStringLiteral(", ") + QString::number(k) +
                                     (byInputs ? QStringLiteral(" Eingänge")
                                               : QStringLiteral(" Ausgänge"));
                }
            } else {
                lines << prefix + QString::number(matching.size()) + QStringLiteral("x ") +
                             entry.PaletteName;
            }
        }
    }

    // Listed marks the macros already counted. It lives in the macro objects and keeps its value
    // after a list, so it has to be cleared before each count.
    for (TMakro* macro : macros)
        macro->Listed = false;
    if (Groups) {
        lines << QString()
              << prefix + (Ctx().CurrentLanguage == 0 ? QStringLiteral("--- Makros ---")
                                                      : QStringLiteral("--- Macros ---"));
        headingLines = lines.size();
    }
    for (size_t i = 0; i < macros.size(); ++i) {
        TMakro* macro = macros[i];
        if (macro->Listed)
            continue;
        macro->Listed = true;
        // The first macro of a name counts itself and then every later one of that name, marking
        // them so that the outer loop skips them. For the names A, B, A this gives "2x A" and "1x
        // B".
        int count = 1;
        for (size_t j = i + 1; j < macros.size(); ++j)
            if (!macros[j]->Listed && macros[j]->MacroName() == macro->MacroName()) {
                macros[j]->Listed = true;
                ++count;
            }
        lines << prefix + QString::number(count) + QStringLiteral("x ") + macro->MacroName();
        // Only the first macro of a name is opened, so the inner parts are those of a single macro
        // and are not multiplied by the count in front of its name.
        if (Macros && macro->InnerBoard()) {
            ListBoardParts(*macro->InnerBoard(), indent + 3, lines);
            lines << QString();
        }
    }
    // No line has followed the macro heading, so the heading and the blank line above it are taken
    // off again. headingLines was last set right after that heading, which makes the two sizes
    // equal in this case.
    if (Groups && lines.size() <= headingLines)
        lines.resize(lines.size() - 2);
}

QStringList PartsListText(TPartsLister& lister, TPlatine& board)
{
    QStringList lines{Lang3Q("Stückliste", "Components list", "Liste de composants"), QString()};
    lines << lister.List(board);
    return lines;
}

// --- Window -----------------------------------------------------------------------------------

TSList::TSList(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SList"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    resize(460, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(4, 4, 4, 4);
    auto button = [this, tools](const char* name, TToolGlyph glyph) {
        auto* b = Named(new QToolButton(this), name);
        b->setAutoRaise(true);
        b->setIcon(ToolGlyphIcon(glyph, 20));
        b->setIconSize(QSize(20, 20));
        tools->addWidget(b);
        return b;
    };
    SB_Print = button("SB_Print", TToolGlyph::Print);
    SB_Load = button("SB_Load", TToolGlyph::Open);
    SB_Save = button("SB_Save", TToolGlyph::Save);
    tools->addSpacing(12);
    CB_Makros = Named(new QCheckBox(this), "CB_Makros");
    CB_Gruppen = Named(new QCheckBox(this), "CB_Gruppen");
    tools->addWidget(CB_Makros);
    tools->addWidget(CB_Gruppen);
    tools->addStretch(1);
    layout->addLayout(tools);
    Memo = Named(new QPlainTextEdit(this), "Memo");
    // The nesting of inner parts is shown by leading spaces alone, so the style hint asks for
    // another fixed-width font where Courier New is missing.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    Memo->setFont(font);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setTabChangesFocus(false);
    layout->addWidget(Memo, 1);

    connect(SB_Print, &QToolButton::clicked, this, [this] { SB_PrintClick(); });
    connect(SB_Load, &QToolButton::clicked, this, [this] { SB_LoadClick(); });
    connect(SB_Save, &QToolButton::clicked, this, [this] { SB_SaveClick(); });
    // The clicked signal comes from the user's action and not from setChecked, so an owner can
    // preset the boxes without setting off OnChange.
    for (QCheckBox* box : {CB_Makros, CB_Gruppen})
        connect(box, &QCheckBox::clicked, this, [this] {
            if (OnChange)
                OnChange();
        });
    // Comes last because it sets texts on the buttons and boxes created above.
    FormCreate();
}

void TSList::FormCreate()
{
    const auto t = [](const char* de, const char* en, const char* fr) { return Lang3Q(de, en, fr); };
    setWindowTitle(t("Stückliste", "Components list", "Liste de composants"));
    CB_Makros->setText(t("Makros aufschlüsseln", "&Detailed macros", "&Macros détaillées"));
    CB_Gruppen->setText(t("Gruppenüberschriften", "&Group headlines", "&En-têtes groupes"));
    SetToolTipText(SB_Load, t("Öffnen", "Open", "Ouvrir"));
    SetToolTipText(SB_Save, t("Speichern", "Save", "Sauvegarder"));
    SetToolTipText(SB_Print, t("Drucken", "Print", "Imprimer"));
}

namespace {

// Gives the chosen file name, or an empty string when the user cancels. A set ask function
// replaces the dialog entirely, and its answer is returned as it is.
QString AskTextFile(QWidget* parent, bool save, const std::function<QString(bool)>& ask)
{
    if (ask)
        return ask(save);
    QFileDialog dialog(parent);
    dialog.setNameFilter(QStringLiteral("Text (*.txt *.TXT)"));
    dialog.setDefaultSuffix(QStringLiteral("TXT"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (ShowModal(dialog) != mrOk || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

void TSList::SetLines(const QStringList& lines)
{
    SetBoxLines(*Memo, lines);
}

QStringList TSList::Lines() const
{
    return BoxLines(*Memo);
}

void TSList::SB_LoadClick()
{
    const QString name = AskTextFile(this, false, AskFileName);
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        MessageDlg(Lang3Q("Die Datei konnte nicht geöffnet werden: ",
                          "The file could not be opened: ", "Le fichier n'a pas pu être ouvert : ") +
                       name,
                   mtError, mbOK);
        // The box keeps its present lines when the file cannot be opened.
        return;
    }
    // A line break of the file (LF or CR LF) ends a line; a CR alone belongs to its line.
    QString text = QString::fromUtf8(file.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1); // the line break that ends the last line opens no new one
    // An empty file gives one empty row, since splitting an empty text returns a single empty
    // string.
    SetLines(text.split(u'\n'));
}

// Writes the rows as UTF-8 with a line feed after each, the last one included. SB_LoadClick drops
// that final break again, so the rows A and B are stored as "A\nB\n" and come back as two rows,
// not three.
void TSList::SB_SaveClick()
{
    const QString name = AskTextFile(this, true, AskFileName);
    if (name.isEmpty())
        return;
    QString error;
    if (!WriteWholeFile(name, (Lines().join(u'\n') + u'\n').toUtf8(), &error, TLinkPolicy::FollowFixed))
        MessageDlg(Lang3Q("Die Datei konnte nicht gespeichert werden: ",
                          "The file could not be saved: ",
                          "Le fichier n'a pas pu être enregistré : ") +
                       name + u'\n' + error,
                   mtError, mbOK);
}

// Prints the rows as they stand in the box, including what the user has typed or loaded, one
// printed line per row without wrapping.
void TSList::SB_PrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    QPainter painter;
    if (!BeginPrinting(painter, printer, this,
                       Lang3Q("Die Stückliste kann nicht gedruckt werden.",
                              "The components list cannot be printed.",
                              "Impossible d'imprimer la liste de composants.")))
        return;
    QFont font = Memo->font();
    // A seventh of an inch at the printer's resolution: 600 dpi gives 85 pixels. The size used on
    // the screen would come out tiny on paper.
    font.setPixelSize(std::max(1, printer.logicalDpiX() / 7));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int tab = metrics.horizontalAdvance(QStringLiteral("        "));
    // y is the baseline of the next line. The first page starts three lines lower than the
    // following ones, and the width of eight spaces serves as the left margin.
    int y = metrics.ascent() + 3 * metrics.lineSpacing();
    const QStringList lines = Lines();
    for (const QString& line : lines) {
        // Tested before drawing, so a new page is begun only when there is another line to put on
        // it.
        if (y > printer.height()) {
            printer.newPage();
            y = metrics.ascent();
        }
        painter.drawText(tab, y, line);
        y += metrics.lineSpacing();
    }
    painter.end();
}

// Help requests are taken here, before QDialog handles them; all other events pass on unchanged.
bool TSList::event(QEvent* event)
{
    if (IsHelpRequest(event)) {
        OpenHelpTopic(kPartsListHelpContext);
        return true;
    }
    return QDialog::event(event);
}
