/*
 * Turns circuit levels into what the display components show, both on their front panel element
 * and in their circuit symbol. Where a component has a reset, SimReset first brings element and
 * remembered state to a known start; Calculate then reads the inputs and hands a number, colour,
 * segment code or text to the element found by ElementAs. That element can be missing, so calls on
 * it sit behind a null test. Paint draws the symbol, and PaintPinStates gives RefreshSymbol the
 * state last drawn together with the present one. Both read live states back from the element and
 * not from the cache of Calculate, so the symbol follows what the panel holds.
 */
#include "components/display/Displays.h"

#include "components/core/BlockSupport.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "frontpanel/Led.h"
#include "frontpanel/elements/indicators/Bars.h"
#include "frontpanel/elements/indicators/Counter.h"
#include "frontpanel/elements/PanelRepaint.h"
#include "frontpanel/elements/indicators/HexDisplay.h"
#include "frontpanel/elements/indicators/Meter.h"
#include "frontpanel/elements/indicators/NumDisplay.h"
#include "frontpanel/elements/indicators/SevenSegment.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "widgets/LED.h"
#include "widgets/LEDLabel.h"

#include <algorithm>
#include <cmath>

// --- Descriptions ---------------------------------------------------------------------------

const TComponentDescription TBTDuoLED::Description{
    .Name = "TBTDuoLED", .Prefix = {"DLED"}, .HelpContext = 18010,
    .TypeName = {"Duo-LED", "Duo-LED", "Led double"}, .Inputs = {2}, .InputNames = "L1 L2",
    .Category = TPaletteCategory::Anzeigen};

const TComponentDescription TBTRGB_LED::Description{
    .Name = "TBTRGB_LED", .Prefix = {"RGB"}, .HelpContext = 18012,
    .TypeName = {"RGB-LED", "RGB-LED", "Led RGB"}, .Inputs = {3}, .InputNames = "R G B",
    .Category = TPaletteCategory::Anzeigen};

const TComponentDescription TBTZeiger::Description{
    .Name = "TBTZeiger", .Prefix = {"M"}, .HelpContext = 18055,
    .TypeName = {"Zeigerinstrument", "Meter", "Afficheur\ranalogique"}, .Inputs = {1}, .InputNames = "-",
    .Category = TPaletteCategory::Anzeigen};

const TComponentDescription TBTLedBar::Description{
    .Name = "TBTLedBar", .Prefix = {"LB"}, .HelpContext = 18020,
    .TypeName = {"LED-Bar", "LED bar", "Bar-Graph Led"}, .Inputs = {1}, .InputNames = "-",
    .Category = TPaletteCategory::Anzeigen};

const TComponentDescription TBTLeuchtbalken::Description{
    .Name = "TBTLeuchtbalken", .Prefix = {"LE"}, .HelpContext = 18025,
    .TypeName = {"Leuchtbalken", "Luminous row", "Rampe lumineuse"}, .Inputs = {1}, .InputNames = "-",
    .Category = TPaletteCategory::Anzeigen};

const TComponentDescription TBTNumDisplay::Description{
    .Name = "TBTNumDisplay", .Prefix = {"ND"}, .HelpContext = 18030,
    .TypeName = {"Numerisches\rDisplay", "Numeric display", "Afficheur\rnumérique"}, .Inputs = {1},
    .InputNames = "-", .Category = TPaletteCategory::Anzeigen};

// The order of the names fixes the input numbers that TBTLEDDisplay::Calculate uses: 0 is the
// value, 1 to 3 the colour levels and 4 the enable.
const TComponentDescription TBTLEDDisplay::Description{
    .Name = "TBTLEDDisplay", .Prefix = {"LD"}, .HelpContext = 18044,
    .TypeName = {"LED-Display", "LED display", "Afficheur\rnumérique LED"}, .Inputs = {5},
    .InputNames = "IN R G B EN", .Category = TPaletteCategory::Anzeigen};

// Calculate reads the inputs by position in this list: 0 counts up, 1 counts down and 2, when low,
// loads the preset.
const TComponentDescription TBTCounter::Description{
    .Name = "TBTCounter", .Prefix = {"CO"}, .HelpContext = 18050,
    .TypeName = {"Zähler", "Counter", "Compteur"}, .Inputs = {3}, .Outputs = {1},
    .InputNames = "|UP |DN /RST", .OutputNames = "Z", .Category = TPaletteCategory::Anzeigen};

