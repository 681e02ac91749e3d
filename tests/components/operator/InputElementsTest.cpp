// The operator elements: the knob's and the slider's value rules (tapers, ranges, steps),
// mouse, wheel, key, hotkey and web operation, the hex selector's wrap-around, the joystick's
// pixel grid, detent and spring-back, the thumbwheel's notch queue, and every element's
// stream, settings and dialog.

#include "components/ComponentTestSupport.h"
#include "frontpanel/ElementTestSupport.h"

#include "frontpanel/elements/controls/FPJoystick.h"
#include "frontpanel/elements/controls/HexInput.h"
#include "frontpanel/elements/controls/Poti.h"
#include "frontpanel/elements/controls/Slider.h"
#include "frontpanel/elements/controls/Thumbwheel.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/Hotkey.h"
#include "ui/OwnerDrawButton.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "widgets/GraphicControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include "platform/Colors.h"
#include "widgets/SpeedButton.h"
#include <QWheelEvent>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

using InputElementsTest = FrontPanelTest;

// Any ordered comparison with this value is false, so a range check built from comparisons can let
// it through. The knob and slider cases expect it to end at the low end of the range.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Sends one mouse event straight to the widget, with the point in that widget's own coordinates.
// sendEvent runs the handler before it returns, so a check can follow on the next line without an
// event loop.
void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    // Mirrors Qt's rules: on a release the button is no longer among the held ones, and a move
    // names no button as its cause but still reports the held one. A move therefore says "left
    // button down" even when no press came before it, which the thumbwheel test uses to show that
    // a drag needs its own press.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(w.mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

// Qt counts the wheel in eighths of a degree and a usual notch is 15 degrees, hence 120 per notch.
// Positive notches turn the wheel away from the user, and several notches arrive as one event with
// a larger delta.
void Wheel(QWidget& w, int notches, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWheelEvent event(QPointF(2, 2), QPointF(2, 2), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &event);
}

// Sends the press alone, with no matching release, so an element must act on the key going down
// for the checks to hold.
void Key(QWidget& w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(&w, &event);
}

// Puts the action into the first hotkey slot and presses and releases its key in one go. What an
// element does only while the key is down is already over on return, so the joystick's spring-back
// calls HotkeyDown and HotkeyUp itself. The slot keeps the last action afterwards.
void Hotkey(TFP_Element& e, int action)
{
    e.Hotkeys[0]->Action = action;
    e.Hotkeys[0]->Key = 'A';
    e.HotkeyDown('A', 0);
    e.HotkeyUp('A', 0);
}

// The editor of the first dialog row with this caption.
template <class T>
T* RowNamed(QDialog& d, const QString& caption)
{
    // The cast is unchecked, so the dialog must be a TDefault_Dlg. The first row with the caption
    // decides, even when its editor has another type: in the knob's dialog the first "Knopf" is
    // the heading, so asking for the combo box of that name gives null. "Charakteristik" also
    // occurs twice there, and the first one is the value's taper.
    for (const auto& row : static_cast<TDefault_Dlg&>(d).PropScrollbox->Rows())
        if (row->Editor->NameLabel->text() == caption)
            return dynamic_cast<T*>(row->Editor);
    // Callers use the null result to tell that a row is absent: the digital knob has no "Bereich"
    // row. Where a row must exist they dereference the result at once.
    return nullptr;
}

// Keeps dialog order and repeated captions, so a caller can count how often a caption appears as
// well as ask whether it is there.
QStringList RowCaptions(QDialog& d)
{
    QStringList captions;
    for (const auto& row : static_cast<TDefault_Dlg&>(d).PropScrollbox->Rows())
        captions << row->Editor->NameLabel->text();
    return captions;
}

// Writes the element's data and reads them into a second element of its class.
template <class E>
void RoundTrip(E& from, E& to, uint8_t version = 44)
{
    // The version goes to the reader alone. The writer produces the same bytes whatever version is
    // passed, so another number tests how the reader's gates treat a current record.
    const QByteArray bytes = BytesOf([&](TWriter& w) { from.WriteElementData(w); });
    EXPECT_EQ(ReadBytes(bytes, [&](TReader& r) { to.ReadElementData(r, version); }), 0);
}

} // namespace

// --- Potentiometer ------------------------------------------------------------------------------

