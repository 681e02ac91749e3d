/*
 * Keeps one table of input ranges that feeds both the settings list and the pin limits, so a
 * position in the list is also the range number; adding pins puts them back to -10 .. 10, so a
 * range has to be set afterwards.
 */
#include "hardware/kolter/KolterRanges.h"

#include "hardware/framework/device/IoPort.h"
#include "platform/Context.h"

namespace {

struct TRange {
    const char* text;
    Extended min, max;
};

constexpr TRange kRanges[] = {
    {"+/- 10,0 V", -10.0L, 10.0L}, {"0...10,0 V", 0.0L, 10.0L}, {"+/-  5,0 V", -5.0L, 5.0L},
    {"0 .. 5,0 V", 0.0L, 5.0L},    {"0 .. 2,5 V", 0.0L, 2.5L},  {"0 .. 25 mA (Shunt)", 0.0L, 25.0L},
};

} // namespace

const QStringList& KolterRangeList()
{
    static const QStringList list = [] {
        QStringList texts;
        for (const TRange& range : kRanges)
            texts << QString::fromLatin1(range.text);
        return texts;
    }();
    return list;
}

void AddKolterAnalogPins(TIOPort& port)
{
    port.ClearPins();
    const QString analog = Lang3Q("Analog ", "Analogue ", "Analogique ");
    for (int n = 0; n < 16; ++n)
        port.AddPin(analog + QString::number(n), QStringLiteral("A%1").arg(n), -10.0L, 10.0L,
                    false);
}

void SetKolterRange(TIOPort& port, int r)
{
    // Numbers outside 0 .. 5 take row 0, so -1 and 6 both give -10 .. 10. The bound 6 is the row
    // count of kRanges.
    const TRange& range = kRanges[r >= 0 && r < 6 ? r : 0];
    for (auto& pin : port.Pins) {
        pin->Min = range.min;
        pin->Max = range.max;
        pin->RawMin = 0;
        pin->RawMax = 65535;
    }
}
