// The lamp widget (layout, angles, rendering of its two pictures), the gradient button and the
// picture turns it shares with the switch, and the plastic lamp element: its colour by
// voltage, its stream and its dialog.

#include "frontpanel/ElementTestSupport.h"

#include "frontpanel/elements/BitmapRotate.h"
#include "frontpanel/elements/controls/GradBtn.h"
#include "frontpanel/elements/indicators/LampWidget.h"
#include "frontpanel/elements/indicators/Lampe.h"
#include "platform/ModalDialogs.h"
#include "widgets/BitmapList.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QShortcutEvent>
#include <QLabel>
#include <QLineEdit>

#include <limits>

#include <memory>

namespace {

using LampTest = FrontPanelTest;

// Colours here are integers with red in the lowest byte, then green, then blue, so 0x0000FF is
// pure red and the mask alone gives the red part.
int Red(int32_t c)
{
    return c & 0xFF;
}

} // namespace

// --- Lamp widget ----------------------------------------------------------------------------

TEST_F(LampTest, WidgetSizeFollowsBodyMarginAndAngle)
{
    TITemboLED lamp;
    EXPECT_EQ(lamp.size(), QSize(24, 14));  // the constructor alone
    EXPECT_EQ(lamp.Margin(), 2);
    lamp.Layout();
    // Layout puts the margin on both sides of the body: the width is 22 + 2 * 2 = 26. The
    // constructor's 24 x 14 is not derived this way, so the size is only right once Layout has
    // run.
    EXPECT_EQ(lamp.size(), QSize(26, 16));
    lamp.SetAngle(900);
    // Angles are in tenths of a degree. 900 is a quarter turn, which swaps width and height.
    EXPECT_EQ(lamp.size(), QSize(16, 26));
    lamp.SetAngle(450);
    // At 45 degrees sine and cosine are equal, so both sides of the enclosing rectangle come to
    // the same 29.7 and the widget becomes square.
    EXPECT_EQ(lamp.size(), QSize(30, 30));  // round(26 cos 45 + 16 sin 45) = 29.7
    lamp.SetGap(3);
    lamp.SetInnerBorderStyle(ixblsUp);
    lamp.SetInnerBorderDepth(1);
    // The margin adds up from outside to inside: 2 for the outer border, 3 for the gap and 1 for
    // the inner border.
    EXPECT_EQ(lamp.Margin(), 6);
}

TEST_F(LampTest, AngleIsKeptWithinHalfATurn)
{
    // Stored angles run from -1799 to 1800, so each direction has exactly one value. 2700 loses a
    // full turn of 3600 and becomes -900, while -1800 gains one and becomes 1800, because the half
    // turn is kept with the positive sign only.
    const struct {
        int in, stored;
    } cases[] = {{3600, 0}, {-1800, 1800}, {1800, 1800}, {-1799, -1799}, {2700, -900}, {-2700, 900}};
    for (const auto& c : cases) {
        TITemboLED lamp;
        lamp.SetAngle(c.in);
        EXPECT_EQ(lamp.Angle(), c.stored) << c.in;
    }
}

TEST_F(LampTest, OutOfRangeValuesAreIgnored)
{
    TITemboLED lamp;
    lamp.SetLedPlasticDepth(11);
    lamp.SetEmboIntensity(0);
    lamp.SetEmboSize(50);
    lamp.SetGap(-1);
    lamp.SetLedWidth(-3);
    // A refused value leaves the old one standing and is not pulled to the nearest limit: a depth
    // of 11 still reads 5 and a width of -3 still reads 22.
    EXPECT_EQ(lamp.LedPlasticDepth(), 5);
    EXPECT_EQ(lamp.EmboIntensity(), 5);
    EXPECT_EQ(lamp.EmboSize(), 10);
    EXPECT_EQ(lamp.Gap(), 0);
    EXPECT_EQ(lamp.LedWidth(), 22);
}

