/*
 * Builds the pins of two bus parts from a width index and computes their outputs in each step. The
 * width is not stored on its own: WidthIndex derives the index from the present input count, the
 * dialog offers it for change, and SetWidth turns it back into pin counts and names. Calculate
 * then works from the live pin counts, which is why CheckStoredPins refuses stored counts that fit
 * no width. The decoder's range passes through the dialog as text, written by Hex4 and read back
 * by HexTextToWord.
 */
#include "components/digital/BusDriver.h"

#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QStringList>

namespace {

// The position in this table is the width index used by SetWidth and the dialog row, so WidthItems
// has to list the same widths in the same order.
constexpr int WidthBits[] = {2, 4, 8, 16};

// Lines of width index 0 .. 3; any other index counts as 2 (8 lines).
int BitsOf(int index)
{
    return (index >= 0 && index <= 3) ? WidthBits[index] : WidthBits[2];
}

// Width index of a line count; -1 when it is none of the four widths.
int IndexOfBits(int bits)
{
    for (int i = 0; i < 4; ++i) {
        if (WidthBits[i] == bits)
            return i;
    }
    return -1;
}

// Width index of a line count; 2 (8 lines) when it is none of the four widths.
int WidthIndexOf(int bits)
{
    const int index = IndexOfBits(bits);
    return index < 0 ? 2 : index;
}

// Refuses a stored line count that is none of the four widths, with the stream's count error.
void CheckWidth(int32_t bits, const char* what)
{
    // No count lies between 0 and -1, so this range makes CheckCount refuse whatever value it is
    // given.
    if (IndexOfBits(bits) < 0)
        TReader::CheckCount(bits, 0, -1, what);
}

QStringList WidthItems()
{
    return {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("16")};
}

// At least four upper-case hexadecimal digits (255 gives 00FF).
QString Hex4(int32_t value)
{
    // The cast makes a negative value print as its 32-bit pattern, so -1 gives FFFFFFFF and no
    // minus sign. Padding never shortens a longer text.
    return QString::number(static_cast<uint32_t>(value), 16).toUpper().rightJustified(4, u'0');
}

} // namespace

uint16_t HexTextToWord(const QString& text)
{
    // Upper case first, so that only A to F need testing below.
    const QString t = text.toUpper();
    uint32_t value = 0;
    uint32_t weight = 1;
    // Runs from the last character leftwards with weights 1, 16, 256 and 4096, so the sum cannot
    // exceed 65535. "1x3" gives 256 + 0 + 3 = 259, and of "12345" only "2345" is read.
    for (qsizetype i = t.size() - 1; i >= 0 && i >= t.size() - 4; --i, weight *= 16) {
        const QChar c = t.at(i);
        uint32_t digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        value += digit * weight;
    }
    return static_cast<uint16_t>(value);
}

// --- TBTBustreiber ---------------------------------------------------------------------------

const TComponentDescription TBTBustreiber::Description{
    .Name = "TBTBustreiber", .Prefix = {"DBus"}, .HelpContext = 18360,
    .TypeName = {"Bustreiber\rdigital", "Digital bus\rdriver", "Driver\rbus digital"},
    .Caption = {"DBus"}, .Inputs = {9, 3, 17}, .Outputs = {8, 2, 16},
    .Category = TPaletteCategory::Diverses};

TBTBustreiber::TBTBustreiber()
{
    Describe(Description);
    SetElementClass(QString());
    Editable = true;
}

void TBTBustreiber::SetWidth(int index)
{
    const int bits = BitsOf(index);
    // The counts come first because the naming methods work from InputCount and OutputCount. Index
    // 1 gives 4 lines: 5 inputs, the last being EN, and 4 outputs.
    SetInputCount(bits + 1);
    SetOutputCount(bits);
    NameInputs();
    NameOutputs();
}

int TBTBustreiber::WidthIndex() const
{
    return WidthIndexOf(InputCount - 1);
}

void TBTBustreiber::NameInputs()
{
    const int bits = InputCount - 1;
    // With a count that fits no width the data pins keep their names, but the last input still
    // becomes EN.
    if (IndexOfBits(bits) >= 0) {
        for (int i = 0; i < bits; ++i)
            Inputs[i]->SetName(QStringLiteral("D") + QString::number(i));
    }
    if (InputCount > 0)
        Inputs[InputCount - 1]->SetName(QStringLiteral("EN"));
}

void TBTBustreiber::NameOutputs()
{
    if (IndexOfBits(OutputCount) < 0)
        return;
    // Outputs run from the highest line down: with 8 of them, output 0 is D7 and output 7 is D0.
    for (int j = 0; j < OutputCount; ++j)
        Outputs[j]->SetName(QStringLiteral("D") + QString::number(OutputCount - 1 - j));
}

void TBTBustreiber::DriveLow()
{
    // Writing each output's own inversion flag lands on 0.0 V after the pin's inversion.
    for (int j = 0; j < OutputCount; ++j)
        SetOutputDigital(j, Outputs[j]->Inverted());
}

