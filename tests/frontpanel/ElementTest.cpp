// The element base: common element data and their version gates, cascade placement, frame and
// background painting, transparency, the link to the component, the frame-and-background
// dialog and the element class registry.

#include "ElementTestSupport.h"

#include "common/ShownCharacters.h"

#include "core/model/ClassRegistry.h"
#include "core/model/Iobt.h"
#include "frontpanel/ElementRegistry.h"
#include "shell/mainwindow/RegisterElements.h"
#include "frontpanel/Led.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/Hotkey.h"
#include "ui/PanelDlg.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "widgets/PlainText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolTip>

#include <memory>

namespace {

// An element class with a number of hotkeys, an optional aspect ratio and a published flag
// of its own, counting the calls of its hooks.
class TTestElement : public TFP_Element {
public:
    FP_CLASS_NAME(TTestElement)
    explicit TTestElement(QWidget* owner = nullptr, int hotkeys = 0)
        : TFP_Element(owner)
    {
        // The hotkeys are made here because reading fills those that exist and creates none.
        for (int i = 0; i < hotkeys; ++i)
            AddHotkey();
    }
    // Zero means no fixed ratio; ApplyAspectRatio then leaves the width alone.
    Extended Ratio = 0.0L;
    bool Decor = false;
    int Edits = 0;
    int Applied = 0;
    Extended AspectRatio() const override { return Ratio; }
    // A decor element reports itself unpublished whatever its WebPublish flag says, and this
    // answer is what gets written to the stream.
    bool IsPublished() const override { return !Decor && WebPublish; }
    int EditProperties() override
    {
        ++Edits;
        return mrOk;
    }
    // Counted to show that the property dialog applies its values on OK and not on Cancel.
    void ApplyProperties() override { ++Applied; }
};

using ElementTest = FrontPanelTest;

// An element with every common field set away from its defaults.
void FillElement(TTestElement& e)
{
    // The values differ from those of a new element, so a field that is skipped in reading or
    // writing shows up as its default.
    e.ElementIndex = 7;
    e.SetBisteTransparent(true);
    e.SetFrontplattenNR(2);
    e.setGeometry(10, 20, 70, 45);
    e.Hint = QStringLiteral("Pumpe ä");
    e.LaufzeitEinstellbar = true;
    e.BorderWidth = 3;
    e.BevelWidth = 2;
    e.BevelInner = bvLowered;
    e.BevelOuter = bvRaised;
    e.HintergrundFarbe = 0x123456;
    e.Color = 0x654321;
    e.ColorFromPanel = false;
    e.BackgroundFromPanel = true;
    for (size_t i = 0; i < e.Hotkeys.size(); ++i) {
        // Hotkey i gets the key 'A' + i and the action i + 1, so a record that lands in the wrong
        // slot is noticed: slot 1 must hold 'B' and 2.
        e.Hotkeys[i]->Key = static_cast<uint16_t>('A' + i);
        e.Hotkeys[i]->ShiftState = hsCtrl;
        e.Hotkeys[i]->Action = static_cast<int32_t>(i + 1);
    }
    e.WebSortOrder = 4;
    e.WebPublish = false;
    e.WebShowTitle = false;
    e.WebHeadLines = QStringList{QStringLiteral("<h1>"), QStringLiteral("kopf")};
    e.WebFootLines = QStringList{QStringLiteral("</p>")};
}

TEST_F(ElementTest, CommonDataStartWithTheirFixedEncoding)
{
    TTestElement e;
    e.ElementIndex = 1;
    e.SetFrontplattenNR(2);
    e.resize(300, 20);
    const QByteArray bytes = BytesOf([&](TWriter& w) { e.WriteElementData(w); });
    // Integer 1, Boolean false, Integer -9998 (16-bit tag), raw width and height.
    const QByteArray head = QByteArray::fromHex("0201" "08" "03f2d8" "2c01" "1400");
    EXPECT_EQ(bytes.left(head.size()).toHex(), head.toHex());
}

// The font record of labels, numeric displays and switches: face name (31 characters), height
// and the style byte (bold 1, italic 2, underline 4, strike-out 8); no name keeps the face.
TEST_F(ElementTest, FontRecordHoldsFaceHeightAndStyleBits)
{
    QFont font(QStringLiteral("Arial"));
    TFP_Element::SetFontHeight(font, -13);
    font.setBold(true);
    font.setStrikeOut(true);
    const QByteArray bytes = BytesOf([&](TWriter& w) { TFP_Element::WriteFontRecord(w, font); });
    // The face takes 32 bytes, a length byte and room for 31 characters, followed by two bytes of
    // height and one of style.
    ASSERT_EQ(bytes.size(), 32 + 2 + 1);
    EXPECT_EQ(bytes.left(6), QByteArray("\x05" "Arial"));
    // Height -13 is f3ff with the low byte first, and bold plus strike-out is 1 + 8 = 9.
    EXPECT_EQ(bytes.mid(32).toHex(), QByteArray("f3ff09"));

    QFont back(QStringLiteral("Courier New"));
    // The font passed in is the starting point, and its face is replaced because the record has a
    // name.
    EXPECT_TRUE(ReadsWhole(bytes, [&](TReader& r) { back = TFP_Element::ReadFontRecord(r, back); }));
    EXPECT_EQ(back.family(), QStringLiteral("Arial"));
    EXPECT_EQ(TFP_Element::FontHeightOf(back), -13);
    EXPECT_TRUE(back.bold() && back.strikeOut());
    EXPECT_FALSE(back.italic() || back.underline());

    // A length byte of 0 means no face name. f4ff is the height -12, and 06 is italic 2 plus
    // underline 4; height and style are taken over even though the face is kept.
    QByteArray unnamed(32, '\0');
    unnamed.append(QByteArray::fromHex("f4ff06"));
    QFont kept(QStringLiteral("Courier New"));
    EXPECT_TRUE(ReadsWhole(unnamed, [&](TReader& r) { kept = TFP_Element::ReadFontRecord(r, kept); }));
    EXPECT_EQ(kept.family(), QStringLiteral("Courier New"));
    EXPECT_EQ(TFP_Element::FontHeightOf(kept), -12);
    EXPECT_TRUE(kept.italic() && kept.underline());
    EXPECT_FALSE(kept.bold() || kept.strikeOut());
}

// One row of the gate test: a file version and the groups of items that a reader of this version
// takes from the stream.
struct GateCase {
    uint8_t version;
    bool pageAndHint;  // items 3 to 7
    bool frame;        // items 8 to 16
    bool web;          // items 17 to 21
};

TEST_F(ElementTest, ReadingStopsAtTheVersionGates)
{
    // The versions stand on both sides of the gates at 3, 40 and 43, and 255 shows that a higher
    // number reads like the newest. The web sort order has three outcomes: 0 up to version 39, the
    // element index 7 for 40 and 42, and the stored 4 from 43 on.
    const GateCase cases[] = {
        {2, false, false, false},  {3, true, false, false},   {39, true, false, false},
        {40, true, true, false},   {42, true, true, false},   {43, true, true, true},
        {44, true, true, true},    {255, true, true, true},
    };
    TTestElement source(nullptr, 2);
    FillElement(source);
    // One full set of bytes serves all versions. This works because items were only appended: an
    // older version stops earlier and leaves the rest unread.
    const QByteArray bytes = BytesOf([&](TWriter& w) { source.WriteElementData(w); });

    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.version);
        TTestElement e(nullptr, 2);
        // The source stands at (10, 20), so a position read from the stream would replace (5, 6)
        // and be noticed.
        e.move(5, 6);
        const QSize size = e.size();
        const qint64 left = ReadBytes(bytes, [&](TReader& r) { e.ReadElementData(r, c.version); });
        EXPECT_EQ(e.ElementIndex, 7);
        EXPECT_TRUE(e.GetBisteTransparent());
        EXPECT_EQ(e.FrontplattenNR, c.pageAndHint ? 2 : 0);
        // Below version 3 the size must stay what the constructor gave, which is why it is noted
        // before reading.
        EXPECT_EQ(e.size(), c.pageAndHint ? QSize(70, 45) : size);
        EXPECT_EQ(e.pos(), QPoint(5, 6));  // the position is the page's business
        EXPECT_EQ(e.Hint, c.pageAndHint ? source.Hint : QString());
        EXPECT_EQ(e.LaufzeitEinstellbar, c.pageAndHint);