TEST_F(InputElementsTest, PotiValueFollowsPositionTaperAndRange)
{
    // The default knob has 200 steps, so 0..100 moves in halves: 50.3 lies between step 100 (50.0)
    // and step 101 (50.5) and takes the lower. In the falling range step 140 gives 100 - 70 = 30.
    // The tapers run over one decade: taper 1 at half travel is 100 * (sqrt(10) - 1) / 9, about
    // 24.03, and taper 2 is its mirror image, about 75.97.
    const struct {
        int taper;
        double lo, hi, set;
        int position;
        double value;
    } cases[] = {
        {0, 0, 100, 50.3, 100, 50.0},    // nearest step at or below
        {0, 0, 100, -5, 0, 0.0},         // below the range
        {0, 0, 100, 1e9, 200, 100.0},    // above it
        {0, 0, 100, kNan, 0, 0.0},       // no number: the low end
        {0, 100, 0, 30, 140, 30.0},      // falling range
        {0, 100, 0, 500, 0, 100.0},
        {1, 0, 100, 24.1, 100, 100 * (std::sqrt(10.0) - 1) / 9},
        {2, 0, 100, 76.1, 100, 100 - 100 * (std::sqrt(10.0) - 1) / 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        TPoti p;
        // The bounds are written as plain fields because the falling range begins with a minimum
        // of 100, which SetMinWert refuses while the maximum is also 100. SetWert must come after
        // the bounds and the taper, since it turns the value into a step by them.
        p.MinWert = c.lo;
        p.MaxWert = c.hi;
        p.SetCharakteristik(uint8_t(c.taper));
        p.SetWert(c.set);
        EXPECT_EQ(p.Stellung, c.position);
        EXPECT_NEAR(double(p.GetWert()), c.value, 1e-9);
        // Compared without a tolerance, unlike the value itself: rounding in the taper formula
        // must not push a result past either end. The min and max are needed because the low bound
        // is the larger number in a falling range.
        EXPECT_GE(p.GetWert(), std::min(c.lo, c.hi));
        EXPECT_LE(p.GetWert(), std::max(c.lo, c.hi));
    }
    TPoti p;
    // The number of steps is limited to 10..1000, the same limits the dialog's spin box shows.
    p.SetAufloesung(5000);
    EXPECT_EQ(p.Aufloesung, 1000);
    p.SetAufloesung(3);
    EXPECT_EQ(p.Aufloesung, 10);
    // Bounds are never made equal.
    p.SetMinWert(100);
    // The maximum stands at 100 here, so the request would leave a range of zero width. It is
    // dropped and the old minimum stays.
    EXPECT_EQ(p.MinWert, 0);
    TDPoti d;
    // The digital knob has one step per whole number, so step and value are the same figure and
    // the fraction of 200.7 falls away.
    d.SetWert(200.7);
    EXPECT_EQ(d.Stellung, 200);
    EXPECT_EQ(d.GetWert(), 200);
}

TEST_F(InputElementsTest, PotiTurnsByDragWheelKeysHotkeysAndWeb)
{
    TPoti p;
    p.resize(96, 96);
    p.SetStellung(50);
    // 30 to the right and 10 down: 20 steps.
    Mouse(p, QEvent::MouseButtonPress, {40, 40});
    // Movement to the right counts up and movement downwards counts down, one step per pixel: 30 -
    // 10 = 20, and 50 + 20 = 70.
    Mouse(p, QEvent::MouseMove, {70, 50});
    Mouse(p, QEvent::MouseButtonRelease, {70, 50});
    EXPECT_EQ(p.Stellung, 70);
    // The end of the range holds.
    Mouse(p, QEvent::MouseButtonPress, {0, 0});
    // The pointer may leave the widget during a drag. This move asks for 1000 steps down from 70.
    Mouse(p, QEvent::MouseMove, {-500, 500});
    Mouse(p, QEvent::MouseButtonRelease, {-500, 500});
    EXPECT_EQ(p.Stellung, 0);
    // Turning down at the lower end must stay at 0 and not wrap round. The notch up that follows
    // must work at once, so the blocked notch may not be remembered.
    Wheel(p, -1);
    EXPECT_EQ(p.Stellung, 0);
    Wheel(p, 1);
    EXPECT_EQ(p.Stellung, 1);
    // The rows build on each other and their order matters: End goes to 200, PageUp is blocked
    // there, PageDown takes one step back to 199, and Home returns to 0.
    const struct {
        int key, position;
    } keys[] = {{Qt::Key_End, 200}, {Qt::Key_PageUp, 200}, {Qt::Key_PageDown, 199}, {Qt::Key_Home, 0}};
    for (const auto& k : keys) {
        Key(p, k.key);
        EXPECT_EQ(p.Stellung, k.position) << k.key;
    }
    // Gives hotkey action 4 a target of its own: 25 in 0..100 over 200 steps is step 50, which no
    // other row of the table reaches.
    p.Vorgabe = 25;
    const struct {
        // Each row starts where the one before ended: 2 goes to the top, 6 one step down, 1 to the
        // bottom, 5 one step up, 3 to the middle and 4 to the start value.
        int action, position;
    } hotkeys[] = {{2, 200}, {6, 199}, {1, 0}, {5, 1}, {3, 100}, {4, 50}};
    for (const auto& h : hotkeys) {
        Hotkey(p, h.action);
        EXPECT_EQ(p.Stellung, h.position) << h.action;
    }
    // Web actions of the knob are 100 plus tenths of the travel: 105 is half of 200 steps, 110 the
    // top and 100 the bottom.
    p.WebAction(105);
    EXPECT_EQ(p.Stellung, 100);
    p.WebAction(110);
    EXPECT_EQ(p.Stellung, 200);
    p.WebAction(100);
    EXPECT_EQ(p.Stellung, 0);
}

TEST_F(InputElementsTest, PotiDetentStopsAtTheMiddleAndSkipsFifteenMoves)
{
    TPoti p;
    p.Einrasten = true;
    p.SetStellung(90);
    Mouse(p, QEvent::MouseButtonPress, {0, 0});
    // Without the detent this would reach 90 + 40 = 130. Because the move crosses the middle at
    // 100, the knob stops there and the rest of the movement is lost.
    Mouse(p, QEvent::MouseMove, {40, 0});
    EXPECT_EQ(p.Stellung, 100);
    // Fifteen moves of 10 pixels each are swallowed. They still have to update the remembered
    // pointer position, as the next check shows.
    for (int i = 1; i <= 15; ++i)
        Mouse(p, QEvent::MouseMove, {40 + 10 * i, 0});
    EXPECT_EQ(p.Stellung, 100);
    // The sixteenth move counts again, measured from the last swallowed one at x = 190, so it adds
    // 10 steps. Had the reference stayed at x = 40, the knob would jump by 160.
    Mouse(p, QEvent::MouseMove, {200, 0});
    EXPECT_EQ(p.Stellung, 110);
    Mouse(p, QEvent::MouseButtonRelease, {200, 0});
}

TEST_F(InputElementsTest, PotiStreamSettingsAndVersionGate)
{
    TPoti a;
    a.SetMinWert(-10);
    a.SetMaxWert(10);
    a.SetAufloesung(400);
    a.SetCharakteristik(1);
    a.Vorgabe = 2.5;
    a.Knopf = 7;
    a.ZeigerFarbe = 0x123456;
    a.SkalenFarbe = 0x654321;
    a.Skalenart = 3;
    a.Teilungen = 20;
    a.SkalenStart = 2;
    a.Abstand = 4;
    a.Einrasten = true;
    a.resize(80, 80);
    // The same record is read as the current version and as the highest number a byte can hold.
    // Both must take in all the fields, so the gates have to ask for "at least" a version and not
    // for an exact one.
    for (uint8_t version : {uint8_t(44), uint8_t(255)}) {
        TPoti b;
        RoundTrip(a, b, version);
        EXPECT_EQ(b.MinWert, -10);
        EXPECT_EQ(b.MaxWert, 10);
        EXPECT_EQ(b.Aufloesung, 400);
        EXPECT_EQ(b.Charakteristik, 1);
        EXPECT_EQ(b.Vorgabe, 2.5);
        EXPECT_EQ(b.Knopf, 7);
        EXPECT_EQ(b.ZeigerFarbe, 0x123456);
        EXPECT_EQ(b.SkalenFarbe, 0x654321);
        EXPECT_EQ(b.Skalenart, 3);
        EXPECT_EQ(b.Teilungen, 20);
        EXPECT_EQ(b.SkalenStart, 2);
        EXPECT_EQ(b.Abstand, 4);
        EXPECT_TRUE(b.Einrasten);
        EXPECT_EQ(b.size(), QSize(80, 80));
        // The start value is applied: the largest step not above it.
        EXPECT_LE(b.GetWert(), 2.5);
        // The knob stands on whole steps, so 2.5 is not hit exactly. With 400 steps, range -10..10
        // and taper 1, 2.5 lies between steps 328 and 329, and step 328 gives about 2.46.
        EXPECT_GT(b.GetWert(), 2.4);
    }
    // Version 2 reads fields 1..6 only and is 40 x 40.
    const QByteArray v2 = BytesOf([](TWriter& w) {
        // After the base come exactly the six fields: colour, minimum, maximum, number of steps,
        // taper and start value. Their order and widths are the format itself, so a changed line
        // here would describe a record that version 2 never had.
        OldBase(w, 2);
        const double lo = -10, hi = 10, start = 0;
        w.WriteRawInt32(0xFF);
        w.WriteBuffer(&lo, 8);
        w.WriteBuffer(&hi, 8);
        w.WriteRawInt16(100);
        w.WriteRawByte(0);
        w.WriteBuffer(&start, 8);
    });
    TPoti c;
    EXPECT_EQ(ReadBytes(v2, [&](TReader& r) { c.ReadElementData(r, 2); }), 0);
    EXPECT_EQ(c.size(), QSize(40, 40));
    // Fields the old record lacks must keep the defaults of a new knob, while the maximum of 10
    // proves that the fields before the gate were read.
    EXPECT_EQ(c.Knopf, 0);
    EXPECT_EQ(c.Teilungen, 10);
    EXPECT_EQ(c.MaxWert, 10);

    // Settings: the value, kept within the range when it comes back.
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("s.est")));
    a.ElementName = QStringLiteral("PT1");
    a.SetWert(5);
    // With true as the last argument the call reports whether saved entries exist: false before
    // SaveSettings and true after it. The value is brought back by the call with false.
    EXPECT_FALSE(a.LoadSettings(ini, QStringLiteral("MainModul"), true));
    a.SaveSettings(ini, QStringLiteral("MainModul"));
    EXPECT_TRUE(a.LoadSettings(ini, QStringLiteral("MainModul"), true));
    // Taken from the knob instead of assuming 5, because 5 lies between two steps of this taper
    // and SetWert stopped at the lower one.
    const double saved = double(a.GetWert());
    a.SetWert(-3);
    EXPECT_TRUE(a.LoadSettings(ini, QStringLiteral("MainModul"), false));
    EXPECT_EQ(double(a.GetWert()), saved);
    // Stands for a settings file changed by hand: the huge number must end at the upper bound of
    // 10, just as it would through SetWert.
    ini.WriteFloat(QStringLiteral("MainModul.PT1"), QStringLiteral("Value"), 1e6);
    a.LoadSettings(ini, QStringLiteral("MainModul"), false);
    EXPECT_EQ(a.GetWert(), 10);
}