const TComponentDescription TBTHexDisplay::Description{
    .Name = "TBTHexDisplay", .Prefix = {"HD"}, .HelpContext = 18040,
    .TypeName = {"HEX-Display", "HEX display", "Afficheur HEX"}, .Inputs = {4}, .InputNames = "E0..3",
    .Category = TPaletteCategory::Anzeigen};

const TComponentDescription TBTTextDisplay::Description{
    .Name = "TBTTextDisplay", .Prefix = {"TD"}, .HelpContext = 18035,
    .TypeName = {"Text-Display", "Text display", "Afficheur texte"}, .Inputs = {4}, .InputNames = "E0..3",
    .Category = TPaletteCategory::Anzeigen};

const TComponentDescription TBT7Segment::Description{
    .Name = "TBT7Segment", .Prefix = {"7Seg"}, .HelpContext = 18045,
    .TypeName = {"7-Segment-\rAnzeige", "7-Segment \rDisplay", "Afficheur \r7 segments"}, .Inputs = {7},
    .InputNames = "a b c d e f g", .Category = TPaletteCategory::Anzeigen};

namespace {

constexpr int32_t kGrey = 0x808080;
constexpr int32_t kGreen = 0x00FF00;

// A colour channel from a level of 0..5 V.
int Channel(Extended level)
{
    // The scale is linear, so 2.5 V gives 127.5, which rounds to the even 128.
    const Extended c = level / 5 * 255;
    // NaN is replaced before the clamp, because it would pass through std::clamp unchanged and has
    // no defined conversion to int. Levels below 0 V end at 0 and those above 5 V at 255, so the
    // result always fits the uint8_t it is stored in.
    return int(RoundHalfEven(std::isnan(double(c)) ? 0 : std::clamp<Extended>(c, 0, 255)));
}

} // namespace

// Returns a reference to the stored channels, which the next call with other levels overwrites;
// copy them if they must outlast it.
const std::array<uint8_t, 3>& TLevelColour::Channels(const std::array<Extended, 3>& levels)
{
    // A NaN level is unequal even to itself, so with one present the channels are worked out on
    // each call. The result stays the same, since Channel maps NaN to 0.
    if (!m_known || levels != m_levels) {
        for (size_t i = 0; i < 3; ++i)
            m_channels[i] = uint8_t(Channel(levels[i]));
        m_levels = levels;
        m_known = true;
    }
    return m_channels;
}

namespace {

// The number of the four inputs 0..3 read as logic, input 0 the lowest bit.
int Nibble(const TIOBauteil& c)
{
    // Each high input sets the bit of its own number, so inputs 0 and 2 high give 1 + 4 = 5. The
    // result stays within 0..15, which TBTTextDisplay relies on when it uses it as an index.
    int v = 0;
    for (int i = 0; i < 4; ++i)
        v |= c.GetInputDigital(i) ? 1 << i : 0;
    return v;
}

} // namespace

// --- Duo LED ----------------------------------------------------------------------------------

TBTDuoLED::TBTDuoLED()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TDuoLED"));
}

void TBTDuoLED::Calculate()
{
    // The two inputs form a code of 0..3: the first adds 1 and the second 2, so both high give 3.
    const int status = (GetInputDigital(0) ? 1 : 0) + (GetInputDigital(1) ? 2 : 0);
    if (status == LastStatus)
        return;
    if (auto* led = ElementAs<TPLED>())
        led->SetDuoLEDStatus(uint8_t(status));
    LastStatus = status;
}

void TBTDuoLED::SimReset()
{
    if (auto* led = ElementAs<TPLED>())
        led->SetEingeschaltet(false);
    // Status 0 means both inputs low and matches the LED just switched off, so a first step with
    // both low has nothing to send.
    LastStatus = 0;
}

void TBTDuoLED::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const auto* led = ElementAs<TPLED>();
    // The circle takes the LED's present colour only while states are shown and an element exists;
    // otherwise it stays grey.
    BodyPen(canvas, MarkColor(), ShowStates && led ? led->GetLEDColor() : kGrey);
    canvas.Ellipse(CenterX() - 10, CenterY() - 10, CenterX() + 10, CenterY() + 10);
}

