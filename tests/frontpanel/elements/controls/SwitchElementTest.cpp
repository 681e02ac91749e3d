// The switch and push-button element: its picture set and sizes, operation by mouse, wheel,
// keys, hotkeys and published-page clicks, the pulse of such a click on a push button, the
// stream with its version gates, the settings file, and the pixels that show the state.

#include "frontpanel/ElementTestSupport.h"

#include "frontpanel/elements/controls/GradBtn.h"
#include "frontpanel/elements/indicators/LampWidget.h"
#include "frontpanel/elements/controls/Schalter.h"
#include "frontpanel/elements/controls/SwitchPictures.h"
#include "frontpanel/elements/NotShown.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/NotShownNotice.h"
#include "platform/PictureStore.h"
#include "ui/Hotkey.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <memory>

namespace {

using SwitchElementTest = FrontPanelTest;

// A push button is the same class turned over by SetTaster. A plain switch does not get
// SetTaster(false), so the tests see it just as it is made.
std::unique_ptr<TSchalter> NewSwitch(bool pushButton = false)
{
    std::unique_ptr<TSchalter> s(NewElement<TSchalter>(nullptr));
    if (pushButton)
        s->SetTaster(true);
    return s;
}

void Mouse(QWidget& w, QEvent::Type type, Qt::MouseButton button, QPoint at = QPoint(5, 5))
{
    // Qt states the buttons still held after the event: a release therefore carries none, a press
    // carries its own button.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(w.mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

void Key(QWidget& w, QEvent::Type type, int key)
{
    QKeyEvent event(type, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

void Wheel(QWidget& w, int delta)
{
    // The turn goes into the vertical part of the angle delta, in eighths of a degree: 120 is one
    // usual notch, positive away from the user.
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &event);
}

QByteArray Written(TSchalter& s)
{
    return BytesOf([&](TWriter& w) { s.WriteElementData(w); });
}

} // namespace

TEST_F(SwitchElementTest, NewSwitchIsABlackToggleSwitchSnappedToItsPicture)
{
    auto s = NewSwitch();
    EXPECT_EQ(s->Typ, Kippschalter2);
    EXPECT_EQ(s->Farbe, schwarz);
    EXPECT_FALSE(s->State());
    EXPECT_EQ(s->size(), QSize(33, 46));  // 27 x 40 and a frame of 3
    EXPECT_EQ(s->Hint, QStringLiteral("Schalter"));
    EXPECT_EQ(s->Hotkeys.size(), 10u);
    // An action's number is its place in this list: 1 toggles, 2 is on, 3 is off, 4 goes back to
    // the start value. The hotkey test relies on these numbers.
    EXPECT_EQ(s->ActionNames,
              QStringList({" ---", "= TOG", "= ON", "= OFF", "= RST"}));
    EXPECT_FALSE(s->GetBisteHSkalierbar());
}

TEST_F(SwitchElementTest, PictureSetSizesTransparencyAndScaling)
{
    // Type, picture sizes for OFF and ON, whether the key colour is left out, and whether the
    // element may be scaled. Type 8 has an ON picture one pixel wider than its OFF picture, so the
    // two sizes are kept apart.
    struct Case {
        int typ;
        QSize off, on;
        bool transparent, scalable;
    } cases[] = {
        {0, {20, 20}, {20, 20}, true, false},   {1, {20, 20}, {20, 20}, false, false},
        {2, {25, 34}, {25, 34}, false, false},  {3, {40, 40}, {40, 40}, false, false},
        {4, {27, 40}, {27, 40}, true, false},   {5, {100, 144}, {100, 144}, false, true},
        {6, {102, 143}, {102, 143}, false, true}, {7, {102, 143}, {102, 143}, false, true},
        {8, {65, 104}, {66, 104}, false, true}, {9, {50, 50}, {50, 50}, false, false},
        {10, {33, 33}, {33, 33}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typ);
        for (int farbe = 0; farbe < 5; ++farbe) {
            const QImage off = SwitchPicture(farbe, c.typ, false);
            const QImage on = SwitchPicture(farbe, c.typ, true);
            EXPECT_EQ(off.size(), c.off);
            EXPECT_EQ(on.size(), c.on);
            EXPECT_NE(off, on);  // the state shows
        }
        EXPECT_EQ(IsTransparentTyp(c.typ), c.transparent);
        auto s = NewSwitch();
        // Starting from 300 x 300 tells the two rules apart: type 0 must shrink to 20 + 6 = 26
        // each way, type 5 must stay at 300.
        s->resize(300, 300);
        s->SetTyp(uint8_t(c.typ));
        EXPECT_EQ(s->GetBisteHSkalierbar(), c.scalable);
        // A picture that does not scale snaps the element to its size plus the frame; the
        // others keep the element's size.
        EXPECT_EQ(s->size(), c.scalable ? QSize(300, 300) : c.on + QSize(6, 6));
    }
    EXPECT_TRUE(SwitchPicture(5, 0, true).isNull());  // no such colour
    auto s = NewSwitch();
    // An unknown colour empties both pictures instead of leaving those of the colour before.
    s->SetFarbe(7);
    EXPECT_TRUE(s->BildEin.isNull());
    EXPECT_TRUE(s->BildAus.isNull());
}

TEST_F(SwitchElementTest, PictureLookShowsTheStateAtThePixelsOfTheLever)
{
    QWidget page;
    page.resize(100, 100);
    auto* s = NewElement<TSchalter>(&page);
    s->move(0, 0);
    // Toggle switch II: the lever's ball sits at the top while on, at the bottom while off.
    const QImage off = Picture(*s);
    s->SetEingeschaltet(true);
    const QImage on = Picture(*s);
    const int f = s->FrameWidth();
    // In the 27 x 40 picture column 13 is the middle, and rows 4 and 35 lie equally far from top
    // and bottom (39 - 4 = 35). Where the ball is not, both states look the same: off at the top,
    // on at the bottom.
    EXPECT_EQ(PixelAt(off, f + 13, f + 4), PixelAt(on, f + 13, f + 35));
    EXPECT_NE(PixelAt(off, f + 13, f + 4), PixelAt(on, f + 13, f + 4));
    // The key colour of a transparent type is left out: the frame's background shows.
    EXPECT_EQ(PixelAt(on, f, f), FPState().DesignPanelColor);
}

TEST_F(SwitchElementTest, TurnedPicturesSwapTheirSides)
{
    auto s = NewSwitch();
    s->SetTyp(Wippschalter);  // 25 x 34
    // Drehung is a plain field, so setting it loads nothing. SetFarbe with the same colour loads
    // the pictures again, now turned a quarter, and fits the size: 34 + 6 by 25 + 6.
    s->Drehung = 1;
    s->SetFarbe(s->Farbe);
    EXPECT_EQ(s->BildEin.size(), QSize(34, 25));
    EXPECT_EQ(s->size(), QSize(40, 31));
}

TEST_F(SwitchElementTest, MouseOperatesSwitchesAndPushButtons)
{
    auto s = NewSwitch();
    Mouse(*s, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_TRUE(s->State());
    Mouse(*s, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_TRUE(s->State());  // a switch ignores releases
    Mouse(*s, QEvent::MouseButtonPress, Qt::RightButton);
    Mouse(*s, QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_TRUE(s->State());  // the right button only gives the focus
    Mouse(*s, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_FALSE(s->State());

    auto p = NewSwitch(true);
    Mouse(*p, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_TRUE(p->State());
    // A move has no button of its own but still carries the held left one, as Qt sends it during a
    // drag.
    QMouseEvent away(QEvent::MouseMove, QPointF(500, 500), QPointF(500, 500), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(p.get(), &away);
    EXPECT_TRUE(p->State());  // held, also outside
    // A widget that took the press also gets the release, wherever the pointer is, so the button
    // must not stay on when it is let go outside.
    Mouse(*p, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(500, 500));
    EXPECT_FALSE(p->State());
}

TEST_F(SwitchElementTest, WheelSwitchesOnlySwitches)
{
    auto s = NewSwitch();
    Wheel(*s, 120);
    EXPECT_TRUE(s->State());
    // A second notch the same way changes nothing: the wheel sets on or off and does not toggle.
    Wheel(*s, 120);
    EXPECT_TRUE(s->State());
    Wheel(*s, -120);
    EXPECT_FALSE(s->State());
    auto p = NewSwitch(true);
    Wheel(*p, 120);
    EXPECT_FALSE(p->State());
}

TEST_F(SwitchElementTest, KeysOfAFocusedElement)
{
    // `from` and `to` are for the switch: PageUp and End set it on, PageDown and Home set it off,
    // Space toggles, and Key_A stands for the keys that do nothing.
    struct Case {
        int key;
        bool from, to;
    } cases[] = {
        {Qt::Key_PageUp, false, true},   {Qt::Key_End, false, true},
        {Qt::Key_PageDown, true, false}, {Qt::Key_Home, true, false},
        {Qt::Key_Space, false, true},    {Qt::Key_Space, true, false},
        {Qt::Key_A, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto s = NewSwitch();
        s->SetEingeschaltet(c.from);
        Key(*s, QEvent::KeyPress, c.key);
        EXPECT_EQ(s->State(), c.to);
        Key(*s, QEvent::KeyRelease, c.key);
        EXPECT_EQ(s->State(), c.to);

        // A push button has no off key: each of the operating keys, PageDown and Home too, holds
        // it on until the key is let go.
        auto p = NewSwitch(true);
        Key(*p, QEvent::KeyPress, c.key);
        EXPECT_EQ(p->State(), c.key != Qt::Key_A);
        Key(*p, QEvent::KeyRelease, c.key);
        EXPECT_FALSE(p->State());
    }
}

TEST_F(SwitchElementTest, HotkeyActions)
{
    auto s = NewSwitch();
    const uint16_t keys[] = {'A', 'B', 'C', 'D'};
    for (int i = 0; i < 4; ++i) {
        s->Hotkeys[size_t(i)]->Key = keys[i];
        s->Hotkeys[size_t(i)]->Action = i + 1;
    }
    // A start value of on lets the last action be told from OFF, as the switch is off before 'D'
    // is pressed.
    s->Vorgabe = true;
    auto tap = [&](uint16_t key) {
        s->HotkeyDown(key, 0);
        s->HotkeyUp(key, 0);
    };
    tap('A');
    EXPECT_TRUE(s->State());  // toggle
    tap('A');
    EXPECT_FALSE(s->State());
    tap('B');
    EXPECT_TRUE(s->State());  // on
    tap('C');
    EXPECT_FALSE(s->State());  // off
    tap('D');
    EXPECT_TRUE(s->State());  // start value

    auto p = NewSwitch(true);
    p->Hotkeys[0]->Key = 'A';
    p->Hotkeys[0]->Action = 1;
    p->HotkeyDown('A', 0);
    EXPECT_TRUE(p->State());
    p->HotkeyUp('A', 0);
    EXPECT_FALSE(p->State());
}

TEST_F(SwitchElementTest, SetTasterMakesAPushButtonAndKeepsActionNumbers)
{
    auto s = NewSwitch();
    // 3 is beyond the two action names of a push button. It is kept all the same, and means = OFF
    // again once the five names are back.
    s->Hotkeys[0]->Action = 3;
    s->SetTaster(true);
    EXPECT_TRUE(s->Taster);
    EXPECT_EQ(s->Typ, Druckschalter);
    EXPECT_EQ(s->Hint, QStringLiteral("Taster"));
    EXPECT_EQ(s->ActionNames, QStringList({" --- ", "= PSH"}));
    EXPECT_EQ(s->Hotkeys[0]->Action, 3);
    s->SetTaster(false);
    EXPECT_EQ(s->Typ, Druckschalter);  // false keeps type and hint
    EXPECT_EQ(s->Hint, QStringLiteral("Taster"));
    EXPECT_EQ(s->ActionNames.size(), 5);
}

TEST_F(SwitchElementTest, PublishedPageClickPulsesAPushButtonFor250ms)
{
    TScopedFakeClock clock;
    clock.clock.AdvanceMs(1000);
    auto p = NewSwitch(true);
    // Action 2 is the click on the published picture. Reading GetEingeschaltet is what ends the
    // pulse, so the reads below are part of the sequence: at 1250 the difference is 250 and not
    // over, at 1251 the first read still says on and the next says off.
    p->WebAction(2);
    EXPECT_TRUE(p->GetEingeschaltet());
    clock.clock.AdvanceMs(250);
    EXPECT_TRUE(p->GetEingeschaltet());  // not more than 250 ms yet
    clock.clock.AdvanceMs(1);
    EXPECT_TRUE(p->GetEingeschaltet());  // the read that ends the pulse still says on
    EXPECT_FALSE(p->GetEingeschaltet());

    // A click at tick count 0 pulses too.
    TScopedFakeClock zero;
    // A start time of 0 must not be taken for no pulse running.
    auto q = NewSwitch(true);
    q->WebAction(2);
    zero.clock.AdvanceMs(300);
    EXPECT_TRUE(q->GetEingeschaltet());
    EXPECT_FALSE(q->GetEingeschaltet());

    auto s = NewSwitch();
    s->WebAction(2);
    EXPECT_TRUE(s->State());
    zero.clock.AdvanceMs(1000);
    EXPECT_TRUE(s->GetEingeschaltet());  // a switch toggles and starts no pulse
    // The second read is the one that counts, since the read that ends a pulse still says on.
    EXPECT_TRUE(s->GetEingeschaltet());
    s->WebAction(2);
    EXPECT_FALSE(s->State());
}

TEST_F(SwitchElementTest, PublishedPictureOperatesTheSwitch)
{
    QTemporaryDir dir;
    WebState().DataFolder = dir.path() + u'/';
    WebState().ClientNumber = 2;
    auto s = NewSwitch();
    // The colon does not stay as it is: in the link it is written %3A, in the picture's file name
    // it becomes a space, which the address writes as %20.
    s->QualifiedName = QStringLiteral("Anlage:1.S1");
    s->Hint = QStringLiteral("Pumpe");
    QStringList lines;
    s->WriteWebSnapshot(lines);
    // One linked picture whose click comes back as action 2; no image map.
    EXPECT_EQ(lines, QStringList{QStringLiteral(
                         "<A HREF=\"/Details?ClientNo=2&amp;FPLNo=0&amp;Control=Anlage%3A1.S1&amp;Action=2\">"
                         "<IMG BORDER=\"0\" SRC=\"/TempFiles/Anlage%201.S1.jpg\" Alt=\"Pumpe\"></A> ")});
    const QImage picture(dir.path() + QStringLiteral("/TempFiles/Anlage 1.S1.jpg"));
    EXPECT_EQ(picture.size(), s->size());
    // The folder ends with this test, so the shared state must not go on pointing to it.
    ResetWebState();
}

TEST_F(SwitchElementTest, StreamRoundTripOfEveryLook)
{
    for (int16_t look = dsBild; look <= dsPlastik; ++look) {
        SCOPED_TRACE(look);
        auto a = NewSwitch();
        a->Darstellung = look;
        a->SetTyp(Wippe2);
        a->SetFarbe(blau);
        a->Drehung = 2;
        a->SetFarbe(blau);
        a->Vorgabe = true;
        a->Hint = QStringLiteral("Pumpe");
        a->Schaltflaeche->SetCaption(QStringLiteral("Start"));
        a->Schaltflaeche->SetBeginColor(0x112233);
        a->Schaltflaeche->SetEndColor(0x445566);
        a->Schaltflaeche->SetGradientStyle(gsVertical);
        a->Schaltflaeche->SetTextStyle(tsInset);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(13);
        f.setBold(true);
        f.setUnderline(true);
        a->Schaltflaeche->setFont(f);
        a->Schaltflaeche->SetFontColor(0x0000FF);
        // The user pictures have to come after SetTyp and SetFarbe, which load the set's pictures
        // into the same two fields.
        a->BildEin = QImage(7, 5, QImage::Format_RGB32);
        a->BildEin.fill(Qt::green);
        a->BildAus = QImage(7, 5, QImage::Format_RGB32);
        a->BildAus.fill(Qt::red);
        a->Lampe->SetLedPlasticColor(0x00FF00);
        a->Lampe->SetLedClass(ixlcTriangle);
        a->Lampe->SetAngle(-900);
        a->Lampe->SetOuterBorderDepth(4);
        a->resize(120, 90);
        a->ShowLookFaces();
        // Written while on: the face shows its colours exchanged, the stream its off order.
        a->SetEingeschaltet(true);
        const QByteArray bytes = Written(*a);

        auto b = NewSwitch();
        // 44 is the version the reader is told the stream has. It decides how many of the later
        // fields are expected; the test of older streams passes 1 and 2.
        EXPECT_EQ(ReadBytes(bytes, [&](TReader& r) { b->ReadElementData(r, 44); }), 0);
        PictureStore().WaitForDecodes();  // the stored pictures are decoded away from the window
        EXPECT_EQ(b->Darstellung, look);
        EXPECT_EQ(b->Typ, Wippe2);
        EXPECT_EQ(b->Farbe, blau);
        EXPECT_EQ(b->Drehung, 2);
        EXPECT_TRUE(b->Vorgabe);
        EXPECT_TRUE(b->State());
        EXPECT_EQ(b->Hint, QStringLiteral("Pumpe"));
        EXPECT_EQ(b->size(), QSize(120, 90));
        EXPECT_EQ(b->Schaltflaeche->Caption(), QStringLiteral("Start"));
        // Both switches are on here, so both give their colours exchanged. The written order shows
        // once both are off: 0x112233 first again.
        EXPECT_EQ(b->Schaltflaeche->BeginColor(), a->Schaltflaeche->BeginColor());
        EXPECT_EQ(b->Schaltflaeche->EndColor(), a->Schaltflaeche->EndColor());
        EXPECT_EQ(b->Schaltflaeche->GradientStyle(), gsVertical);
        EXPECT_EQ(b->Schaltflaeche->TextStyle(), tsInset);
        EXPECT_EQ(b->Schaltflaeche->font().family(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(TFP_Element::FontHeightOf(b->Schaltflaeche->font()), -13);
        EXPECT_TRUE(b->Schaltflaeche->font().bold());
        EXPECT_TRUE(b->Schaltflaeche->font().underline());
        EXPECT_FALSE(b->Schaltflaeche->font().italic());
        EXPECT_EQ(b->Schaltflaeche->FontColor(), 0x0000FF);
        EXPECT_EQ(b->Schaltflaeche->isVisibleTo(b.get()), look == dsSchaltflaeche);
        EXPECT_EQ(b->Lampe->isVisibleTo(b.get()), look == dsPlastik);
        b->SetEingeschaltet(false);
        a->SetEingeschaltet(false);
        EXPECT_EQ(b->Schaltflaeche->BeginColor(), a->Schaltflaeche->BeginColor());
        EXPECT_EQ(b->Schaltflaeche->BeginColor(), 0x112233);
        if (look == dsBenutzerBild) {
            EXPECT_EQ(b->BildEin.pixel(3, 3), QColor(Qt::green).rgb());
            EXPECT_EQ(b->BildAus.size(), QSize(7, 5));
        }
        if (look == dsPlastik) {
            EXPECT_EQ(b->Lampe->LedPlasticColor(), 0x00FF00);
            EXPECT_EQ(b->Lampe->LedClass(), ixlcTriangle);
            EXPECT_EQ(b->Lampe->Angle(), -900);
            EXPECT_EQ(b->Lampe->OuterBorderDepth(), 4);
        }
    }
}

// The user look with a picture not given (the dialog loads each on its own): stored, it reads
// back as empty, says nothing, and what follows it in the stream is read as written. This
// program once wrote nothing for it; such a stream reads too. Of one picture alone, which it
// was cannot be told: it shows for OFF, that is said once, and it is saved as it was read.
TEST_F(SwitchElementTest, UserPicturesNotGivenAreStoredEmpty)
{
    QImage green(7, 5, QImage::Format_RGB32);
    green.fill(Qt::green);
    // A picture not given is stored as a bare BMP file header: "BM" and 12 more bytes make 14, and
    // the file size at offset 2 and the start of the pixels at offset 10 both say 14, so no
    // picture data follows.
    QByteArray empty = QByteArray("BM", 2) + QByteArray(12, '\0');
    empty[2] = empty[10] = char(14);
    const struct {
        const char* what;
        QImage on, off;
        bool olderSave;
    } cases[] = {{"OFF not given", green, QImage(), false}, {"ON not given", QImage(), green, false},
                 {"neither", QImage(), QImage(), false},     {"OFF missing", green, QImage(), true},
                 {"ON missing", QImage(), green, true},      {"both missing", QImage(), QImage(), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The message is said once, so what has been told is forgotten before each case; otherwise
        // a later case could stay silent.
        ForgetNotShownTold();
        TScopedMessageResponder boxes;
        auto a = NewSwitch();
        a->Darstellung = dsBenutzerBild;
        a->BildEin = c.on;
        a->BildAus = c.off;
        QByteArray bytes = Written(*a);
        // The older stream is made from a new one by cutting out the bare headers, both of them if
        // neither picture is given. The ASSERT guards against a header that has changed, as the
        // replace would then do nothing.
        if (c.olderSave) {
            ASSERT_TRUE(bytes.contains(empty));
            bytes.replace(empty, QByteArray());
        }
        // Five bytes behind the element show that it took exactly its own: with one too many or
        // too few, "after" would not come out whole.
        bytes += "after";
        auto b = NewSwitch();
        QByteArray after;
        EXPECT_EQ(ReadBytes(bytes, [&](TReader& r) {
                      b->ReadElementData(r, 44);
                      after = r.ReadBytes(5);
                  }),
                  0);
        PictureStore().WaitForDecodes();
        EXPECT_EQ(after, QByteArray("after"));
        // Exactly one picture in an older stream. Green then lands in OFF in both such cases, even
        // where it was written for ON.
        const bool lone = c.olderSave && c.on.isNull() != c.off.isNull();
        EXPECT_EQ(b->BildEin.size(), (lone ? QImage() : c.on).size());
        EXPECT_EQ(b->BildAus.size(), (lone ? green : c.off).size());
        const QString word = lone ? LoneStoredPictureWord(b->Hint) : QString();
        EXPECT_EQ(b->NotShownWord().toStdString(), word.toStdString());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.Requests().size(), lone ? 1u : 0u);
        if (lone) {
            EXPECT_EQ(boxes.Requests().front().text.toStdString(), word.toStdString());
        }
        // Left out is the older stream without either picture: read and written again it gets two
        // bare headers, which it did not have. chopped(5) takes "after" off.
        if (!c.olderSave || lone) {
            EXPECT_EQ(Written(*b).toHex().toStdString(), bytes.chopped(5).toHex().toStdString());
        }
        // ON's picture given anew ends it: both are written.
        if (lone) {
            b->BildEin = green;
            // With both pictures there, the call leaves nothing to say, and the next save holds
            // two pictures, each beginning with BM.
            b->SayStoredPicturesNotShown(false);
            EXPECT_EQ(b->NotShownWord(), QString());
            EXPECT_EQ(Written(*b).count("BM"), 2);
        }
    }
    // A stream that ends where a picture is to start is cut short, not a picture not given.
    auto a = NewSwitch();
    a->Darstellung = dsBenutzerBild;
    a->BildEin = green;
    a->BildAus = QImage();
    QByteArray cut = Written(*a);
    // indexOf gives -1 when nothing is found, and the cut would then no longer fall where the OFF
    // picture starts.
    ASSERT_GT(cut.indexOf(empty), 0);
    cut.truncate(cut.indexOf(empty));
    auto b = NewSwitch();
    // With data behind that place, a missing picture is read as an older save; with nothing behind
    // it, the read must throw instead of passing a damaged stream as whole.
    EXPECT_THROW(ReadBytes(cut, [&](TReader& r) { b->ReadElementData(r, 44); }), EFilerError);
}

TEST_F(SwitchElementTest, OlderStreamsStopAtTheirVersion)
{
    // Version 1: index, transparency, colour, type, start state.
    const QByteArray v1 = BytesOf([](TWriter& w) {
        w.WriteInteger(1);
        w.WriteBoolean(false);
        w.WriteRawByte(rot);
        w.WriteRawByte(Drehschalter);
        w.WriteBoolean(true);
    });
    auto a = NewSwitch();
    EXPECT_EQ(ReadBytes(v1, [&](TReader& r) { a->ReadElementData(r, 1); }), 0);
    EXPECT_EQ(a->Typ, Drehschalter);
    EXPECT_EQ(a->Farbe, rot);
    EXPECT_TRUE(a->State());
    EXPECT_EQ(a->Darstellung, dsBild);
    EXPECT_EQ(a->Schaltflaeche->Caption(), QStringLiteral("Click"));  // the default face
    // The size is not in the stream; it snaps to the 40 x 40 picture and its frame of 3 on each
    // side.
    EXPECT_EQ(a->size(), QSize(46, 46));

    // Version 2 adds the face: a button look, no rotation.
    const QByteArray v2 = BytesOf([](TWriter& w) {
        w.WriteInteger(1);
        w.WriteBoolean(false);
        w.WriteRawByte(gruen);
        w.WriteRawByte(Wippschalter);
        w.WriteBoolean(false);
        w.WriteBoolean(true);
        w.WriteString(QStringLiteral("Los"));
        // The two gradient colours come back as the text's highlight and shadow colours as well,
        // since the stream has no fields for those.
        w.WriteRawInt32(0x0000FF);
        w.WriteRawInt32(0x00FF00);
        w.WriteRawByte(gsHorizontal);
        w.WriteRawByte(tsRaised);
        w.WriteInteger(80);
        w.WriteInteger(30);
        w.WriteRawShortString(QStringLiteral("Arial"), 31);
        w.WriteRawInt16(-11);
        w.WriteRawByte(2);
        w.WriteRawInt32(0x808080);
    });
    auto b = NewSwitch();
    EXPECT_EQ(ReadBytes(v2, [&](TReader& r) { b->ReadElementData(r, 2); }), 0);
    EXPECT_EQ(b->Darstellung, dsSchaltflaeche);
    EXPECT_EQ(b->Drehung, 0);
    EXPECT_EQ(b->Schaltflaeche->Caption(), QStringLiteral("Los"));
    EXPECT_EQ(b->Schaltflaeche->TxtHiliteClr(), 0x0000FF);
    EXPECT_EQ(b->Schaltflaeche->TxtShadowClr(), 0x00FF00);
    EXPECT_TRUE(b->Schaltflaeche->font().italic());
    EXPECT_EQ(b->size(), QSize(80, 30));
    EXPECT_TRUE(b->Schaltflaeche->isVisibleTo(b.get()));
}

TEST_F(SwitchElementTest, ButtonFaceShowsExchangedColoursWhileOn)
{
    auto s = NewSwitch();
    // The look is set as a field, so ShowLookFaces has to be called afterwards to bring the face
    // up.
    s->Darstellung = dsSchaltflaeche;
    s->resize(80, 30);
    s->ShowLookFaces();
    // The face is 80 wide, so columns 3 and 76, compared below, lie equally far from the two edges
    // (79 - 3 = 76).
    const QImage off = s->Schaltflaeche->Render();
    s->SetEingeschaltet(true);
    const QImage on = s->Schaltflaeche->Render();
    // Horizontal gradient from 0xC0C0C0 to 0x808080: while on it runs the other way.
    EXPECT_EQ(PixelAt(off, 3, 15), PixelAt(on, 76, 15));
    EXPECT_NE(PixelAt(off, 3, 15), PixelAt(on, 3, 15));
    EXPECT_TRUE(s->Schaltflaeche->Lowered());
}

TEST_F(SwitchElementTest, PlasticLampLookLightsWithTheState)
{
    auto s = NewSwitch();
    s->Darstellung = dsPlastik;
    s->resize(60, 40);
    s->ShowLookFaces();
    s->SetEingeschaltet(true);
    EXPECT_TRUE(s->Lampe->LedOn());
    EXPECT_EQ(s->Lampe->OuterBorderStyle(), ixblsDown);
    s->SetEingeschaltet(false);
    EXPECT_FALSE(s->Lampe->LedOn());
    EXPECT_EQ(s->Lampe->OuterBorderStyle(), ixblsUp);
    // The lamp covers the whole element, without the frame that is added around pictures.
    EXPECT_EQ(s->Lampe->size(), QSize(60, 40));
}

TEST_F(SwitchElementTest, SettingsFileKeepsTheStateOfSwitchesOnly)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("a.set")));
    auto s = NewSwitch();
    s->ElementName = QStringLiteral("S1");
    auto p = NewSwitch(true);
    p->ElementName = QStringLiteral("T1");
    // Before anything is saved the switch has no key in the file and answers false. A push button
    // keeps nothing there, so nothing is missing and it answers true.
    EXPECT_FALSE(s->LoadSettings(ini, QStringLiteral("MainModul"), true));
    EXPECT_TRUE(p->LoadSettings(ini, QStringLiteral("MainModul"), true));
    s->SetEingeschaltet(true);
    // Switched on as well, so there would be something to see if a push button did save its state.
    p->SetEingeschaltet(true);
    s->SaveSettings(ini, QStringLiteral("MainModul"));
    p->SaveSettings(ini, QStringLiteral("MainModul"));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("MainModul.S1"), QStringLiteral("Status")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("MainModul.T1")));
    // A new switch of the same name starts off; that it comes out on can only be due to the file.
    auto t = NewSwitch();
    t->ElementName = QStringLiteral("S1");
    EXPECT_TRUE(t->LoadSettings(ini, QStringLiteral("MainModul"), true));
    EXPECT_TRUE(t->LoadSettings(ini, QStringLiteral("MainModul"), false));
    EXPECT_TRUE(t->State());
    // Without the key the start value applies.
    auto u = NewSwitch();
    u->ElementName = QStringLiteral("S9");
    u->Vorgabe = true;
    EXPECT_TRUE(u->LoadSettings(ini, QStringLiteral("MainModul"), false));
    EXPECT_TRUE(u->State());
}
