/*
 * Converts between a value and a binary code over an adjustable range. SimReset derives the size
 * of one code unit from range and width, and both Calculate methods depend on it, so it has to run
 * before the first calculation. Until then Step is 0: the A/D side gives code 0 and the D/A side
 * gives Minimum. The width is not stored separately but is the pin count of the concrete block,
 * reached through Bits and SetBits.
 */
#include "components/analog/Converters.h"

#include "components/core/BlockSupport.h"

#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/Formats.h"
#include "ui/PropertySheet.h"
#include "ui/ShownValue.h"

#include <cmath>

namespace {

// 2^bits - 1, the largest code of the width (bits taken within 0 .. 16).
uint32_t LargestCode(int bits)
{
    // The clamp keeps the shift below 32 bits. Width 8 gives 256 - 1 = 255, width 16 gives 65535,
    // and zero or a negative width gives 0.
    const int b = bits < 0 ? 0 : (bits > TBTConverter::MaxBits ? TBTConverter::MaxBits : bits);
    return (uint32_t(1) << b) - 1u;
}

} // namespace

// --- TBTConverter ----------------------------------------------------------------------------

TBTConverter::TBTConverter(const TComponentDescription& description)
{
    Describe(description);
    SetElementClass(QString());
    Editable = true;
}

void TBTConverter::SimReset()
{
    const uint32_t codes = LargestCode(Bits());
    // Dividing by the largest code rather than the number of codes makes the top code land on
    // Maximum: 0 to 5 over 8 bits gives 5 / 255, so code 255 is 5 again.
    Step = codes == 0 ? 0.0L : (Maximum - Minimum) / Extended(codes);
}

int TBTConverter::EditProperties()
{
    int32_t bits = Bits();
    // A range text the user left as shown keeps the exact value behind it.
    TShown<QString> minText(ValueToText(Minimum));
    TShown<QString> maxText(ValueToText(Maximum));
    const int result = BlockSupport::ShowSettings(*this, [&](TPropScrollbox& sheet) {
        // The width sets the number of pins, so it is offered only while the circuit is at rest.
        // Otherwise bits keeps its present value and SetBits below receives the current width.
        if (!Ctx().SimRunning && !Ctx().RuntimeMode)
            sheet.AddSpinProp(Translate(QStringLiteral("Auflösung")) + QStringLiteral(" [bit]"),
                              bits, MinBits, MaxBits, 64);
        sheet.AddRangeProp(Translate(QStringLiteral("Bereich")) + QStringLiteral(" [min/max]"),
                           minText.Value, maxText.Value);
    });
    if (minText.Changed())
        Minimum = TextToValue(minText.Value);
    if (maxText.Changed())
        Maximum = TextToValue(maxText.Value);
    SetBits(bits);
    return result;
}

QString TBTConverter::GetHint() const
{
    const uint32_t largest = LargestCode(Bits());
    // The upper-casing covers the digits alone, so the closing h stays small: 10 bits end in
    // 03FFh.
    return TGrundBT::GetHint() + QLatin1Char('\r') + ValueToText(Minimum)
           + QStringLiteral(" ... ") + ValueToText(Maximum) + QLatin1Char('\r')
           + QStringLiteral("0000h ... ")
           + QStringLiteral("%1").arg(largest, 4, 16, QLatin1Char('0')).toUpper()
           + QLatin1Char('h');
}

void TBTConverter::DescribeSettings(TSettingsFields& fields)
{
    // Step is left out because SimReset derives it again.
    fields.Add(Minimum, TStreamKind::RawExtended);
    fields.Add(Maximum, TStreamKind::RawExtended);
}

