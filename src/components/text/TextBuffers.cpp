/*
 * Implements the text blocks that store or select text. The buffer and the hold carry text from
 * step to step, so they replace Calculate itself and save their text to the component state; on
 * loading they put it back on their outputs. The multiplexer depends on its inputs alone and
 * therefore works through Evaluate, with its pin count as the single record of its size.
 */
#include "components/text/TextBuffers.h"

#include "core/model/Translator.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <algorithm>
#include <array>

namespace {

constexpr int32_t kBuffersHelp = 35010;
constexpr auto kBuffersCategory = TPaletteCategory::Strings;
// Inputs of the multiplexer sizes: "EN", the select inputs and the data inputs.
constexpr std::array<int32_t, 4> kMuxInputs = {4, 7, 12, 21};

} // namespace

// --- TBTStrBuffer ----------------------------------------------------------------------------

const TComponentDescription TBTStrBuffer::Description{
    .Name = "TBTStrBuffer", .Prefix = {"$BUF"}, .HelpContext = kBuffersHelp, .TypeName = {"$Buffer"},
    .Caption = {"BUFFER"}, .Inputs = {5}, .Outputs = {2}, .InputNames = "$ |W |R /CLR N",
    .OutputNames = "$Buf $Data", .Category = kBuffersCategory};

TBTStrBuffer::TBTStrBuffer() : TBTTextBlock(Description, false) {}

void TBTStrBuffer::SaveSettings(TIniFile& ini, const QString& section)
{
    ini.WriteString(StateSection(section), QStringLiteral("Buffer"), Buffer);
    ini.WriteString(StateSection(section), QStringLiteral("Data"), Data);
}

// An entry absent from the state reads as an empty text. The outputs are set here so that they
// show the restored texts before the next step.
bool TBTStrBuffer::LoadSettings(TIniFile& ini, const QString& section, bool)
{
    Buffer = ini.ReadString(StateSection(section), QStringLiteral("Buffer"), QString());
    Data = ini.ReadString(StateSection(section), QStringLiteral("Data"), QString());
    SetOutputText(OutBuffer, Buffer);
    SetOutputText(OutData, Data);
    return true;
}

void TBTStrBuffer::Calculate()
{
    const bool write = GetInputDigital(InWrite);
    const bool read = GetInputDigital(InRead);
    const int count = GetInputWord(InCount);
    // A low "/CLR" wins over both edges: nothing is appended or taken out in that step.
    if (!GetInputDigital(InClear)) {
        SimReset();
        return;
    }
    // Text is added when the level returns to low, and the input is read at that moment. A rise
    // only updates m_lastWrite.
    if (write != m_lastWrite) {
        m_lastWrite = write;
        if (!write)
            Buffer += GetInputText(InText);
    }
    // Reading comes after writing, so when both inputs fall in the same step the new text can
    // already be taken out.
    if (read != m_lastRead) {
        m_lastRead = read;
        if (!read) {
            // With "ABCDE" in the buffer and N = 2, Data becomes "AB" and "CDE" remains. If N
            // exceeds the length, left returns the whole text; removing Data.size() characters
            // then empties the buffer.
            Data = Buffer.left(count);
            Buffer.remove(0, Data.size());
            SetOutputText(OutData, Data);
        }
    }
    WriteText(OutBuffer, Buffer);
}

// Also serves as the clear action of Calculate. Both remembered levels become low, so an input
// still high afterwards counts as a new rise and acts when it falls.
void TBTStrBuffer::SimReset()
{
    Buffer.clear();
    Data.clear();
    m_lastWrite = false;
    m_lastRead = false;
    SetOutputText(OutData, QString());
    SetOutputText(OutBuffer, QString());
}

// --- TBTStrMux -------------------------------------------------------------------------------

const TComponentDescription TBTStrMux::Description{
    .Name = "TBTStrMux", .Prefix = {"$MUX"}, .HelpContext = kBuffersHelp,
    .TypeName = {"$Multiplexer", "$Multiplexer", "$Multipléxeur"}, .Caption = {"MUX"},
    .Inputs = {4, 4, 21}, .Outputs = {1}, .InputNames = "EN S0 $0 $1", .OutputNames = "$",
    .Category = kBuffersCategory};

TBTStrMux::TBTStrMux() : TBTTextBlock(Description, true) {}