void TBTBustreiber::SimReset()
{
    DriveLow();
}

void TBTBustreiber::Calculate()
{
    const int bits = OutputCount;
    // While EN reads low the data inputs are not looked at.
    if (!GetInputDigital(InputCount - 1)) {
        DriveLow();
        return;
    }
    // Inputs ascend and outputs descend, so the index is mirrored: with 8 lines output 0 (D7)
    // takes input 7 (D7).
    for (int j = 0; j < bits; ++j)
        SetOutputDigital(j, GetInputDigital(bits - 1 - j));
}

void TBTBustreiber::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawSymbolCaption(canvas, SymbolCaption(), 0);
}

int TBTBustreiber::EditProperties()
{
    const QStringList items = WidthItems();
    TDefault_Dlg& dlg = Default_Dlg(GetTypeName(), HelpContext);
    int32_t index = WidthIndex();
    dlg.PropScrollbox->AddComboProp(Translate(QStringLiteral("Kanäle")), index, items, 64);
    const int result = dlg.Execute();
    // The row works on the local index, so the pins can be rebuilt only after Execute has
    // returned.
    SetWidth(index);
    return result;
}

void TBTBustreiber::CheckStoredPins(int32_t inputs, int32_t outputs) const
{
    // Outputs are checked first, so the exact input count demanded next is built on a known width:
    // 8 outputs require 9 inputs.
    CheckWidth(outputs, "OutputCount");
    TReader::CheckCount(inputs, outputs + 1, outputs + 1, "InputCount");
}

// --- TBTAdressdekoder ------------------------------------------------------------------------

const TComponentDescription TBTAdressdekoder::Description{
    .Name = "TBTAdressdekoder", .Prefix = {"ADEC"}, .HelpContext = 18365,
    .TypeName = {"Adressdekoder", "Address decoder", "Décodeur\rd´adresses"},
    .Caption = {"ADEC"}, .Inputs = {8, 2, 16}, .Outputs = {1}, .InputNames = "A0..15",
    .OutputNames = "CS", .Category = TPaletteCategory::Dekoder};

TBTAdressdekoder::TBTAdressdekoder()
{
    Describe(Description);
    SetElementClass(QString());
    Editable = true;
}

void TBTAdressdekoder::SetWidth(int index)
{
    SetInputCount(BitsOf(index));
    SetOutputCount(1);
    NameInputs();
    NameOutputs();
}

int TBTAdressdekoder::WidthIndex() const
{
    return WidthIndexOf(InputCount);
}

void TBTAdressdekoder::Calculate()
{
    // Input i supplies bit i. With at most 16 address lines the value stays within 0 .. 65535, so
    // the signed comparison below is exact.
    int32_t address = 0;
    for (int i = 0; i < InputCount; ++i) {
        if (GetInputDigital(i))
            address |= int32_t(1) << i;
    }
    // Both bounds belong to the range, so equal bounds select a single address. With RangeLow
    // above RangeHigh no address fits and the output is written low.
    SetOutputDigital(0, RangeLow <= address && address <= RangeHigh);
}

void TBTAdressdekoder::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    DrawSymbolCaption(canvas, SymbolCaption(), 0);
}

int TBTAdressdekoder::EditProperties()
{
    const QStringList items = WidthItems();
    TDefault_Dlg& dlg = Default_Dlg(GetLabel(), HelpContext);
    int32_t index = WidthIndex();
    // The width row is offered only outside a run and outside runtime mode. Otherwise index keeps
    // the present width, and SetWidth below is called with the same count.
    const bool editing = !Ctx().SimRunning && !Ctx().RuntimeMode;
    if (editing)
        dlg.PropScrollbox->AddComboProp(Translate(QStringLiteral("Eingänge")), index, items, 64);
    QString low = Hex4(RangeLow);
    QString high = Hex4(RangeHigh);
    dlg.PropScrollbox->AddRangeProp(Translate(QStringLiteral("Adressbereich"))
                                        + QStringLiteral(" [hex]"),
                                    low, high, 4);
    const int result = dlg.ExecuteWithOptions(*this);
    SetWidth(index);
    RangeLow = HexTextToWord(low);
    RangeHigh = HexTextToWord(high);
    return result;
}

void TBTAdressdekoder::DescribeSettings(TSettingsFields& fields)
{
    fields.Add(RangeLow, TStreamKind::RawInt32);
    fields.Add(RangeHigh, TStreamKind::RawInt32);
}

void TBTAdressdekoder::CheckStoredPins(int32_t inputs, int32_t outputs) const
{
    CheckWidth(inputs, "InputCount");
    TGrundBT::CheckStoredPins(inputs, outputs);
}

// Puts the range on a line of its own: bounds 256 and 511 show as "h0100 - h01FF".
QString TBTAdressdekoder::GetHint() const
{
    return TGrundBT::GetHint() + QStringLiteral("\rh") + Hex4(RangeLow) + QStringLiteral(" - h")
           + Hex4(RangeHigh);
}
