#pragma once
// What the operator elements (knob, slider, hex selector, joystick, thumbwheel) share: their
// hotkeys, the common rows of their settings dialogs, the published page with an image map,
// the long-tick rule of their scales, the operating keys and the moves of knob and slider.

#include "frontpanel/ElementRows.h"
#include "ui/WidgetHelpers.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QKeyEvent;
class QWheelEvent;
class TElementRegistry;
class TFP_Element;
class TPropScrollbox;

namespace operator_tools {

constexpr int kHotkeyCount = 10;

// The element's page of the published front panel: title, head lines, a refresh every three
// seconds, the image map, foot lines.
void WriteMapElementPage(TFP_Element& element, QStringList& lines);

// Scale ticks: whether tick `i` (from 0) is long. `sinceLong` counts the ticks since the last
// long one; start it at 0 before the first tick.
bool IsLongTick(int i, int start, int spacing, int& sinceLong);

// The operating keys of a focused element: Page Up, Page Down, End, Home; 0 for others.
enum TOperatingKey { okNone, okUp, okDown, okEnd, okHome };
TOperatingKey OperatingKeyOf(const QKeyEvent& event);

// How a knob or a slider moves: a step up or down (Page Up, Page Down, the wheel), to the top or
// the bottom end (End, Home).
struct TStepMoves {
    std::function<void()> Up, Down, End, Home;
};
// An operating key moves the element; false for any other key.
bool MoveByKey(const QKeyEvent& event, const TStepMoves& moves);
// A wheel turn moves the element a step up or down.
void MoveByWheel(QWheelEvent& event, const TStepMoves& moves);

// The image map of a knob, a slider or a joystick: count areas, numbered from 100, between the
// map's head and its end; area(i, number) gives the line of area i.
void WriteStepImageMap(TFP_Element& element, QStringList& lines, int count,
                       const std::function<QString(int i, int number)>& area);
// The area (0 .. count - 1) of an image map's action; nothing for another action.
std::optional<int> StepImageMapArea(int32_t action, int count);

} // namespace operator_tools

// Registers the operator elements.
void RegisterOperatorElements(TElementRegistry& registry);
