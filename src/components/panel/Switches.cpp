/*
 * Turns the state of a linked switch element into output values and a live symbol for six
 * components. The constructors set only the description and the element class; linking then runs
 * PrepareElement, which makes the element a push button where needed. In a simulation step
 * Calculate asks ReadState once and writes the outputs. Drawing takes a separate path:
 * PaintPinStates brings the element state into LastDrawn, and the Paint methods take the contact
 * position from there, so the symbol does not depend on Calculate having run.
 */
#include "components/panel/Switches.h"

#include "frontpanel/elements/controls/Schalter.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

// --- Descriptions ---------------------------------------------------------------------------

const TComponentDescription TBTTaster::Description{
    .Name = "TBTTaster", .Prefix = {"T", "PB", "BP"}, .HelpContext = 18105,
    .TypeName = {"Taster\rlogisch", "Push button", "Boutton-poussoir"}, .Outputs = {1},
    .OutputNames = "-", .Category = TPaletteCategory::BedienungDigital};

const TComponentDescription TBTSchalter::Description{
    .Name = "TBTSchalter", .Prefix = {"S", "SW", "IN"}, .HelpContext = 18100,
    .TypeName = {"Schalter\rlogisch", "Switch", "Interrupteur"}, .Outputs = {1},
    .OutputNames = "-", .Category = TPaletteCategory::BedienungDigital};

// The order of the names is the pin index: input 0 is "E0" and input 1 is "E1", which
// TBTSelectSwitch relies on when it picks index 1 for the on state.
const TComponentDescription TBTAnalogTaster::Description{
    .Name = "TBTAnalogTaster", .Prefix = {"TB", "PBB", "BP"}, .HelpContext = 18165,
    .TypeName = {"Taster\r2 Eingänge", "Push button\r2 inputs", "Bouton-poussoir\r2 Entrées"},
    .Inputs = {2}, .Outputs = {1}, .InputNames = "E0 E1", .OutputNames = "-",
    .Category = TPaletteCategory::BedienungAnalog};

const TComponentDescription TBTAnalogSchalter::Description{
    .Name = "TBTAnalogSchalter", .Prefix = {"SB", "SWB", "CM"}, .HelpContext = 18165,
    .TypeName = {"Schalter\r2 Eingänge", "Switch\r2 inputs", "Commutateur\r2 Entrées"},
    .Inputs = {2}, .Outputs = {1}, .InputNames = "E0 E1", .OutputNames = "-",
    .Category = TPaletteCategory::BedienungAnalog};

// Here the higher name comes first: output 0 is "A1" and output 1 is "A0". TBTRouteSwitch
// therefore uses index 0 for the on state.
const TComponentDescription TBTAnalogTaster2::Description{
    .Name = "TBTAnalogTaster2", .Prefix = {"TA", "PBA", "PBA"}, .HelpContext = 18170,
    .TypeName = {"Taster\r2 Ausgänge", "Push button\r2 outputs", "Bouton-poussoir\r2 Sorties"},
    .Inputs = {1}, .Outputs = {2}, .InputNames = "-", .OutputNames = "A1 A0",
    .Category = TPaletteCategory::BedienungAnalog};

const TComponentDescription TBTAnalogSchalter2::Description{
    .Name = "TBTAnalogSchalter2", .Prefix = {"SA", "SWA", "INA"}, .HelpContext = 18170,
    .TypeName = {"Schalter\r2 Ausgänge", "Switch\r2 outputs", "Interrupteur\r2 Sorties"},
    .Inputs = {1}, .Outputs = {2}, .InputNames = "-", .OutputNames = "A1 A0",
    .Category = TPaletteCategory::BedienungAnalog};

namespace {
const QString kSwitchElement = QStringLiteral("TSchalter");
} // namespace

TBTTaster::TBTTaster()
{
    Describe(Description);
    SetElementClass(kSwitchElement);
}

TBTSchalter::TBTSchalter()
{
    Describe(Description);
    SetElementClass(kSwitchElement);
}