TEST_F(InputElementsTest, PotiDialogRowsAndWriteBack)
{
    const struct {
        bool digital;
        int help;
    } kinds[] = {{false, 18150}, {true, 18110}};
    for (const auto& k : kinds) {
        TScopedDialogResponder responder;
        QStringList captions;
        responder.Answer([&](QDialog& d) {
            captions = RowCaptions(d);
            EXPECT_EQ(static_cast<TDefault_Dlg&>(d).HelpContext, k.help);
            // The digital knob's range is fixed and its dialog has no such row, so the lookup
            // gives null and the range is left alone.
            if (auto* range = RowNamed<TRangePropEditor>(d, QStringLiteral("Bereich"))) {
                // A new range that passes through the old one.
                range->MinEdit->setText(QStringLiteral("100"));
                // The new minimum of 100 equals the old maximum. Applied one after the other,
                // minimum first, it would be refused as a range of zero width, so the write-back
                // has to treat the two bounds as a pair.
                range->MaxEdit->setText(QStringLiteral("300"));
            }
            // Lies above both ranges, so OK has to stop it at the upper end: 300 for the plain
            // knob and 255 for the digital one.
            RowNamed<TEditPropEditor>(d, QStringLiteral("Vorgabe"))->Edit->setText(QStringLiteral("1000"));
            return mrOk;
        });
        std::unique_ptr<TPoti> p(k.digital ? new TDPoti : new TPoti);
        // Goes with the "Zur Laufzeit einstellbar" row expected below. The fixtures further down
        // leave this flag alone and list no such row.
        p->userEdit = true;
        EXPECT_EQ(p->EditProperties(), mrOk);
        EXPECT_EQ(captions.contains(QStringLiteral("Bereich")), !k.digital);
        EXPECT_EQ(captions.contains(QStringLiteral("Auflösung")), !k.digital);
        EXPECT_TRUE(captions.contains(QStringLiteral("Zur Laufzeit einstellbar")));
        EXPECT_EQ(captions.count(QStringLiteral("Hotkey 10")), 1);
        // The start value is applied within the range.
        EXPECT_EQ(p->GetWert(), k.digital ? 255 : 300);
        EXPECT_EQ(p->MinWert, k.digital ? 0 : 100);
    }
}

