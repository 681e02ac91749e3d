/*
 * Turns a number into text by a configurable format, and splits a text over several outputs at a
 * separator. Both blocks do their work in Evaluate, which the base class skips while pins and
 * settings are unchanged; each therefore keeps a copy of the settings it last used.
 */
#include "components/text/TextFormat.h"

#include "components/core/BlockSupport.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

namespace {

constexpr int32_t kFormatHelp = 35010;

} // namespace

// --- TBTStrFormat ----------------------------------------------------------------------------

const TComponentDescription TBTStrFormat::Description{
    .Name = "TBTStrFormat", .Prefix = {"$FMT"}, .HelpContext = kFormatHelp, .TypeName = {"$Format"},
    .Caption = {"FMT"}, .Inputs = {1}, .Outputs = {1}, .InputNames = "V", .OutputNames = "$",
    .Category = TPaletteCategory::Strings};

TBTStrFormat::TBTStrFormat() : TBTTextBlock(Description, true) {}

void TBTStrFormat::DescribeSettings(TSettingsFields& fields)
{
    fields.Add(BlockSupport::FormatField(Format, Translate(QStringLiteral("Format"))));
}

int TBTStrFormat::EditProperties()
{
    return BlockSupport::EditFields(*this);
}

// Compares field by field, so a format field added later must be added here too, or changing it
// would not refresh the output.
bool TBTStrFormat::SettingsKept() const
{
    const TFormat& k = m_keptFormat;
    return Format.Options == k.Options && Format.Digits == k.Digits
           && Format.Decimals == k.Decimals && Format.ShowPlus == k.ShowPlus
           && Format.Prefix == k.Prefix && Format.Suffix == k.Suffix;
}

void TBTStrFormat::Evaluate()
{
    SetOutputText(0, Format.FormatValue(static_cast<double>(GetInputValue(0))));
}

// --- TBTStrParts -----------------------------------------------------------------------------

const TComponentDescription TBTStrParts::Description{
    .Name = "TBTStrParts", .Prefix = {"$Part"}, .HelpContext = kFormatHelp, .TypeName = {"$Part"},
    .Caption = {"PART"}, .Inputs = {1}, .Outputs = {4, 2, 16}, .InputNames = "$",
    .OutputNames = "$4 $3 $2 $1", .Category = TPaletteCategory::Strings};

TBTStrParts::TBTStrParts() : TBTTextBlock(Description, true) {}

void TBTStrParts::WriteData(TWriter& writer)
{
    TBTTextBlock::WriteData(writer);
    writer.WriteInteger(Separator);
}

// Must read in the order WriteData writes: base data, then the separator. The mask keeps the code
// in 0 .. 255, as 315 becomes 59.
void TBTStrParts::ReadData(TReader& reader, uint8_t version)
{
    TBTTextBlock::ReadData(reader, version);
    Separator = reader.ReadInteger() & 0xFF;
}

// Outputs are listed from the bottom up: with 4 outputs, "$1" goes to index 3 and "$4" to index 0.
void TBTStrParts::NameOutputs()
{
    for (int k = 0; k < OutputCount; ++k)
        Outputs[size_t(OutputFromTop(k))]->SetName(QStringLiteral("$%1").arg(k + 1));
}

int TBTStrParts::EditProperties()
{
    QStringList separators;
    // The list position equals the character code, so entry 59 reads "$3B - ;". toUpper acts
    // before the character is appended and leaves its case alone.
    for (int c = 0; c < 256; ++c)
        separators << QStringLiteral("$%1 - ").arg(c, 2, 16, QLatin1Char('0')).toUpper()
                          + TextRules::CharacterOf(c);
    QStringList counts;
    for (int n = 2; n <= 16; ++n)
        counts << QString::number(n);
    int32_t separator = Separator;
    // List position 0 stands for 2 outputs, hence the 2 taken off here and added back below.
    int32_t outputs = OutputCount - 2;
    const int result = BlockSupport::ShowSettings(*this, [&](TPropScrollbox& sheet) {
        // Wider than the count row, so that "$3B - ;" shows whole.
        sheet.AddComboProp(Translate(QStringLiteral("Trennzeichen")), separator, separators, 90);
        // During a run the count row is left out; outputs then keeps its value and SetOutputCount
        // receives the present count.
        if (!Ctx().SimRunning && !Ctx().RuntimeMode)
            sheet.AddComboProp(Translate(QStringLiteral("Ausgänge")), outputs, counts, 64);
    });
    Separator = std::clamp(separator, 0, 255);
    SetOutputCount(std::clamp(outputs, 0, 14) + 2);
    return result;
}

void TBTStrParts::Evaluate()
{
    // CharacterOf always gives one character, so at(0) is valid even for code 0. With 4 outputs,
    // "a;b;c" puts "a", "b" and "c" on "$1" to "$3" and empties "$4".
    const QStringList parts =
        TextRules::Split(GetInputText(0), TextRules::CharacterOf(Separator).at(0), OutputCount);
    for (int k = 0; k < OutputCount; ++k)
        SetOutputText(OutputFromTop(k), parts[k]);
}