TBTAnalogTaster::TBTAnalogTaster()
{
    Describe(Description);
    SetElementClass(kSwitchElement);
}

TBTAnalogSchalter::TBTAnalogSchalter()
{
    Describe(Description);
    SetElementClass(kSwitchElement);
}

TBTAnalogTaster2::TBTAnalogTaster2()
{
    Describe(Description);
    SetElementClass(kSwitchElement);
}

TBTAnalogSchalter2::TBTAnalogSchalter2()
{
    Describe(Description);
    SetElementClass(kSwitchElement);
}

// --- Shared ---------------------------------------------------------------------------------

void TBTSwitchBase::PrepareElement(TFP_Element& element)
{
    // Runs after construction, when the virtual IsPushButton already answers for the concrete
    // class; a call from the base constructor could not reach it. An element of another class is
    // left untouched.
    if (auto* s = dynamic_cast<TSchalter*>(&element); s && IsPushButton())
        s->SetTaster(true);
}

bool TBTSwitchBase::ReadState()
{
    auto* s = ElementAs<TSchalter>();
    return s && s->GetEingeschaltet();
}

void TBTSwitchBase::PaintPinStates(TCanvas& canvas)
{
    const auto* s = ElementAs<TSchalter>();
    // Uses State() because ReadState belongs to the simulation step, where it also ends a pulse; a
    // repaint must not use that pulse up. RefreshSymbol updates LastDrawn before it calls Paint,
    // which reads it.
    RefreshSymbol(canvas, LastDrawn, bool(s && s->State()));
}