// The stored bytes, the older record, the state entries and the dialog rows of the knobs and
// sliders, as they were before their scale settings became one shared field list.
// TAVRINOL_PRINT_SETTINGS_FIXTURES=1 prints them as the code now writes them (and fails: it
// checks nothing).
TEST_F(InputElementsTest, KnobAndSliderRecordsStatesAndRowsStayAsTheyWere)
{
    // Sets each field to something other than its default, so a field that is dropped or swapped
    // changes the bytes. The digital knob is passed in as well, and its range and step count are
    // left as they are.
    auto knob = [](TPoti& p) {
        if (!p.BisteDigital) {
            p.SetMinWert(-10);
            p.SetMaxWert(10);
            p.SetAufloesung(400);
        }
        p.SetCharakteristik(2);
        p.Vorgabe = 2.5;
        p.Knopf = 7;
        p.ZeigerFarbe = 0x123456;
        p.SkalenFarbe = 0x654321;
        p.Skalenart = 3;
        p.Teilungen = 20;
        p.SkalenStart = 2;
        p.Abstand = 4;
        p.Einrasten = true;
        p.resize(80, 80);
        // Comes last because it depends on range, steps and taper. The plain knob stops at step
        // 122 of 400, about 1.2122, the first number in its state text. On the digital knob with
        // 0..255 and the same taper, the first step above zero is already about 2.5, so 1.25 falls
        // to 0.
        p.SetWert(1.25);
    };
    auto slider = [](TSlider& s) {
        if (!s.BisteDigital) {
            s.SetMinWert(-20);
            s.SetMaxWert(20);
        }
        s.GanzWert = false;
        s.Vorgabe = 5;
        s.Charakteristik = 1;
        s.Skalenart = 2;
        s.Teilungen = 7;
        s.SkalenStart = 3;
        s.Abstand = 5;
        s.Einrasten = true;
        s.SetSkalenFarbe(0x102030);
        // Turning the slider exchanges its width and height, so the recorded size belongs to a
        // horizontal slider.
        s.SetSenkrecht(false);
        // The plain slider stops on a whole pixel: with taper 1 and -20..20, pixel 91 of 138 gives
        // about -4.157, the value in its state text. For the digital slider -4 lies below the
        // range and becomes 0.
        s.SetWert(-4);
    };
    // A record of format version 2: the base, then the fields before the scale.
    const QByteArray knobV2 = BytesOf([](TWriter& w) {
        OldBase(w, 2);
        const double lo = -10, hi = 10, start = 3;
        w.WriteRawInt32(0xFF);
        w.WriteBuffer(&lo, 8);
        w.WriteBuffer(&hi, 8);
        w.WriteRawInt16(100);
        w.WriteRawByte(1);
        w.WriteBuffer(&start, 8);
    });
    const QByteArray sliderV2 = BytesOf([](TWriter& w) {
        OldBase(w, 2);
        w.WriteRawInt32(0x808080);
        w.WriteRawInt32(0xD8E9EC);
        // In this old slider record the maximum (100) stands before the minimum (0), and the start
        // value of 40 closes it. The version gate test for the slider reads the same layout and
        // checks these numbers.
        w.WriteRawByte(1);
        w.WriteRawInt16(100);
        w.WriteRawInt16(0);
        w.WriteRawByte(1);
        w.WriteRawInt16(160);
        w.WriteRawInt16(32);
        w.WriteInteger(40);
    });
    struct TCase {
        const char* name;
        // Must give a new element on each call: one is configured, one reads its record back, and
        // one reads the version 2 record. They may share no state, or a field lost in the stream
        // would go unseen.
        std::function<std::unique_ptr<TFP_Element>()> make;
        // Receives the base class and casts down without a check, so each row has to pair it with
        // a matching make.
        std::function<void(TFP_Element&)> settings;
        QByteArray v2;
        // Fixtures: the record, the v2 record written again, the state entries, the rows,
        // the record after an unchanged OK.
        const char *record, *fromV2, *state, *rows, *edited;
    };
    const TCase cases[] = {
        {"TPoti", [] { return std::unique_ptr<TFP_Element>(new TPoti); },
         [&](TFP_Element& e) { knob(static_cast<TPoti&>(e)); }, knobV2,
         "02000803f0d850005000060d506f74656e74696f6d6574657208020202010200020004ece9d80004ece9d80009090200080808020002000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020008080802000200080808020002000909020002005634120000000000000024c00000000000002440900102000000000000044002072143650002030214020202040250025009",
         "02010803f0d828002800060d506f74656e74696f6d6574657208020202010200020004ece9d80004ece9d8000909020008080802000200080808020002000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020008080802000200090902000200ff00000000000000000024c0000000000000244064000100000000000008400200808080000201020a020102010228022808",
         "Value=1,21221798211577;0;1;Value=1,14865653398823",
         "help 18150|"
         "16TRangePropEditor:Bereich=-10/10|"
         "15TEditPropEditor:Vorgabe=2,5|"
         "15TSpinPropEditor:Auflösung=400[10..1000]|"
         "16TComboPropEditor:Charakteristik=2{Linear,Logarithmisch Rechts,Logarithmisch Links}|"
         "18TCaptionPropEditor:Knopf|"
         "16TComboPropEditor:Knopf=7{Metallisch Silber,Plastik Grau,Plastik Blau,Plastik Grün,Plastik Rot,Plastik Gelb,Metallisch Blau,Metallisch Grün,Metallisch Rot,Metallisch Gelb}|"
         "16TColorPropEditor:Zeiger=#123456|"
         "16TCheckPropEditor:Mittelstellung einrastend=1|"
         "18TCaptionPropEditor:Skale|"
         "16TColorPropEditor:Farbe=#654321|"
         "15TSpinPropEditor:Teilungen=20[1..100]|"
         "15TSpinPropEditor:Abstand=4[1..100]|"
         "15TSpinPropEditor:Start=2[1..100]|"
         "16TComboPropEditor:Charakteristik=3{Keine,Linear,Logarithmisch Auf,Logarithmisch Ab}|"
         "18TCaptionPropEditor:Hotkeys|"
         "17THotkeyPropEditor:Hotkey 1|"
         "17THotkeyPropEditor:Hotkey 2|"
         "17THotkeyPropEditor:Hotkey 3|"
         "17THotkeyPropEditor:Hotkey 4|"
         "17THotkeyPropEditor:Hotkey 5|"
         "17THotkeyPropEditor:Hotkey 6|"
         "17THotkeyPropEditor:Hotkey 7|"
         "17THotkeyPropEditor:Hotkey 8|"
         "17THotkeyPropEditor:Hotkey 9|"
         "17THotkeyPropEditor:Hotkey 10|"
         "18TCaptionPropEditor:Optionen|"
         "15TEditPropEditor:Hinweistext=Potentiometer",
         "02000803f0d850005000060d506f74656e74696f6d6574657208020202010200020004ece9d80004ece9d80009090200080808020002000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020008080802000200080808020002000909020002005634120000000000000024c00000000000002440900102000000000000044002072143650002030214020202040250025009"
        },
        {"TDPoti", [] { return std::unique_ptr<TFP_Element>(new TDPoti); },
         [&](TFP_Element& e) { knob(static_cast<TPoti&>(e)); }, knobV2,
         "02000803f0d850005000060d506f74656e74696f6d6574657208020202010200020004ece9d80004ece9d80009090200080808020002000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020008080802000200080808020002000909020002005634120000000000000000000000000000e06f40ff0002000000000000044002072143650002030214020202040250025009",
         "02010803f0d828002800060d506f74656e74696f6d6574657208020202010200020004ece9d80004ece9d8000909020008080802000200080808020002000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020008080802000200090902000200ff00000000000000000024c0000000000000244064000100000000000008400200808080000201020a020102010228022808",
         "Value=0;0;1;Value=0",
         "help 18110|"
         "15TEditPropEditor:Vorgabe=2,5|"
         "16TComboPropEditor:Charakteristik=2{Linear,Logarithmisch Rechts,Logarithmisch Links}|"
         "18TCaptionPropEditor:Knopf|"
         "16TComboPropEditor:Knopf=7{Metallisch Silber,Plastik Grau,Plastik Blau,Plastik Grün,Plastik Rot,Plastik Gelb,Metallisch Blau,Metallisch Grün,Metallisch Rot,Metallisch Gelb}|"
         "16TColorPropEditor:Zeiger=#123456|"
         "16TCheckPropEditor:Mittelstellung einrastend=1|"
         "18TCaptionPropEditor:Skale|"
         "16TColorPropEditor:Farbe=#654321|"
         "15TSpinPropEditor:Teilungen=20[1..100]|"
         "15TSpinPropEditor:Abstand=4[1..100]|"
         "15TSpinPropEditor:Start=2[1..100]|"
         "16TComboPropEditor:Charakteristik=3{Keine,Linear,Logarithmisch Auf,Logarithmisch Ab}|"
         "18TCaptionPropEditor:Hotkeys|"
         "17THotkeyPropEditor:Hotkey 1|"
         "17THotkeyPropEditor:Hotkey 2|"
         "17THotkeyPropEditor:Hotkey 3|"
         "17THotkeyPropEditor:Hotkey 4|"
         "17THotkeyPropEditor:Hotkey 5|"
         "17THotkeyPropEditor:Hotkey 6|"
         "17THotkeyPropEditor:Hotkey 7|"
         "17THotkeyPropEditor:Hotkey 8|"
         "17THotkeyPropEditor:Hotkey 9|"
         "17THotkeyPropEditor:Hotkey 10|"
         "18TCaptionPropEditor:Optionen|"
         "15TEditPropEditor:Hinweistext=Potentiometer",
         "02000803f0d850005000060d506f74656e74696f6d6574657208020202010200020004ece9d80004ece9d80009090200080808020002000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020008080802000200080808020002000909020002005634120000000000000000000000000000e06f40ff0002000000000000044002072143650002030214020202040250025009"
        },
        {"TSlider", [] { return std::unique_ptr<TFP_Element>(new TSlider); },
         [&](TFP_Element& e) { slider(static_cast<TSlider&>(e)); }, sliderV2,
         "02000803f0d8a0002000060a45696e7374656c6c657208020202010200020004ece9d80004ece9d800090902000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020009090200020030201000ece9d800001400ecff002000a00002050201020202070203020509",
         "02010803f0d82000a000060a45696e7374656c6c657208020202010200020004ece9d80004ece9d800090902000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020009090200020080808000ece9d800016400000001a000200002280200020102140201020208",
         "Value=-4,15651285625625;0;1;Value=-4,15651285625625",
         "help 18155|"
         "16TRangePropEditor:Bereich=-20/20|"
         "16TCheckPropEditor:Ganze Werte=0|"
         "15TEditPropEditor:Vorgabe=5|"
         "16TComboPropEditor:Charakteristik=1{Linear,Logarithmisch Auf,Logarithmisch Ab}|"
         "16TCheckPropEditor:Senkrecht=0|"
         "18TCaptionPropEditor:Knopf|"
         "16TCheckPropEditor:Mittelstellung einrastend=1|"
         "18TCaptionPropEditor:Skale|"
         "16TColorPropEditor:Farbe=#102030|"
         "15TSpinPropEditor:Teilungen=7[1..100]|"
         "15TSpinPropEditor:Abstand=5[1..100]|"
         "15TSpinPropEditor:Start=3[1..100]|"
         "16TComboPropEditor:Charakteristik=2{Keine,Linear,Logarithmisch Auf,Logarithmisch Ab}|"
         "18TCaptionPropEditor:Hotkeys|"
         "17THotkeyPropEditor:Hotkey 1|"
         "17THotkeyPropEditor:Hotkey 2|"
         "17THotkeyPropEditor:Hotkey 3|"
         "17THotkeyPropEditor:Hotkey 4|"
         "17THotkeyPropEditor:Hotkey 5|"
         "17THotkeyPropEditor:Hotkey 6|"
         "17THotkeyPropEditor:Hotkey 7|"
         "17THotkeyPropEditor:Hotkey 8|"
         "17THotkeyPropEditor:Hotkey 9|"
         "17THotkeyPropEditor:Hotkey 10|"
         "18TCaptionPropEditor:Optionen|"
         "15TEditPropEditor:Hinweistext=Einsteller",
         "02000803f0d8a0002000060a45696e7374656c6c657208020202010200020004ece9d80004ece9d800090902000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020009090200020030201000ece9d800001400ecff002000a00002050201020202070203020509"
        },
        {"TDSlider", [] { return std::unique_ptr<TFP_Element>(new TDSlider); },
         [&](TFP_Element& e) { slider(static_cast<TSlider&>(e)); }, sliderV2,
         "02000803f0d8a0002000060a45696e7374656c6c657208020202010200020004ece9d80004ece9d800090902000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020009090200020030201000ece9d80000ff000000002000a00002050201020202070203020509",
         "02010803f0d82000a000060a45696e7374656c6c657208020202010200020004ece9d80004ece9d800090902000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020009090200020080808000ece9d800016400000001a000200002280200020102140201020208",
         "Value=0;0;1;Value=0",
         "help 18115|"
         "16TCheckPropEditor:Ganze Werte=0|"
         "15TEditPropEditor:Vorgabe=5|"
         "16TComboPropEditor:Charakteristik=1{Linear,Logarithmisch Auf,Logarithmisch Ab}|"
         "16TCheckPropEditor:Senkrecht=0|"
         "18TCaptionPropEditor:Knopf|"
         "16TCheckPropEditor:Mittelstellung einrastend=1|"
         "18TCaptionPropEditor:Skale|"
         "16TColorPropEditor:Farbe=#102030|"
         "15TSpinPropEditor:Teilungen=7[1..100]|"
         "15TSpinPropEditor:Abstand=5[1..100]|"
         "15TSpinPropEditor:Start=3[1..100]|"
         "16TComboPropEditor:Charakteristik=2{Keine,Linear,Logarithmisch Auf,Logarithmisch Ab}|"
         "18TCaptionPropEditor:Hotkeys|"
         "17THotkeyPropEditor:Hotkey 1|"
         "17THotkeyPropEditor:Hotkey 2|"
         "17THotkeyPropEditor:Hotkey 3|"
         "17THotkeyPropEditor:Hotkey 4|"
         "17THotkeyPropEditor:Hotkey 5|"
         "17THotkeyPropEditor:Hotkey 6|"
         "17THotkeyPropEditor:Hotkey 7|"
         "17THotkeyPropEditor:Hotkey 8|"
         "17THotkeyPropEditor:Hotkey 9|"
         "17THotkeyPropEditor:Hotkey 10|"
         "18TCaptionPropEditor:Optionen|"
         "15TEditPropEditor:Hinweistext=Einsteller",
         "02000803f0d8a0002000060a45696e7374656c6c657208020202010200020004ece9d80004ece9d800090902000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020008080802000200080808020002000808080200020009090200020030201000ece9d80000ff000000002000a00002050201020202070203020509"
        },
    };
    const bool printing = qEnvironmentVariableIsSet("TAVRINOL_PRINT_SETTINGS_FIXTURES");
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<TFP_Element> e = k.make();
        e->ElementName = QStringLiteral("PT1");
        k.settings(*e);
        const QByteArray record = BytesOf([&](TWriter& w) { e->WriteElementData(w); });
        std::unique_ptr<TFP_Element> back = k.make();
        // The name is part of the settings section, here "MainModul.PT1". Without the same name
        // the second element would look for its saved value in another section.
        back->ElementName = e->ElementName;
        EXPECT_EQ(ReadBytes(record, [&](TReader& r) { back->ReadElementData(r, 44); }), 0);
        // Reading and writing again must give the same bytes. This holds without any fixture and
        // so separates a reader that loses a field from a writer whose format has changed. Hex
        // text keeps a failure message readable.
        EXPECT_EQ(BytesOf([&](TWriter& w) { back->WriteElementData(w); }).toHex(), record.toHex());
        std::unique_ptr<TFP_Element> old = k.make();
        EXPECT_EQ(ReadBytes(k.v2, [&](TReader& r) { old->ReadElementData(r, 2); }), 0);
        const QByteArray fromV2 = BytesOf([&](TWriter& w) { old->WriteElementData(w); }).toHex();

        TIniFile ini = TIniFile::InMemory();
        // Asked before and after saving, so the state text records both answers: the "0;1" in its
        // middle.
        const bool before = e->LoadSettings(ini, QStringLiteral("MainModul"), true);
        e->SaveSettings(ini, QStringLiteral("MainModul"));
        const bool after = e->LoadSettings(ini, QStringLiteral("MainModul"), true);
        // Moves the second element to its start value first, so the saved value has to come from
        // the settings and cannot simply be left over from reading the record.
        back->ApplyStartValue();
        EXPECT_TRUE(back->LoadSettings(ini, QStringLiteral("MainModul"), false));
        // A second, empty store shows what the restored element writes by itself. Saving into the
        // first one would mix in the entries already there.
        TIniFile again = TIniFile::InMemory();
        back->SaveSettings(again, QStringLiteral("MainModul"));
        // The parts are the entries saved first, the two existence answers and the entries saved
        // after restoring, parted by semicolons. Several entries in one section would be joined
        // with a bar.
        const QString state = QStringLiteral("%1;%2;%3;%4")
                                  .arg(ini.ReadSectionValues(QStringLiteral("MainModul.PT1")).join(u'|'))
                                  .arg(before)
                                  .arg(after)
                                  .arg(again.ReadSectionValues(QStringLiteral("MainModul.PT1")).join(u'|'));

        QString rows;
        TScopedDialogResponder responder;
        // Reads the rows while the dialog is open and presses OK without a change, so the record
        // taken afterwards shows what the write-back alone does to the data.
        responder.Answer([&](QDialog& d) {
            rows = RowSignature(d);
            return mrOk;
        });
        // Has to come after the state was taken: OK writes the rows back and can move the element
        // to its start value, which would then be saved in place of the value set above.
        EXPECT_EQ(e->EditProperties(), mrOk);
        const QByteArray edited = BytesOf([&](TWriter& w) { e->WriteElementData(w); }).toHex();

        if (printing) {
            // Prints the strings in the order of the fixture fields, with the rows broken at each
            // bar into separate literals, so the output can be pasted into the table. The replace
            // changes the rows string itself; the continue below keeps it from being compared
            // afterwards.
            std::printf("%s\n         \"%s\",\n         \"%s\",\n         \"%s\",\n         \"%s\",\n         \"%s\"\n",
                        k.name, record.toHex().constData(), fromV2.constData(), qPrintable(state),
                        qPrintable(rows.replace(QStringLiteral("|"), QStringLiteral("|\"\n         \""))),
                        edited.constData());
            continue;
        }
        EXPECT_EQ(record.toHex(), QByteArray(k.record));
        EXPECT_EQ(fromV2, QByteArray(k.fromV2));
        // The expected texts hold umlauts and decimal commas, so they are decoded as UTF-8, and
        // the comma is part of what is checked.
        EXPECT_EQ(state, QString::fromUtf8(k.state));
        EXPECT_EQ(rows, QString::fromUtf8(k.rows));
        EXPECT_EQ(edited, QByteArray(k.edited));
    }
    // Printing checks nothing: that run must never pass.
    if (printing)
        FAIL() << "printed the fixtures instead of checking them (TAVRINOL_PRINT_SETTINGS_FIXTURES)";
}

