/*
 * Gives the operator elements common helpers that hold no state of their own. Elements pass in
 * references to their fields or callbacks, and the helpers decide which field, tick, key or map
 * area is meant. Moves and loaded values go back through those callbacks, so each element applies
 * its own limits.
 */
#include "frontpanel/elements/controls/OperatorTools.h"

#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "frontpanel/FP_Element.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/IniFile.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace operator_tools {

void WriteMapElementPage(TFP_Element& element, QStringList& lines)
{
    element.WriteWebTitle(lines);
    lines << element.WebHeadLines;
    lines << QStringLiteral("<meta http-equiv=\"refresh\" content=\"3\">");
    element.WriteWebImageMap(lines);
    lines << element.WebFootLines;
}

// TPoti builds its field list through this for writing and for reading, so both follow the same
// order. Reordering the lines would break stored panels.
void AddScaleRecord(TSettingsFields& fields, const TScaleFields& scale)
{
    fields.Add(scale.Kind, TStreamKind::Integer).Within(0, 3);
    fields.Add(scale.Divisions, TStreamKind::Integer).Within(1, 100);
    fields.Add(scale.First, TStreamKind::Integer).Within(0, 100);
    fields.Add(scale.Spacing, TStreamKind::Integer).Within(1, 100);
}

void AddScaleRows(TSettingsFields& fields, const TScaleFields& scale)
{
    const QString log = Tr("Logarithmisch") + u' ';
    fields.Add(scale.Snap).Check(Tr("Mittelstellung einrastend"));
    fields.Caption(Tr("Skale"));
    fields.Add(scale.Colour).Color(Tr("Farbe"));
    fields.Add(scale.Divisions).Spin(Tr("Teilungen"), 1, 100);
    fields.Add(scale.Spacing).Spin(Tr("Abstand"), 1, 100);
    // The record also admits 0, which IsLongTick takes as no long ticks at all; the row starts at
    // 1.
    fields.Add(scale.First).Spin(Tr("Start"), 1, 100);
    fields.Add(scale.Kind).Combo(Tr("Charakteristik"),
                                 {Tr("Keine"), Tr("Linear"), log + Tr("Auf"), log + Tr("Ab")}, 120);
}

void SaveValueState(const TFP_Element& element, TIniFile& ini, const QString& path, double value)
{
    ini.WriteFloat(path + QLatin1Char('.') + element.ElementName, QStringLiteral("Value"), value);
}

bool LoadValueState(const TFP_Element& element, TIniFile& ini, const QString& path,
                    bool checkOnly, double fallback, const std::function<void(double)>& set)
{
    const QString section = path + QLatin1Char('.') + element.ElementName;
    if (checkOnly)
        return ini.ValueExists(section, QStringLiteral("Value"));
    set(ini.ReadFloat(section, QStringLiteral("Value"), fallback));
    return true;
}

// Must be called for the ticks in order with the same counter. With start 3 and spacing 5, tick 2
// is long and resets the counter, which reaches 5 again at ticks 7 and 12.
bool IsLongTick(int i, int start, int spacing, int& sinceLong)
{
    ++sinceLong;
    bool isLong = false;
    if (start >= 1) {
        if (i + 1 == start)
            isLong = true;
        else if (i + 1 > start && sinceLong >= spacing)
            isLong = true;
    }
    if (isLong)
        sinceLong = 0;
    return isLong;
}

TOperatingKey OperatingKeyOf(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_PageUp: return okUp;
    case Qt::Key_PageDown: return okDown;
    case Qt::Key_End: return okEnd;
    case Qt::Key_Home: return okHome;
    default: return okNone;
    }
}

// All four moves must be filled, as calling an empty std::function throws. On false the caller can
// hand the key to its base class.
bool MoveByKey(const QKeyEvent& event, const TStepMoves& moves)
{
    switch (OperatingKeyOf(event)) {
    case okUp: moves.Up(); return true;
    case okDown: moves.Down(); return true;
    case okEnd: moves.End(); return true;
    case okHome: moves.Home(); return true;
    case okNone: break;
    }
    return false;
}

void MoveByWheel(QWheelEvent& event, const TStepMoves& moves)
{
    const int delta = event.angleDelta().y();
    if (delta > 0)
        moves.Up();
    else if (delta < 0)
        moves.Down();
    event.accept();
}

namespace {
constexpr int kFirstMapArea = 100;
} // namespace

void WriteStepImageMap(TFP_Element& element, QStringList& lines, int count,
                       const std::function<QString(int i, int number)>& area)
{
    WriteWebImageMapHead(element, lines);
    for (int i = 0; i < count; ++i)
        lines << area(i, kFirstMapArea + i);
    lines << QStringLiteral("</map>");
}

// Undoes the numbering of WriteStepImageMap. With 11 areas, action 104 is area 4 and 110 is area
// 10, while 99 and 111 give nothing.
std::optional<int> StepImageMapArea(int32_t action, int count)
{
    if (action < kFirstMapArea || action >= kFirstMapArea + count)
        return std::nullopt;
    return int(action - kFirstMapArea);
}

} // namespace operator_tools