TEST_F(LampTest, UnlitPictureHasAtMostHalfTheColourOfTheLitOne)
{
    TITemboLED lamp;
    // Without an outer border the margin is 0, so the picture is exactly the 40 x 20 body and
    // every sampled pixel belongs to the plastic.
    lamp.SetOuterBorderStyle(ixblsNone);
    lamp.SetLedWidth(40);
    lamp.SetLedHeight(20);
    const QImage lit = lamp.LitPicture();
    const QImage unlit = lamp.UnlitPicture();
    ASSERT_EQ(lit.size(), QSize(40, 20));
    for (int y = 0; y < 20; y += 3)
        for (int x = 0; x < 40; x += 3) {
            const QColor l = lit.pixelColor(x, y);
            const QColor u = unlit.pixelColor(x, y);
            EXPECT_EQ(l.green(), 0);
            EXPECT_EQ(u.blue(), 0);
            // Each picture has its own grain (up to 3 x depth of shade).
            EXPECT_LE(u.red(), l.red() / 2 + 10) << x << "," << y;
        }
    EXPECT_GT(lit.pixelColor(20, 10).red(), 200);  // bright in the middle
}

// The border's shade is the base colour 32 lighter or darker in each channel: 0x80 + 0x20 = 0xA0
// on the lit edges and 0x80 - 0x20 = 0x60 on the others.
TEST_F(LampTest, RaisedBorderIsLightTopLeftAndDarkBottomRight)
{
    TITemboLED lamp;
    lamp.SetBorderColor(0x808080);
    lamp.SetOuterBorderStyle(ixblsUp);
    lamp.SetOuterBorderDepth(3);
    lamp.SetLedWidth(30);
    lamp.SetLedHeight(20);
    const QImage pic = lamp.UnlitPicture();
    // 30 + 2 * 3 by 20 + 2 * 3. The border therefore covers rows 0 to 2 and 23 to 25 and columns 0
    // to 2 and 33 to 35, and the points sampled below lie in the middle of those bands.
    ASSERT_EQ(pic.size(), QSize(36, 26));
    EXPECT_EQ(PixelAt(pic, 18, 1), 0xA0A0A0);   // top
    EXPECT_EQ(PixelAt(pic, 1, 13), 0xA0A0A0);   // left
    EXPECT_EQ(PixelAt(pic, 18, 24), 0x606060);  // bottom
    EXPECT_EQ(PixelAt(pic, 34, 13), 0x606060);  // right
    lamp.SetOuterBorderStyle(ixblsDown);
    EXPECT_EQ(PixelAt(lamp.UnlitPicture(), 18, 1), 0x606060);
    // The light falls from the top left at every angle: the shading follows the turned edges.
    lamp.SetOuterBorderStyle(ixblsUp);
    // A half turn keeps the 36 x 26 size, so the same points can be compared. If the shading were
    // turned along with the lamp, light and dark would change places here.
    lamp.SetAngle(1800);
    EXPECT_EQ(PixelAt(lamp.UnlitPicture(), 18, 1), 0xA0A0A0);
    EXPECT_EQ(PixelAt(lamp.UnlitPicture(), 34, 13), 0x606060);
}

TEST_F(LampTest, GapRingTakesTheGapColour)
{
    TITemboLED lamp;
    lamp.SetOuterBorderStyle(ixblsNone);
    lamp.SetGap(2);
    lamp.SetGapColor(0x00FF00);
    lamp.SetLedWidth(20);
    lamp.SetLedHeight(10);
    // The picture is 24 x 14 with a gap two pixels wide: (12, 0) lies in the ring and (12, 7) in
    // the middle of the body.
    EXPECT_EQ(PixelAt(lamp.LitPicture(), 12, 0), 0x00FF00);
    EXPECT_NE(PixelAt(lamp.LitPicture(), 12, 7), 0x00FF00);
}

