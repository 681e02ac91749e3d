#pragma once
// What the operator elements (knob, slider, hex selector, joystick, thumbwheel) share: their
// hotkeys, the common rows of their settings dialogs, the published page with an image map,
// the long-tick rule of their scales and the operating keys.

#include "frontpanel/ElementRows.h"
#include "ui/WidgetHelpers.h"

#include <QString>
#include <QStringList>

#include <functional>

class QKeyEvent;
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

} // namespace operator_tools

// Registers the operator elements.
void RegisterOperatorElements(TElementRegistry& registry);