void TBTConverter::PaintSymbol(TCanvas& canvas, const char* text, const char* frenchText)
{
    TGrundBT::Paint(canvas);
    const uint8_t language = Ctx().CurrentLanguage;
    if (language > 2)
        return;
    canvas.Font.setFamily(QStringLiteral("ARIAL"));
    canvas.Font.setItalic(false);
    canvas.Font.setBold(false);
    canvas.SetFontHeight(50);
    canvas.FontColor = MarkColor();
    canvas.TransparentText = true;
    const QString shown = QString::fromLatin1(language == 2 ? frenchText : text);
    // The font is set before this point because TextWidth measures with it.
    const int cx = CenterX();
    const int cy = CenterY();
    canvas.TextOut(cx - canvas.TextWidth(QString::fromLatin1(text)) / 2, cy - 30, shown);
}

// --- TBTADC ----------------------------------------------------------------------------------

const TComponentDescription TBTADC::Description{
    .Name = "TBTADC", .Prefix = {"ADC"}, .HelpContext = 18395,
    .TypeName = {"A/D-Wandler", "ADC", "Convertisseur\rA/N"}, .Inputs = {1},
    .Outputs = {8, MinBits, MaxBits}, .InputNames = "E",
    .Category = TPaletteCategory::ADDAWandler};

TBTADC::TBTADC() : TBTConverter(Description) {}

uint16_t TBTADC::CodeOf(Extended value) const
{
    Extended v = value;
    if (v < Minimum)
        v = Minimum;
    // Written as a negated comparison so that NaN, which fails every ordering test, also ends up
    // at Maximum.
    if (!(v <= Maximum))
        v = Maximum;
    if (Step == 0.0L)
        return 0;
    const Extended units = (v - Minimum) / Step;
    if (!std::isfinite(units))
        return 0;
    // With 0 to 5 over 8 bits, input 1 is 1 / (5 / 255) = 51 units, hence code 33h.
    return uint16_t(RoundHalfEven(units) & 0xFFFF);
}

void TBTADC::Calculate()
{
    const uint16_t code = CodeOf(GetInputValue(0));
    const int bits = OutputCount;
    // Bit k goes to output bits - 1 - k. Code 33h on 8 outputs raises outputs 2, 3, 6 and 7. The
    // test k < 16 comes first, so a shift beyond the code's width is not evaluated.
    for (int k = 0; k < bits; ++k)
        SetOutputDigital(bits - 1 - k, k < 16 && ((code >> k) & 1u) != 0);
}

void TBTADC::NameOutputs()
{
    const size_t bits = Outputs.size();
    // Must match the bit order in Calculate: with 8 outputs the first is D7 and the last D0.
    for (size_t j = 0; j < bits; ++j)
        Outputs[j]->SetName(QStringLiteral("D") + QString::number(bits - 1 - j));
}

void TBTADC::Paint(TCanvas& canvas)
{
    PaintSymbol(canvas, "A/D", "A/N");
}

// --- TBTDAC ----------------------------------------------------------------------------------

const TComponentDescription TBTDAC::Description{
    .Name = "TBTDAC", .Prefix = {"DAC"}, .HelpContext = 18400,
    .TypeName = {"D/A-Wandler", "DAC", "Convertisseur\rN/A"}, .Inputs = {8, MinBits, MaxBits},
    .Outputs = {1}, .InputNames = "D0..15", .OutputNames = "A",
    .Category = TPaletteCategory::ADDAWandler};

TBTDAC::TBTDAC() : TBTConverter(Description) {}

void TBTDAC::Calculate()
{
    uint32_t code = 0;
    const int bits = InputCount < MaxBits ? InputCount : MaxBits;
    for (int i = 0; i < bits; ++i) {
        // The order is the reverse of the A/D block: input 0 carries the lowest bit here.
        if (GetInputDigital(i))
            code |= uint32_t(1) << i;
    }
    // Inverse of CodeOf: code 51 over 0 to 5 with 8 bits gives 51 * 5 / 255 = 1.
    SetOutputValue(0, Extended(code & 0xFFFFu) * Step + Minimum);
}

void TBTDAC::Paint(TCanvas& canvas)
{
    PaintSymbol(canvas, "D/A", "N/A");
}