TEST_F(LampTest, TexturesFromAnImageList)
{
    // Item 0 of a bitmap list: a texture of one colour for the borders; item 1 for the body.
    TWLXBitmapList textures;
    // qRgb takes red first, while PixelAt gives red in the low byte. The first texture's 80, 40,
    // 20 therefore reads back as 0x204080 below.
    for (QRgb c : {qRgb(0x80, 0x40, 0x20), qRgb(0x00, 0xC8, 0x00)}) {
        textures.AddItem();
        QImage texture(4, 4, QImage::Format_RGB32);
        texture.fill(c);
        static_cast<TWLXBitmapListItem*>(textures.Items(textures.Count() - 1))->SetBitmap(texture);
    }
    TITemboLED lamp;
    lamp.SetBorderColor(0x808080);
    lamp.SetOuterBorderStyle(ixblsUp);
    lamp.SetOuterBorderDepth(3);
    lamp.SetGap(2);
    lamp.SetLedWidth(30);
    lamp.SetLedHeight(20);
    lamp.TakeBorderSubstance(&textures, 0, 0);
    lamp.TakeLedPlasticSubstance(&textures, 1, 0);
    EXPECT_FALSE(lamp.BorderSubstance().isNull());
    // The margin is 3 of border plus 2 of gap, so the picture is 40 x 30: rows 0 to 2 are the
    // light border, 3 and 4 the gap, and 27 to 29 the dark border.
    const QImage pic = lamp.LitPicture();
    // The light side shows the texture 64 brighter, the dark side 64 darker, the gap as it is.
    EXPECT_EQ(PixelAt(pic, 20, 1), 0x6080C0);
    // Each channel stops at 0 instead of wrapping: red 0x80 - 0x40 = 0x40, green 0x40 - 0x40 = 0,
    // and blue 0x20 - 0x40 is held at 0.
    EXPECT_EQ(PixelAt(pic, 20, 28), 0x000040);
    EXPECT_EQ(PixelAt(pic, 20, 4), 0x204080);
    // The body takes the texture's colour: green, no red.
    const QColor middle = pic.pixelColor(20, 15);
    EXPECT_GT(middle.green(), 100);
    EXPECT_EQ(middle.red(), 0);
    // A picture the list does not have removes the texture.
    lamp.TakeBorderSubstance(&textures, 5, 0);
    EXPECT_TRUE(lamp.BorderSubstance().isNull());
    // Without a texture the border goes back to its plain colour and to the smaller shade of 32.
    EXPECT_EQ(PixelAt(lamp.LitPicture(), 20, 1), 0xA0A0A0);
}

// --- Gradient button and picture turns ------------------------------------------------------

TEST_F(LampTest, GlowAddsThePlasticColourAroundALitLamp)
{
    QWidget parent;
    // The even grey of 64 is the baseline: a channel above 64 has had glow added, and one still at
    // 64 has not.
    PlainPage(parent, QSize(120, 80), QColor(64, 64, 64));
    TITemboLED lamp(&parent);
    lamp.move(48, 32);
    lamp.SetEmboSize(12);
    lamp.SetEmboIntensity(10);
    parent.show();
    lamp.Layout();
    const QPoint beside(lamp.x() - 2, lamp.y() + lamp.height() / 2);  // just left of the lamp
    const QPoint far(2, 2);                                             // beyond the glow
    // The glow needs both flags, so each is also tried alone. The lit case comes last because the
    // checks after the loop rely on a glowing lamp.
    struct Case {
        bool glow, on;
    } cases[] = {{false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.glow << c.on);
        lamp.SetEmboON(c.glow);
        lamp.SetLedOn(c.on);
        const QImage image = Picture(parent);
        const bool glowing = c.glow && c.on;
        EXPECT_EQ(image.pixelColor(beside).red() > 64, glowing);
        EXPECT_EQ(image.pixelColor(beside).green(), 64);  // only the lamp's red is added
        EXPECT_EQ(image.pixelColor(far), QColor(64, 64, 64));
        // The pointer is tested first because there may be no glow layer while nothing glows.
        EXPECT_EQ(lamp.GlowLayer() && lamp.GlowLayer()->isVisible(), glowing);
    }
    // A new colour (as a run's step sets it) shows at the next paint.
    lamp.SetLedPlasticColor(0x00FF00);
    const QImage green = Picture(parent);
    EXPECT_GT(green.pixelColor(beside).green(), 64);
    // Red is back at the background's 64, so the new glow replaces the old one and is not added on
    // top of it.
    EXPECT_EQ(green.pixelColor(beside).red(), 64);
    // The glow follows the lamp.
    lamp.move(10, 10);
    // The layer reaches the glow size of 12 beyond the lamp on every side. A 26 x 16 lamp at (10,
    // 10) gives a 50 x 40 layer at (-2, -2).
    EXPECT_EQ(lamp.GlowLayer()->geometry(), lamp.geometry().adjusted(-12, -12, 12, 12));
    // Strongest at the centre, nothing at the corners of its square.
    const QImage glow = TITemboLED::GlowPicture(QSize(20, 20), 10, 10, 0x0000FF);
    // A glow of 10 around a 20 x 20 lamp makes a square of 40, whose centre is (20, 20). The
    // colour passed in has red in its low byte, whereas qRed reads the picture's own pixel format.
    EXPECT_EQ(qRed(glow.pixel(20, 20)), 255);
    EXPECT_EQ(qRed(glow.pixel(0, 0)), 0);
    EXPECT_EQ(qGreen(glow.pixel(20, 20)), 0);
}

