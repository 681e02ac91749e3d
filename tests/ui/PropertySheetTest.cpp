// The property sheet's layout (stacking, column fitting, folding), the text row's link button
// and the smooth scroll box.

#include "core/model/Translator.h"
#include "platform/Context.h"
#include "ui/Formats.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"
#include "ui/ScrollBoxEx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QTemporaryDir>

#include <functional>

namespace {

// Fixture around a sheet that is 400 by 300 and stays unshown unless a test calls show(). Rows
// edit the variables they are given, so the fixture holds one variable of each kind and a test
// passes it on when it adds a row.
class PropertySheetTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ResetContext();
        BuildTranslationTable();
        m_sheet.resize(400, 300);
    }
    // Expected widths are measured in the font under test, because pixel constants would depend on
    // the fonts installed on the machine.
    int TextWidth(const QFont& font, const QString& text) const
    {
        return QFontMetrics(font).horizontalAdvance(text);
    }
    // Rows are numbered in the order they were added and bands count too, so an index has to
    // include the captions in front of it.
    TPropEditor* Row(size_t i) const { return m_sheet.Rows().at(i)->Editor; }

    TPropScrollbox m_sheet;
    int32_t m_int[4] = {1, 2, 3, 4};
    bool m_check = false;
    QString m_text[4];
    QStringList m_lines;
    TFormat m_format;
    THotkey m_hotkey;
};

TEST_F(PropertySheetTest, RowsStackInAddOrderWithTheirHeights)
{
    QList<QPixmap> images{QPixmap(32, 30), QPixmap(32, 30)};
    m_sheet.AddCaptionProp("Gruppe");
    m_sheet.AddSpinProp("Spin", m_int[0], 0, 10, 64);
    m_sheet.AddImageComboProp("Bild", m_int[1], {QString(), QString()}, 50, images);
    m_sheet.AddMemoProp("Memo", m_lines, 100, 50);
    m_sheet.AddCheckProp("Check", m_check);

    // Until a fit runs, a row has the default name column and spans the whole sheet, here 400
    // pixels.
    EXPECT_EQ(Row(1)->NamePanel->width(), TPropEditor::kNameWidth); // before any fitting
    EXPECT_EQ(Row(1)->width(), m_sheet.width());
    // Each top is the sum of the heights above it: 0, 16, 41, 79 and 134. A band takes 16 and a
    // plain row 25; 30 pixel high images make a row of 38, and the memo asked for with 100 and 50
    // makes one of 55.
    const int expectedTops[] = {0, 16, 16 + 25, 16 + 25 + 38, 16 + 25 + 38 + 55};
    const int expectedHeights[] = {16, 25, 38, 55, 25};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Row(i)->x(), 0);
        EXPECT_EQ(Row(i)->y(), expectedTops[i]);
        EXPECT_EQ(Row(i)->height(), expectedHeights[i]);
    }
    EXPECT_EQ(m_sheet.TotalHeight, 16 + 25 + 38 + 55 + 25);
    // Adding the rows has already stacked them, so a second arrangement must come to the same 159
    // pixels instead of adding to the old total.
    m_sheet.ArrangeRows();
    EXPECT_EQ(m_sheet.TotalHeight, 16 + 25 + 38 + 55 + 25);
    // Only the rows with their own dialog show the "..." button.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(Row(i)->ChangeBtn->isHidden());
}

// The right edge of the hotkey row's Shift toggle: Ctrl, Alt and Shift side by side from x 65,
// each as wide as its caption needs and at least 25.
int HotkeyTogglesRight()
{
    // An unshown button gives the font that tool buttons have by default, which is what the
    // expected widths must be measured in.
    QToolButton probe;
    int x = 65;
    // Each toggle is followed by a gap of one pixel. With three captions that fit the minimum of
    // 25, x runs 65, 91, 117, 143, and the return value takes the last gap off again: 142.
    for (const char* caption : {"Ctrl", "Alt", "Shift"})
        x += std::max(25, probe.fontMetrics().horizontalAdvance(QString::fromLatin1(caption)) + 8) + 1;
    return x - 1;
}

