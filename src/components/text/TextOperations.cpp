#include "components/text/TextOperations.h"

#include "components/core/BlockSupport.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Filer.h"
#include "platform/ValueText.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

namespace {

constexpr int32_t kOperationsHelp = 35010;
constexpr auto kOperationsCategory = TPaletteCategory::Strings;

} // namespace

// --- TBT_Str_Fest ----------------------------------------------------------------------------

const TComponentDescription TBT_Str_Fest::Description{
    .Name = "TBT_Str_Fest", .Prefix = {"$CNST"}, .HelpContext = kOperationsHelp, .TypeName = {"$Const"},
    .Caption = {"CNST"}, .Inputs = {0}, .Outputs = {1}, .OutputNames = "$",
    .Category = kOperationsCategory};

TBT_Str_Fest::TBT_Str_Fest() : TBTTextBlock(Description, true) {}

void TBT_Str_Fest::DescribeSettings(TSettingsFields& fields)
{
    fields.Add(Text, TStreamKind::String).Edit(Translate(QStringLiteral("String")), 200);
}

int TBT_Str_Fest::EditProperties()
{
    return BlockSupport::EditFields(*this);
}

QString TBT_Str_Fest::GetHint() const
{
    return TBTTextBlock::GetHint() + QStringLiteral("\r= \"") + Text + QLatin1Char('"');
}

void TBT_Str_Fest::SimReset()
{
    SetOutputText(0, Text);
}

// --- TBTStrPlus ------------------------------------------------------------------------------

const TComponentDescription TBTStrPlus::Description{
    .Name = "TBTStrPlus", .Prefix = {"$ADD"}, .HelpContext = kOperationsHelp, .TypeName = {"$Add"},
    .Caption = {"ADD"}, .Inputs = {2, 2, 16}, .Outputs = {1}, .InputNames = "$1 $2",
    .OutputNames = "$", .Category = kOperationsCategory};

TBTStrPlus::TBTStrPlus() : TBTTextBlock(Description, true) {}

int TBTStrPlus::EditProperties()
{
    return EditInputCount(*this);
}

void TBTStrPlus::NameInputs()
{
    for (int i = 0; i < InputCount; ++i)
        Inputs[size_t(i)]->SetName(QStringLiteral("$%1").arg(i + 1));
}

void TBTStrPlus::Evaluate()
{
    QString joined;
    for (int i = 0; i < InputCount; ++i)
        joined += GetInputText(i);
    SetOutputText(0, joined);
}

// --- The one-step operations -----------------------------------------------------------------

#define TV_DESCRIBE(Class, prefix, typeName, caption, inputs, outputs, inNames, outNames)      \
    const TComponentDescription Class::Description{                                            \
        .Name = #Class, .Prefix = {prefix}, .HelpContext = kOperationsHelp, .TypeName = typeName,       \
        .Caption = {caption}, .Inputs = {inputs}, .Outputs = {outputs},                        \
        .InputNames = inNames, .OutputNames = outNames, .Category = kOperationsCategory};                \
    Class::Class() : TBTTextBlock(Description, false) {}

TV_DESCRIBE(TBT_Str_Value, "$VAL", {"$Value"}, "VAL", 1, 1, "$", "V")
TV_DESCRIBE(TBTStrCopy, "$C", {"$Copy"}, "COPY", 3, 1, "$ P N", "$")
TV_DESCRIBE(TBTStrReplace, "$RPL", {"$Replace"}, "RPLCE", 5, 1, "$ $Old $New All CS", "$")
TV_DESCRIBE(TBTStrCompare, "$CMP", {"$Compare"}, "CMP", 2, 3, "$A $B", "A>B A=B A<B")
TV_DESCRIBE(TBTStrChr, "$CHR", {"$Character"}, "CHR", 1, 1, "ASC", "$CHR")
TV_DESCRIBE(TBTStrASCII, "$ASC", {"$ASCII"}, "ASC", 1, 1, "$CHR", "ASC")
TV_DESCRIBE(TBTStrInsert, "$INS", {"$Insert"}, "INS", 3, 1, "$ $Ins Pos", "$")
TV_DESCRIBE(TBTStrLength, "$LEN", {"$Length"}, "LEN", 1, 1, "$", "L")
TV_DESCRIBE(TBTStrPos, "$POS", {"$Position"}, "POS", 2, 1, "$M $S", "Pos")
TV_DESCRIBE(TBTStrTrim, "$TRM", {"$Trim"}, "TRIM", 3, 1, "$ L R", "$")
TV_DESCRIBE(TBTStrUpper, "$UPP", {"$Upper"}, "UPP", 2, 1, "$ U/L", "$")
TV_DESCRIBE(TBTStrIndex, "$Idx", {"$Index"}, "INDX", 2, 1, "$ [i]", "$Chr")
TV_DESCRIBE(TBTStrDelete, "$DEL", {"$Delete"}, "DEL", 3, 1, "$ P N", "$")

#undef TV_DESCRIBE

void TBT_Str_Value::Evaluate()
{
    SetOutputValue(0, TextToValue(GetInputText(0)));
}

void TBTStrCopy::Evaluate()
{
    const QString text = GetInputText(0);
    const int p = std::max(GetInputWord(1), 1);
    const int n = GetInputWord(2);
    SetOutputText(0, p > text.size() || n == 0 ? QString() : text.mid(p - 1, n));
}

void TBTStrReplace::Evaluate()
{
    SetOutputText(0, TextRules::Replace(GetInputText(0), GetInputText(1), GetInputText(2),
                             GetInputDigital(3), GetInputDigital(4)));
}

void TBTStrCompare::Evaluate()
{
    const int order = QString::compare(GetInputText(0), GetInputText(1), Qt::CaseSensitive);
    SetOutputDigital(OutputFromTop(0), order < 0);
    SetOutputDigital(OutputFromTop(1), order == 0);
    SetOutputDigital(OutputFromTop(2), order > 0);
}

void TBTStrChr::Evaluate()
{
    SetOutputText(0, TextRules::CharacterOf(GetInputWord(0)));
}

void TBTStrASCII::Evaluate()
{
    SetOutputValue(0, TextRules::CodeOf(GetInputText(0)));
}

void TBTStrInsert::Evaluate()
{
    QString text = GetInputText(0);
    const qsizetype at = std::min<qsizetype>(std::max(GetInputWord(2), 1) - 1, text.size());
    SetOutputText(0, text.insert(at, GetInputText(1)));
}

void TBTStrLength::Evaluate()
{
    SetOutputValue(0, GetInputText(0).size());
}

void TBTStrPos::Evaluate()
{
    const QString sought = GetInputText(1);
    SetOutputValue(0, sought.isEmpty() ? 0 : GetInputText(0).indexOf(sought) + 1);
}

void TBTStrTrim::Evaluate()
{
    SetOutputText(0, TextRules::Trim(GetInputText(0), GetInputDigital(1), GetInputDigital(2)));
}

void TBTStrUpper::Evaluate()
{
    SetOutputText(0, TextRules::ChangeCase(GetInputText(0), GetInputDigital(1)));
}

void TBTStrIndex::Evaluate()
{
    const QString text = GetInputText(0);
    const int i = GetInputWord(1);
    SetOutputText(0, i >= 1 && i <= text.size() ? text.mid(i - 1, 1) : QString());
}

void TBTStrDelete::Evaluate()
{
    QString text = GetInputText(0);
    const int p = GetInputWord(1);
    if (p >= 1 && p <= text.size())
        text.remove(p - 1, GetInputWord(2));
    SetOutputText(0, text);
}