TEST_F(LampTest, GradientButtonFrameCaptionAndDown)
{
    TGradBtn b;
    EXPECT_EQ(b.size(), QSize(75, 25));
    b.SetBtnFrameSize(10);
    // A frame above the limit is refused whole and not cut to 7, so the earlier 1 stays. The limit
    // itself is accepted next.
    EXPECT_EQ(b.BtnFrameSize(), 1);  // 25 div 2 - 5 = 7
    b.SetBtnFrameSize(7);
    EXPECT_EQ(b.BtnFrameSize(), 7);

    EXPECT_EQ(TGradBtn::DisplayCaption(QStringLiteral("&Start && Stop")), QStringLiteral("Start & Stop"));
    // An ampersand with no character after it marks nothing and stays visible.
    EXPECT_EQ(TGradBtn::DisplayCaption(QStringLiteral("A&")), QStringLiteral("A&"));

    b.SetBeginColor(0x000001);
    b.SetEndColor(0x000002);
    b.SetDown(true);
    // The pressed look comes from exchanging the two gradient colours. Repeating the same state
    // must do nothing, or a second call would swap them back.
    b.SetDown(true);
    EXPECT_EQ(b.BeginColor(), 0x000002);  // exchanged once
    b.SetDown(false);
    EXPECT_EQ(b.BeginColor(), 0x000001);

    int clicks = 0;
    b.OnClick = [&] { ++clicks; };
    // With this flag set, Click does not reach OnClick, although the handler stays assigned.
    b.BisteKnopf = true;
    b.Click();
    EXPECT_EQ(clicks, 0);
    b.BisteKnopf = false;
    b.Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(LampTest, GradientButtonAcceleratorAndMouseCrossing)
{
    TGradBtn b;
    int clicks = 0, enters = 0, leaves = 0;
    b.OnClick = [&] { ++clicks; };
    b.OnMouseEnter = [&] { ++enters; };
    b.OnMouseLeave = [&] { ++leaves; };
    EXPECT_EQ(b.Presets, TPreset::None);

    b.SetCaption(QStringLiteral("Start"));
    EXPECT_EQ(b.AcceleratorId(), 0);  // no accelerator without "&"
    b.SetCaption(QStringLiteral("&Start"));
    ASSERT_NE(b.AcceleratorId(), 0);
    auto accelerator = [&] {
        // The event is built by hand with the button's own id and sent directly, so the test needs
        // neither a shown window nor keyboard focus.
        QShortcutEvent event(QKeySequence(QStringLiteral("Alt+S")), b.AcceleratorId());
        return QCoreApplication::sendEvent(&b, &event);
    };
    // Handled in every case; a click only for an enabled standalone button.
    struct Case {
        bool face, enabled;
        int clicks;
    } cases[] = {{false, true, 1}, {true, true, 0}, {false, false, 0}};
    for (const Case& c : cases) {
        clicks = 0;
        b.BisteKnopf = c.face;
        b.setEnabled(c.enabled);
        EXPECT_TRUE(accelerator());
        EXPECT_EQ(clicks, c.clicks);
    }

    // The last case left the button disabled, so this also shows that the crossing handlers run on
    // a disabled button.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&b, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&b, &leave);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
}

TEST_F(LampTest, GradientStepsAndPatterns)
{
    EXPECT_EQ(TGradBtn::GradientStep(0x000000, 0xFFFFFF, 0, 255), 0x000000);
    EXPECT_EQ(TGradBtn::GradientStep(0x000000, 0xFFFFFF, 255, 255), 0xFFFFFF);
    // The change is truncated before it is subtracted: 255 * 1 / 2 gives 127, and 255 - 127 = 128
    // = 0x80. Truncating the end result instead would give 0x7F.
    EXPECT_EQ(TGradBtn::GradientStep(0x0000FF, 0x000000, 1, 2), 0x000080);  // 255 - 127
    TGradBtn b;
    b.resize(100, 40);
    // With no frame and no caption every pixel comes from the gradient, so the corners and edges
    // can be compared exactly.
    b.SetBtnFrameSize(0);
    b.SetCaption(QString());
    b.SetBeginColor(0x000000);
    b.SetEndColor(0xFFFFFF);
    b.SetGradientStyle(gsHorizontal);
    QImage pic = b.Render();
    // 256 strips on 100 pixels: the first pixel column is drawn by strips 0 to 2, the last
    // one wins.
    EXPECT_EQ(PixelAt(pic, 0, 20), 0x020202);
    EXPECT_EQ(PixelAt(pic, 99, 20), 0xFFFFFF);
    b.SetGradientStyle(gsVertCenter);
    pic = b.Render();
    // The centred style runs from the begin colour at both edges to the end colour in the middle
    // row.
    EXPECT_EQ(PixelAt(pic, 50, 0), 0x000000);
    EXPECT_EQ(PixelAt(pic, 50, 39), 0x000000);
    EXPECT_EQ(PixelAt(pic, 50, 20), 0xFFFFFF);
}

TEST_F(LampTest, PictureTurns)
{
    // The sides differ and every pixel has its own colour (at most 190 red and 231 green, so
    // nothing overflows), which makes a wrong size, direction or mirroring show up.
    QImage p(20, 34, QImage::Format_RGB32);
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 20; ++x)
            p.setPixel(x, y, qRgb(x * 10, y * 7, 0));
    QImage left = p;
    RotateBitmapLeft(left);
    ASSERT_EQ(left.size(), QSize(34, 20));
    // The pixel at (3, 5) goes to (5, 16), as 20 - 1 - 3 = 16.
    EXPECT_EQ(left.pixel(5, 20 - 1 - 3), p.pixel(3, 5));  // (x, y) -> (y, W - 1 - x)
    QImage turned = p;
    for (int i = 0; i < 4; ++i)
        RotateBitmapLeft(turned);
    EXPECT_EQ(turned, p);
    QImage back = p;
    RotateBitmapRight(back);
    EXPECT_EQ(back.size(), QSize(34, 20));
    RotateBitmapLeft(back);
    EXPECT_EQ(back, p);
    QImage half = p;
    RotateBitmap180(half);
    EXPECT_EQ(half.pixel(19, 33), p.pixel(0, 0));
    // An indexed picture keeps its format and colours.
    QImage indexed = p.convertToFormat(QImage::Format_Indexed8);
    QImage ti = indexed;
    RotateBitmapRight(ti);
    EXPECT_EQ(ti.format(), QImage::Format_Indexed8);
    // A right turn takes the top left corner to the top right. Reading an indexed pixel goes
    // through the colour table, so the indices and the table must both have survived.
    EXPECT_EQ(ti.pixel(33, 0), indexed.pixel(0, 0));
    // A picture of grey levels (a grey JPEG, kept so) keeps its levels.
    const QImage grey = p.convertToFormat(QImage::Format_Grayscale8);
    QImage tg = grey;
    RotateBitmapRight(tg);
    RotateBitmapLeft(tg);
    EXPECT_EQ(tg, grey);
}