// The input count is 1 + selects + 2^selects, with selects = size + 1: size 2 has 3 select and 8
// data inputs, 12 in all. A count outside the table reads as size 0.
int32_t TBTStrMux::Size() const
{
    for (int32_t size = 0; size < int32_t(kMuxInputs.size()); ++size)
        if (InputCount == kMuxInputs[size_t(size)])
            return size;
    return 0;
}

void TBTStrMux::SetSize(int32_t size)
{
    SetOutputCount(1);
    SetInputCount(kMuxInputs[size_t(std::clamp(size, 0, 3))]);
}

// Only the four table counts are accepted. Any other is handed to CheckCount with the range 0 ..
// -1, which contains no number.
void TBTStrMux::CheckStoredPins(int32_t inputs, int32_t outputs) const
{
    if (std::find(kMuxInputs.begin(), kMuxInputs.end(), inputs) == kMuxInputs.end())
        TReader::CheckCount(inputs, 0, -1, "InputCount");
    TReader::CheckCount(outputs, 1, 1, "OutputCount");
}

// The order must match the indexes Evaluate computes. Size 1 gives EN, S0, S1, $0, $1, $2, $3.
void TBTStrMux::NameInputs()
{
    const int selects = Size() + 1;
    QStringList names{QStringLiteral("EN")};
    for (int s = 0; s < selects; ++s)
        names << QStringLiteral("S%1").arg(s);
    for (int k = 0; k < (1 << selects); ++k)
        names << QStringLiteral("$%1").arg(k);
    NamePins(Inputs, names);
}

int TBTStrMux::EditProperties()
{
    TDefault_Dlg& dialog = Default_Dlg(Prefix(), HelpContext);
    int32_t size = Size();
    dialog.PropScrollbox->AddComboProp(Translate(QStringLiteral("Kanäle")), size,
                                       {QStringLiteral("2"), QStringLiteral("4"),
                                        QStringLiteral("8"), QStringLiteral("16")},
                                       64);
    const int result = dialog.Execute();
    // The list index is the size itself. SetSize runs whatever Execute returned.
    SetSize(size);
    return result;
}

void TBTStrMux::Evaluate()
{
    if (!GetInputDigital(0)) {
        SetOutputText(0, QString());
        return;
    }
    // S0 is the lowest bit. With 4 channels, S0 low and S1 high, channel is 2 and the text comes
    // from input 1 + 2 + 2 = 5, which is "$2".
    const int selects = Size() + 1;
    int channel = 0;
    for (int s = 0; s < selects; ++s)
        if (GetInputDigital(1 + s))
            channel |= 1 << s;
    SetOutputText(0, GetInputText(1 + selects + channel));
}

// If the last evaluation wrote a text, the emptied output no longer matches the kept reading, so
// the next Calculate evaluates even with unchanged inputs.
void TBTStrMux::SimReset()
{
    SetOutputText(0, QString());
}

// --- TBTStrHold ------------------------------------------------------------------------------

const TComponentDescription TBTStrHold::Description{
    .Name = "TBTStrHold", .Prefix = {"$HLD"}, .HelpContext = kBuffersHelp, .TypeName = {"$Hold"},
    .Caption = {"HOLD"}, .Inputs = {2}, .Outputs = {1}, .InputNames = "$ /Hld",
    .OutputNames = "$", .Category = kBuffersCategory};

TBTStrHold::TBTStrHold() : TBTTextBlock(Description, false) {}

void TBTStrHold::SaveSettings(TIniFile& ini, const QString& section)
{
    ini.WriteString(StateSection(section), QStringLiteral("Hold"), Held);
}

bool TBTStrHold::LoadSettings(TIniFile& ini, const QString& section, bool)
{
    Held = ini.ReadString(StateSection(section), QStringLiteral("Hold"), QString());
    SetOutputText(0, Held);
    return true;
}

void TBTStrHold::Calculate()
{
    if (GetInputDigital(1))
        Held = m_inputText.Of(*this, 0);
    // Written in both states, so a low "/Hld" keeps putting the held text on the output.
    WriteText(0, Held);
}

// Held must be cleared too, or the next step with "/Hld" low would bring the old text back.
void TBTStrHold::SimReset()
{
    Held.clear();
    SetOutputText(0, QString());
}
