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
class TFP_Element;
class TIniFile;
class TPropScrollbox;
class TSettingsFields;

namespace operator_tools {

constexpr int kHotkeyCount = 10;

// The element's page of the published front panel: title, head lines, a refresh every three
// seconds, the image map, foot lines.
void WriteMapElementPage(TFP_Element& element, QStringList& lines);

// Scale ticks: whether tick `i` (from 0) is long. `sinceLong` counts the ticks since the last
// long one; start it at 0 before the first tick.
bool IsLongTick(int i, int start, int spacing, int& sinceLong);

// The scale settings of a knob or a slider and their detent.
struct TScaleFields {
    bool& Snap;            // Einrasten
    int32_t& Colour;       // SkalenFarbe
    uint8_t& Kind;         // Skalenart: 0 none, 1 linear, 2 logarithmic rising, 3 falling
    int16_t& Divisions;    // Teilungen
    int16_t& First;        // SkalenStart
    int16_t& Spacing;      // Abstand
};
// How both store the scale (from format version 3): kind, divisions, first long tick and
// spacing as whole numbers, each kept within its range when read.
void AddScaleRecord(TSettingsFields& fields, const TScaleFields& scale);
// The rows both show, from the detent to the scale's kind.
void AddScaleRows(TSettingsFields& fields, const TScaleFields& scale);

// The value of a knob or a slider in its section of the state file ("Value").
void SaveValueState(const TFP_Element& element, TIniFile& ini, const QString& path, double value);
// With checkOnly whether the file holds a value; else the value (fallback without one) goes to
// set, and true.
bool LoadValueState(const TFP_Element& element, TIniFile& ini, const QString& path,
                    bool checkOnly, double fallback, const std::function<void(double)>& set);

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