void TBTDuoLED::PaintPinStates(TCanvas& canvas)
{
    const auto* led = ElementAs<TPLED>();
    // The -1 for a missing element lies outside the codes 0..3 that Calculate sends, so it cannot
    // be taken for a real status.
    RefreshSymbol(canvas, DrawnStatus, led ? int32_t(led->DuoLEDStatus) : -1);
}

// --- RGB LED ----------------------------------------------------------------------------------

TBTRGB_LED::TBTRGB_LED()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TRGBLED"));
}

void TBTRGB_LED::Calculate()
{
    if (auto* led = ElementAs<TPLED>()) {
        // Channels must run before Colour, which only packs the channels stored last. Levels of 5,
        // 0 and 2.5 V become 255, 0 and 128, packed as 255 + 128 * 65536 = 8388863.
        m_colour.Channels({GetInputValue(0), GetInputValue(1), GetInputValue(2)});
        led->SetRGBFarbe(m_colour.Colour());
    }
}

void TBTRGB_LED::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    // The fixed colour 128 has only the red byte set, at about half strength; this symbol does not
    // follow the inputs.
    BodyPen(canvas, MarkColor(), 128);
    canvas.Ellipse(CenterX() - 10, CenterY() - 10, CenterX() + 10, CenterY() + 10);
}

// --- One-value displays -----------------------------------------------------------------------

void TBTValueDisplay::Calculate()
{
    // The comparison is exact, with no tolerance, so the smallest change of the input reaches the
    // element. A NaN input never equals LastValue and is therefore pushed on every step.
    const Extended v = GetInputValue(0);
    if (v == LastValue)
        return;
    Push(v);
    LastValue = v;
}

void TBTValueDisplay::SimReset()
{
    // With -1e8 remembered, the first step after a reset pushes any input other than -1e8 itself.
    // The derived class then brings its element to the matching empty state through ResetElement.
    LastValue = -1e8L;
    ResetElement();
}

TBTZeiger::TBTZeiger()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TMeter"));
}

void TBTZeiger::Push(Extended v)
{
    // The meter takes a double, so the extra precision of Extended ends here; LastValue in the
    // base class keeps the full value for the next comparison.
    if (auto* meter = ElementAs<TMeter>())
        meter->SetMWert(double(v));
}

void TBTZeiger::ResetElement()
{
    // Sends the same -1e8 that SimReset stores in LastValue, so meter and cache start from one
    // value.
    Push(-1e8L);
}

void TBTZeiger::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    BodyPen(canvas, MarkColor(), Selected ? clRed : clWhite, 1);
    canvas.Rectangle(cx - 32, cy - 20, cx + 32, cy + 20);
    canvas.Pen = TCanvasPen{clSilver, 2, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush.Style = Qt::NoBrush;
    std::vector<QPoint> arc;
    for (int k = 0; k <= 10; ++k) {
        // Eleven points span the angles 0.75 pi to 1.25 pi on a circle of radius 40 centred 30
        // below the symbol's centre. For k = 0 this gives (cx + 28, cy + 2), for k = 5 the top
        // (cx, cy - 10) and for k = 10 (cx - 28, cy + 2), so the scale runs from right to left.
        const double a = 3.14159265358979 * (0.75 + 0.05 * k);
        arc.emplace_back(cx + int(std::sin(a) * 40), cy + 30 + int(std::cos(a) * 40));
    }
    canvas.Polyline(arc);
    canvas.Pen = TCanvasPen{clRed, 2, Qt::SolidLine, TPenMode::Copy};
    // The needle is a fixed stroke leaning to the right; it does not show the measured value.
    canvas.MoveTo(cx, cy + 18);
    canvas.LineTo(cx + 14, cy - 14);
}

TBTLedBar::TBTLedBar()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TLEDBAR"));
}

void TBTLedBar::Push(Extended v)
{
    if (auto* bar = ElementAs<TLEDBAR>())
        bar->SetWert(v);
}