TEST_F(PropertySheetTest, ColumnsFitTheCaptionsAndTheValueControls)
{
    const QString longCaption = QStringLiteral("Anzahl der Messwerte zur Bildung des Mittelwertes");
    const QString longBand = QStringLiteral("Eine sehr lange Gruppenüberschrift über alles hinweg");
    // The temporary row exists only for this statement; its font is copied out before it goes.
    // Bands are written in bold, hence the second font for measuring them.
    const QFont labelFont = TPropEditor(nullptr).NameLabel->font();
    QFont bandFont = labelFont;
    bandFont.setBold(true);

    // One row setup and the two column widths it must lead to. The setup gets the fixture as its
    // argument, so a lambda without captures can still reach the sheet and the bound variables.
    struct TCase {
        const char* name;
        std::function<void(PropertySheetTest&)> add;
        int expectedName;
        int expectedValue;
    };
    // The value widths read as left margin, control, right margin: a spin 250 wide needs 4 + 250 +
    // 4 = 258. In the range row the second edit starts at 80 and is 64 wide, so 80 + 64 + 4 = 148.
    // The name column does not go below 100, and a long caption adds 10 to its text width.
    const TCase cases[] = {
        {"short caption and a check box: both columns at their minimum or the box",
         [](PropertySheetTest& t) { t.m_sheet.AddCheckProp("A", t.m_check); }, 100, 4 + 97 + 4},
        {"long caption widens the name column",
         [&](PropertySheetTest& t) { t.m_sheet.AddCheckProp(longCaption, t.m_check); },
         TextWidth(labelFont, longCaption) + 10, 4 + 97 + 4},
        {"wide spin widens the value column",
         [](PropertySheetTest& t) { t.m_sheet.AddSpinProp("A", t.m_int[0], 0, 9, 250); }, 100, 4 + 250 + 4},
        {"range row: the second edit counts",
         [](PropertySheetTest& t) { t.m_sheet.AddRangeProp("A", t.m_text[0], t.m_text[1]); }, 100, 80 + 64 + 4},
        {"the ... button does not count",
         [](PropertySheetTest& t) { t.m_sheet.AddFormatProp("A", t.m_format); }, 100, 100},
        {"a band's text counts for the values, not for the names",
         [&](PropertySheetTest& t) {
             t.m_sheet.AddCaptionProp(longBand);
             t.m_sheet.AddCheckProp("A", t.m_check);
         },
         100, std::max(TextWidth(bandFont, longBand), 4 + 97) + 4},
        {"hidden value controls do not count",
         [](PropertySheetTest& t) { t.m_sheet.AddHotkeyProp("A", t.m_hotkey); },
         100, HotkeyTogglesRight() + 4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One sheet serves the whole table, so the rows of the case before must go first or their
        // widths would count in this fit as well.
        m_sheet.Clear();
        c.add(*this);
        m_sheet.ArrangeRows();
        m_sheet.FitNameColumn();
        m_sheet.FitValueColumn();
        for (const auto& b : m_sheet.Rows()) {
            // The columns are common to the sheet: each row must report the same name width and
            // end at the same right edge, bands included, even though a single row decided the
            // width.
            EXPECT_EQ(b->Editor->NameWidth(), c.expectedName);
            EXPECT_EQ(b->Editor->width(), c.expectedName + c.expectedValue);
            // Where the name panel is hidden its own width means nothing, so only the row's
            // reported name width is checked.
            if (!b->Editor->NamePanel->isHidden()) {
                EXPECT_EQ(b->Editor->NamePanel->width(), c.expectedName);
            }
        }
    }
}

TEST_F(PropertySheetTest, ToggleAndValueTextsAreNotCut)
{
    // This option makes the format row's label read "Fliesskomma", the text that is measured and
    // shortened further down.
    m_format.Options = TFormatOptions{TFormatOption::Float};
    m_sheet.AddHotkeyProp("Taste", m_hotkey);
    m_sheet.AddFormatProp("Format", m_format);
    // A list row narrower than its longest entry takes that entry's width.
    int32_t com = 1;
    // The width asked for is 80, well below what the second entry needs, so the row has to put the
    // entry's width above the requested one.
    m_sheet.AddComboProp("COM", com, {"Kein", "COM 5 (/dev/ttyUSB0) – vorhanden"}, 80);
    m_sheet.ArrangeRows();
    m_sheet.FitNameColumn();
    m_sheet.FitValueColumn();
    auto* combo = Row(2)->findChild<QComboBox*>(QStringLiteral("Combo"));
    ASSERT_TRUE(combo);
    // The size hint also holds the frame and the arrow, so it asks for more than the bare text
    // width checked next.
    EXPECT_GE(combo->width(), combo->sizeHint().width());
    EXPECT_GE(combo->width(), combo->fontMetrics().horizontalAdvance(combo->itemText(1)));
    EXPECT_LE(combo->x() + combo->width(), Row(2)->PropPanel->width()) << "the value column fits it";
    for (const char* name : {"CtrlBtn", "AltBtn", "ShiftBtn"}) {
        auto* toggle = Row(0)->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(toggle);
        // The 8 pixels are the same allowance for the button's border that HotkeyTogglesRight
        // adds.
        EXPECT_GE(toggle->width(), toggle->fontMetrics().horizontalAdvance(toggle->text()) + 8) << name;
    }
    auto* label = Row(1)->findChild<QLabel*>(QStringLiteral("ValueLabel"));
    ASSERT_EQ(label->text(), QStringLiteral("Fliesskomma"));
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    EXPECT_LE(label->x() + label->width(), Row(1)->PropPanel->width()) << "the value column fits it";

    // A text longer than the room left ends in an ellipsis instead of being cut: the narrow
    // label looks as it does when it is given the shortened text, which fits. (Its row lays it
    // out once when it is first painted: painted before, it keeps the width given.)
    Row(1)->grab();
    // Room for "Flies" is too little for "Fliesskomma", so painting has to shorten the text.
    label->resize(label->fontMetrics().horizontalAdvance(QStringLiteral("Flies")), label->height());
    const QImage narrow = label->grab().toImage();
    const QString shortened = label->fontMetrics().elidedText(label->text(), Qt::ElideRight,
                                                              label->contentsRect().width());
    // Without an ellipsis the shortened text would equal the full one, and the comparison of the
    // two images below would hold whatever the label paints.
    ASSERT_TRUE(shortened.endsWith(QChar(0x2026))) << shortened.toStdString();
    label->setText(shortened);
    EXPECT_EQ(narrow, label->grab().toImage()) << "the text is cut, not ended by an ellipsis";
}

// The hotkey row's lists read whole once the dialog filled them, at the usual font size and
// at twice it, and the toggles and the action list stand beside the key list, not over it.
TEST_F(PropertySheetTest, HotkeyChoicesReadWholeAtTheUsualAndTwiceTheFontSize)
{
    const QStringList actions{QStringLiteral(" ---"), QStringLiteral("= TOGGLE"), QStringLiteral("= RST")};
    // Key S is listed as " < S >", and action 1 is the second entry, "= TOGGLE"; both are asserted
    // below before any width is measured.
    m_hotkey.Key = 'S';
    m_hotkey.Action = 1;
    const QFont usual = m_sheet.font();
    for (const qreal scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        QFont font = usual;
        font.setPointSizeF(usual.pointSizeF() * scale);
        m_sheet.setFont(font);
        m_sheet.Clear();
        m_sheet.AddHotkeyProp("Taste", m_hotkey, &actions);
        // The lists must be filled before the columns are fitted, since the widths depend on the
        // entries; fitting empty lists would leave them too narrow.
        m_sheet.FillRows();
        m_sheet.ArrangeRows();
        m_sheet.FitNameColumn();
        m_sheet.FitValueColumn();
        auto* row = static_cast<THotkeyPropEditor*>(Row(0));
        ASSERT_EQ(row->KeyCombo->currentText(), QStringLiteral(" < S >"));
        ASSERT_EQ(row->ActionCombo->currentText(), QStringLiteral("= TOGGLE"));
        EXPECT_EQ(row->KeyCombo->font().pointSizeF(), font.pointSizeF());
        for (QComboBox* list : {row->KeyCombo, row->ActionCombo}) {
            EXPECT_GE(list->width(), list->sizeHint().width()) << list->objectName().toStdString();
            // The opened list is checked apart from the closed box, because the drop-down has a
            // width of its own and could still cut its entries.
            EXPECT_GE(list->view()->minimumWidth(), list->view()->sizeHintForColumn(0));
        }
        // The right edge moves along from control to control. Each one must start at or after the
        // end of the one before, which proves both the order Ctrl, Alt, Shift, action list and
        // that none covers another.
        int right = row->KeyCombo->x() + row->KeyCombo->width();
        for (QWidget* w : {static_cast<QWidget*>(row->CtrlBtn), static_cast<QWidget*>(row->AltBtn),
                           static_cast<QWidget*>(row->ShiftBtn), static_cast<QWidget*>(row->ActionCombo)}) {
            EXPECT_GE(w->x(), right) << w->objectName().toStdString();
            right = w->x() + w->width();
        }
        EXPECT_LE(right, row->PropPanel->width()) << "the value column fits the action list";
    }
}

TEST_F(PropertySheetTest, BandsFoldTheirGroupAndRestack)
{
    m_sheet.AddCaptionProp("Eins");
    m_sheet.AddSpinProp("a", m_int[0], 0, 9, 64);
    m_sheet.AddSpinProp("b", m_int[1], 0, 9, 64);
    m_sheet.AddCaptionProp("Zwei");
    m_sheet.AddSpinProp("c", m_int[2], 0, 9, 64);
    int changed = 0;
    m_sheet.OnRowsChanged = [&](QObject* sender) {
        EXPECT_EQ(sender, &m_sheet);
        ++changed;
    };
    // The unchecked cast is valid because row 0 was added with AddCaptionProp.
    auto* band = static_cast<TCaptionPropEditor*>(Row(0));

    // Calling the panel's handler directly stands for a click on the band. Folding reaches only as
    // far as the next band, so "a" and "b" go while "Zwei" and "c" move up.
    band->PropPanel->OnClick();
    EXPECT_TRUE(band->Folded);
    EXPECT_EQ(band->PropPanel->Caption(), QStringLiteral("Eins..."));
    EXPECT_TRUE(Row(1)->isHidden());
    EXPECT_TRUE(Row(2)->isHidden());
    EXPECT_FALSE(Row(4)->isHidden());
    EXPECT_EQ(m_sheet.TotalHeight, 16 + 16 + 25);
    EXPECT_EQ(Row(3)->y(), 16);
    EXPECT_EQ(Row(4)->y(), 32);
    EXPECT_EQ(changed, 1);

    // The second click undoes the first: the dots leave the caption, the total is back at 107 and
    // "c" returns to 82. The callback has then run once per click.
    band->PropPanel->OnClick();
    EXPECT_FALSE(band->Folded);
    EXPECT_EQ(band->PropPanel->Caption(), QStringLiteral("Eins"));
    EXPECT_FALSE(Row(1)->isHidden());
    EXPECT_EQ(m_sheet.TotalHeight, 16 + 25 + 25 + 16 + 25);
    EXPECT_EQ(Row(4)->y(), 16 + 25 + 25 + 16);
    EXPECT_EQ(changed, 2);
}

TEST_F(PropertySheetTest, FoldingTheLastGroupScrollsToTheTop)
{
    // The vector gets its full size up front. Rows are bound to its elements, and growing it later
    // would move them.
    std::vector<int32_t> values(20, 0);
    for (int32_t& v : values)
        m_sheet.AddSpinProp("x", v, 0, 9, 64);
    m_sheet.AddCaptionProp("Letzte");
    m_sheet.AddCaptionProp("Leer");
    m_sheet.resize(300, 100);
    m_sheet.show();
    // The scroll bar gets its range from the layout of a shown sheet. The rows take 20 * 25 + 2 *
    // 16 = 532 pixels in a box 100 high; with a range of 0 the value 60 set below would be clamped
    // to 0.
    QApplication::processEvents();
    ASSERT_GT(m_sheet.verticalScrollBar()->maximum(), 0);

    // A band followed by another band folds nothing and keeps the position.
    m_sheet.verticalScrollBar()->setValue(60);
    Row(20)->PropPanel->OnClick();
    EXPECT_EQ(m_sheet.verticalScrollBar()->value(), 60);
    EXPECT_EQ(Row(20)->PropPanel->Caption(), QStringLiteral("Letzte..."));

    // The last band, with no rows below it, only gains its "..." and scrolls to the top.
    Row(21)->PropPanel->OnClick();
    EXPECT_EQ(m_sheet.verticalScrollBar()->value(), 0);
    EXPECT_EQ(Row(21)->PropPanel->Caption(), QStringLiteral("Leer..."));
    EXPECT_EQ(m_sheet.TotalHeight, 20 * 25 + 16 + 16);
}

TEST_F(PropertySheetTest, TextRowShowsItsLinkButtonForAddressesAndFiles)
{
    // A path counts as a link only when the file exists, so the test needs a real file; opening it
    // for writing and closing it leaves an empty one.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    struct TCase {
        QString text;
        bool link;
    } const cases[] = {
        {QStringLiteral("Besuchen Sie www.example.org"), true},
        {QStringLiteral("hTtP://example.org"), true},
        {QStringLiteral("https://example.org"), false},
        {QStringLiteral("Nur ein Text"), false},
        {QStringLiteral("info@example.org"), true},
        {QStringLiteral("@example.org"), false},
        {QStringLiteral("info@.example"), false},
        {QStringLiteral("info@example"), false},
        {file, true},
        {dir.path(), false}, // a folder is no file
        {dir.filePath(QStringLiteral("missing.txt")), false},
        {QString(), false},
    };
    m_sheet.AddEditProp("Link", m_text[0], 0, 200);
    auto* row = static_cast<TEditPropEditor*>(Row(0));
    EXPECT_EQ(row->ChangeBtn->parentWidget(), row->NamePanel);
    for (const TCase& c : cases) {
        row->Edit->setText(c.text);
        // Setting the text must update the button at once. isHidden is asked because the sheet is
        // not shown, and isVisible would be false either way.
        EXPECT_EQ(!row->ChangeBtn->isHidden(), c.link) << c.text.toStdString();
    }

    // The initial text decides too.
    QString mail = QStringLiteral("a@b.de");
    // Here the text is there before the row exists, so no change of the edit can trigger the
    // decision; the row must make it while it is added.
    m_sheet.AddEditProp("Mail", mail, 0, 200);
    EXPECT_FALSE(Row(1)->ChangeBtn->isHidden());
    EXPECT_EQ(TEditPropEditor::LinkUrl(mail).toString(), QStringLiteral("mailto:a@b.de"));
    EXPECT_TRUE(TEditPropEditor::LinkUrl(file).isLocalFile());
}

