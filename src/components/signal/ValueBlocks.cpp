/*
 * Blocks that work directly on input and output values, without queues or callbacks. In a step
 * Calculate reads its inputs and writes its outputs at once; only TBTSample carries a value from
 * one step to the next, in Held. TBTFest has no Calculate here and writes its output in SimReset
 * alone. TBTFest and TBTTrigger take record, dialog and hint from TBTSettingBlock, and their
 * FixValue and Threshold are references to its Setting, so there is a single number to keep. The
 * relays share constructor work and drawing through TBTRelayBase.
 */
#include "components/signal/ValueBlocks.h"

#include "components/signal/SignalSupport.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Canvas.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"

#include <QPoint>

namespace {

// A block without front-panel element.
} // namespace

// --- TBTFest ---------------------------------------------------------------------------------

const TComponentDescription TBTFest::Description{
    .Name = "TBTFest", .Prefix = {"FW", "FV", "VF"}, .HelpContext = 18440,
    .TypeName = {"Festwert", "Fixed value", "Valeur fixe"}, .Outputs = {1},
    .OutputNames = "-", .Category = TPaletteCategory::Quellen};

TBTFest::TBTFest() : TBTSettingBlock(Description, 1.0L, TStored::Raw80) {}

void TBTFest::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    SignalSupport::DrawCentredMark(*this, canvas, CenterX(), CenterY() - 32, 30,
                                   SignalSupport::ShortValueText(FixValue));
}

QString TBTFest::SettingCaption() const
{
    return Translate(QStringLiteral("Wert"));
}

void TBTFest::SimReset()
{
    // Replaces the base's reset, which would write 0.0. This is where a changed FixValue reaches
    // the net, so an edit during a run shows there only after the next reset.
    SetOutputValue(0, FixValue);
}

// --- TBTAnalogVgl ----------------------------------------------------------------------------

const TComponentDescription TBTAnalogVgl::Description{
    .Name = "TBTAnalogVgl", .Prefix = {"AVG", "ACP", "CPA"}, .HelpContext = 18430,
    .TypeName = {"Analog-\rVergleicher", "Analogue\rcomparator", "Comparateur\ranalogique"},
    .Caption = {"Vergl.", "Comp.", "Comp."}, .Inputs = {2}, .Outputs = {3},
    .InputNames = "A B", .OutputNames = "A<B A=B A>B",
    .Category = TPaletteCategory::Vergleicher};

TBTAnalogVgl::TBTAnalogVgl()
{
    Describe(Description);
    SignalSupport::MakeBlock(*this, false);
}

void TBTAnalogVgl::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawSymbolCaption(canvas, SymbolCaption(), SymbolColor);
}

void TBTAnalogVgl::Calculate()
{
    // Both inputs are read once, so the three comparisons see the same pair. For ordinary numbers
    // exactly one output is high: A = 2 and B = 3 set "A<B" alone. If either value is NaN, all
    // three comparisons are false and all outputs go low.
    const Extended a = GetInputValue(0);
    const Extended b = GetInputValue(1);
    SetOutputDigital(0, a < b);
    SetOutputDigital(1, a == b);
    SetOutputDigital(2, a > b);
}

void TBTAnalogVgl::SimReset()
{
    for (int i = 0; i < OutputCount; ++i)
        SetOutputValue(i, 0.0L);
}

// --- TBTSample -------------------------------------------------------------------------------

const TComponentDescription TBTSample::Description{
    .Name = "TBTSample", .Prefix = {"S&H"}, .HelpContext = 18425,
    .TypeName = {"Sample & Hold", "Sample & Hold", "Echantilloneur\rbloqueur"},
    .Inputs = {2}, .Outputs = {1}, .InputNames = "E /Hld", .OutputNames = "A",
    .Category = TPaletteCategory::Sonstige};

TBTSample::TBTSample()
{
    Describe(Description);
    SignalSupport::MakeBlock(*this, false);
}

void TBTSample::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawMarkText(canvas, CenterX() - 35, CenterY() - 32, 40, QStringLiteral("S&H"));
    canvas.Brush.Style = Qt::SolidPattern;
}

// Held is described as state under the name "Hold", without an edit row; the block is not editable
// either.
void TBTSample::DescribeSettings(TSettingsFields& fields)
{
    fields.Add(Held).State(QStringLiteral("Hold"), 0);
}

void TBTSample::Calculate()
{
    // Held is updated before it is written out, so "A" follows "E" within the same step. With E =
    // 4 and "/Hld" high, "A" is 4; if "/Hld" then goes low and E becomes 7, "A" stays 4.
    if (GetInputDigital(1))
        Held = GetInputValue(0);
    SetOutputValue(0, Held);
}

