/*
 * Ties each sample-time entry's caption to its time in seconds and carries the chosen entry
 * between member pair, stream and dialog. One table, built on first use, serves every lookup.
 * TSampleTime holds the index and the time side by side: SetIndex changes both together, while
 * Read may keep a stored time and repair only the index. Field wraps the same Write, Read and row
 * functions for a component's field list.
 */
#include "components/analog/SampleTime.h"

#include "core/model/FormatVersion.h"
#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <cmath>
#include <memory>

namespace {

// The stored 48-bit form of each entry; the times are these values, so that a setting read
// from a file compares equal with the list.
constexpr uint8_t kStored[SampleTimes::Count][6] = {
    {0x81, 0x00, 0x00, 0x00, 0x00, 0x80}, // -1 (every step)
    {0x77, 0x8D, 0x97, 0x6E, 0x12, 0x03}, // 0.001
    {0x78, 0x8D, 0x97, 0x6E, 0x12, 0x03}, // 0.002
    {0x79, 0x71, 0x3D, 0x0A, 0xD7, 0x23}, // 0.005
    {0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23}, // 0.01
    {0x7B, 0x71, 0x3D, 0x0A, 0xD7, 0x23}, // 0.02
    {0x7C, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}, // 0.05
    {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}, // 0.1
    {0x7E, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}, // 0.2
    {0x80, 0x00, 0x00, 0x00, 0x00, 0x00}, // 0.5
    {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}, // 1
    {0x82, 0x00, 0x00, 0x00, 0x00, 0x00}, // 2
    {0x83, 0x00, 0x00, 0x00, 0x00, 0x20}, // 5
    {0x84, 0x00, 0x00, 0x00, 0x00, 0x20}, // 10
    {0x85, 0x00, 0x00, 0x00, 0x00, 0x70}, // 30
    {0x86, 0x00, 0x00, 0x00, 0x00, 0x70}, // 60
    {0x87, 0x00, 0x00, 0x00, 0x00, 0x70}, // 120
    {0x89, 0x00, 0x00, 0x00, 0x00, 0x16}, // 300
    {0x8A, 0x00, 0x00, 0x00, 0x00, 0x16}, // 600
    {0x8B, 0x00, 0x00, 0x00, 0x00, 0x16}, // 1200
    {0x8B, 0x00, 0x00, 0x00, 0x00, 0x61}, // 1800
};

// Captions and times are matched by position alone, so entry i of captions must describe entry i
// of kStored. A new entry has to go into both lists at the same place, with Count raised.
struct TTable {
    QStringList captions;
    double seconds[SampleTimes::Count];
    TTable()
    {
        captions = QStringList{
            QStringLiteral("Max"),    QStringLiteral("1 ms"),   QStringLiteral("2 ms"),
            QStringLiteral("5 ms"),   QStringLiteral("10 ms"),  QStringLiteral("20 ms"),
            QStringLiteral("50 ms"),  QStringLiteral("100 ms"), QStringLiteral("200 ms"),
            QStringLiteral("500 ms"), QStringLiteral("1 s"),    QStringLiteral("2 s"),
            QStringLiteral("5 s"),    QStringLiteral("10 s"),   QStringLiteral("30 s"),
            QStringLiteral("1 min"),  QStringLiteral("2 min"),  QStringLiteral("5 min"),
            QStringLiteral("10 min"), QStringLiteral("20 min"), QStringLiteral("30 min"),
        };
        for (int i = 0; i < SampleTimes::Count; ++i)
            seconds[i] = DecodeReal48(kStored[i]);
    }
};

const TTable& Table()
{
    // Built at the first call and shared by all later callers, so the references that Captions
    // hands out stay valid until the program ends.
    static const TTable table;
    return table;
}

// Files before the front-panel pages numbered the list from "100 ms".
constexpr int kOldListOffset = 7;

// The entry whose time is nearest to seconds; a time of 0 or less is "Max".
int16_t NearestEntry(double seconds)
{
    // The negated test also sends a time that is no number to "Max".
    if (!(seconds > 0.0))
        return 0;
    // The search starts at entry 1 because entry 0 holds -1, a marker and not a duration. A time
    // of 7 s is 2 away from "5 s" and 3 away from "10 s", so entry 12 wins. The strict comparison
    // keeps the shorter time on a tie: 7.5 s also gives entry 12.
    int16_t best = 1;
    for (int i = 2; i < SampleTimes::Count; ++i) {
        if (std::fabs(Table().seconds[i] - seconds) < std::fabs(Table().seconds[best] - seconds))
            best = static_cast<int16_t>(i);
    }
    return best;
}

} // namespace

namespace SampleTimes {

const QStringList& Captions()
{
    return Table().captions;
}

double Seconds(int index)
{
    return IsValidIndex(index) ? Table().seconds[index] : Table().seconds[0];
}

bool IsValidIndex(int index)
{
    return index >= 0 && index < Count;
}

} // namespace SampleTimes

void TSampleTime::SetIndex(int index)
{
    // A drop-down without a choice can hand in -1; index and time then both stay, so they never
    // drift apart here.
    if (!SampleTimes::IsValidIndex(index))
        return;
    SampleIndex = static_cast<int16_t>(index);
    SampleTime = SampleTimes::Seconds(index);
}

void TSampleTime::Write(TWriter& writer) const
{
    // Read takes time and index in this same order; changing it would break stored files.
    writer.WriteRawReal48(SampleTime);
    writer.WriteRawInt16(SampleIndex);
}

void TSampleTime::Read(TReader& reader, uint8_t version)
{
    SampleTime = reader.ReadRawReal48();
    int index = reader.ReadRawInt16();
    // In old files index 0 meant "100 ms", which is entry 7 now. The shift comes before the range
    // check, so that the check sees the present numbering.
    if (version < FormatVersion::kPanelPages)
        index += kOldListOffset;
    SampleIndex = SampleTimes::IsValidIndex(index) ? static_cast<int16_t>(index)
                                                   : NearestEntry(SampleTime);
}

void TSampleTime::Read(TReader& reader)
{
    // Passing kPanelPages makes the version test false, so the index is taken without the shift.
    Read(reader, FormatVersion::kPanelPages);
}

void TSampleTime::AddRow(TPropScrollbox& sheet, int32_t& itemIndex)
{
    sheet.AddComboProp(Translate(QStringLiteral("Abtastrate")), itemIndex,
                       SampleTimes::Captions(), 64);
}

TSettingsRecord TSampleTime::Field(bool versioned)
{
    // AddRows and TakeRows share this index, so the dialog row has a place to write to that
    // outlives either call. The lambdas also hold this, so the record must not be used after its
    // TSampleTime is gone.
    auto index = std::make_shared<int32_t>(SampleIndex);
    return {.Write = [this](TWriter& writer) { Write(writer); },
            .Read = [this, versioned](TReader& reader, uint8_t version) {
                if (versioned)
                    Read(reader, version);
                else
                    Read(reader);
            },
            .AddRows = [this, index](TPropScrollbox& sheet) {
                *index = BeginEdit();
                AddRow(sheet, *index);
            },
            .TakeRows = [this, index] { EndEdit(*index); }};
}