        EXPECT_EQ(e.BorderWidth, c.frame ? 3 : 0);
        EXPECT_EQ(e.BevelWidth, c.frame ? 2 : 1);
        EXPECT_EQ(e.BevelInner, c.frame ? bvLowered : bvNone);
        EXPECT_EQ(e.BevelOuter, c.frame ? bvRaised : bvNone);
        EXPECT_EQ(e.HintergrundFarbe, c.frame ? 0x123456 : 14215660);
        EXPECT_EQ(e.Color, c.frame ? 0x654321 : 14215660);
        // A new element follows the panel's colour while the source does not, so the flag is the
        // inverse of the gate. WebPublish and WebShowTitle below are inverted for the same reason.
        EXPECT_EQ(e.ColorFromPanel, !c.frame);
        EXPECT_EQ(e.BackgroundFromPanel, c.frame);
        EXPECT_EQ(e.Hotkeys[1]->Key, c.frame ? 'B' : 0);
        EXPECT_EQ(e.Hotkeys[1]->ShiftState, c.frame ? hsCtrl : 0);
        EXPECT_EQ(e.Hotkeys[1]->Action, c.frame ? 2 : 0);

        // Below 43 the sort order takes the element index.
        EXPECT_EQ(e.WebSortOrder, c.web ? 4 : c.frame ? 7 : 0);
        EXPECT_EQ(e.WebPublish, !c.web);
        EXPECT_EQ(e.WebShowTitle, !c.web);
        EXPECT_EQ(e.WebHeadLines, c.web ? source.WebHeadLines : QStringList());
        EXPECT_EQ(e.WebFootLines, c.web ? source.WebFootLines : QStringList());
        if (c.web) {
            // For older versions a remainder is expected, so the count is checked only where the
            // reader goes through to the last item.
            EXPECT_EQ(left, 0);  // a full read takes exactly what was written
        }
    }
}