void TBTSample::SimReset()
{
    // Held is cleared together with the output; otherwise the first step with "/Hld" low would
    // bring back the old value.
    Held = 0.0L;
    SetOutputValue(0, 0.0L);
}

// --- Relays ----------------------------------------------------------------------------------

TBTRelayBase::TBTRelayBase(const TComponentDescription& description)
{
    Describe(description);
    SignalSupport::MakeBlock(*this, false);
}

void TBTRelayBase::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY();
    SignalSupport::MarkPen(*this, canvas, 3);
    canvas.Rectangle(cx - 20, cy - 54, cx + 20, cy + 26);
    // The thinner pen applies to the contact and the two leads; the box above keeps its width of
    // 3.
    SignalSupport::MarkPen(*this, canvas, 2);
    canvas.Polyline({QPoint(cx - 20, cy + 6), QPoint(cx + 18, cy - 32)});
    canvas.Polyline({QPoint(cx - 30, cy - 14), QPoint(cx - 20, cy - 14)});
    canvas.Polyline({QPoint(cx + 20, cy - 14), QPoint(cx + 30, cy - 14)});
    canvas.Brush.Style = Qt::SolidPattern;
}

const TComponentDescription TBTRelais::Description{
    .Name = "TBTRelais", .Prefix = {"REL"}, .HelpContext = 18420,
    .TypeName = {"Relais\r2 Eingänge", "Relay\r2 Inputs", "Relais\r2 entrées"},
    .Inputs = {3}, .Outputs = {1}, .InputNames = "E0 E1 SEL", .OutputNames = "A",
    .Category = TPaletteCategory::AnalogMultiplexer};

TBTRelais::TBTRelais() : TBTRelayBase(Description) {}

void TBTRelais::Calculate()
{
    // The selected pin number is the input index itself: "SEL" low reads input 0, high reads input
    // 1. The other input is not read.
    SetOutputValue(0, GetInputValue(GetInputDigital(2) ? 1 : 0));
}

const TComponentDescription TBTRelais_2::Description{
    .Name = "TBTRelais_2", .Prefix = {"REL"}, .HelpContext = 18422,
    .TypeName = {"Relais\r2 Ausgänge", "Relay\r2 Outputs", "Relais\r2 sorties"},
    .Inputs = {2}, .Outputs = {2}, .InputNames = "E SEL", .OutputNames = "A1 A0",
    .Category = TPaletteCategory::AnalogMultiplexer};

TBTRelais_2::TBTRelais_2() : TBTRelayBase(Description) {}

void TBTRelais_2::Calculate()
{
    // Both outputs are written in every step, so the one switched away from falls to 0 and does
    // not keep its last value. With E = 5, "SEL" high gives A1 = 5 and A0 = 0. The order of the
    // enum has to match that of OutputNames, where "A1" comes first.
    const Extended e = GetInputValue(0);
    const bool high = GetInputDigital(1);
    SetOutputValue(OutA1, high ? e : 0.0L);
    SetOutputValue(OutA0, high ? 0.0L : e);
}

// --- TBTTrigger ------------------------------------------------------------------------------

const TComponentDescription TBTTrigger::Description{
    .Name = "TBTTrigger", .Prefix = {"TRG"}, .HelpContext = 18415, .TypeName = {"Trigger"},
    .Inputs = {1}, .Outputs = {1}, .InputNames = "E", .OutputNames = "A",
    .Category = TPaletteCategory::Vergleicher};

// A new trigger starts with threshold 0, so its output is high for any input above 0.
TBTTrigger::TBTTrigger() : TBTSettingBlock(Description, 0.0L, TStored::Raw80) {}

void TBTTrigger::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    const int cx = CenterX();
    const int cy = CenterY() - 14;
    SignalSupport::MarkPen(*this, canvas, 2);
    // MarkPen has just switched the fill off, so the brush is set after it; the middle bar is then
    // filled in the mark colour. The two lines join it at its lower left and upper right, which
    // gives the shape of a rising step.
    canvas.Brush.Style = Qt::SolidPattern;
    canvas.Brush.Color = MarkColor();
    canvas.Rectangle(cx - 8, cy - 16, cx + 8, cy + 16);
    canvas.Polyline({QPoint(cx - 24, cy + 16), QPoint(cx - 8, cy + 16)});
    canvas.Polyline({QPoint(cx + 8, cy - 16), QPoint(cx + 24, cy - 16)});
}

QString TBTTrigger::SettingCaption() const
{
    return Translate(QStringLiteral("Schwelle"));
}

void TBTTrigger::Calculate()
{
    // The comparison is strict: with a threshold of 2.5, an input of 2.5 gives low and 2.6 gives
    // high.
    SetOutputDigital(0, GetInputValue(0) > Threshold);
}

void TBTTrigger::SimReset()
{
    SetOutputDigital(0, false);
}
