/*
 * Drives the button, spin, scroll and panel widgets with synthetic Qt events and compares their
 * state, text, rectangles and rendered pixels with fixed numbers. The small helpers at the top
 * deliver mouse, leave and key events synchronously, so a check can follow directly after an
 * event. Repeat timers are advanced by calling their tick methods by hand instead of waiting for
 * them. Two things reach beyond a single test: the shared glyph cache, which exists while glyphs
 * are alive, and the application-active query, which the test that installs it must also remove.
 */
#include "Surface.h"
#include "platform/Colors.h"
#include "widgets/ButtonFace.h"
#include "widgets/ButtonGlyph.h"
#include "widgets/EffectText.h"
#include "widgets/GlyphTextLayout.h"
#include "widgets/Panels.h"
#include "widgets/ScrollBar.h"
#include "widgets/SpeedButton.h"
#include "widgets/SpinButton.h"
#include "widgets/SpinEdit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QPainter>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>

namespace {

using S = TWLXGraphicButtonState;
using U = TWLXUserButtonStyle;

// Magenta is the key colour that the action test expects behind an icon, and the single black
// pixel in the centre is the only other content. For 16 x 16 it sits at (8, 8).
QImage Picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    image.setPixel(w / 2, h / 2, qRgb(0, 0, 0));
    return image;
}