// The scale colour chosen in the dialog is kept, by the slider as by the knob (the slider used
// to drop it).
TEST_F(InputElementsTest, KnobAndSliderKeepTheScaleColourChosenInTheDialog)
{
    TPoti knob;
    TSlider slider;
    // The casts give both list entries one common type, which the braced list needs to deduce its
    // element type.
    for (TFP_Element* e : {static_cast<TFP_Element*>(&knob), static_cast<TFP_Element*>(&slider)}) {
        TScopedDialogResponder responder;
        responder.Answer([&](QDialog& d) {
            // Sets the colour on the button itself, which opens no colour dialog. OK then has to
            // carry it from the row into the field.
            RowNamed<TColorPropEditor>(d, QStringLiteral("Farbe"))->ColorBtn->SetColor(0x0000FF);
            return mrOk;
        });
        EXPECT_EQ(e->EditProperties(), mrOk);
    }
    EXPECT_EQ(knob.SkalenFarbe, 0x0000FF);
    EXPECT_EQ(slider.SkalenFarbe, 0x0000FF);
}

// --- Slider -------------------------------------------------------------------------------------

TEST_F(InputElementsTest, SliderGeometryStepsAndRange)
{
    TSlider s;
    EXPECT_EQ(s.size(), QSize(32, 160));
    // Positions are pixels counted from the lower end. The knob is 10 pixels thick, and its centre
    // travels from 11 to 149, which is 138 pixels.
    EXPECT_EQ(s.P0(), 11);
    EXPECT_EQ(s.P1(), 149);
    s.SetWert(128);
    // 128 of 255 is 69.3 of the 138 pixels of travel. Added to the lower end at 11 this gives 80.
    EXPECT_EQ(s.GetStellung(), 80);
    // Widget coordinates grow downwards while positions grow upwards, so the knob's centre is the
    // height minus the position.
    EXPECT_EQ(s.Knopf->y() + s.Knopf->height() / 2, 160 - 80);
    // Whole values with fewer pixels than values: the wheel moves one pixel.
    const int before = s.GetStellung();
    Wheel(s, 1);
    EXPECT_EQ(s.GetStellung(), before + 1);
    // Range 0..10: one value per notch.
    s.SetMaxWert(10);
    // With 0..10 a value is 13.8 pixels wide. A notch of one pixel would round back to the same
    // whole number, so the step has to be a value here.
    s.SetWert(4);
    Wheel(s, 1);
    EXPECT_EQ(s.GetWert(), 5);
    Key(s, Qt::Key_PageDown);
    Key(s, Qt::Key_PageDown);
    EXPECT_EQ(s.GetWert(), 3);
    Key(s, Qt::Key_End);
    EXPECT_EQ(s.GetStellung(), s.P1());
    Key(s, Qt::Key_Home);
    EXPECT_EQ(s.GetStellung(), s.P0());
    // Values outside the range, or none at all, stop at its ends for every taper.
    for (int taper = 0; taper < 3; ++taper) {
        s.Charakteristik = uint8_t(taper);
        const struct {
            double set, value;
        } cases[] = {{-50, 0}, {1e9, 10}, {kNan, 0}, {10, 10}, {0, 0}};
        // Compared exactly, since at the ends the log tapers must give precisely 0 and 10 and not
        // a number close to them.
        for (const auto& c : cases) {
            s.SetWert(c.set);
            EXPECT_EQ(s.GetWert(), c.value) << taper << " " << c.set;
        }
    }
    // Back to the linear taper, so that half of the travel and half of the range are the same
    // place for the web actions below.
    s.Charakteristik = 0;
    // The slider's web actions count in twentieths: 110 is 10 * 5 = 50 %, which is value 5 and
    // pixel 11 + 69 = 80, and 120 is the top.
    s.WebAction(110);
    EXPECT_EQ(s.GetStellung(), 80);
    s.WebAction(120);
    EXPECT_EQ(s.GetStellung(), s.P1());
    Hotkey(s, 3);
    EXPECT_EQ(s.GetStellung(), 80);
    // Turning the slider exchanges width and height and keeps the value.
    s.SetWert(7);
    s.SetSenkrecht(false);
    EXPECT_EQ(s.size(), QSize(160, 32));
    EXPECT_EQ(s.Knopf->size(), QSize(10, 26));
    EXPECT_EQ(s.GetWert(), 7);
}