void TBTLedBar::ResetElement()
{
    auto* bar = ElementAs<TLEDBAR>();
    if (!bar)
        return;
    // Without the delays, so that the bar empties at once.
    const int attack = bar->LEDAttack;
    const int decay = bar->LEDDecay;
    // These three settings belong to the element, so they are kept here and put back once the bar
    // has been emptied.
    const bool peak = bar->LEDPeakHold;
    bar->SetLEDAttack(0);
    bar->SetLEDDecay(0);
    bar->SetLEDPeakHold(false);
    // The value has to be set between clearing and restoring the settings; with the delays already
    // back, the bar would run down by its decay instead.
    bar->SetWert(-1e8L);
    bar->SetLEDAttack(attack);
    bar->SetLEDDecay(decay);
    bar->SetLEDPeakHold(peak);
}

void TBTLedBar::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    const int32_t colours[4] = {32768, 32768, 65535, 255};
    for (int i = 0; i < 4; ++i) {
        // The centres lie at -27, -9, 9 and 27 from the middle. With a radius of 8, a spacing of
        // 18 leaves a gap of 2 between neighbours.
        const int x = cx - 27 + 18 * i;
        // In the byte order of TLevelColour::Colour the four fills are green, green, yellow and
        // red. Selection changes only the outline, so the fills stay recognisable.
        BodyPen(canvas, Selected ? clRed : kGrey, colours[i], 1);
        canvas.Ellipse(x - 8, cy - 8, x + 8, cy + 8);
    }
}

TBTLeuchtbalken::TBTLeuchtbalken()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TLeuchtbalken"));
}

void TBTLeuchtbalken::Push(Extended v)
{
    if (auto* bar = ElementAs<TLeuchtbalken>())
        bar->SetWert(v);
}

void TBTLeuchtbalken::ResetElement()
{
    auto* bar = ElementAs<TLeuchtbalken>();
    if (!bar)
        return;
    // Same scheme as TBTLedBar::ResetElement, without a peak setting: save the delays, empty the
    // bar with none in force, then restore them.
    const int attack = bar->LEDAttack;
    const int decay = bar->LEDDecay;
    bar->SetLEDAttack(0);
    bar->SetLEDDecay(0);
    bar->SetWert(-1e8L);
    bar->SetLEDAttack(attack);
    bar->SetLEDDecay(decay);
}

void TBTLeuchtbalken::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    // The symbol is 60 wide and centred: 45 of it are the green part and the last 15 the red one,
    // so the seam lies at CenterX() + 15.
    const int x = CenterX() - 30;
    const int y = CenterY() - 8;
    BodyPen(canvas, Selected ? clRed : 32768, 32768, 1);
    canvas.Rectangle(x, y, x + 45, y + 16);
    BodyPen(canvas, Selected ? clRed : clRed, clRed, 1);
    canvas.Rectangle(x + 45, y, x + 60, y + 16);
}

// --- Numeric and LED display ------------------------------------------------------------------

TBTNumDisplay::TBTNumDisplay()
    : TBTNumDisplay(Description)
{
    // The delegated constructor has already applied the Description, so only the element class is
    // left to set here.
    SetElementClass(QStringLiteral("TNumDisplay"));
}

// For derived classes, which pass their own Description. This way Describe runs once for an object
// and the element class is left to the derived constructor.
TBTNumDisplay::TBTNumDisplay(const TComponentDescription& description)
{
    Describe(description);
}

// Compares with what the display holds now and keeps no cache of its own, so a display changed
// from elsewhere is corrected at the next step. A null display is allowed and does nothing.
void TBTNumDisplay::ShowInput(TNumDisplay* display)
{
    if (!display)
        return;
    // The format option is looked up on every step, so switching it takes effect at the next one.
    if (display->Zahlenformat.Options.Contains(TFormatOption::Unformatted)) {
        const QString& t = m_inputText.Of(*this, 0);
        if (t != display->NDUserText)
            display->SetNDUserText(t);
    } else {
        // Narrowed to double before the comparison, so that differences beyond double precision do
        // not count as a new value.
        const double v = double(GetInputValue(0));
        if (display->GetNDValue() != v)
            display->SetNDValue(v);
    }
}

void TBTNumDisplay::Calculate()
{
    ShowInput(ElementAs<TNumDisplay>());
}