void TBTSwitchBase::UseContactPen(TCanvas& canvas, int width)
{
    canvas.Pen = TCanvasPen{MarkColor(), width, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush.Style = Qt::NoBrush;
}

void TBTSwitchBase::DrawTerminal(TCanvas& canvas, int x, int y)
{
    UseContactPen(canvas);
    canvas.Ellipse(x - 6, y - 6, x + 6, y + 6);
}

void TBTSwitchBase::DrawCap(TCanvas& canvas, int x, int y, int width)
{
    // The bracket's base lies 34 above the contact point and its ends turn up another 6. With y =
    // 100 the stem runs from 100 to 66 and the ends reach 60.
    const int top = y - 34;
    UseContactPen(canvas, 1);
    canvas.MoveTo(x, y);
    canvas.LineTo(x, top);
    UseContactPen(canvas);
    canvas.MoveTo(x - width / 2, top - 6);
    canvas.LineTo(x - width / 2, top);
    canvas.LineTo(x + width / 2, top);
    canvas.LineTo(x + width / 2, top - 6);
}

// --- Logic ----------------------------------------------------------------------------------

void TBTLogicSwitch::Calculate()
{
    const bool s = ReadState();
    // The output is written only on a change. This holds as long as LastOutput matches the pin,
    // which SimReset ensures by writing both without a comparison.
    if (s == LastOutput)
        return;
    SetOutputDigital(0, s);
    LastOutput = s;
}

void TBTLogicSwitch::SimReset()
{
    TBTSwitchBase::SimReset();
    const bool s = ReadState();
    SetOutputDigital(0, s);
    LastOutput = s;
}

void TBTLogicSwitch::Paint(TCanvas& canvas)
{
    TBTSwitchBase::Paint(canvas);
    if (Outputs.empty())
        return;
    // With ShowStates off the contact is drawn open, whatever the element says.
    const bool on = ShowStates ? LastDrawn : false;
    const int y = Outputs[0]->Y;
    const bool outLeft = PinOnLeft(false);
    // The terminal on the output line and the one at the opposite body edge.
    const int xOut = outLeft ? Body.Left + 14 : Body.Right - 14;
    const int xFar = outLeft ? Body.Right - 14 : Body.Left + 14;
    DrawTerminal(canvas, xOut, y);
    DrawTerminal(canvas, xFar, y);
    // Points from the far terminal to the output terminal, so the lever starts and ends at the
    // circle edges on either pin side. With a body from 0 to 100 and the output on the right, the
    // terminals are at 86 and 14, and the lever runs from 20 to 80.
    const int dir = xOut > xFar ? 1 : -1;
    UseContactPen(canvas);
    canvas.MoveTo(xFar + 6 * dir, y);
    const int tipX = xOut - 6 * dir;
    canvas.LineTo(tipX, on ? y : y - 18);
    // The cap sits on the middle of the lever: an open lever rises by 18, so its middle is 9 above
    // the line.
    if (IsPushButton())
        DrawCap(canvas, (xOut + xFar) / 2, on ? y : y - 9, 20);
}

// --- Select one of two inputs ---------------------------------------------------------------

void TBTSelectSwitch::Calculate()
{
    // Written in every step, because the selected input can change while the switch stays as it
    // is.
    SetOutputValue(0, GetInputValue(ReadState() ? 1 : 0));
}

void TBTSelectSwitch::Paint(TCanvas& canvas)
{
    TBTSwitchBase::Paint(canvas);
    // The pins are indexed below, so a symbol without its full set gets only the base drawing.
    if (Inputs.size() < 2 || Outputs.empty())
        return;
    const bool on = ShowStates ? LastDrawn : false;
    const bool inLeft = PinOnLeft(true);
    const int xIn = inLeft ? Body.Left + 14 : Body.Right - 14;
    const int xOut = inLeft ? Body.Right - 14 : Body.Left + 14;
    const int yOut = Outputs[0]->Y;
    DrawTerminal(canvas, xIn, Inputs[0]->Y);
    DrawTerminal(canvas, xIn, Inputs[1]->Y);
    DrawTerminal(canvas, xOut, yOut);
    // Here the lever pivots at the output, so the direction runs from output to input, and the tip
    // moves to the input that Calculate selects.
    const int dir = xOut > xIn ? -1 : 1;
    const int yTarget = Inputs[on ? 1 : 0]->Y;
    UseContactPen(canvas);
    canvas.MoveTo(xOut + 6 * dir, yOut);
    canvas.LineTo(xIn - 6 * dir, yTarget);
    if (IsPushButton())
        DrawCap(canvas, (xIn + xOut) / 2, (yOut + yTarget) / 2, 30);
}

// --- Route the input to one of two outputs --------------------------------------------------

void TBTRouteSwitch::Calculate()
{
    const bool s = ReadState();
    const Extended v = GetInputValue(0);
    // The output that is not selected is set to 0 rather than left alone; otherwise it would hold
    // its last value after switching over.
    SetOutputValue(0, s ? v : 0.0L);
    SetOutputValue(1, s ? 0.0L : v);
}

void TBTRouteSwitch::Paint(TCanvas& canvas)
{
    TBTSwitchBase::Paint(canvas);
    if (Inputs.empty() || Outputs.size() < 2)
        return;
    const bool on = ShowStates ? LastDrawn : false;
    const bool inLeft = PinOnLeft(true);
    const int xIn = inLeft ? Body.Left + 14 : Body.Right - 14;
    const int xOut = inLeft ? Body.Right - 14 : Body.Left + 14;
    const int yIn = Inputs[0]->Y;
    DrawTerminal(canvas, xIn, yIn);
    DrawTerminal(canvas, xOut, Outputs[0]->Y);
    DrawTerminal(canvas, xOut, Outputs[1]->Y);
    const int dir = xOut > xIn ? 1 : -1;
    // The index is the reverse of the one in TBTSelectSwitch: on leads to output 0, as in
    // Calculate.
    const int yTarget = Outputs[on ? 0 : 1]->Y;
    UseContactPen(canvas);
    canvas.MoveTo(xIn + 6 * dir, yIn);
    canvas.LineTo(xOut - 6 * dir, yTarget);
    if (IsPushButton())
        DrawCap(canvas, (xIn + xOut) / 2, (yIn + yTarget) / 2, 30);
}