TEST_F(InputElementsTest, SliderKnobDragFollowsThePointerAndSnaps)
{
    TSlider s;
    s.SetWert(0);
    // Drag the knob to 40 pixels above the bottom.
    Mouse(*s.Knopf, QEvent::MouseButtonPress, {13, 5});
    // The events go to the knob, so the point is converted into its coordinates. This has to
    // happen before the move, because the same local point means another place once the knob has
    // shifted.
    const QPoint target = s.Knopf->mapFromParent(QPoint(16, 160 - 40));
    Mouse(*s.Knopf, QEvent::MouseMove, target);
    // Pixel 40 is first rounded to a whole value and the knob then stands at that value's own
    // pixel: 29 / 138 * 255 is 53.6, so the value is 54, whose pixel is again 40.
    EXPECT_EQ(s.GetStellung(), s.PositionOf(s.ValueAt(40)));
    EXPECT_EQ(s.GetWert(), std::round((40.0 - 11) / 138 * 255));
    Mouse(*s.Knopf, QEvent::MouseButtonRelease, target);
    // Past the middle with the detent: it stops there.
    s.Einrasten = true;
    Mouse(*s.Knopf, QEvent::MouseButtonPress, {13, 5});
    // Aims beyond the upper end while the knob stands near 40, so the movement crosses the middle.
    // With the detent it has to stop at 11 + 69 = 80, moved to the pixel of the nearest whole
    // value.
    Mouse(*s.Knopf, QEvent::MouseMove, s.Knopf->mapFromParent(QPoint(16, 10)));
    EXPECT_EQ(s.GetStellung(), s.PositionOf(s.ValueAt(11 + 69)));
    Mouse(*s.Knopf, QEvent::MouseButtonRelease, {0, 0});
}

TEST_F(InputElementsTest, SliderStreamVersionGateAndDialogMend)
{
    TSlider a;
    a.SetMinWert(-20);
    a.SetMaxWert(20);
    a.GanzWert = false;
    a.Vorgabe = 5;
    a.Charakteristik = 2;
    a.Skalenart = 0;
    a.Teilungen = 7;
    a.SkalenStart = 3;
    a.Abstand = 5;
    a.Einrasten = true;
    a.SetSenkrecht(false);
    TSlider b;
    RoundTrip(a, b);
    EXPECT_EQ(b.MinWert, -20);
    EXPECT_EQ(b.MaxWert, 20);
    EXPECT_FALSE(b.GanzWert);
    EXPECT_FALSE(b.Senkrecht);
    EXPECT_EQ(b.size(), QSize(160, 32));
    EXPECT_EQ(b.Charakteristik, 2);
    EXPECT_EQ(b.Skalenart, 0);
    EXPECT_EQ(b.Teilungen, 7);
    EXPECT_EQ(b.SkalenStart, 3);
    EXPECT_EQ(b.Abstand, 5);
    EXPECT_TRUE(b.Einrasten);
    // The value stands on a whole pixel of travel and so meets 5 only roughly. Even on a linear
    // taper one pixel is worth 40 / 138, about 0.29.
    EXPECT_NEAR(double(b.GetWert()), 5, 0.5);
    // Before version 3 the scale and knob fields keep their defaults.
    TSlider c;
    const QByteArray v2 = BytesOf([](TWriter& w) {
        OldBase(w, 2);
        w.WriteRawInt32(0x808080);
        w.WriteRawInt32(0xD8E9EC);
        w.WriteRawByte(1);
        w.WriteRawInt16(100);
        w.WriteRawInt16(0);
        w.WriteRawByte(1);
        w.WriteRawInt16(160);
        w.WriteRawInt16(32);
        w.WriteInteger(40);
    });
    EXPECT_EQ(ReadBytes(v2, [&](TReader& r) { c.ReadElementData(r, 2); }), 0);
    EXPECT_EQ(c.MaxWert, 100);
    EXPECT_EQ(c.GetWert(), 40);
    // These are the defaults of a new slider. The old record ends before these fields, so reading
    // them regardless would run past its data.
    EXPECT_EQ(c.Teilungen, 20);
    EXPECT_EQ(c.Abstand, 2);
    EXPECT_EQ(c.Charakteristik, 0);
    EXPECT_FALSE(c.Einrasten);

    // The dialog takes the range and start value only as different whole numbers; the start
    // value is kept within the range.
    const struct {
        const char *lo, *hi, *start;
        int min, max, vorgabe;
        bool message;
    } cases[] = {{"10", "50", "70", 10, 50, 50, false},
                 {"10", "50", "abc", 0, 255, 0, true},
                 {"5", "5", "5", 0, 255, 0, true},
                 {"1.5", "9", "3", 0, 255, 0, true}};
    // Each row gets a new slider, so a refused entry shows as the untouched defaults 0..255 with
    // start value 0. The rows try a start value above the range, a text that is no number, equal
    // bounds and a fraction.
    for (const auto& k : cases) {
        TScopedDialogResponder responder;
        TScopedMessageResponder messages;
        responder.Answer([&](QDialog& d) {
            auto* range = RowNamed<TRangePropEditor>(d, QStringLiteral("Bereich"));
            range->MinEdit->setText(QString::fromLatin1(k.lo));
            range->MaxEdit->setText(QString::fromLatin1(k.hi));
            RowNamed<TEditPropEditor>(d, QStringLiteral("Vorgabe"))->Edit->setText(QString::fromLatin1(k.start));
            return mrOk;
        });
        TSlider s;
        s.userEdit = true;
        // The dialog ends with OK even when the entries are refused; the refusal shows only in the
        // message and in the unchanged fields.
        EXPECT_EQ(s.EditProperties(), mrOk);
        EXPECT_EQ(s.MinWert, k.min);
        EXPECT_EQ(s.MaxWert, k.max);
        EXPECT_EQ(s.Vorgabe, k.vorgabe);
        EXPECT_EQ(s.GetWert(), k.vorgabe);
        EXPECT_EQ(messages.Requests().size(), k.message ? 1u : 0u) << k.lo << " " << k.start;
    }
}

// --- Hex selector -------------------------------------------------------------------------------

TEST_F(InputElementsTest, HexInputWrapsAndStaysInItsModesRange)
{
    const struct {
        bool decimal;
        int from, step, to;
    } cases[] = {{false, 15, +1, 0}, {false, 0, -1, 15}, {true, 9, +1, 0}, {true, 0, -1, 9}, {false, 7, +1, 8}};
    for (const auto& c : cases) {
        THexInput h;
        // The mode comes first because it sets the highest digit, 9 or 15, that SetStand accepts.
        h.SetDezimal(c.decimal);
        h.SetStand(c.from);
        (c.step > 0 ? h.PlusTaste : h.MinusTaste)->click();
        EXPECT_EQ(h.Stand, c.to) << c.decimal << " " << c.from;
    }
    THexInput h;
    h.SetStand(12);
    h.update();
    // The shown character is read after update(): 12 appears as C.
    EXPECT_EQ(h.Zeichen, u'C');
    // A mode switch, a start value or a settings value outside the mode's range.
    h.SetDezimal(true);
    EXPECT_EQ(h.Stand, 9);
    // 14 is a legal start value in hex mode and stays stored when decimal mode shows it as 9.
    // After the return to hex, hotkey action 3 reaches the full 14 again.
    h.Vorgabe = 14;
    h.ApplyStartValue();
    EXPECT_EQ(h.Stand, 9);
    h.SetStand(42);
    EXPECT_EQ(h.Stand, 9);
    h.SetStand(-7);
    EXPECT_EQ(h.Stand, 0);
    h.SetDezimal(false);
    Wheel(h, -1);
    EXPECT_EQ(h.Stand, 15);
    Key(h, Qt::Key_Home);
    EXPECT_EQ(h.Stand, 0);
    Key(h, Qt::Key_End);
    EXPECT_EQ(h.Stand, 15);
    // Starting from 15, web action 1 leaves the value where it is and action 4 steps up past the
    // end to 0. If action 1 went to the low end, as the hotkey of that number does, action 4 would
    // end at 1.
    h.WebAction(1);
    h.WebAction(4);
    EXPECT_EQ(h.Stand, 0);
    h.WebAction(5);
    EXPECT_EQ(h.Stand, 15);
    const struct {
        // The rows run on from 15: 1 goes to 0, 5 steps down and wraps to 15, 2 goes to the top, 4
        // steps up and wraps to 0, and 3 takes the stored start value of 14.
        int action, stand;
    } hotkeys[] = {{1, 0}, {5, 15}, {2, 15}, {4, 0}, {3, 14}};
    for (const auto& k : hotkeys) {
        Hotkey(h, k.action);
        EXPECT_EQ(h.Stand, k.stand) << k.action;
    }
    // The buttons carry the digit's colour and lie flat only while the element is transparent.
    h.SetZeichenFarbe(0x00FF00);
    for (bool transparent : {true, false}) {
        h.SetBisteTransparent(transparent);
        for (TWLXSpeedButton* b : {h.PlusTaste, h.MinusTaste}) {
            EXPECT_EQ(b->FontColor(), transparent ? 0x00FF00 : clBlack) << transparent;
            EXPECT_EQ(b->ButtonStyle() == TWLXUserButtonStyle::ubsFlat, transparent);
        }
    }
}