TEST_F(ElementTest, OldPageNumberCarriesNoSize)
{
    // Page value 3 (not negative): the page itself, no width and height follow.
    const QByteArray bytes = BytesOf([](TWriter& w) {
        // Written by hand because WriteElementData stores the page in its newer, negative form.
        // The data end after the fifth value, which is where version 39 stops reading.
        w.WriteInteger(1);
        w.WriteBoolean(false);
        w.WriteInteger(3);
        w.WriteString(QStringLiteral("alt"));
        w.WriteBoolean(true);
    });
    TTestElement e;
    e.resize(33, 44);
    EXPECT_EQ(ReadBytes(bytes, [&](TReader& r) { e.ReadElementData(r, 39); }), 0);
    EXPECT_EQ(e.FrontplattenNR, 3);
    // Had the reader expected a size here, it would have taken bytes of the hint for width and
    // height.
    EXPECT_EQ(e.size(), QSize(33, 44));
    EXPECT_EQ(e.Hint, QStringLiteral("alt"));
    EXPECT_TRUE(e.LaufzeitEinstellbar);
}

TEST_F(ElementTest, HotkeyRecordsFollowTheConstructorsCount)
{
    TTestElement source(nullptr, 5);
    FillElement(source);
    const QByteArray bytes = BytesOf([&](TWriter& w) { source.WriteElementData(w); });
    TTestElement five(nullptr, 5);
    // The stream holds no count of hotkeys, so reading ends exactly at the last byte only when
    // both elements have five.
    EXPECT_EQ(ReadBytes(bytes, [&](TReader& r) { five.ReadElementData(r, 44); }), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(five.Hotkeys[i]->Key, 'A' + i);

    // A class with fewer hotkeys reads fewer records: the stream no longer lines up, which is
    // why a class must always create the same number.
    TTestElement two(nullptr, 2);
    // Two records are consumed, and the remaining three are then taken for the web items, which do
    // not fit them.
    EXPECT_ANY_THROW(ReadBytes(bytes, [&](TReader& r) { two.ReadElementData(r, 44); }));
}

TEST_F(ElementTest, DecorElementStoresUnpublished)
{
    TTestElement decor;
    decor.Decor = true;
    // The flag itself is still true, so the false found after reading can only come from
    // IsPublished().
    ASSERT_TRUE(decor.WebPublish);
    const QByteArray bytes = BytesOf([&](TWriter& w) { decor.WriteElementData(w); });
    TTestElement e;
    ReadBytes(bytes, [&](TReader& r) { e.ReadElementData(r, 44); });
    EXPECT_FALSE(e.WebPublish);
    EXPECT_FALSE(decor.CanPublish());
    TTestElement plain;
    plain.WebPublish = false;
    // CanPublish() tells whether the kind of element allows publishing, not whether it is switched
    // on. Asking must leave the flag as it was, hence the check that follows.
    EXPECT_TRUE(plain.CanPublish());
    EXPECT_FALSE(plain.WebPublish);
}

TEST_F(ElementTest, TruncatedOrCorruptStreamsThrow)
{
    TTestElement source;
    FillElement(source);
    QByteArray bytes = BytesOf([&](TWriter& w) { source.WriteElementData(w); });
    TTestElement e;
    // The foot lines come last in the data, so cutting three bytes breaks off inside "</p>".
    EXPECT_THROW(ReadBytes(bytes.left(bytes.size() - 3), [&](TReader& r) { e.ReadElementData(r, 44); }),
                 EFilerError);

    // A head-line count far beyond the stream is refused before anything is built.
    const QByteArray huge = BytesOf([&](TWriter& w) {
        // Without head and foot lines the data end in two zero counts of two bytes each, and these
        // four bytes are cut off and replaced below.
        TTestElement plain;
        plain.WebHeadLines.clear();
        plain.WriteElementData(w);
    });
    QByteArray patched = huge;
    // The head count is the third value from the end: Integer 0, Integer 0 -> 0x02 0x00 0x02 0x00.
    patched.chop(4);
    patched += BytesOf([](TWriter& w) { w.WriteInteger(100000000); w.WriteInteger(0); });
    // The reader has to compare the count with what the stream can still hold; otherwise it would
    // try to make room for 100 million lines and fail with a different error.
    EXPECT_THROW(ReadBytes(patched, [&](TReader& r) { e.ReadElementData(r, 44); }), EFilerError);
}

TEST_F(ElementTest, CascadePlacesNewElementsInFiveByFiveSteps)
{
    std::vector<std::unique_ptr<TTestElement>> elements;
    // Element i stands at x = 32 * (i % 5 + 1) and y = 32 * (i / 5 + 1). Number 4 is at (160, 32),
    // number 5 starts the second row at (32, 64), and number 25 begins again at the first place.
    for (int i = 0; i < 26; ++i)
        elements.push_back(std::make_unique<TTestElement>());
    EXPECT_EQ(elements[0]->pos(), QPoint(32, 32));
    EXPECT_EQ(elements[4]->pos(), QPoint(160, 32));
    EXPECT_EQ(elements[5]->pos(), QPoint(32, 64));
    EXPECT_EQ(elements[24]->pos(), QPoint(160, 160));
    EXPECT_EQ(elements[25]->pos(), QPoint(32, 32));

    // The next place is shared state in FPState(), not counted from existing elements. One below
    // the first place is raised to (32, 32), and the step to (64, 32) goes on from the raised
    // point.
    FPState().CascadePoint = QPoint(-5, 10);
    TTestElement raised;
    EXPECT_EQ(raised.pos(), QPoint(32, 32));
    EXPECT_EQ(FPState().CascadePoint, QPoint(64, 32));
}

TEST_F(ElementTest, FrameBevelsAndBackgroundArePainted)
{
    TTestElement e;
    e.resize(40, 30);
    // Needed because a new element follows the panel, and painting would then overwrite the red
    // set here.
    e.ColorFromPanel = false;
    e.Color = clRed;
    e.SetHintergrundFarbe(clBlue);
    e.Color = clRed;
    e.BevelOuter = bvRaised;
    e.BevelWidth = 2;
    e.BorderWidth = 1;
    e.BevelInner = bvLowered;
    // Outer bevel 2, border 1 and inner bevel 2 add up to 5 pixels on each side.
    ASSERT_EQ(e.FrameWidth(), 5);
    // From the left, columns 0 and 1 are the outer bevel, 2 the border, 3 and 4 the inner bevel,
    // and the background begins at 5. Mirrored at a width of 40, 38 and 39 are outer, 37 border,
    // 35 and 36 inner, and 34 is the last background column.
    const QImage pic = Picture(e);
    // The system colours have to be resolved to real RGB values before they can be compared with
    // pixels.
    const int32_t light = ColorToRGB(clBtnHighlight);
    const int32_t shadow = ColorToRGB(clBtnShadow);
    EXPECT_EQ(PixelAt(pic, 0, 10), light);   // outer raised bevel: light top-left
    EXPECT_EQ(PixelAt(pic, 1, 1), light);
    EXPECT_EQ(PixelAt(pic, 39, 10), shadow); // ... dark bottom-right
    EXPECT_EQ(PixelAt(pic, 20, 28), shadow);
    EXPECT_EQ(PixelAt(pic, 2, 15), clRed);   // border in the frame colour
    EXPECT_EQ(PixelAt(pic, 3, 15), shadow);  // inner lowered bevel: dark top-left
    EXPECT_EQ(PixelAt(pic, 36, 15), light);
    EXPECT_EQ(PixelAt(pic, 5, 5), clBlue);   // background inside the frame
    EXPECT_EQ(PixelAt(pic, 34, 24), clBlue);
}

TEST_F(ElementTest, ColoursFollowingThePanelAreAdoptedWhenPainted)
{
    FPState().DesignPanelColor = 0x00AA00;
    TTestElement e;
    e.resize(20, 20);
    // Both colours are set to something else first. ColorFromPanel is already true in a new
    // element, so only the background flag has to be switched on.
    e.Color = clRed;
    e.HintergrundFarbe = clBlue;
    e.BackgroundFromPanel = true;
    e.BorderWidth = 2;
    const QImage pic = Picture(e);
    // Painting writes the panel's colour into the fields themselves, so the element's own colours
    // are lost once it has been painted while following the panel.
    EXPECT_EQ(e.Color, 0x00AA00);
    EXPECT_EQ(e.HintergrundFarbe, 0x00AA00);
    EXPECT_EQ(PixelAt(pic, 0, 0), 0x00AA00);
    EXPECT_EQ(PixelAt(pic, 10, 10), 0x00AA00);
}

TEST_F(ElementTest, TransparentElementShowsWhatLiesBeneath)
{
    QWidget page;
    // The green of 200 is C8 in hexadecimal, which gives the 0x00C800 expected below.
    PlainPage(page, QSize(100, 100), QColor(0, 200, 0));
    auto* e = new TTestElement(&page);
    e->setGeometry(10, 10, 40, 40);
    e->HintergrundFarbe = clBlue;
    // Without this the blue would be replaced by the panel's colour at the first painting.
    e->BackgroundFromPanel = false;
    e->SetBisteTransparent(false);
    EXPECT_EQ(PixelAt(Picture(page), 30, 30), clBlue);
    e->SetBisteTransparent(true);
    EXPECT_EQ(PixelAt(Picture(page), 30, 30), 0x00C800);

    // The snapshot of a transparent element carries the page beneath it.
    QImage snapshot;
    e->PaintToBitmap(snapshot);
    EXPECT_EQ(snapshot.size(), QSize(40, 40));
    EXPECT_EQ(PixelAt(snapshot, 20, 20), 0x00C800);

    // On the hidden panel a transparent element paints its own background.
    QWidget hidden;
    // An element parked here has no page beneath it to show, so although still transparent it
    // falls back to its blue background.
    FPState().HiddenPanel = &hidden;
    e->setParent(&hidden);
    EXPECT_EQ(PixelAt(Picture(*e), 20, 20), clBlue);
    // Back under the page, which owns the element again and frees it as its parent.
    e->setParent(&page);
}

TEST_F(ElementTest, SwitchedOffElementIgnoresTheMouseButIsNotGreyed)
{
    TTestElement e;
    e.resize(30, 30);
    const QImage before = Picture(e);
    e.SetElementEnabled(false);
    EXPECT_TRUE(e.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(e.isEnabled());
    // Compared pixel by pixel with the picture taken before switching off, since a greyed element
    // would differ.
    EXPECT_EQ(Picture(e), before);
    e.SetElementEnabled(true);
    EXPECT_FALSE(e.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(ElementTest, LinkIsClearedWhicheverSideGoesFirst)
{
    {
        auto component = NewObject<TIOBauteil>();
        auto* element = new TTestElement();
        // The link has two ends set separately: SetLink gives the component its element, and the
        // next line gives the element its component. Whichever object dies first has to clear the
        // pointer held by the other.
        component->SetLink(element);
        element->Component = component.get();
        delete element;
        EXPECT_EQ(component->Link, nullptr);
    }
    {
        auto* element = new TTestElement();
        auto component = NewObject<TIOBauteil>();
        component->SetLink(element);
        element->Component = component.get();
        // The component's destructor resets element->Component, so the element's own destructor
        // finds null and leaves the component alone.
        component.reset();
        EXPECT_EQ(element->Component, nullptr);
        delete element;  // must not touch the freed component
    }
}

TEST_F(ElementTest, AspectRatioSetsTheWidthFromTheInnerHeight)
{
    TTestElement e;
    e.BorderWidth = 4;
    e.Ratio = 5.0L / 3.0L;
    e.resize(20, 100);
    e.ApplyAspectRatio();
    // The ratio applies inside the frame: 100 - 2 * 4 = 92 high, times 5/3 gives 153.3, cut to
    // 153, and 153 + 8 = 161 wide.
    EXPECT_EQ(e.size(), QSize(161, 100));
    e.Ratio = 0.0L;
    e.resize(20, 100);
    e.ApplyAspectRatio();
    EXPECT_EQ(e.width(), 20);
}

TEST_F(ElementTest, QualifiedNamesAndNumberTexts)
{
    TTestElement e;
    e.ElementName = QStringLiteral("S1");
    EXPECT_TRUE(e.MatchQualifiedName(QStringLiteral("MainModul.Frontplatte"),
                                     QStringLiteral("MainModul.Frontplatte.S1")));
    EXPECT_EQ(e.QualifiedName, QStringLiteral("MainModul.Frontplatte.S1"));
    // Case matters in names: s1 does not match S1.
    e.ElementName = QStringLiteral("s1");
    EXPECT_FALSE(e.MatchQualifiedName(QStringLiteral("MainModul.Frontplatte"),
                                      QStringLiteral("MainModul.Frontplatte.S1")));

    // A decimal comma is accepted as a point, but just the first one is exchanged. Text that is no
    // number gives 0 and raises no error.
    EXPECT_EQ(TFP_Element::TextToFloat(QStringLiteral("1,5")), 1.5L);
    EXPECT_EQ(TFP_Element::TextToFloat(QStringLiteral("1,5,0")), 0.0L);  // "1.5,0" is no number
    EXPECT_EQ(TFP_Element::TextToFloat(QStringLiteral("abc")), 0.0L);
    // Sets the separator so that the expected texts do not depend on the locale of the machine.
    SetDecimalSeparatorForTesting(u',');
    // Eight digits are kept, and a large value changes to an exponent of four digits without a
    // plus sign.
    EXPECT_EQ(TFP_Element::FloatToText(1.0L / 3.0L), QStringLiteral("0,33333333"));
    EXPECT_EQ(TFP_Element::FloatToText(1.5e20L), QStringLiteral("1,5E0020"));
    SetDecimalSeparatorForTesting(QChar());
}

TEST_F(ElementTest, HotkeysReceiveTheKeysOfTheRunMode)
{
    TTestElement e(nullptr, 2);
    int presses = 0;
    int releases = 0;
    for (auto& h : e.Hotkeys) {
        h->OnPress = [&](THotkey*) { ++presses; };
        h->OnRelease = [&](THotkey*) { ++releases; };
    }
    e.Hotkeys[0]->Key = 'A';
    e.Hotkeys[1]->Key = 'A';
    // Both hotkeys share the key and differ in the shift state, so a press without Shift must
    // reach the first one alone.
    e.Hotkeys[1]->ShiftState = hsShift;
    e.HotkeyDown('A', 0);
    e.HotkeyDown('A', 0);  // held: one press
    EXPECT_EQ(presses, 1);
    // Shift is down at the release although it was up at the press. The first hotkey still lets
    // go, and the second stays silent because it was never pressed: one release in all.
    e.HotkeyUp('A', hsShift);
    EXPECT_EQ(releases, 1);
}

TEST_F(ElementTest, DoubleClickOpensPropertiesOnlyWhenAllowed)
{
    TTestElement e;
    e.DblClickEdit();
    EXPECT_EQ(e.Edits, 0);
    // Either flag is enough: LaufzeitEinstellbar alone allows the dialog here, and userEdit alone
    // does so below.
    e.LaufzeitEinstellbar = true;
    e.DblClickEdit();
    EXPECT_EQ(e.Edits, 1);
    e.LaufzeitEinstellbar = false;
    e.userEdit = true;
    e.DblClickEdit();
    EXPECT_EQ(e.Edits, 2);
}

// An element's hint, hovered, shows its characters as a tool tip even when it looks like HTML,
// and of a hint of any length what a tip and a title hold; the element keeps and writes it
// whole.
TEST_F(ElementTest, AHintShowsItsCharactersAndOfALongOneItsHead)
{
    QWidget page;
    page.resize(200, 100);
    auto* e = new TTestElement(&page);
    e->setGeometry(10, 10, 60, 40);
    page.show();
    const QString html = QStringLiteral("<table><tr><td><table><tr><td><b>Pumpe</b> "
                                        "<img src=\"/nonexistent/picture.png\">");
    // The text has 18 characters, so 6000 repeats make 108 000, far more than a tip or a title
    // shows.
    const QString longHint = QStringLiteral("Pumpe am Kessel 2 ").repeated(6000);  // 108 000
    for (const QString& hint : {html, longHint}) {
        e->Hint = hint;
        // The tool tip event is sent directly, so the test needs neither a real mouse nor the
        // hover delay.
        QHelpEvent request(QEvent::ToolTip, QPoint(5, 5), e->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(e, &request);
        const QLabel* tip = ShownToolTip();
        ASSERT_NE(tip, nullptr);
        // The joiner characters are taken out before comparing, because they are not part of the
        // hint.
        const QString shown = ShownCharacters(*tip).remove(QChar(kNoWidthJoiner));
        if (hint == html) {
            EXPECT_EQ(shown.toStdString(), hint.toStdString());
        } else {
            // One character more than the limit is allowed, for the mark that ends a shortened
            // text. chopped(1) removes it below, and what remains must be the beginning of the
            // hint.
            EXPECT_LE(shown.size(), kTipChars + 1);
            EXPECT_TRUE(hint.startsWith(shown.chopped(1)));
        }
        QToolTip::hideText();
    }

    TScopedDialogResponder dialogs;
    dialogs.AnswerResult(mrCancel);
    e->EditFrameAndBackground();
    ASSERT_EQ(dialogs.Titles().size(), 1);
    // The allowance of 100 is for the rest of the title around the shortened hint.
    EXPECT_LT(dialogs.Titles().front().size(), kTitleChars + 100);
    EXPECT_EQ(e->Hint, longHint);
    const QByteArray bytes = BytesOf([&](TWriter& w) { e->WriteElementData(w); });
    TTestElement copy;
    EXPECT_EQ(ReadBytes(bytes, [&](TReader& r) { copy.ReadElementData(r, 44); }), 0);
    EXPECT_EQ(copy.Hint, longHint);
    // Writing the copy again gives the same bytes, so the shortening done for display never
    // reaches the stored data.
    EXPECT_EQ(BytesOf([&](TWriter& w) { copy.WriteElementData(w); }), bytes);
}

TEST_F(ElementTest, FrameDialogAppliesOnlyOnOk)
{
    TTestElement e;
    e.Hint = QStringLiteral("Anzeige");
    e.ElementName = QStringLiteral("D2");
    // Every field changed; the same answer is given once with Cancel, once with OK.
    const auto changeAll = [](TPanelDlg& dlg) {
        dlg.cb_Transparent->setChecked(true);
        // The outer list at 2 stands for raised and the inner one at 1 for lowered, as the checks
        // after OK show; 0 is no bevel.
        dlg.cb_Outer->setCurrentIndex(2);
        dlg.cb_Inner->setCurrentIndex(1);
        dlg.se_Border->SetValue(4);
        dlg.se_Bevel->SetValue(3);
        dlg.rb_Individuell->setChecked(true);
        dlg.ColorShape->SetBrushColor(clRed);
        dlg.rb_BK_Anpassen->setChecked(true);
        dlg.BK_Shape->SetBrushColor(clYellow);
    };
    TScopedDialogResponder responder;
    QString title;
    responder.Answer([&](QDialog& d) {
        // A cast to a reference throws if some other dialog was opened, so the checks cannot run
        // on the wrong window.
        auto& dlg = dynamic_cast<TPanelDlg&>(d);
        title = dlg.windowTitle();
        // The dialog has to open with the element's present state: no bevel, frame following the
        // panel, background with its own colour.
        EXPECT_EQ(dlg.cb_Outer->currentIndex(), 0);
        EXPECT_TRUE(dlg.rb_Anpassen->isChecked());
        EXPECT_TRUE(dlg.rb_BK_Individuell->isChecked());
        changeAll(dlg);
        return mrCancel;
    });
    e.EditFrameAndBackground();
    EXPECT_TRUE(title.endsWith(QStringLiteral(" - Anzeige D2")));
    EXPECT_FALSE(e.GetBisteTransparent());
    EXPECT_EQ(e.BorderWidth, 0);
    EXPECT_TRUE(e.ColorFromPanel);

    responder.Answer([&](QDialog& d) {
        // The fields are filled in again because the cancelled values were dropped and the dialog
        // starts from the element once more.
        changeAll(dynamic_cast<TPanelDlg&>(d));
        return mrOk;
    });
    e.EditFrameAndBackground();
    EXPECT_TRUE(e.GetBisteTransparent());
    EXPECT_EQ(e.BevelOuter, bvRaised);
    EXPECT_EQ(e.BevelInner, bvLowered);
    EXPECT_EQ(e.BorderWidth, 4);
    EXPECT_EQ(e.BevelWidth, 3);
    EXPECT_FALSE(e.ColorFromPanel);
    EXPECT_EQ(e.Color, clRed);
    EXPECT_TRUE(e.BackgroundFromPanel);
    // The chosen yellow is stored although the background now follows the panel; painting replaces
    // it with the panel's colour later.
    EXPECT_EQ(e.HintergrundFarbe, clYellow);
}

TEST_F(ElementTest, WebRowsAndPropertyDialog)
{
    TTestElement e;
    e.Hint = QStringLiteral("Schalter");
    TScopedDialogResponder responder;
    QStringList captions;
    int help = 0;
    responder.Answer([&](QDialog& d) {
        auto& dlg = static_cast<TDefault_Dlg&>(d);
        // The values are copied out while the dialog is open and compared after it has closed.
        help = dlg.HelpContext;
        for (const auto& row : dlg.PropScrollbox->Rows())
            captions << row->Editor->NameLabel->text();
        return mrOk;
    });
    // The rows go into the shared Default_Dlg() before it is shown, and its title is already the
    // hint at this point. ShowPropertyDialog then runs what has been collected.
    e.AddWebProperties();
    EXPECT_EQ(Default_Dlg().windowTitle(), QStringLiteral("Schalter"));
    EXPECT_EQ(e.ShowPropertyDialog(), mrOk);
    EXPECT_EQ(help, 48100);
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Web"), QStringLiteral("Veröffentlichen"),
                                     QStringLiteral("Titel"), QStringLiteral("Sortierung"),
                                     QStringLiteral("HTML (Kopf)"), QStringLiteral("HTML (Fuss)")}));
    // ApplyProperties ran once for OK. After the cancelled second round the count must still be 1.
    EXPECT_EQ(e.Applied, 1);
    responder.AnswerResult(mrCancel);
    // The rows are added anew because the dialog is filled for each showing.
    e.AddWebProperties();
    EXPECT_EQ(e.ShowPropertyDialog(), mrCancel);
    EXPECT_EQ(e.Applied, 1);
}

TEST_F(ElementTest, RegistryCreatesByNameInAnyCase)
{
    // A registry of its own keeps this test apart from the shared one returned by
    // ElementRegistry().
    TElementRegistry registry;
    RegisterFrontPanelElements(registry);
    QWidget page;
    struct NameCase {
        const char* name;
        const char* className;
    };
    // The second entry asks in lower case, and the element must still report its class name in the
    // registered spelling.
    const NameCase cases[] = {{"TPLED", "TPLED"}, {"tpled", "TPLED"}, {"TDuoLED", "TDuoLED"},
                              {"TRGBLED", "TRGBLED"}, {"TDesign", "TDesign"}};
    for (const NameCase& c : cases) {
        TFP_Element* e = registry.CreateElement(QString::fromLatin1(c.name), &page);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->ClassName(), c.className);
        EXPECT_EQ(e->parentWidget(), &page);
    }
    // TDuoLED has no separate C++ class to cast to here: it is a TPLED with IstDuoLED set.
    auto* duo = dynamic_cast<TPLED*>(registry.CreateElement(QStringLiteral("TDuoLED"), &page));
    ASSERT_NE(duo, nullptr);
    EXPECT_TRUE(duo->IstDuoLED);

    // Counted before the failing call, to prove that an unknown name leaves no half-made child on
    // the page.
    const int children = static_cast<int>(page.children().size());
    // Caught by hand and not with EXPECT_THROW, because the exception must also carry the name
    // that was not found.
    try {
        registry.CreateElement(QStringLiteral("TGibtEsNicht"), &page);
        ADD_FAILURE() << "no exception";
    } catch (const EClassNotFound& error) {
        EXPECT_EQ(error.ClassName(), QStringLiteral("TGibtEsNicht"));
    }
    EXPECT_EQ(static_cast<int>(page.children().size()), children);
    EXPECT_EQ(registry.RegisteredName(QStringLiteral("trgbled")), QStringLiteral("TRGBLED"));
}

} // namespace