// Buttons holds what is down after the event, as Qt defines it: the default suits a press or a
// drag, while a release or a plain hover has to pass Qt::NoButton. A move is caused by no button,
// hence the separate choice for the fourth argument. Position p is local to the widget.
void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(type, QPointF(p), QPointF(w->mapToGlobal(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Qt's leave event carries no position, so the bare event type is enough.
void Leave(QWidget* w)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

// Sends the press without a matching release. Typed characters travel in text; for arrows, paging
// and Enter the key code alone matters and text stays empty.
void Key(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &event);
}

// ---- glyphs ------------------------------------------------------------------------------

TEST(GlyphTest, PictureCountFollowsTheBitmapShape)
{
    // 64 / 16 gives 4 square cells, which becomes the picture count. 96 / 16 would be 6, yet the
    // count falls to 1. 20 is no multiple of 16, so the count set beforehand stays.
    const struct { int w, h, numGlyphs; } cases[] = {{64, 16, 4}, {96, 16, 1}, {20, 16, 3}};
    for (const auto& c : cases) {
        TWLXGlyph glyph;
        // None of the counts derived from a shape here is 3, so a 3 at the end proves that the
        // preset was left alone.
        glyph.SetNumGlyphs(3);
        glyph.SetGlyph(Picture(c.w, c.h));
        EXPECT_EQ(glyph.NumGlyphs(), c.numGlyphs) << c.w;
    }
}

// Follows slots through the shared cache: two glyphs of equal size use one strip, a changed
// picture gives its slots back, and the end of the last glyph removes the cache.
TEST(GlyphTest, StatesShareOneStripPerSizeAndFreeIt)
{
    {
        // The enclosing braces matter: the glyphs must be destroyed before the cache is checked
        // for null at the end.
        TWLXGlyph a, b;
        a.SetGlyph(Picture(16, 16));
        b.SetGlyph(Picture(16, 16));
        const int up = a.GlyphIndex(S::Up);
        EXPECT_EQ(a.GlyphIndex(S::Down), up) << "one picture: down shows the up picture";
        const int disabled = a.GlyphIndex(S::Disabled);
        EXPECT_NE(disabled, up);
        // Different slot numbers alone would not show that the disabled picture looks different,
        // so the stored images are compared as well.
        EXPECT_NE(a.StripList()->Image(disabled), a.StripList()->Image(up)) << "embossed";
        // The returned index is dropped on purpose; the call is made for its effect, letting b
        // take part in the strip before the two strip lists are compared.
        b.GlyphIndex(S::Up);
        EXPECT_EQ(a.StripList(), b.StripList());
        EXPECT_EQ(TWLXGlyphCache::Instance()->Count(), 1);
        // Taken while a still holds its up and disabled slots, as the reference for the reuse
        // check below.
        const int slotCount = a.StripList()->SlotCount();
        a.SetGlyph(Picture(32, 16));          // frees a's slots; b keeps the strip alive
        TWLXGlyph c;
        c.SetGlyph(Picture(16, 16));
        // These two requests match the two slots that a gave up, so the strip has no need to grow.
        c.GlyphIndex(S::Up);
        c.GlyphIndex(S::Disabled);
        EXPECT_EQ(c.StripList()->SlotCount(), slotCount) << "freed slots are reused";
    }
    // Relies on no glyph being alive anywhere else in the process, so a glyph leaked by another
    // test would make this fail.
    EXPECT_EQ(TWLXGlyphCache::Instance(), nullptr) << "the last glyph frees the cache";
}

// ---- layout ------------------------------------------------------------------------------

TEST(GlyphTextLayoutTest, PlacementTable)
{
    TWLXButtonLayout layout;   // agCenter, taRight, spacing 2
    const TWLXRect button{0, 0, 100, 30};
    // Calls the placement with no draw flags and keeps just the three rectangles; layout is
    // captured by reference, so later changes to it apply to the next call.
    auto place = [&](TWLXRect text, TWLXRect glyph) {
        return PlaceGlyphText(text, glyph, button, layout, false, 0).Rects;
    };
    // The block is 16 + 2 + 40 = 58 wide and starts at (100 - 58) / 2 = 21. The text gets one
    // extra pixel both ways: 37 + 2 + 1 = 40 across and (30 - 13) / 2 + 1 = 9 down. The glyph has
    // no such offset, (30 - 16) / 2 = 7.
    TWLXGlyphTextRects r = place({0, 0, 40, 13}, {0, 0, 16, 16});
    EXPECT_EQ(r.Glyph, (TWLXRect{21, 7, 37, 23}));
    EXPECT_EQ(r.Text, (TWLXRect{40, 9, 80, 22}));
    EXPECT_EQ(r.Union, (TWLXRect{21, 7, 80, 23}));

    r = place({0, 0, 40, 13}, {});
    EXPECT_EQ(r.Text.Left, 31) << "no glyph, no spacing: (100 - 40) / 2 + 1";

    layout.SetAlignText2Glyph(TWLXTextArrange::taBottom);
    // Stacked, the block is 16 + 2 + 13 = 31 high, one more than the button, and (30 - 31) / 2
    // truncates to 0. The text therefore starts at 16 + 2 + 1 = 19 and ends at 32, past the
    // button's bottom at 30: the rectangle is not clipped.
    r = place({0, 0, 40, 13}, {0, 0, 16, 16});
    EXPECT_EQ(r.Glyph, (TWLXRect{42, 0, 58, 16}));
    EXPECT_EQ(r.Text, (TWLXRect{31, 19, 71, 32}));

    layout.SetAlignText2Glyph(TWLXTextArrange::taRight);
    layout.SetArrow(true);
    layout.SetArrowPosition(TWLXArrowPosition::apLeftGlyph);
    // Block 16 + 5 + 3 = 24 wide at 38; the glyph moves right by ArrowIndent + 2 x ArrowSize - 1.
    const TWLXGlyphTextPlacement p = PlaceGlyphText({}, {0, 0, 16, 16}, button, layout, false, 0);
    // 38 is (100 - 24) / 2, the left end of the centred block. The arrow takes that place and
    // pushes the glyph 8 pixels to the right.
    EXPECT_EQ(p.Rects.Glyph.Left, 38 + 8);
    EXPECT_EQ(p.ArrowX, 38);
    // Measuring draws no arrow, so the glyph stays where the block put it.
    const TWLXGlyphTextPlacement m =
        PlaceGlyphText({}, {0, 0, 16, 16}, button, layout, false, kGtMeasure);
    EXPECT_EQ(m.Rects.Glyph.Left, 38);
}

// With kGtMeasure the call still has to deliver the rectangles, while the surface keeps its white
// background.
TEST(GlyphTextLayoutTest, MeasureOnlyDrawsNothing)
{
    Surface s(100, 30);
    TWLXButtonLayout layout;
    TWLXGlyphTextRects rects;
    const QImage glyph = Picture(16, 16);
    const TWLXRect focus = DrawGlyphBitmapText(*s.canvas, QStringLiteral("Text"), nullptr,
                                               {0, 0, 100, 30}, &glyph, nullptr, layout, 0, false,
                                               false, kTextEnabled | kGtMeasure, &rects, QFont());
    // The returned focus rectangle is the union of glyph and text grown by one pixel on each side.
    EXPECT_EQ(focus, (TWLXRect{rects.Union.Left - 1, rects.Union.Top - 1, rects.Union.Right + 1,
                               rects.Union.Bottom + 1}));
    // ASSERT ends the test at the first changed pixel; an EXPECT could report up to 3000 of them.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(Rgb(s.px(x, y)), clWhite) << x << "," << y;
}

// ---- faces -------------------------------------------------------------------------------

TEST(ButtonFaceTest, ContentRectangles)
{
    Surface s(24, 24);
    // The rectangle is passed in as the whole button and comes back as the area left for the
    // content, which is why each call needs a fresh copy.
    TWLXRect up{0, 0, 24, 24};
    DrawButtonFace(*s.canvas, false, clBtnFace, 0x05, S::Up, U::ubsWin40, up);
    // At rest the edge takes 3 pixels on each side, leaving 18 x 18. Pressed, that same 18 x 18
    // area moves one pixel right and down, which makes the content follow the button.
    EXPECT_EQ(up, (TWLXRect{3, 3, 21, 21}));
    TWLXRect down{0, 0, 24, 24};
    DrawButtonFace(*s.canvas, false, clBtnFace, 0x05, S::Down, U::ubsWin40, down);
    EXPECT_EQ(down, (TWLXRect{4, 4, 22, 22}));
}

TEST(ButtonFaceTest, PixelsOfTheLooks)
{
    // Unlike the white background, so a pixel at rest tells whether the face was painted or the
    // background left alone.
    const int32_t face = 0x30A050;
    // Paints one button over a white 20 x 20 surface. The hot flag is separate from the state, so
    // both have to be given in agreement. Done ends the drawing before the caller samples pixels.
    auto draw = [&](U style, S state, bool hot) {
        auto s = std::make_unique<Surface>(20, 20, clWhite);
        TWLXRect r{0, 0, 20, 20};
        DrawButtonFace(*s->canvas, hot, face, 0x05, state, style, r);
        s->Done();
        return s;
    };
    auto flatUp = draw(U::ubsFlat, S::Up, false);
    EXPECT_EQ(flatUp->px(0, 0), face) << "a flat button at rest shows only its colour";
    EXPECT_EQ(flatUp->px(19, 19), face);
    auto flatHot = draw(U::ubsFlat, S::Hot, true);
    // The edge colours are system colour constants and pass through Rgb on both sides of the
    // comparison, whereas face and clWhite are compared as plain values.
    EXPECT_EQ(Rgb(flatHot->px(0, 0)), Rgb(clBtnHighlight)) << "hot: raised edge";
    EXPECT_EQ(Rgb(flatHot->px(19, 19)), Rgb(clBtnShadow));
    auto flatDown = draw(U::ubsFlat, S::Held, false);
    EXPECT_EQ(Rgb(flatDown->px(0, 0)), Rgb(clBtnShadow)) << "pressed: sunken edge";
    auto latched = draw(U::ubsWin40, S::Down, false);
    // A checkerboard is told by two comparisons: the horizontal neighbour differs, and the
    // diagonal one, whose x + y has the same parity (20 and 22), is equal.
    EXPECT_NE(latched->px(10, 10), latched->px(11, 10)) << "a latched button is dithered";
    EXPECT_EQ(latched->px(10, 10), latched->px(11, 11));
    auto explorer = draw(U::ubsExplorer, S::Up, false);
    auto officeTransp = draw(U::ubsOfficeTransp, S::Up, false);
    // Two opposite corners and the middle, so both an edge and a filled face would be noticed.
    for (const QPoint p : {QPoint(0, 0), QPoint(10, 10), QPoint(19, 19)}) {
        EXPECT_EQ(explorer->px(p.x(), p.y()), clWhite) << "explorer at rest leaves the background";
        EXPECT_EQ(officeTransp->px(p.x(), p.y()), clWhite);
    }
}

// ---- speed buttons -----------------------------------------------------------------------

struct Buttons {
    // Owns the three buttons and must stay declared before them: members are constructed in
    // declaration order, and the initialisers below already use its address.
    QWidget parent;
    TWLXSpeedButton* a = new TWLXSpeedButton(&parent);
    TWLXSpeedButton* b = new TWLXSpeedButton(&parent);
    TWLXSpeedButton* other = new TWLXSpeedButton(&parent);
    // Puts a and b into one group and other into the next one. Group 0 means ungrouped, as the
    // first block of the group test shows.
    Buttons(int group)
    {
        a->SetGroupIndex(group);
        b->SetGroupIndex(group);
        other->SetGroupIndex(group + 1);
    }
};

// Checks latching through each way in: SetPressed, a click and Qt's own checked state have to obey
// the same group rules and keep Pressed and isChecked in step.
TEST(SpeedButtonTest, GroupRules)
{
    {
        Buttons g(0);
        g.a->SetPressed(true);
        EXPECT_FALSE(g.a->Pressed()) << "an ungrouped button cannot latch";
        g.a->setChecked(true);
        EXPECT_FALSE(g.a->isChecked());
    }
    Buttons g(22);
    // Pressed before the others, so that it has something to lose if releasing a neighbour reached
    // into another group.
    g.other->SetPressed(true);
    g.a->SetPressed(true);
    EXPECT_TRUE(g.a->Pressed());
    EXPECT_EQ(g.a->ButtonState(), S::Down);
    g.b->SetPressed(true);
    EXPECT_FALSE(g.a->Pressed()) << "pressing the second releases the first";
    EXPECT_FALSE(g.a->isChecked());
    EXPECT_TRUE(g.other->Pressed()) << "another group is untouched";
    // Without AllowAllUp one button of the group has to stay down once it is latched. The next
    // checks try to release b in three ways, and each must leave it pressed.
    g.b->SetPressed(false);
    EXPECT_TRUE(g.b->Pressed()) << "a latched button cannot release itself";
    g.b->click();
    EXPECT_TRUE(g.b->isChecked()) << "nor by a click";
    g.b->setChecked(false);
    EXPECT_TRUE(g.b->Pressed() && g.b->isChecked()) << "nor through Qt's checked state";

    // Set on one button, the flag must show on the whole group, since the release rule could
    // otherwise differ from button to button.
    g.a->SetAllowAllUp(true);
    EXPECT_TRUE(g.b->AllowAllUp()) << "AllowAllUp spreads over the group";
    EXPECT_FALSE(g.other->AllowAllUp());
    g.b->click();
    EXPECT_FALSE(g.b->Pressed()) << "with AllowAllUp a click releases it";
    // Nothing in the group is down at this point; latching through Qt's property must set Pressed
    // too.
    g.a->setChecked(true);
    EXPECT_TRUE(g.a->Pressed() && !g.b->Pressed());
}

// Walks one button through hover, press, drag out, drag back and release, then repeats the click
// as a latching group button and while disabled.
TEST(SpeedButtonTest, MouseStatesAndClicks)
{
    QWidget parent;
    auto* button = new TWLXSpeedButton(&parent);
    // 30 x 24 makes (5, 5) an inside point, and x = 40 or 50 an outside one.
    button->setGeometry(0, 0, 30, 24);
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    parent.show();

    // No button is down here. With the helper's default this would be a drag, not a hover.
    Mouse(button, QEvent::MouseMove, {5, 5}, Qt::NoButton);
    EXPECT_EQ(button->ButtonState(), S::Hot);
    Mouse(button, QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(button->ButtonState(), S::Held);
    // Left stays down during this move, so the widget keeps receiving the drag although the
    // position lies outside it.
    Mouse(button, QEvent::MouseMove, {50, 5});
    EXPECT_EQ(button->ButtonState(), S::Up) << "held button left: up";
    Mouse(button, QEvent::MouseMove, {5, 5});
    EXPECT_EQ(button->ButtonState(), S::Held) << "back in: held";
    // A release inside clicks once and ends in Hot rather than Up, because the mouse is still over
    // the button.
    Mouse(button, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->ButtonState(), S::Hot);

    Mouse(button, QEvent::MouseButtonPress, {5, 5});
    Mouse(button, QEvent::MouseButtonRelease, {40, 5}, Qt::NoButton);
    EXPECT_EQ(clicks, 1) << "released outside: no click";

    // From here on a click latches. The first one counts and leaves the button down; the second
    // finds it latched, and with AllowAllUp off it changes nothing and reports nothing.
    button->SetGroupIndex(7);
    Mouse(button, QEvent::MouseButtonPress, {5, 5});
    Mouse(button, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    EXPECT_TRUE(button->Pressed());
    EXPECT_EQ(clicks, 2);
    Mouse(button, QEvent::MouseButtonPress, {5, 5});
    Mouse(button, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    EXPECT_TRUE(button->Pressed()) << "latched, AllowAllUp off: stays down";
    EXPECT_EQ(clicks, 2) << "and no click";

    // The latch survives disabling: the disabled look has its own pressed state, and enabling
    // returns to Down instead of Up.
    button->setEnabled(false);
    EXPECT_EQ(button->ButtonState(), S::DisabledDown);
    button->setEnabled(true);
    EXPECT_EQ(button->ButtonState(), S::Down);
}

// Click accounting in repeat mode: one on the press, one for each of the two ticks, none on the
// release, so 3 in total.
TEST(SpeedButtonTest, RepeatedClicks)
{
    QWidget parent;
    auto* button = new TWLXSpeedButton(&parent);
    button->setGeometry(0, 0, 30, 24);
    button->RepeatedClick = true;
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    Mouse(button, QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(clicks, 1) << "the first click comes at once";
    // Must be an ASSERT, since the following lines dereference the timer.
    ASSERT_TRUE(button->RepeatTimer());
    EXPECT_EQ(button->RepeatTimer()->Interval(), 500);
    // Called by hand, the tick clicks and shortens the initial delay of 500 to the repeat rate of
    // 100, with no real time passing.
    button->RepeatTimerTick();
    EXPECT_EQ(button->RepeatTimer()->Interval(), 100);
    button->RepeatTimerTick();
    EXPECT_EQ(clicks, 3);
    Mouse(button, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    EXPECT_EQ(clicks, 3) << "no click on release";
    // Releasing the mouse removes the timer, so a null pointer is the sign that repeating has
    // ended.
    EXPECT_EQ(button->RepeatTimer(), nullptr);
}

// Counts the repaints a state change asks for.
class CountingButton : public TWLXSpeedButton {
public:
    using TWLXSpeedButton::TWLXSpeedButton;
    // Never reset, so a repaint requested through RequestRepaint by a setter would add to the
    // total as well.
    int repaints = 0;
    // Sets the state directly, which keeps mouse handling and the application-active check out of
    // the count.
    void Hover(bool in) { SetButtonState(in ? S::Hot : S::Up); }

protected:
    // Replaces the request without calling the base class: repaints are counted here, not
    // scheduled.
    void RequestRepaint() override { ++repaints; }
};

TEST(SpeedButtonTest, HotRepaintOnlyWhereTheLookChanges)
{
    // A raised button with one picture looks the same hot or not, so 0 repaints. A flat one gains
    // and loses its edge, one repaint each, so 2. With four pictures (64 x 16) the raised button
    // also changes its look when hot, again 2.
    const struct { U style; int cells; int repaints; } cases[] = {
        {U::ubsWin40, 1, 0}, {U::ubsFlat, 1, 2}, {U::ubsWin40, 4, 2}};
    for (const auto& c : cases) {
        QWidget parent;
        auto* button = new CountingButton(&parent);
        button->SetButtonStyle(c.style);
        button->SetGlyph(Picture(16 * c.cells, 16));
        parent.show();
        button->Hover(true);
        button->Hover(false);
        EXPECT_EQ(button->repaints, c.repaints) << int(c.style) << " " << c.cells;
    }
}

// Style, glyph style and Qt's opaque-paint attribute must change together, whether the style comes
// from the setter or from a stored legacy name.
TEST(SpeedButtonTest, StyleAndLegacyNames)
{
    TWLXSpeedButton button;
    button.SetButtonStyle(U::ubsExplorer);
    EXPECT_EQ(button.GlyphObject().Style(), 1);
    // The attribute promises Qt that the widget paints all of its pixels. The explorer look leaves
    // the background visible at rest, so a set attribute would leave stale pixels behind.
    EXPECT_FALSE(button.testAttribute(Qt::WA_OpaquePaintEvent));
    // Switched off first, because the legacy name below has to switch it on again besides choosing
    // the explorer style.
    button.SetCtlXP(false);
    button.ReadLegacyStyle(QStringLiteral("ubsWinXPTool"));
    EXPECT_EQ(button.ButtonStyle(), U::ubsExplorer);
    EXPECT_TRUE(button.CtlXP());
    button.ReadLegacyStyle(QStringLiteral("ubsOffice"));
    EXPECT_EQ(button.ButtonStyle(), U::ubsOffice);
    EXPECT_TRUE(button.testAttribute(Qt::WA_OpaquePaintEvent));
}

// Properties flow from the action to the button, both on linking and on later changes, while
// clicks flow back as triggers. The link must also survive the deletion of the action.
TEST(SpeedButtonTest, ActionLinkFollowsTheAction)
{
    QWidget parent;
    auto* button = new TWLXSpeedButton(&parent);
    button->setGeometry(0, 0, 30, 24);
    parent.show();
    auto* action = new QAction(QStringLiteral("Öffnen"), &parent);
    action->setToolTip(QStringLiteral("Datei öffnen"));
    QPixmap picture(16, 16);
    // Transparent ground with a blue square covering 4 to 11 in both directions: (0, 0) samples
    // the ground and (8, 8) the square.
    picture.fill(Qt::transparent);
    {
        // The painter has to end before the pixmap goes into the icon, since a pixmap should not
        // be copied while it is being painted on.
        QPainter p(&picture);
        p.fillRect(4, 4, 8, 8, Qt::blue);
    }
    action->setIcon(QIcon(picture));
    int triggered = 0, clicks = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });

    button->SetAction(action);
    EXPECT_EQ(button->text(), QStringLiteral("Öffnen"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Datei öffnen"));
    // Checked with ASSERT, as the pixel reads below need an image of this size.
    ASSERT_EQ(button->Glyph().size(), QSize(16, 16));
    EXPECT_EQ(button->Glyph().pixel(0, 0), qRgb(255, 0, 255)) << "the picture stands on the key colour";
    EXPECT_EQ(button->Glyph().pixel(8, 8), qRgb(0, 0, 255));

    // Both counters must reach exactly 1: the click triggers the action, and the trigger must not
    // come back as a second click.
    Mouse(button, QEvent::MouseButtonPress, {5, 5});
    Mouse(button, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(triggered, 1) << "a click triggers the action";

    action->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->ButtonState(), S::Disabled);
    action->setEnabled(true);
    // Hiding is checked by isHidden, which reflects the widget's own flag and not whether its
    // window is on screen.
    action->setVisible(false);
    EXPECT_TRUE(button->isHidden());
    action->setVisible(true);
    action->setText(QStringLiteral("Open"));
    EXPECT_EQ(button->text(), QStringLiteral("Open"));
    action->setIcon(QIcon());
    EXPECT_TRUE(button->Glyph().isNull()) << "an action without a picture clears the glyph";

    // The button outlives its action. The link has to be null afterwards, and the click that
    // follows must work without it.
    delete action;
    EXPECT_EQ(button->Action(), nullptr);
    button->click();
    EXPECT_EQ(clicks, 2) << "still a button after its action is gone";
}

// While the application is inactive, a button in an MDI child ignores hovering, but one in an
// ordinary window still turns hot.
TEST(SpeedButtonTest, MdiWindowButtonsKeepTheirLookWhileTheApplicationIsInactive)
{
    bool active = true;
    // The query is a process-wide hook, and the lambda refers to a local variable. It stands in
    // for the real activation state, which a test cannot control reliably.
    SetApplicationActiveQuery([&] { return active; });
    QMdiArea area;
    auto* form = new QWidget;
    auto* button = new TWLXSpeedButton(form);
    button->setGeometry(0, 0, 30, 24);
    // The area takes ownership of form through its subwindow, and form owns the button, so neither
    // is deleted here.
    area.addSubWindow(form);
    QWidget plain;
    auto* other = new TWLXSpeedButton(&plain);
    other->setGeometry(0, 0, 30, 24);
    area.show();
    plain.show();

    // The two rows differ in one result: inactive, the MDI button stays Up although the mouse
    // moves over it.
    const struct { bool active; S afterMove; S otherAfterMove; } cases[] = {
        {true, S::Hot, S::Hot}, {false, S::Up, S::Hot}};
    for (const auto& c : cases) {
        active = c.active;
        for (auto* b : {button, other}) {
            // Clears a hot state left from the previous round, so the move that follows starts
            // from a button at rest.
            Leave(b);
            Mouse(b, QEvent::MouseMove, {5, 5}, Qt::NoButton);
        }
        EXPECT_EQ(button->ButtonState(), c.afterMove) << "MDI child, active " << c.active;
        EXPECT_EQ(other->ButtonState(), c.otherAfterMove) << "plain window, active " << c.active;
        // Made active again before the leave, so that the return to Up is checked under normal
        // handling.
        active = true;
        Leave(button);
        EXPECT_EQ(button->ButtonState(), S::Up);
    }
    // Must run before active goes out of scope, or the hook would keep a dangling reference. The
    // test uses EXPECT and no ASSERT, so a failed check cannot skip this line.
    SetApplicationActiveQuery(nullptr);
}

// ---- spin button and spin edit -----------------------------------------------------------

TEST(SpinButtonTest, DiagonalPartsAndRepeat)
{
    // At 20 x 20 the diagonal divides the button: (3, 3) lies in the upper left part for up, (17,
    // 17) in the lower right part for down.
    TWLXSpinButton spin;
    spin.SetArrows(TWLXSpinButton::Up | TWLXSpinButton::Down);
    int up = 0, down = 0;
    spin.OnUp = [&](void*) { ++up; };
    spin.OnDown = [&](void*) { ++down; };
    Mouse(&spin, QEvent::MouseButtonPress, {3, 3});
    EXPECT_EQ(up, 1);
    EXPECT_EQ(spin.Timer()->Interval(), 300);
    // A tick repeats the pressed part, so up goes from 1 to 2, and the delay drops from 300 to the
    // repeat interval of 100.
    spin.TimerTick();
    EXPECT_EQ(spin.Timer()->Interval(), 100);
    EXPECT_EQ(up, 2);
    Mouse(&spin, QEvent::MouseButtonRelease, {3, 3}, Qt::NoButton);
    // (30, 30) is outside the button; passing through it clears the up part before the down part
    // is pressed.
    Mouse(&spin, QEvent::MouseMove, {30, 30}, Qt::NoButton);
    Mouse(&spin, QEvent::MouseButtonPress, {17, 17});
    EXPECT_EQ(down, 1);
    EXPECT_EQ(up, 2);
    // One quick move from the down part onto the up part leaves the down part's state behind
    // (a move stops at the first change); the press fires the up part alone.
    Mouse(&spin, QEvent::MouseButtonRelease, {17, 17}, Qt::NoButton);
    Mouse(&spin, QEvent::MouseMove, {3, 3}, Qt::NoButton);
    Mouse(&spin, QEvent::MouseButtonPress, {3, 3});
    EXPECT_EQ(up, 3);
    EXPECT_EQ(down, 1);
    Mouse(&spin, QEvent::MouseButtonRelease, {3, 3}, Qt::NoButton);
    // The release leaves the part hot, so a second click on the same spot counts too.
    EXPECT_EQ(spin.PartState(TWLXSpinButton::Up), TWLXSpinButton::HotPart);
    Mouse(&spin, QEvent::MouseButtonPress, {3, 3});
    EXPECT_EQ(up, 4);
    Mouse(&spin, QEvent::MouseButtonRelease, {3, 3}, Qt::NoButton);
    spin.setEnabled(false);
    EXPECT_EQ(spin.PartState(TWLXSpinButton::Up), TWLXSpinButton::DisabledPart);
}

TEST(SpinButtonTest, FrameByStyleAndDiagonalLineByState)
{
    TWLXSpinButton spin;
    spin.SetArrows(TWLXSpinButton::Up | TWLXSpinButton::Down);
    // The button's colour uses the library's own type, so it is converted once for comparison with
    // the grabbed pixels.
    const QColor face = TColorToQColor(spin.Color());
    // Renders the widget anew on each call, so a changed field or state shows up without a repaint
    // request and without a visible window.
    auto at = [&spin](int x, int y) { return spin.grab().toImage().pixelColor(x, y); };
    // Style 0 frames (0, 0, W - 1, H - 1): the last column keeps the face; style 1 frames it.
    EXPECT_EQ(at(19, 12), face);
    EXPECT_NE(at(18, 12), face);
    spin.Style = 1;
    EXPECT_NE(at(19, 12), face);
    spin.Style = 0;
    // The up part's diagonal (x + y = 18 at 20 x 20): silver, white while pressed.
    EXPECT_EQ(at(10, 8), TColorToQColor(clSilver));
    // The part stays pressed until the release below, so the grab in between sees the pressed
    // look.
    Mouse(&spin, QEvent::MouseButtonPress, {3, 3});
    EXPECT_EQ(at(10, 8), TColorToQColor(clWhite));
    Mouse(&spin, QEvent::MouseButtonRelease, {3, 3}, Qt::NoButton);
}

TEST(SpinButtonTest, StackedArrowsSitInTheMiddleOfTheirHalves)
{
    TWLXSpinButton spin;
    spin.SetArrows(TWLXSpinButton::Up | TWLXSpinButton::Down);
    // Switches from the diagonal split to one arrow above the other.
    spin.SetDiagonal(false);
    const QImage image = spin.grab().toImage();
    const QColor black(0, 0, 0);
    // 20 x 20: the up arrow's tip at (W/2 - 1 + 1, (H/2)/2 - 2), the down arrow's tip two rows
    // under its top row in the lower half; both on the middle column.
    EXPECT_EQ(image.pixelColor(10, 3), black);
    // Not black just beyond the tip: together with the previous check this pins the tip to row 3,
    // as 10 / 2 - 2 = 3. The down arrow is pinned the same way at row 15.
    EXPECT_NE(image.pixelColor(10, 2), black);
    // Two rows under the tip and two columns left of the middle, so the arrow widens by one pixel
    // per row on each side.
    EXPECT_EQ(image.pixelColor(8, 5), black) << "the up arrow's base";
    EXPECT_EQ(image.pixelColor(8, 13), black) << "the down arrow's base";
    EXPECT_EQ(image.pixelColor(10, 15), black);
    EXPECT_NE(image.pixelColor(10, 16), black);
}

TEST(SpinEditTest, SteppingAndClamping)
{
    QWidget window;
    auto* edit = new TWLXSpinEdit(&window);
    edit->SetMinValue(1);
    edit->SetMaxValue(12);
    edit->SetValue(1);
    // Already at the minimum, so the step is swallowed and the text does not change.
    Key(edit, Qt::Key_Down);
    EXPECT_EQ(edit->Text(), QStringLiteral("1"));
    // 13 steps from 1 would lead to 14, two past the limit, so the clamp has to hold for more than
    // a single step.
    for (int i = 0; i < 13; ++i)
        Key(edit, Qt::Key_Up);
    EXPECT_EQ(edit->Text(), QStringLiteral("12"));
    // A page is ten line steps here: 12 becomes 2.
    Key(edit, Qt::Key_PageDown);
    EXPECT_EQ(edit->Text(), QStringLiteral("2"));

    // Limits are kept in order by moving the minimum down along with the maximum. The text is not
    // touched by this, so 2 may stand outside the limits until something else clamps it.
    edit->SetMaxValue(-3);
    EXPECT_EQ(edit->MinValue(), -3) << "a maximum below the minimum lowers it";
    EXPECT_EQ(edit->Text(), QStringLiteral("2")) << "the shown value stays";

    edit->SetMinValue(0);
    edit->SetMaxValue(23);
    window.show();
    edit->SetText(QStringLiteral("50"));
    // Sent by hand, which reaches the clamping without a second widget to take the focus.
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(edit, &focusOut);
    EXPECT_EQ(edit->Text(), QStringLiteral("23")) << "leaving the field clamps";

    // The same value is set twice with a step to 6 in between. A setter that compared only with
    // the last value set by code would skip the second call and leave 6 on show.
    edit->SetValue(5);
    Key(edit, Qt::Key_Up);
    edit->SetValue(5);
    EXPECT_EQ(edit->Text(), QStringLiteral("5")) << "a value set by code shows over a spun one";

    // Blocks typing alone, while SetReadOnly further down blocks stepping as well; the checks keep
    // the two apart.
    edit->EditorEnabled = false;
    Key(edit, Qt::Key_7, QStringLiteral("7"));
    EXPECT_EQ(edit->Text(), QStringLiteral("5")) << "typing refused";
    Key(edit, Qt::Key_Up);
    EXPECT_EQ(edit->Text(), QStringLiteral("6")) << "stepping still works";
    edit->SetReadOnly(true);
    Key(edit, Qt::Key_Up);
    EXPECT_EQ(edit->Text(), QStringLiteral("6")) << "read-only: nothing steps";
}

// Limits apply on leaving the field, not while typing: with 5 to 10, "-3" stays visible until the
// focus goes and then becomes 5.
TEST(SpinEditTest, TypedTextIsClampedWhenTheFieldIsLeft)
{
    // The mask edit's integer kind takes digits and a minus only: "x" leaves the field as it was.
    const struct { int min, max; const char* typed; const char* whileTyping; const char* shown; } cases[] = {
        {0, 23, "50", "50", "23"}, {5, 10, "-3", "-3", "5"}, {-10, 10, "-7", "-7", "-7"},
        {0, 100, "x", "0", "0"},
    };
    for (const auto& c : cases) {
        QWidget window;
        auto* edit = new TWLXSpinEdit(&window);
        // Serves as the place for the focus to go; it is moved down so the two fields do not
        // overlap.
        auto* other = new TWLXSpinEdit(&window);
        other->move(0, 40);
        edit->SetMinValue(c.min);
        edit->SetMaxValue(c.max);
        window.show();
        // Focus changes take effect in the active window, and the clamping hangs on the focus-out
        // event.
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        // With the old text selected, the first accepted character replaces it; otherwise the
        // digits would join the old number.
        edit->SelectAll();
        // One event per character, as from a keyboard, so that the mask judges each of them
        // separately.
        for (const QChar ch : QString::fromLatin1(c.typed))
            Key(edit, 0, QString(ch));
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.whileTyping)) << "typed into the library's edit";
        other->setFocus();
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.shown)) << c.typed;
        // Number and text must agree after the clamp.
        EXPECT_EQ(edit->Value(), QString::fromLatin1(c.shown).toInt());
    }
}

// Enter presses the dialog's default button while the field keeps the focus: the button must
// read the clamped number, not the typed one.
TEST(SpinEditTest, EnterClampsBeforeTheDefaultButtonReads)
{
    QDialog dialog;
    auto* hour = new TWLXSpinEdit(&dialog);
    hour->SetMinValue(0);
    hour->SetMaxValue(23);
    auto* ok = new QPushButton(QStringLiteral("&OK"), &dialog);
    ok->move(0, 40);
    ok->setDefault(true);
    // Outside the limits 0 to 23, so a button that was never pressed cannot pass for a reading.
    int taken = -1;
    // Reads the field inside the click handler, because a value corrected after the click would
    // come too late for a real dialog.
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] { taken = hour->Value(); });
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    hour->setFocus();
    hour->SelectAll();
    for (const QChar ch : QStringLiteral("99"))
        Key(hour, 0, QString(ch));
    // Sent to the field, not to the button. The focus never moves, so the clamp from 99 to 23 has
    // to come from the key handling itself.
    Key(hour, Qt::Key_Return);
    EXPECT_EQ(taken, 23);
    EXPECT_EQ(hour->Text(), QStringLiteral("23"));
}

TEST(SpinEditTest, FloatKindsStepByFractionsAndKeepTheirSuffix)
{
    QWidget window;
    auto* edit = new TWLXSpinEdit(&window);
    // Fixed by hand, so the expected texts do not depend on the locale of the machine.
    edit->DecimalSeparator = u'.';
    edit->SetMaskType(TWLXMaskType::mkFixed);
    edit->SetDecimals(1);
    edit->SetSuffix(QStringLiteral(" V"));
    edit->SetMinValue(-1);
    edit->SetMaxValue(2);
    edit->SetLineStep(0.5);
    edit->SetFloatValue(1.5);
    EXPECT_EQ(edit->Text(), QStringLiteral("1.5 V"));
    Key(edit, Qt::Key_Down);
    EXPECT_EQ(edit->Text(), QStringLiteral("1.0 V"));
    // From 1.0 two steps of 0.5 reach the maximum of 2.0; the remaining three must change nothing.
    for (int i = 0; i < 5; ++i)
        Key(edit, Qt::Key_Up);
    EXPECT_EQ(edit->Text(), QStringLiteral("2.0 V")) << "stops at the maximum";
    EXPECT_DOUBLE_EQ(edit->FloatValue(), 2.0);
    // A value set by code is held to the limits at once: -7 becomes -1.
    edit->SetFloatValue(-7);
    EXPECT_EQ(edit->Text(), QStringLiteral("-1.0 V"));

    // The integer kind writes the suffix behind the number too.
    auto* count = new TWLXSpinEdit(&window);
    count->SetSuffix(QStringLiteral(" ms"));
    count->SetValue(40);
    EXPECT_EQ(count->Text(), QStringLiteral("40 ms"));
    // The number is read without its suffix, which also lets the page step below go from 40 to 50.
    EXPECT_EQ(count->Value(), 40);
    Key(count, Qt::Key_PageUp);
    EXPECT_EQ(count->Text(), QStringLiteral("50 ms"));
}

// The embedded button and the wheel must act on the field itself: they change its text, raise its
// events and hand it the focus.
TEST(SpinEditTest, SpinButtonAndWheelStepAndFocusTheField)
{
    QWidget window;
    auto* edit = new TWLXSpinEdit(&window);
    edit->resize(80, 21);
    window.show();
    QApplication::setActiveWindow(&window);
    int ups = 0, changes = 0;
    edit->OnSpinBtnUpClick = [&](void*) { ++ups; };
    edit->OnChange = [&](void*) { ++changes; };
    TWLXSpinButton* spin = edit->SpinButton();
    // QRect::right is the last column inside, so 1 is added to get the edge. Two pixels remain for
    // the frame.
    EXPECT_EQ(spin->geometry().right() + 1, edit->width() - 2) << "at the right edge, inside the frame";
    EXPECT_EQ(spin->height(), edit->TextAreaRect().Height());
    // (2, 2) lies in the up part. Press and release together make a single step, so each handler
    // counts 1.
    Mouse(spin, QEvent::MouseButtonPress, {2, 2});
    Mouse(spin, QEvent::MouseButtonRelease, {2, 2}, Qt::NoButton);
    EXPECT_EQ(edit->Text(), QStringLiteral("1"));
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(edit->hasFocus());
    // An angle of -120 is one wheel notch downwards in Qt.
    QWheelEvent wheel(QPointF(5, 5), QPointF(edit->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit, &wheel);
    // Two notches from 1: the first reaches 0, the second has to stop there.
    QApplication::sendEvent(edit, &wheel);
    EXPECT_EQ(edit->Text(), QStringLiteral("0")) << "the wheel steps down and stops at the minimum";

    // The button's settings reached through the edit.
    EXPECT_EQ(edit->SpinBtnColor(0), clBtnFace);
    EXPECT_EQ(edit->SpinBtnColor(1), clTeal);
    EXPECT_EQ(edit->SpinBtnColor(2), clNone);
    EXPECT_TRUE(edit->SpinBtnDiag());
    // Values written through the edit are read back from the button itself, where colour 0 is
    // Color and colour 1 is HotColor.
    edit->SetInterval(40);
    edit->SetSpinBtnColor(0, clRed);
    edit->SetSpinBtnColor(1, clBlue);
    edit->SetSpinBtnColor(2, clGreen);
    edit->SetSpinBtnDiag(false);
    EXPECT_EQ(spin->Interval, 40);
    EXPECT_EQ(spin->Color(), clRed);
    EXPECT_EQ(spin->HotColor, clBlue);
    EXPECT_FALSE(spin->Diagonal());
    EXPECT_EQ(edit->Interval(), 40);
}

TEST(SpinEditTest, InALayoutTheFieldIsAsHighAsItsFontNeeds)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new TWLXSpinEdit;
    // Gives the field its parent as well, so the window deletes it.
    layout->addWidget(edit);
    // The stretch takes the spare height of the 200-pixel window and leaves the field the height
    // it asks for.
    layout->addStretch(1);
    window.resize(120, 200);
    edit->SetValue(42);
    window.show();
    // Lets pending layout and resize events run before the geometry is read.
    QApplication::processEvents();
    EXPECT_EQ(edit->height(), edit->AutoHeight());
    // The digits are drawn whole inside the text rectangle: dark pixels there, none below it.
    const QImage image = edit->grab().toImage();
    const TWLXRect text = edit->TextRect();
    // Counts rows with at least one dark pixel among the first 30 columns of the text area; the
    // inner loop stops at the first hit, so a row counts once.
    auto darkRows = [&](int top, int bottom) {
        int rows = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = text.Left; x < text.Left + 30; ++x)
                if (qGray(image.pixel(x, y)) < 100) {
                    ++rows;
                    break;
                }
        return rows;
    };
    EXPECT_GT(darkRows(text.Top, text.Bottom), 4);
    // The last three rows are left out, so a frame drawn there cannot be taken for cut-off digits.
    EXPECT_EQ(darkRows(text.Bottom, edit->height() - 3), 0);
}