TEST_F(InputElementsTest, HexInputStreamSettingsAndWebMap)
{
    THexInput a;
    a.ZeichenFarbe = 0x0000FF;
    a.SetHintergrundFarbe(0x202020);
    a.Vorgabe = 6;
    a.SetDezimal(true);
    THexInput b;
    RoundTrip(a, b);
    EXPECT_EQ(b.ZeichenFarbe, 0x0000FF);
    EXPECT_EQ(b.HintergrundFarbe, 0x202020);
    EXPECT_EQ(b.Vorgabe, 6);
    EXPECT_TRUE(b.Dezimal);
    // Reading a record also applies its start value, so the selector shows 6 without a separate
    // ApplyStartValue.
    EXPECT_EQ(b.Stand, 6);

    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("s.est")));
    b.ElementName = QStringLiteral("HI1");
    b.SetStand(3);
    b.SaveSettings(ini, QStringLiteral("M"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("M.HI1"), QStringLiteral("Value"), -1), 3);
    // 13 would be a valid digit in hex mode, but this selector is decimal, so loading must stop it
    // at 9.
    ini.WriteInteger(QStringLiteral("M.HI1"), QStringLiteral("Value"), 13);
    EXPECT_TRUE(b.LoadSettings(ini, QStringLiteral("M"), false));
    EXPECT_EQ(b.Stand, 9);

    QStringList lines;
    b.resize(54, 82);
    b.WriteWebImageMap(lines);
    // An assertion that ends the test, because the lines below index the list and a shorter one
    // would be read past its end.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("<img src=\"")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("Action=4")));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("Action=5")));
    EXPECT_EQ(lines[5], QStringLiteral("</map>"));
}

// --- Joystick -----------------------------------------------------------------------------------

TEST_F(InputElementsTest, JoystickPixelGridDetentAndReturn)
{
    TFPJoystick j;
    EXPECT_EQ(j.size(), QSize(96, 96));
    // Border 6 and two bevels: 60 pixels of travel.
    EXPECT_EQ(j.Limits(), QRect(QPoint(18, 18), QPoint(78, 78)));
    EXPECT_EQ(j.GetPosition(), QPoint(0, 0));
    // 200 units on 60 pixels make 10/3 units per pixel, so 50 is 15 pixels from the centre at 48:
    // 63 and 33. The Y pixel grows with the value, so it is counted from the bottom. The rows use
    // values that fall on whole pixels, since others would not come back unchanged.
    const struct {
        QPoint value, pixel;
    } grid[] = {{{-100, -100}, {18, 18}}, {{100, 100}, {78, 78}}, {{50, -50}, {63, 33}}, {{0, 0}, {48, 48}}};
    for (const auto& g : grid) {
        EXPECT_EQ(j.ValueToPixel(g.value), g.pixel);
        EXPECT_EQ(j.PixelToValue(g.pixel), g.value);
    }
    // Values beyond the range stop at its ends.
    j.SetPositionValue(500, -500);
    EXPECT_EQ(j.GetPosition(), QPoint(100, -100));

    // A drag within 4 pixels of the centre lines gives exactly 0 there; the knob is held.
    auto dragTo = [&](QPoint elementPoint) {
        // Converts the point anew for each move, because the knob has shifted since the last one
        // and its local coordinates with it.
        Mouse(*j.Knopf, QEvent::MouseMove, j.Knopf->mapFromParent(elementPoint));
    };
    Mouse(*j.Knopf, QEvent::MouseButtonPress, {7, 7});
    EXPECT_TRUE(j.KnobHeld);
    // X = 52 is exactly 4 pixels from the centre and still snaps to 0. Y is 70 counted from the
    // bottom, hence the 96 - 70, and lies well outside the snap zone.
    dragTo({52, 96 - 70});
    EXPECT_EQ(j.GetPosition(), QPoint(0, j.PixelToValue({0, 70}).y()));
    dragTo({70, 96 - 45});
    EXPECT_EQ(j.GetPosition(), QPoint(j.PixelToValue({70, 0}).x(), 0));
    j.AutoReturn = true;
    // Not the centre, so the release shows where the stick springs to. Both numbers fall on whole
    // pixels (33 and 54), which allows an exact comparison.
    j.StartPosition = QPoint(-50, 20);
    Mouse(*j.Knopf, QEvent::MouseButtonRelease, {7, 7});
    EXPECT_FALSE(j.KnobHeld);
    EXPECT_EQ(j.GetPosition(), QPoint(-50, 20));
    // A direction hotkey springs back when released.
    j.Hotkeys[0]->Action = 10;
    j.Hotkeys[0]->Key = 'A';
    // Pressed and released separately, so the full deflection can be seen before the key goes up.
    j.HotkeyDown('A', 0);
    EXPECT_EQ(j.GetPosition(), QPoint(100, 100));
    j.HotkeyUp('A', 0);
    EXPECT_EQ(j.GetPosition(), QPoint(-50, 20));
    // Keys and the wheel: up the Y axis, across with Shift.
    j.AutoReturn = false;
    j.SetPositionValue(0, 0);
    Key(j, Qt::Key_End);
    EXPECT_EQ(j.GetPosition().y(), 100);
    Key(j, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(j.GetPosition().x(), -100);
    // The stick stands at the left end, pixel 18, so one notch to the right gives 19. The pixel is
    // checked because one pixel is not a whole number of units.
    Wheel(j, 1, Qt::ShiftModifier);
    EXPECT_EQ(j.KnobPixel().x(), 19);
    // Resizing moves the knob to the start position.
    j.show();
    j.resize(120, 120);
    QCoreApplication::processEvents();
    EXPECT_EQ(j.Limits(), QRect(QPoint(18, 18), QPoint(102, 102)));
    // The stick stood elsewhere and the automatic return is off, yet the resize still puts it at
    // the start position.
    EXPECT_EQ(j.KnobPixel(), j.ValueToPixel(QPoint(-50, 20)));
}

TEST_F(InputElementsTest, JoystickWebClickHoldsAQuarterSecond)
{
    // Replaces the clock, so the hold time is stepped exactly and the test does not have to wait.
    TScopedFakeClock clock;
    clock.clock.AdvanceNs(int64_t(5000) * 1000000);
    TFPJoystick j;
    j.AutoReturn = true;
    // The action is 100 + 5 * row + column, with row 0 at the top and column 4 at the right.
    // Neighbouring cells lie 50 units apart.
    j.WebAction(100 + 5 * 0 + 4);  // top right cell
    EXPECT_EQ(j.GetPosition(), QPoint(100, 100));
    // Exactly 250 ms still belongs to the hold; it ends one millisecond later.
    clock.clock.AdvanceNs(int64_t(250) * 1000000);
    EXPECT_EQ(j.GetPosition(), QPoint(100, 100));
    clock.clock.AdvanceNs(int64_t(1) * 1000000);
    // Reading the position changes state: the first reading after the time is up still returns the
    // held value and then lets go, so two equal calls in a row give different results.
    EXPECT_EQ(j.GetPosition(), QPoint(100, 100));  // the reading that ends the hold still sees it
    EXPECT_EQ(j.GetPosition(), QPoint(0, 0));
    j.AutoReturn = false;
    // Row 3, column 1: y is 100 - 3 * 50 and x is -100 + 50, so both are -50.
    j.WebAction(100 + 5 * 3 + 1);
    EXPECT_EQ(j.GetPosition(), QPoint(-50, -50));
}

TEST_F(InputElementsTest, JoystickStreamSettingsAndDialog)
{
    TFPJoystick a;
    a.StartPosition = QPoint(30, -40);
    a.Mittelstellung = false;
    a.AutoReturn = true;
    a.SetKnobColour(0x00FF00);
    a.resize(120, 100);
    TFPJoystick b;
    RoundTrip(a, b);
    EXPECT_EQ(b.StartPosition, QPoint(30, -40));
    EXPECT_FALSE(b.Mittelstellung);
    EXPECT_TRUE(b.AutoReturn);
    EXPECT_EQ(b.Knopf->Farbe, 0x00FF00);
    EXPECT_EQ(b.size(), QSize(120, 100));
    // The knob stands on the pixel grid: the start position's nearest whole values.
    const QPoint start = b.PixelToValue(b.ValueToPixel(QPoint(30, -40)));
    EXPECT_EQ(b.GetPosition(), start);

    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("s.est")));
    b.ElementName = QStringLiteral("JST1");
    EXPECT_FALSE(b.LoadSettings(ini, QStringLiteral("M"), true));
    // Loading without saved entries still reports true and leaves the position alone, while the
    // question whether entries exist, one line above, gives false.
    EXPECT_TRUE(b.LoadSettings(ini, QStringLiteral("M"), false));
    EXPECT_EQ(b.GetPosition(), start);
    b.SetPositionValue(-100, 100);
    b.SaveSettings(ini, QStringLiteral("M"));
    // Changes one axis of the saved pair to a number far outside the range. Loading has to bring
    // it to 100 and leave the other axis at -100.
    ini.WriteInteger(QStringLiteral("M.JST1"), QStringLiteral("ValueY"), 900);
    // Moves the stick away from the saved place, so the check below cannot pass on a position that
    // was merely left over.
    b.SetPositionValue(0, 0);
    EXPECT_TRUE(b.LoadSettings(ini, QStringLiteral("M"), true));
    b.LoadSettings(ini, QStringLiteral("M"), false);
    EXPECT_EQ(b.GetPosition(), QPoint(-100, 100));

    TScopedDialogResponder responder;
    responder.Answer([&](QDialog& d) {
        EXPECT_EQ(static_cast<TDefault_Dlg&>(d).HelpContext, 18175);
        RowNamed<TCheckPropEditor>(d, QStringLiteral("Automatische Rückstellung"))->Check->setChecked(false);
        return mrOk;
    });
    EXPECT_EQ(b.EditProperties(), mrOk);
    EXPECT_FALSE(b.AutoReturn);
}