void TBTNumDisplay::SimReset()
{
    // No remembered value needs clearing, because ShowInput compares with the display itself.
    if (auto* display = ElementAs<TNumDisplay>())
        display->SetNDValue(0);
}

void TBTNumDisplay::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    BodyPen(canvas, MarkColor(), Selected ? clRed : kGrey);
    canvas.Rectangle(cx - 35, cy - 19, cx + 35, cy + 19);
    const auto* display = ElementAs<TNumDisplay>();
    // Only four characters are drawn in the symbol, so blanks are trimmed first and "12.345"
    // appears as "12.3". Without live states a sample number in silver takes its place.
    if (ShowStates && display)
        CentredText(canvas, cx, cy, 25, kGreen, display->AktText().trimmed().left(4));
    else
        CentredText(canvas, cx, cy, 25, clSilver, QStringLiteral("1,23"));
}

void TBTNumDisplay::PaintPinStates(TCanvas& canvas)
{
    const auto* display = ElementAs<TNumDisplay>();
    RefreshSymbol(canvas, DrawnText, display ? display->AktText() : QString());
}

TBTLEDDisplay::TBTLEDDisplay()
    : TBTNumDisplay(Description)
{
    SetElementClass(QStringLiteral("TLEDDisplay"));
}

void TBTLEDDisplay::NameInputs()
{
    // A display read with fewer inputs keeps the default names.
    if (InputCount >= 5)
        TBTNumDisplay::NameInputs();
}

void TBTLEDDisplay::Calculate()
{
    auto* display = ElementAs<TLEDDisplay>();
    if (!display)
        return;
    // Inputs a display read with fewer than five lacks count as unconnected: colour 5 V, on.
    auto level = [this](int i) { return i < InputCount ? GetInputLevel(i) : 5.0L; };
    // With only one input present, all three colour levels fall back to 5 V, which gives the
    // channels 255, 255, 255.
    const std::array<uint8_t, 3>& rgb = m_colour.Channels({level(1), level(2), level(3)});
    display->LEDRot = rgb[0];
    display->LEDGruen = rgb[1];
    display->LEDBlau = rgb[2];
    const int32_t colour = m_colour.Colour();
    // The label's colour is set only on a change, since this code runs on every step.
    if (display->LedLabel->LED().ActiveColor() != colour)
        display->LedLabel->LED().SetActiveColor(colour);
    // The count is tested first, so input 4 is read only when it exists.
    display->SetNDEingeschaltet(InputCount < 5 || GetInputDigital(4));
    // The value is passed on even while the display is switched off, so it is up to date when the
    // enable returns.
    ShowInput(display);
}

// --- Counter ----------------------------------------------------------------------------------

TBTCounter::TBTCounter()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TCounter"));
}

void TBTCounter::SetOutputCount(int32_t)
{
    // The requested count is ignored: the counter has exactly one output, and Calculate writes to
    // index 0 without checking.
    TBTPanelComponent::SetOutputCount(1);
}

void TBTCounter::SimReset()
{
    // With both inputs remembered as low, the first step cannot see a falling edge. The count
    // itself is left alone here and only copied to the output, so it carries over into the new run
    // unless the third input is low.
    PrevUp = false;
    PrevDown = false;
    if (const auto* counter = ElementAs<TCounter>())
        SetOutputValue(0, counter->GetCZaehlerstand());
    FirstStep = true;
}

void TBTCounter::Calculate()
{
    auto* counter = ElementAs<TCounter>();
    if (!counter)
        return;
    const bool up = GetInputDigital(0);
    const bool down = GetInputDigital(1);
    const bool run = GetInputDigital(2);
    if (FirstStep) {
        SetOutputValue(0, counter->GetCZaehlerstand());
        FirstStep = false;
    }
    if (run) {
        // Counting happens on the falling edge: an input going 0, 1, 0 counts once, in the third
        // step. If both inputs fall in the same step, one count up and one down follow each other.
        if (PrevUp && !up)
            counter->Increment();
        if (PrevDown && !down)
            counter->Decrement();
    } else {
        // While the reset input is low the preset is loaded again on each step, and edges are not
        // counted.
        counter->SetCZaehlerstand(counter->Ziffern->Vorgabe);
    }
    SetOutputValue(0, counter->GetCZaehlerstand());
    // The levels are remembered during a reset too, so an edge that fell within it is not counted
    // afterwards.
    PrevUp = up;
    PrevDown = down;
}