// ---- scroll bar --------------------------------------------------------------------------

TEST(ScrollBarTest, ThumbPlacementAndRange)
{
    TWLXScrollBar bar;
    // Without a bevel the whole width belongs to buttons and track: 132 - 2 x 16 = 100.
    bar.Bevel().SetStandardStyle(TWLXBorderStyle::lsNone);
    bar.resize(132, 16);   // track 100 between two 16-pixel buttons
    bar.show();
    ASSERT_EQ(bar.TrackLength(), 100);
    bar.SetPosition(50);
    // The thumb's x counts from the bar's own edge, so the first button's 16 pixels come on top of
    // the 42 inside the track.
    EXPECT_EQ(bar.Thumb()->x(), 16 + 42);
    bar.ThumbMode = TWLXThumbMode::tmAuto;
    bar.SetMax(1000);
    EXPECT_EQ(bar.ThumbLength(), 8);
    // Beyond the maximum of 1000 the position is held at it instead of the call being refused.
    bar.SetPosition(2000);
    EXPECT_EQ(bar.Position(), 1000);
    bar.SetMax(10);
    EXPECT_EQ(bar.Position(), 10) << "a lower maximum pulls the position";
    // A minimum above the maximum is cut to the maximum, here from 20 to 10, so the range cannot
    // turn around.
    bar.SetMin(20);
    EXPECT_EQ(bar.Min(), 10);
}