// --- Thumbwheel ---------------------------------------------------------------------------------

TEST_F(InputElementsTest, ThumbwheelQueuesOneNotchPerMove)
{
    TFPRaendel r;
    EXPECT_EQ(r.size(), QSize(16, 32));
    QWidget& face = *r.Face;
    Mouse(face, QEvent::MouseButtonPress, {8, 16});
    // Fourteen pixels still count as one notch: the direction of a move is queued and its length
    // is ignored.
    Mouse(face, QEvent::MouseMove, {8, 2});     // far up: one notch
    Mouse(face, QEvent::MouseMove, {8, 2});     // no movement: none
    Mouse(face, QEvent::MouseMove, {8, 20});    // down
    Mouse(face, QEvent::MouseButtonRelease, {8, 20});
    // The helper reports the left button as held here too, so the wheel has to remember for itself
    // that the drag has ended.
    Mouse(face, QEvent::MouseMove, {8, 0});     // not dragging
    Wheel(r, 1);
    Key(r, Qt::Key_End);
    Hotkey(r, 1);
    r.WebAction(5);
    // True is up and false is down, in order of arrival: drag up, drag down, wheel, End, hotkey 1
    // and web action 5. The two moves that must not count would show as extra entries.
    EXPECT_EQ(std::vector<bool>(r.Events.begin(), r.Events.end()),
              (std::vector<bool>{true, false, true, false, true, false}));
    // The double-click that opens the dialog does not start a drag.
    TScopedDialogResponder responder;
    responder.Answer([&](QDialog& d) {
        RowNamed<TCheckPropEditor>(d, QStringLiteral("Waagerecht"))->Check->setChecked(true);
        return mrOk;
    });
    // Besides turning the wheel sideways, the dialog makes the next press on the face count as the
    // end of the opening double-click.
    r.EditProperties();
    EXPECT_EQ(r.size(), QSize(32, 16));
    Mouse(face, QEvent::MouseButtonPress, {8, 8});
    Mouse(face, QEvent::MouseMove, {20, 8});
    // Still the six notches from before: the press right after the dialog was swallowed and so the
    // move had no drag to belong to. The next press works as usual.
    EXPECT_EQ(r.Events.size(), 6u);
    // Horizontal: to the right is up.
    Mouse(face, QEvent::MouseButtonPress, {8, 8});
    Mouse(face, QEvent::MouseMove, {20, 8});
    EXPECT_EQ(r.Events.back(), true);

    QStringList lines;
    r.WriteWebImageMap(lines);
    ASSERT_EQ(lines.size(), 5);
    // The right half carries UP, which agrees with dragging to the right on a horizontal wheel.
    EXPECT_TRUE(lines[2].contains(QStringLiteral("coords=\"16,0,32,16\"")) && lines[2].contains(QStringLiteral("UP")));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("coords=\"0,0,16,16\"")) && lines[3].contains(QStringLiteral("DOWN")));

    TFPRaendel copy;
    // The colour is changed only after the dialog and the map have been used, so the copy receives
    // both the dialog's orientation and this field through the stream.
    r.RaendelFarbe = 0x112233;
    RoundTrip(r, copy);
    EXPECT_TRUE(copy.Waagerecht);
    EXPECT_EQ(copy.RaendelFarbe, 0x112233);
    EXPECT_EQ(copy.size(), QSize(32, 16));
}

// --- Published pages ----------------------------------------------------------------------------

TEST_F(InputElementsTest, ImageMapsCarryEveryAction)
{
    TPoti poti;
    TSlider slider;
    TFPJoystick joystick;
    const struct {
        TFP_Element* element;
        // The counts follow from the steps on offer: tenths of the knob's travel give 11 areas,
        // twentieths of the slider's give 21, and the joystick has 5 x 5 cells. The last action is
        // therefore 100 plus the count minus one.
        int areas, first, last;
        const char* shape;
    } cases[] = {{&poti, 11, 100, 110, "poly"}, {&slider, 21, 100, 120, "rect"}, {&joystick, 25, 100, 124, "rect"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element->ClassName());
        QStringList lines;
        c.element->WriteWebElement(lines);
        EXPECT_TRUE(lines.contains(QStringLiteral("<meta http-equiv=\"refresh\" content=\"3\">")));
        const QStringList areas = lines.filter(QStringLiteral("<area shape=\"") + QLatin1String(c.shape));
        // Ends the test on a mismatch, since first() and last() below must not be called on an
        // empty list.
        ASSERT_EQ(areas.size(), c.areas);
        EXPECT_TRUE(areas.first().contains(QStringLiteral("Action=%1").arg(c.first)));
        EXPECT_TRUE(areas.last().contains(QStringLiteral("Action=%1").arg(c.last)));
    }
    // The slider's bottom band is 0 %, the top band 100 %.
    QStringList lines;
    slider.WriteWebImageMap(lines);
    const QStringList areas = lines.filter(QStringLiteral("<area"));
    // Image coordinates grow downwards: the lower end of travel, position 11, lies at 160 - 11 =
    // 149. A band is a twentieth of 138 pixels, close to 7, so it begins at 142.
    EXPECT_TRUE(areas.first().contains(QStringLiteral("coords=\"0,142,32,149\"")));
    EXPECT_TRUE(areas.first().contains(QStringLiteral("alt=\"0%\"")));
    EXPECT_TRUE(areas.last().contains(QStringLiteral("alt=\"100%\"")));
}
