#pragma once
// Support shared by the blocks of many families: seconds and sample grids on the step clock,
// the settings dialog with the component's option rows, and the rows of its field list.

#include "platform/Context.h"
#include "platform/Types.h"

#include <QString>
#include <cstdint>
#include <functional>

class TFormat;
class TIOBauteil;
class TPropScrollbox;
struct TSettingsRecord;

namespace BlockSupport {
// Seconds from the clock reading `since` to `now`.
inline Extended SecondsBetween(int64_t since, int64_t now)
{
    return static_cast<Extended>(now - since) / static_cast<Extended>(Ctx().PerfFrequency);
}
// Clock ticks of a sample time, for moving a sample grid on.
inline int64_t TicksOf(Extended seconds)
{
    return RoundHalfEven(seconds * static_cast<Extended>(Ctx().PerfFrequency));
}
// True when the sample time ts has passed since the clock reading `since`. Compared in clock
// ticks: the time is stored as a double and elapsed seconds are long double, so a step that
// lands exactly on the grid would otherwise depend on how exactly ts is held in binary.
inline bool SampleTimeElapsed(int64_t since, int64_t now, Extended ts)
{
    return now - since >= TicksOf(ts);
}
// The settings dialog: caption = label, the component's help context, the rows that
// addRows adds, then the option rows (name, adjustable at run time) while no run is active.
// Label and option are taken back after the dialog; returns the modal result.
int ShowSettings(TIOBauteil& component, const std::function<void(TPropScrollbox&)>& addRows);
// ShowSettings with the rows of the component's fields, taken back whatever the result.
int EditFields(TIOBauteil& component);
// A number format as a part of the record, with its format row under caption when one is
// given (the row edits the format itself).
TSettingsRecord FormatField(TFormat& format, const QString& caption = QString());
} // namespace BlockSupport