void TBTCounter::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    BodyPen(canvas, MarkColor(), clBlack, 1);
    canvas.Rectangle(cx - 40, cy - 16, cx + 40, cy + 16);
    canvas.Pen = TCanvasPen{clSilver, 1, Qt::SolidLine, TPenMode::Copy};
    for (int i = 1; i < 4; ++i) {
        canvas.MoveTo(cx - 40 + 20 * i, cy - 16);
        canvas.LineTo(cx - 40 + 20 * i, cy + 16);
    }
    const auto* counter = ElementAs<TCounter>();
    const bool live = ShowStates && counter;
    // The loop below indexes four characters, so the text is brought to exactly that length: "12"
    // becomes "0012" and "12345" becomes "2345".
    const QString text = live ? counter->Ziffern->ZiffernText().right(4).rightJustified(4, QLatin1Char('0'))
                              : QStringLiteral("0001");
    // The digit centres at -30, -10, 10 and 30 fall in the middle of the cells that the dividing
    // lines at -20, 0 and 20 form.
    for (int i = 0; i < 4; ++i)
        CentredText(canvas, cx - 30 + 20 * i, cy, 30, live ? kGreen : clWhite, QString(text[i]));
}

void TBTCounter::PaintPinStates(TCanvas& canvas)
{
    const auto* counter = ElementAs<TCounter>();
    RefreshSymbol(canvas, DrawnText, counter ? counter->Ziffern->ZiffernText() : QString());
}

// --- Hex display ------------------------------------------------------------------------------

TBTHexDisplay::TBTHexDisplay()
{
    Describe(Description);
    SetElementClass(QStringLiteral("THexDisplay"));
}

void TBTHexDisplay::Calculate()
{
    const int v = Nibble(*this);
    // The digit held by the element serves as the cache, so SimReset only has to set it to 0.
    if (auto* hex = ElementAs<THexDisplay>(); hex && hex->Stand != v)
        hex->SetStand(v);
}

void TBTHexDisplay::SimReset()
{
    if (auto* hex = ElementAs<THexDisplay>())
        hex->SetStand(0);
}

void TBTHexDisplay::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    BodyPen(canvas, MarkColor(), Selected ? clRed : kGrey);
    canvas.Rectangle(cx - 26, cy - 31, cx + 26, cy + 31);
    const auto* hex = ElementAs<THexDisplay>();
    if (ShowStates && hex)
        CentredText(canvas, cx, cy - 8, 64, kGreen, QString(hex->Character()));
    else
        CentredText(canvas, cx, cy - 8, 64, clSilver, QStringLiteral("F"));
    // The label lies below the body, whose lower edge is at cy + 31.
    CentredText(canvas, cx, cy + 40, 32, kGrey, QStringLiteral("HEX"));
}

void TBTHexDisplay::PaintPinStates(TCanvas& canvas)
{
    const auto* hex = ElementAs<THexDisplay>();
    // A null QChar stands for a missing element.
    RefreshSymbol(canvas, DrawnChar, hex ? hex->Character() : QChar());
}

// --- Text display -----------------------------------------------------------------------------

TBTTextDisplay::TBTTextDisplay()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TTDisplay"));
    Editable = true;
}

void TBTTextDisplay::Calculate()
{
    // Nibble yields 0..15 and there are kTexts = 16 entries, so the index needs no check; a change
    // to either must keep them matched.
    const QString& t = Texts[size_t(Nibble(*this))];
    if (auto* display = ElementAs<TNumDisplay>(); display && display->NDUserText != t)
        display->SetNDUserText(t);
}

void TBTTextDisplay::SimReset()
{
    // Shows a translated placeholder until the first step replaces it with the text chosen by the
    // inputs.
    if (auto* display = ElementAs<TNumDisplay>())
        display->SetNDUserText(Translate(QStringLiteral("Text")));
}

void TBTTextDisplay::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    BodyPen(canvas, MarkColor(), Selected ? clRed : kGrey);
    canvas.Rectangle(cx - 35, cy - 16, cx + 35, cy + 16);
    CentredText(canvas, cx, cy, 32, clSilver, QStringLiteral("TXT"));
}