TEST_F(PropertySheetTest, TextLimitStopsTypingButKeepsALongerStoredText)
{
    QString text = QStringLiteral("0123456789");
    m_sheet.AddEditProp("Text", text, 5, 100);
    auto* edit = static_cast<TEditPropEditor*>(Row(0))->Edit;
    // Ten characters stand against a limit of 5. QLineEdit's own maximum length would cut the
    // stored text as it is loaded, which must not happen here.
    EXPECT_EQ(edit->text(), text);
    edit->end(false);
    edit->insert(QStringLiteral("X")); // typing beyond the limit is refused
    EXPECT_EQ(edit->text(), text);
    edit->backspace(); // shortening is allowed
    EXPECT_EQ(edit->text(), QStringLiteral("012345678"));
    edit->clear();
    // From an empty edit the limit holds for new text. The check leaves open whether the eight
    // characters are cut to five or refused as a whole.
    edit->insert(QStringLiteral("abcdefgh"));
    EXPECT_LE(edit->text().size(), 5);
}

// The lines row gives back each line the user leaves as it was given, also one holding a
// character the box turns into a blank or takes for a break, and a last empty line; a break
// typed after the last line opens no new one.
TEST_F(PropertySheetTest, LinesRowGivesBackTheLinesTheUserLeftAsTheyWere)
{
    // Reading a QTextDocument as plain text turns a no-break space into a blank and U+2028 and
    // U+2029 into line breaks. Lines taken from there alone would come back changed or split.
    const QStringList given = {QStringLiteral("1\u00a0kW"), QStringLiteral("a\rb"), QStringLiteral("c\u2028d"),
                               QStringLiteral("e\u2029f\tg "), QStringLiteral("h") + QChar(0) + u'i',
                               QStringLiteral("Zeile"), QString()};
    struct TCase {
        const char* name;
        std::function<void(QTextDocument&)> edit;
        QStringList expected;
    };
    QStringList edited = given;
    // Entry 5 is "Zeile", the one line the second case edits; its neighbours with the special
    // characters must come back as given.
    edited[5] = QStringLiteral("Zeileneu");
    const TCase cases[] = {
        {"untouched", [](QTextDocument&) {}, given},
        {"one line edited",
         [](QTextDocument& doc) {
             QTextCursor at = doc.find(QStringLiteral("Zeile"));
             // find returns the match as a selection. Clearing it leaves the cursor behind the
             // word, so the insertion gives "Zeileneu"; with the selection kept, "neu" would
             // replace the word.
             at.clearSelection();
             at.insertText(QStringLiteral("neu"));
         },
         edited},
        {"a line typed after the last",
         [](QTextDocument& doc) {
             QTextCursor at(&doc);
             at.movePosition(QTextCursor::End);
             // The first break starts a line after the empty last one, and "neu" goes there. The
             // second break leaves an empty block at the end, which must not come back as another
             // line.
             at.insertBlock();
             at.insertText(QStringLiteral("neu"));
             at.insertBlock();
         },
         given + QStringList{QStringLiteral("neu")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_sheet.Clear();
        m_lines = given;
        m_sheet.AddMemoProp("Memo", m_lines, 100, 50);
        c.edit(*static_cast<TMemoPropEditor*>(Row(0))->Memo->document());
        // The row is written back directly, without a dialog around it.
        m_sheet.Rows().at(0)->WriteBack();
        EXPECT_EQ(m_lines, c.expected);
    }
}

TEST_F(PropertySheetTest, ClearFreesRowsAndStartsAtTheTop)
{
    m_sheet.AddSpinProp("a", m_int[0], 0, 9, 64);
    m_sheet.AddCaptionProp("b");
    // The guarded pointer turns null once the widget is destroyed. No events run between Clear and
    // the check, so the rows must be deleted at once and not later by the event loop.
    QPointer<QWidget> row = Row(0);
    m_sheet.Clear();
    EXPECT_TRUE(row.isNull());
    EXPECT_TRUE(m_sheet.Rows().empty());
    EXPECT_EQ(m_sheet.TotalHeight, 0);
    m_sheet.AddCheckProp("c", m_check);
    // The stacking position has to be reset too, or the new row would start below the place of the
    // freed ones.
    EXPECT_EQ(Row(0)->y(), 0);
}

// --- The smooth scroll box -------------------------------------------------------------------

class ScrollBoxExTest : public ::testing::Test {
protected:
    // Content 2000 high in a box 100 high gives a long range once the box is shown and laid out.
    // The start at 100 leaves room to scroll both ways and is set before OnScroll is installed, so
    // it adds no code to the record.
    void SetUp() override
    {
        auto* content = new QWidget;
        content->resize(200, 2000);
        m_box.setWidget(content);
        m_box.resize(150, 100);
        m_box.show();
        QApplication::processEvents();
        m_bar = m_box.verticalScrollBar();
        m_bar->setValue(100);
        m_box.OnScroll = [this](TScrollBoxEx*, uint16_t code, bool horz) {
            m_codes.push_back(code);
            m_horz = horz;
        };
        m_box.OnZoomUp = [this](TScrollBoxEx*) { ++m_zoomUp; };
        m_box.OnZoomDown = [this](TScrollBoxEx*) { ++m_zoomDown; };
    }
    TScrollBoxEx m_box;
    QScrollBar* m_bar = nullptr;
    std::vector<uint16_t> m_codes;
    // Starts as true so that a later false proves the handler ran and reported the vertical bar.
    bool m_horz = true;
    int m_zoomUp = 0;
    int m_zoomDown = 0;
};

TEST_F(ScrollBoxExTest, ArrowsScrollAndNotify)
{
    // triggerAction takes the same path through the scroll bar as a click on its arrow or page
    // area, so no mouse events have to be made up.
    m_bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(m_bar->value(), 100 + m_bar->singleStep());
    m_bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(m_codes, (std::vector<uint16_t>{SB_LINEDOWN, SB_PAGEUP}));
    EXPECT_FALSE(m_horz);
    EXPECT_EQ(m_zoomUp + m_zoomDown, 0);
}

TEST_F(ScrollBoxExTest, ZoomModeTurnsScrollingWithoutTheMouseIntoZoomRequests)
{
    // In this mode a step down becomes one zoom down request and a page up one zoom up request,
    // while the position stays at 100 and OnScroll stays silent.
    m_box.WillsteZoom = true;
    m_bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(m_zoomDown, 1);
    EXPECT_EQ(m_zoomUp, 0);
    EXPECT_EQ(m_bar->value(), 100);
    m_bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(m_zoomUp, 1);
    EXPECT_EQ(m_zoomDown, 1);
    EXPECT_EQ(m_bar->value(), 100);
    EXPECT_TRUE(m_codes.empty());
}

TEST_F(ScrollBoxExTest, ThumbDragFollowsOnlyWithSmoothScrolling)
{
    for (const bool smooth : {true, false}) {
        SCOPED_TRACE(smooth);
        m_box.SetSmoothScrolling(smooth);
        m_bar->setValue(0);
        // The codes are cleared after the bar was set to 0, so that only the drag is recorded.
        m_codes.clear();
        m_bar->setSliderDown(true);
        m_bar->setSliderPosition(300);
        // While the thumb is held, the value follows only with smooth scrolling; otherwise it
        // catches up on release. The owner hears the same three codes in both cases.
        EXPECT_EQ(m_bar->value(), smooth ? 300 : 0);
        m_bar->setSliderDown(false);
        EXPECT_EQ(m_bar->value(), 300);
        EXPECT_EQ(m_codes, (std::vector<uint16_t>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    }
}

TEST_F(ScrollBoxExTest, OwnerClaimsSpecialKeys)
{
    std::vector<uint16_t> asked;
    std::vector<uint16_t> down;
    m_box.OnWantSpecialKey = [&](TScrollBoxEx*, uint16_t key, bool& wanted) {
        asked.push_back(key);
        // Refusing the other keys lets the test tell a claimed key from one that was merely asked
        // about.
        wanted = key == 0x25; // the left arrow only
    };
    m_box.OnKeyDown = [&](TScrollBoxEx*, uint16_t& key, uint8_t) { down.push_back(key); };
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(&m_box, &left);
    // The Qt key arrives as code 0x25. The box asks the owner once, and because the answer is yes,
    // OnKeyDown gets the same code and the event is accepted.
    EXPECT_EQ(asked, (std::vector<uint16_t>{0x25}));
    EXPECT_EQ(down, (std::vector<uint16_t>{0x25}));
    EXPECT_TRUE(left.isAccepted());

    EXPECT_FALSE(m_box.WantSpecialKey(0x09));
    m_box.OnWantSpecialKey = nullptr;
    EXPECT_FALSE(m_box.WantSpecialKey(0x25));
    // The Tab code 0x09 was asked about and refused. The last query came with no handler set, so
    // it is answered with false and adds nothing to the list.
    EXPECT_EQ(asked, (std::vector<uint16_t>{0x25, 0x09}));
}

} // namespace