TEST(ScrollBarTest, ScrollReports)
{
    TWLXScrollBar bar;
    bar.resize(132, 16);
    bar.show();
    std::vector<int> codes;
    // The last handler argument is a reference to the position, which this first handler leaves
    // alone.
    bar.OnScroll = [&](void*, int code, int&) { codes.push_back(code); };
    bar.LineUp();
    EXPECT_TRUE(codes.empty()) << "at Min an up-arrow does nothing";
    bar.SetPosition(1);
    bar.LineUp();
    // Compared as a whole list, so the number and the order of the reports are both fixed.
    EXPECT_EQ(codes, (std::vector<int>{scEndScroll, scLineDown}));
    EXPECT_EQ(bar.Position(), 0);

    codes.clear();
    // Writes through the reference: the -5 replaces the position that the page step had worked
    // out.
    bar.OnScroll = [&](void*, int code, int& pos) { codes.push_back(code); if (code == scPageUp) pos = -5; };
    Key(&bar, Qt::Key_PageDown);
    EXPECT_EQ(bar.Position(), -5) << "a handler may set the position directly";
    EXPECT_EQ(codes, (std::vector<int>{scPageUp}));

    // From here the bar has to work with no handler set.
    bar.OnScroll = nullptr;
    bar.SetPosition(0);
    const int thumbRight = bar.Thumb()->geometry().right();
    // 20 pixels to the right of the thumb hits the free track, which pages by 10 at once and
    // starts the page timer.
    Mouse(&bar, QEvent::MouseButtonPress, {thumbRight + 20, 8});
    EXPECT_EQ(bar.Position(), 10);
    ASSERT_TRUE(bar.PageTimer());
    EXPECT_EQ(bar.PageTimer()->Interval(), 100);
    // The tick removes the timer when it is done, so it is tested before each round. The limit of
    // 10 keeps a timer that never ends from hanging the test.
    for (int i = 0; i < 10 && bar.PageTimer(); ++i)
        bar.PageTimerTick();
    EXPECT_EQ(bar.PageTimer(), nullptr) << "paging stops once the thumb is under the mouse";
    const QRect t = bar.Thumb()->geometry();
    EXPECT_TRUE(thumbRight + 20 > t.left() && thumbRight + 20 < t.right());
}