void TBTTextDisplay::DescribeSettings(TSettingsFields& fields)
{
    fields.Caption(Translate(QStringLiteral("Text")));
    // The number in the label is the input code that selects the text: the row "E = 5" edits what
    // appears while inputs 0 and 2 are high.
    for (int i = 0; i < kTexts; ++i)
        fields.Add(Texts[size_t(i)], TStreamKind::RawShortString)
            .MaxLength(kTextLength)
            .Edit(QStringLiteral("E = %1").arg(i), 180);
}

int TBTTextDisplay::EditProperties()
{
    return BlockSupport::EditFields(*this);
}

// --- Seven-segment digit ----------------------------------------------------------------------

TBT7Segment::TBT7Segment()
{
    Describe(Description);
    SetElementClass(QStringLiteral("T7Segment"));
}

void TBT7Segment::Calculate()
{
    // Input a goes to bit 0 and g to bit 6. With b and c high the code is 2 + 4 = 6, which forms
    // the digit 1.
    int code = 0;
    for (int i = 0; i < 7; ++i)
        code |= GetInputDigital(i) ? 1 << i : 0;
    if (code == LastCode)
        return;
    if (auto* element = ElementAs<T7Segment>()) {
        TLcdDisplay& d = *element->Display;
        for (int i = 0; i < 7; ++i)
            d.Seg[size_t(i)] = (code >> i) & 1;
        // The segments are first written as a set and then drawn once, so no half-changed digit is
        // drawn in between.
        d.DrawSegments();
        RequestRepaint(d);
    }
    LastCode = code;
}

void TBT7Segment::SimReset()
{
    // Code 0 matches the blanked digit, so a first step with all inputs low changes nothing.
    LastCode = 0;
    if (auto* element = ElementAs<T7Segment>()) {
        for (int i = 1; i <= 7; ++i)
            element->Display->SetSeg(i, false);
        element->Display->update();
    }
}

// Rebuilds the code from the element's segments in the bit order of Calculate. A missing element
// gives 0, the same as a dark digit.
int32_t TBT7Segment::ElementCode() const
{
    const auto* element = ElementAs<T7Segment>();
    if (!element)
        return 0;
    int code = 0;
    for (int i = 0; i < 7; ++i)
        code |= element->Display->Seg[size_t(i)] ? 1 << i : 0;
    return code;
}

void TBT7Segment::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    const int32_t pen = Selected ? clRed : kGrey;
    const int code = ElementCode();
    struct TSeg {
        int x1, y1, x2, y2, lx, ly;
    };
    // One row for each segment a to g, in the order of the code bits: the two ends of the stroke,
    // then the position of its letter, all relative to the centre. Moving a row would light the
    // wrong segment.
    static constexpr TSeg kSegs[7] = {
        {-25, -78, 25, -78, -6, -110}, {31, -72, 31, -12, 39, -48}, {31, 0, 31, 60, 39, 12},
        {-25, 66, 25, 66, -6, 68},     {-31, 0, -31, 60, -51, 12},  {-31, -72, -31, -12, -51, -48},
        {-25, -6, 25, -6, -6, -44}};
    canvas.Font = QFont(QStringLiteral("Arial"));
    canvas.SetFontHeight(30);
    canvas.FontColor = pen;
    canvas.TransparentText = true;
    for (int i = 0; i < 7; ++i) {
        const TSeg& s = kSegs[i];
        // Code 6 lights rows 1 and 2, the strokes b and c on the right; without live states all
        // strokes keep the plain pen.
        const bool lit = ShowStates && ((code >> i) & 1);
        canvas.Pen = TCanvasPen{lit ? kGreen : pen, 6, Qt::SolidLine, TPenMode::Copy};
        canvas.MoveTo(cx + s.x1, cy + s.y1);
        canvas.LineTo(cx + s.x2, cy + s.y2);
        canvas.TextOut(cx + s.lx, cy + s.ly, QString(QLatin1Char(char('a' + i))));
    }
}

void TBT7Segment::PaintPinStates(TCanvas& canvas)
{
    // DrawnCode starts at -1, which ElementCode with its range 0..127 never returns, so the first
    // comparison finds a difference.
    RefreshSymbol(canvas, DrawnCode, ElementCode());
}