// --- Lamp element ---------------------------------------------------------------------------

TEST_F(LampTest, ColourFollowsTheVoltage)
{
    TPLampe lamp;
    // With the nominal 5 V, 2.5 V scales the colour by a half, but 2.4 V already shows the fixed
    // 30 %: 60 and 30. Above nominal, the same amount is added to every channel, up to the
    // headroom of the brightest one, 255 - 200 = 55. At 7.5 V that is half of it, 27.5, rounded to
    // 28; from 10 V on it is all 55. The sign of the voltage does not matter.
    lamp.GrundFarbe = 200 | (100 << 8);
    const struct {
        double volts;
        int r, g, b;
    } cases[] = {
        {5.0, 200, 100, 0}, {2.5, 100, 50, 0},   {2.4, 60, 30, 0},     {7.5, 228, 128, 28},
        {10.0, 255, 155, 55}, {50.0, 255, 155, 55}, {-5.0, 200, 100, 0}, {0.0, 60, 30, 0},
    };
    for (const auto& c : cases) {
        lamp.SetIstSpannung(c.volts);
        const int32_t shown = lamp.Lampe->LedPlasticColor();
        EXPECT_EQ(shown, c.r | (c.g << 8) | (c.b << 16)) << c.volts;
    }
    lamp.GrundFarbe = 0x0000FF;
    EXPECT_EQ(lamp.ColorAt(9.0L), 0x0000FF);  // no headroom: pure red stays
}