// ---- panels and the control base ---------------------------------------------------------

TEST(PanelTest, ChildrenStayInsideBevelAndGrip)
{
    TWLXSimplePanel panel;
    panel.Bevel().SetStyleOuter(TWLXBevelStyle::bvRaised);
    panel.Bevel().SetWidthOuter(3);
    auto* layout = new QVBoxLayout(&panel);
    layout->setSpacing(0);
    // Zero margins leave the bevel as the sole source of the inset checked below.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* child = new QLabel(&panel);
    layout->addWidget(child, 1);
    panel.resize(100, 80);
    panel.show();
    // Layout changes arrive as posted events, so the child's geometry is out of date until they
    // have run.
    QApplication::processEvents();
    // A bevel of 3 on each side leaves 100 - 6 = 94 by 80 - 6 = 74.
    EXPECT_EQ(child->geometry(), QRect(3, 3, 94, 74));
    panel.SetSizeGrip(true);
    QApplication::processEvents();
    // The final 1 is there because QRect::bottom names the last row inside the rectangle.
    EXPECT_EQ(child->geometry().bottom(), 80 - 3 - 16 - 1) << "the grip keeps 16 pixels free";
}

TEST(CustomControlTest, MoveAndSizeHitTest)
{
    QWidget parent;
    auto* control = new TWLXCustomBevelPanel(&parent);
    control->setGeometry(0, 0, 100, 40);
    using H = TWLXHitCode;
    control->AllowSizing = true;
    // Column 97 sizes and column 95 does not, which makes the right sizing border 3 or 4 pixels
    // wide.
    EXPECT_EQ(control->HitTest({97, 20}), H::Right);
    EXPECT_EQ(control->HitTest({95, 20}), H::Client);
    EXPECT_EQ(control->HitTest({0, 39}), H::BottomLeft);
    // With moving allowed, the inner area answers as a caption, so dragging it moves the control.
    control->AllowMoving = true;
    EXPECT_EQ(control->HitTest({95, 20}), H::Caption);
    control->SetSizeGrip(true);
    EXPECT_EQ(control->HitTest({97, 20}), H::Caption) << "with a grip only the grip sizes";
    EXPECT_EQ(control->HitTest({99, 39}), H::BottomRight);
    // The lock overrides sizing, moving and grip together; even the grip's corner becomes plain
    // client area.
    control->ControlLocked = true;
    EXPECT_EQ(control->HitTest({99, 39}), H::Client);

    // An end without a begin must leave the depth at 0; below zero, later pairs would no longer
    // balance.
    control->EndUpdate(true);
    EXPECT_EQ(control->UpdateDepth(), 0);
    control->SetImageIndexProp(0, 3);
    // A negative index is ignored and the 3 set before remains.
    control->SetImageIndexProp(0, -1);
    EXPECT_EQ(control->ImageIndex(), 3);
}

} // namespace