TEST_F(LampTest, LampLightsAtTheFirstNonZeroVoltage)
{
    TPLampe lamp;
    EXPECT_EQ(lamp.size(), QSize(32, 32));
    EXPECT_EQ(lamp.Hint, QStringLiteral("Plastiklampe"));
    // The lamp compares with the last voltage, and an unchanged value does nothing. A new lamp
    // starts at 0, so setting 0 does not light it.
    lamp.SetIstSpannung(0.0L);
    EXPECT_FALSE(lamp.Eingeschaltet);  // equals the last value 0
    lamp.SetIstSpannung(5.0L);
    EXPECT_TRUE(lamp.Eingeschaltet);
    EXPECT_TRUE(lamp.Lampe->LedOn());
    lamp.SetIstSpannung(0.0L);
    // Going back to 0 V dims the colour but does not switch the lamp off, so lit and bright are
    // separate states.
    EXPECT_TRUE(lamp.Lampe->LedOn());  // stays lit, at 30 %
    EXPECT_EQ(Red(lamp.Lampe->LedPlasticColor()), 76);
    // A nominal voltage of 0 shows the base colour and fails nowhere.
    lamp.SetNennSpannung(0.0L);
    lamp.SetIstSpannung(3.0L);
    EXPECT_EQ(lamp.Lampe->LedPlasticColor(), lamp.GrundFarbe);
    // NaN is unequal even to itself, so the comparison with the last value cannot hold it back. It
    // is stored as 0 instead.
    lamp.SetIstSpannung(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(lamp.IstSpannung, 0.0L);
}

TEST_F(LampTest, LampPicturesShowOnAndOff)
{
    QWidget page;
    page.resize(80, 80);
    auto* lamp = NewElement<TPLampe>(&page);
    lamp->setGeometry(0, 0, 40, 30);
    page.show();
    EXPECT_EQ(lamp->Lampe->geometry(), QRect(0, 0, 40, 30));
    // Taken before any voltage is set, so this is the unlit picture.
    const QImage off = Picture(page).copy(lamp->geometry());
    lamp->SetIstSpannung(5.0L);
    const QImage on = Picture(page).copy(lamp->geometry());
    EXPECT_GT(Red(PixelAt(on, 20, 15)), 200);
    // Half of a full red is 127 and the grain may add about 10, which the limit of 140 leaves room
    // for.
    EXPECT_LT(Red(PixelAt(off, 20, 15)), 140);
}

TEST_F(LampTest, StreamRoundTripAndVersionGate)
{
    TPLampe a;
    // The size and the nominal voltage differ from a new lamp's 32 x 32 and 5 V, so a value that
    // was not read back would be noticed.
    a.resize(50, 20);
    a.GrundFarbe = 0x00FF00;
    a.Lampe->FillsParent = false;
    a.Lampe->SetLedClass(ixlcRound);
    a.Lampe->SetAngle(900);
    a.Lampe->SetOuterBorderDepth(4);
    a.Lampe->SetOuterBorderStyle(ixblsUp);
    a.Lampe->FillsParent = true;
    a.NennSpannung = 12.0L;
    const QByteArray bytes = BytesOf([&](TWriter& w) { a.WriteElementData(w); });
    TPLampe b;
    EXPECT_EQ(ReadBytes(bytes, [&](TReader& r) { b.ReadElementData(r, 44); }), 0);
    EXPECT_EQ(b.size(), QSize(50, 20));
    EXPECT_EQ(b.GrundFarbe, 0x00FF00);
    EXPECT_EQ(b.Lampe->LedClass(), ixlcRound);
    EXPECT_EQ(b.Lampe->Angle(), 900);
    EXPECT_EQ(b.Lampe->OuterBorderDepth(), 4);
    EXPECT_EQ(b.Lampe->OuterBorderStyle(), ixblsUp);
    EXPECT_EQ(b.NennSpannung, 12.0L);
    EXPECT_EQ(b.Lampe->LedPlasticColor(), 0x00FF00);  // recoloured at its nominal voltage

    // Version 2: no nominal voltage.
    const QByteArray v2 = BytesOf([](TWriter& w) {
        // The old record is written by hand, so the order and kind of these calls must match what
        // ReadElementData takes for version 2.
        w.WriteInteger(1);
        w.WriteBoolean(false);
        w.WriteInteger(40);
        w.WriteInteger(40);
        w.WriteRawInt32(0xFF0000);
        w.WriteRawByte(ixlcRomb);
        w.WriteInteger(0);
        w.WriteInteger(2);
        // The record ends here. A reader that asked for the nominal voltage in spite of the
        // version would run past the end, so the lamp must keep its default of 5 V.
        w.WriteRawByte(ixblsDown);
    });
    TPLampe c;
    EXPECT_EQ(ReadBytes(v2, [&](TReader& r) { c.ReadElementData(r, 2); }), 0);
    EXPECT_EQ(c.Lampe->LedClass(), ixlcRomb);
    EXPECT_EQ(c.NennSpannung, 5.0L);
}

TEST_F(LampTest, DialogRowsAreWrittenBack)
{
    TScopedDialogResponder responder;
    QStringList captions;
    // This runs inside EditProperties, while the dialog is open, so it has to be registered before
    // that call. What it captures by reference must still exist then.
    responder.Answer([&](QDialog& d) {
        auto& dlg = static_cast<TDefault_Dlg&>(d);
        const auto& rows = dlg.PropScrollbox->Rows();
        for (const auto& row : rows)
            captions << row->Editor->NameLabel->text();
        // The cast is unchecked, so this may only be used for rows whose editor really is a combo
        // box.
        auto combo = [&](int i) { return static_cast<TComboPropEditor*>(rows.at(size_t(i))->Editor)->Combo; };
        // The voltage is typed with a decimal comma and must arrive as 12.5.
        static_cast<TEditPropEditor*>(rows.at(0)->Editor)->Edit->setText(QStringLiteral("12,5"));
        combo(2)->setCurrentIndex(4);  // triangle
        combo(3)->setCurrentIndex(3);  // 270°
        combo(5)->setCurrentIndex(2);  // no border
        return mrOk;
    });
    TPLampe lamp;
    lamp.GrundFarbe = 200;
    EXPECT_EQ(lamp.EditProperties(), mrOk);
    // Only the first seven captions are compared. The row numbers used in the answer depend on
    // this order.
    EXPECT_EQ(captions.mid(0, 7), (QStringList{"Spannung [V]", "Farbe", "Form", "Drehung", "Rand",
                                               "Stil", "Breite"}));
    EXPECT_EQ(lamp.NennSpannung, 12.5L);
    EXPECT_EQ(lamp.Lampe->LedClass(), ixlcTriangle);
    // 270 degrees is 2700, which is stored as 2700 - 3600 = -900.
    EXPECT_EQ(lamp.Lampe->Angle(), -900);
    EXPECT_EQ(lamp.Lampe->OuterBorderStyle(), ixblsNone);
    EXPECT_EQ(responder.Titles().value(0), QStringLiteral("Plastiklampe"));
}
