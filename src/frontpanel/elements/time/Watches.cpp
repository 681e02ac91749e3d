/*
 * Draws and runs two front-panel clocks: a stopwatch, whose elapsed time is worked out from two
 * performance-counter readings, and an alarm clock, whose setting is kept as a fraction of a day.
 * The stopwatch turns counters into milliseconds, then into text, and repaints the character cells
 * that differ from the text shown before. The alarm setting can be changed by the stream, the
 * dialog, the settings file and the web form, and display, saving and web output read it back as
 * whole seconds. Both elements share the face painting and the head of their stream, whose read
 * order must match the write order.
 */
#include "frontpanel/elements/time/Watches.h"

#include "core/model/FormatVersion.h"
#include "core/model/Translator.h"
#include "frontpanel/ElementRows.h"
#include "frontpanel/elements/time/SwitchTimes.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/ShownValue.h"
#include "ui/WidgetHelpers.h"
#include "widgets/Gradient.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QMenu>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void WriteRawDouble(TWriter& writer, double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The stream holds the eight bytes in little-endian order on every platform; ReadRawDouble
    // reverses this, so the two must change together.
    bits = qToLittleEndian(bits);
    writer.WriteBuffer(&bits, sizeof bits);
}

double ReadRawDouble(TReader& reader)
{
    const QByteArray bytes = reader.ReadBytes(8);
    uint64_t bits = qFromLittleEndian<uint64_t>(bytes.constData());
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QString TwoDigits(int64_t n)
{
    return QString::number(n).rightJustified(2, u'0');
}

} // namespace

void PaintWatchFace(TFP_Element& e, TCanvas& canvas)
{
    // The fill leaves out the frame, which the callers have already painted through
    // TFP_Element::Paint. A transparent element, or one that takes the panel's background, gets no
    // fill at all.
    const int f = e.FrameWidth();
    if (!e.GetBisteTransparent() && !e.BackgroundFromPanel)
        FillGradient(canvas, f, f, e.width() - f, e.height() - f, e.HintergrundFarbe,
                     ScaleColor(e.HintergrundFarbe, 0.92), true);
}

QRect WatchInnerRect(const TFP_Element& e)
{
    const int f = e.FrameWidth();
    return QRect(f, f, e.width() - 2 * f, e.height() - 2 * f);
}

void WriteWatchHead(TWriter& writer, const TFP_Element& e, int32_t textColor)
{
    TFP_Element::WriteExtent(writer, e.width());
    TFP_Element::WriteExtent(writer, e.height());
    writer.WriteRawInt32(textColor);
    writer.WriteRawInt32(e.HintergrundFarbe);
}

// Reads the fields in the order WriteWatchHead writes them. The size is returned, not applied, so
// a caller can read the rest of its data before resizing. The colours go straight into the
// caller's variables, without SetHintergrundFarbe, so the caller has to repaint. A negative width
// or height becomes 0.
QSize ReadWatchHead(TReader& reader, int32_t& textColor, int32_t& background)
{
    const int w = reader.ReadRawInt16();
    const int h = reader.ReadRawInt16();
    textColor = reader.ReadRawInt32();
    background = reader.ReadRawInt32();
    return QSize(std::max(w, 0), std::max(h, 0));
}

// --- Stopwatch ------------------------------------------------------------------------------

TStopUhr::TStopUhr(QWidget* owner)
    : TFP_Element(owner)
{
    resize(128, 32);
    SetHintergrundFarbe(0xC0C0C0);
    BevelOuter = bvLowered;
    BevelWidth = 2;
    // The element is the menu's parent, so Qt deletes the menu with it and the destructor has
    // nothing to do.
    PopupMenu = new QMenu(this);
    const struct {
        const char* caption;
        int32_t tag;
    } items[] = {{"Start", 1}, {"Stop", 2}, {nullptr, 0}, {"Reset", 3}};
    for (const auto& item : items) {
        if (!item.caption) {
            PopupMenu->addSeparator();
            continue;
        }
        // The lambda outlives this loop and the local array, so it must capture a copy of the
        // number and not the reference `item`.
        const int32_t tag = item.tag;
        PopupMenu->addAction(QString::fromLatin1(item.caption), this, [this, tag] { Request(tag); });
    }
    Hint = Lang3Q("Stoppuhr", "Stop watch", "Chronomètre");
    // The position in this list is the action number that Request takes: 1 start, 2 stop, 3 reset.
    // Entry 0 stands for no action.
    ActionNames = {QStringLiteral(" ---"), QStringLiteral("= RUN"), QStringLiteral("= STP"),
                   QStringLiteral("= RST")};
    AddActionHotkeys(*this, 10, [this](int32_t action) { Request(action); });
}

TStopUhr::~TStopUhr() = default;

void TStopUhr::Request(int32_t action)
{
    // The last branch is a temporary, so the whole expression yields a copy of the chosen handler,
    // kept alive by the reference until the function ends. A handler may therefore replace
    // OnStart, OnStop or OnReset while it runs. Other action numbers give an empty function and
    // nothing happens.
    const TElementEvent& event = action == 1 ? OnStart : action == 2 ? OnStop : action == 3 ? OnReset
                                                                                             : TElementEvent();
    if (event)
        event(this);
}

void TStopUhr::contextMenuEvent(QContextMenuEvent* event)
{
    // popup returns at once instead of waiting for a choice, so the display can go on running
    // while the menu is open; the chosen item calls Request later.
    PopupMenu->popup(event->globalPos());
}

int64_t TStopUhr::ShownMs()
{
    auto elapsedMs = [this] {
        // At least 1, because the frequency is a divisor below.
        const int64_t f = std::max<int64_t>(1, Clock().PerformanceFrequency());
        const int64_t ticks = std::max<int64_t>(0, JetztZaehler - StartZaehler);
        // Whole seconds and the remainder are converted separately, so the full tick count is
        // never multiplied by 1000 and can't overflow that way. With f = 10000000 and 25000000
        // ticks this gives 2 * 1000 + 5000000 * 1000 / 10000000 = 2500 ms.
        return ticks / f * 1000 + ticks % f * 1000 / f;
    };
    int64_t e = elapsedMs();
    // The read-out has two digits for the hours, so the stop is requested once 356400000 ms (99
    // hours) are reached. The handler may change the counters and Laeuft, so the time is worked
    // out again afterwards and Laeuft is tested only at the end.
    if (e / 3600000 > 98 && OnStop) {
        OnStop(this);
        e = elapsedMs();
    }
    // While running, 12345 ms becomes 12300. Calls within the same tenth of a second thus return
    // the same value, which lets UpdateDisplay skip them.
    return Laeuft ? e - e % 100 : e;
}

namespace {

// For 3723045 ms the parts are 1 h, 2 min, 3 s and 45 ms, giving "01:02:03:045". Below 100 hours
// the text has fixed positions: 0 to 7 hold HH:MM:SS, 8 the colon and 9 to 11 the milliseconds.
// ChangedCells and Paint cut the text at these positions.
QString ReadOut(int64_t e)
{
    const int64_t h = e / 3600000;
    const int64_t m = (e - h * 3600000) / 60000;
    const int64_t s = (e - h * 3600000 - m * 60000) / 1000;
    const int64_t ms = e % 1000;
    return TwoDigits(h) + u':' + TwoDigits(m) + u':' + TwoDigits(s) + u':' +
           QString::number(ms).rightJustified(3, u'0');
}

} // namespace

QString TStopUhr::TimeText()
{
    // Goes through ShownMs, so asking for the text can also fire OnStop.
    return ReadOut(ShownMs());
}

int TStopUhr::DigitHeight() const
{
    // The height that fills the element, made smaller where the fonts of this system are too
    // wide for the whole read-out to fit.
    const int full = std::max(1, height() - 2 * FrameWidth() - 4);
    // This canvas only measures. The strings, the gap of one "l" and the 0.75 font for the
    // milliseconds must match what Paint draws, or the fit is worked out for a different text.
    TCanvas canvas;
    canvas.Font.setFamily(QStringLiteral("Arial"));
    canvas.SetFontHeight(full);
    int needed = canvas.TextWidth(QStringLiteral("00:00:00")) + canvas.TextWidth(QStringLiteral("l"));
    canvas.SetFontHeight(int(std::lround(0.75 * full)));
    needed += canvas.TextWidth(QStringLiteral(":000"));
    const int room = width() - FrameWidth() - TextLeft() - 2;
    if (needed <= room || needed <= 0)
        return full;
    // Text width grows roughly in line with font height, so the height is scaled by the ratio:
    // full 24, needed 120 and room 100 give 20. The result stays at least 1 even when the element
    // is too narrow for any text.
    return std::max(1, int(full * double(std::max(room, 1)) / needed));
}

int TStopUhr::TextLeft() const
{
    // The indent grows with the element: a height of 32 gives 32 / 12 + 2 = 4 pixels inside the
    // frame. Painting, fitting and cell positions all start from here.
    return FrameWidth() + height() / 12 + 2;
}

QList<QRect> TStopUhr::ChangedCells(const QString& before, const QString& after) const
{
    QList<QRect> cells;
    TCanvas canvas;
    canvas.Font.setFamily(QStringLiteral("Arial"));
    canvas.SetFontHeight(DigitHeight());
    const int top = FrameWidth() + 2;
    const int n = int(std::min(before.size(), after.size()));
    for (int i = 0; i < std::min(n, 8); ++i) {
        if (before[i] == after[i])
            continue;
        // The cell starts where the text before it ends, measured in the same font as Paint uses.
        // A different font height here would repaint the wrong strip and leave old digits
        // standing.
        const int left = TextLeft() + canvas.TextWidth(after.left(i));
        const QString c = after.mid(i, 1);
        cells << QRect(left, top, canvas.TextWidth(c), canvas.TextHeight(c));
    }
    // Position 9 is the tenths digit, the only millisecond digit that changes while the watch
    // runs. Going from "00:00:12:300" to "00:00:12:345" therefore yields no cell.
    if (n > 9 && before[9] != after[9]) {
        // Measured before the font is made smaller, because the first eight characters and the gap
        // are drawn at full size.
        const int fullWidth = canvas.TextWidth(after.left(8)) + canvas.TextWidth(QStringLiteral("l"));
        canvas.SetFontHeight(int(std::lround(0.75 * DigitHeight())));
        const int left = TextLeft() + fullWidth + canvas.TextWidth(QStringLiteral(":"));
        const QString c = after.mid(9, 1);
        cells << QRect(left, top, canvas.TextWidth(c), canvas.TextHeight(c));
    }
    return cells;
}

bool TStopUhr::UpdateDisplay()
{
    // A running watch calls this in every step: the text is only made when the time shown
    // changes, and a hidden watch repaints whole when it is shown.
    const int64_t ms = ShownMs();
    // m_shownMs starts at -1 and ShownMs is never negative, so the first call always makes a text.
    if (ms == m_shownMs)
        return false;
    m_shownMs = ms;
    Anzeige = ReadOut(ms);
    if (isVisible())
        for (const QRect& cell : ChangedCells(AnzeigeAlt, Anzeige))
            update(cell);
    // Taken over for a hidden watch too, so the next comparison starts from the latest text.
    AnzeigeAlt = Anzeige;
    return true;
}

void TStopUhr::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    PaintWatchFace(*this, canvas);
    QPainter* painter = canvas.Painter();
    if (!painter)
        return;
    painter->save();
    // Keeps the digits off the frame; restore below removes the clip again.
    painter->setClipRect(WatchInnerRect(*this));
    canvas.Font.setFamily(QStringLiteral("Arial"));
    canvas.SetFontHeight(DigitHeight());
    canvas.FontColor = ZiffernFarbe;
    canvas.TransparentText = true;
    const int top = FrameWidth() + 2;
    // Paints the stored text and doesn't ask for the time, so a repaint can't fire OnStop and
    // matches the text the cells were computed from.
    const QString whole = Anzeige.left(8);
    canvas.TextOut(TextLeft(), top, whole);
    const int smallLeft = TextLeft() + canvas.TextWidth(whole) + canvas.TextWidth(QStringLiteral("l"));
    canvas.SetFontHeight(int(std::lround(0.75 * DigitHeight())));
    canvas.TextOut(smallLeft, top, Anzeige.mid(8));
    painter->restore();
}

void TStopUhr::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    // Only the size and the colours follow the base data; the counters and the running state are
    // not stored.
    WriteWatchHead(writer, *this, ZiffernFarbe);
}

void TStopUhr::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    resize(ReadWatchHead(reader, ZiffernFarbe, HintergrundFarbe));
    update();
}

int TStopUhr::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 18200);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    // The rows edit local copies, which are taken over only when the dialog returns 1.
    int32_t digits = ZiffernFarbe;
    int32_t background = HintergrundFarbe;
    sheet.AddColorProp(Translate(QStringLiteral("Farbe")), digits);
    const bool ownBackground = AddBackgroundRow(*this, sheet, background);
    AddHotkeyAndOptionRows(*this, sheet, ActionNames);
    const int result = dlg.Execute();
    if (result == 1) {
        ZiffernFarbe = digits;
        if (ownBackground)
            SetHintergrundFarbe(background);
    }
    update();
    return result;
}

// --- Alarm clock ----------------------------------------------------------------------------

TSchaltUhr::TSchaltUhr(QWidget* owner)
    : TFP_Element(owner)
{
    resize(128, 48);
    SetHintergrundFarbe(0xC0C0C0);
    BevelOuter = bvLowered;
    BevelWidth = 2;
    Hint = Lang3Q("Wecker", "Alarm clock", "Heure d´alarme");
    LaufzeitEinstellbar = true;
    ActionNames = {QStringLiteral(" ---"), QStringLiteral("= RST")};
    AddActionHotkeys(*this, 5, [this](int32_t action) { HotkeyPressed(action); });
    // The order fixes the meaning of AlarmTag: its value is the index here, in the dialog's list
    // and in the web form's day list.
    for (const char* day : {"Täglich", "Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag",
                            "Freitag", "Samstag"})
        Wochentage << Tr(day);
}

TSchaltUhr::~TSchaltUhr() = default;

int32_t TSchaltUhr::AlarmSecondOfDay() const
{
    if (!std::isfinite(AlarmZeit))
        return 0;
    // Only the fraction counts, whatever its sign: -1.25 gives 0.25, which is 06:00:00.
    const double fraction = std::fabs(AlarmZeit - std::trunc(AlarmZeit));
    // Rounding to milliseconds first keeps a time such as 06:10:00, which has no exact double,
    // from falling to the second before. A fraction just below 1 can round up to 86400000 ms; the
    // remainder below turns that into 0, midnight.
    const int64_t ms = std::llround(fraction * 86400000.0);
    return int32_t(ms / 1000 % 86400);
}

void TSchaltUhr::SetAlarmTime(int hour, int minute, int second, int msec)
{
    // Replaces the whole value, including any day part: 18:00:00 becomes 0.75. The ranges are not
    // checked here, so callers pass a valid time of day.
    AlarmZeit = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86400000.0;
}

void TSchaltUhr::InvalidateTimeArea()
{
    const int f = FrameWidth();
    // Ends above the alarm line, which Paint starts at height / 2: with a height of 48 the last
    // row is 22 and the alarm starts at 24. The right edge has the extra -1 because a QRect made
    // from two points includes both.
    update(QRect(QPoint(f, f), QPoint(width() - f - 1, height() / 2 - 2)));
}

void TSchaltUhr::HotkeyPressed(int32_t action)
{
    if (action == 1 && OnReset)
        OnReset(this);
}

void TSchaltUhr::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    PaintWatchFace(*this, canvas);
    QPainter* painter = canvas.Painter();
    if (!painter)
        return;
    const int f = FrameWidth();
    const int h = height();
    const int fontHeight = (h - 2 * f - 4) / 2;
    painter->save();
    painter->setClipRect(WatchInnerRect(*this));
    canvas.Font.setFamily(QStringLiteral("Arial"));
    canvas.SetFontHeight(fontHeight);
    canvas.TransparentText = true;
    const int x0 = f + h / 6 + 2;
    // The times start at a fixed column 1.7 font heights after the weekday, so both lines align
    // even if no alarm weekday is drawn. With h = 48 and a frame of 2, the font height is 20, x0
    // is 12 and x1 is 46.
    const int x1 = f + h / 6 + int(std::lround(1.7 * fontHeight)) + 2;
    canvas.FontColor = AlarmFarbe;
    // Day 0 means every day, so no weekday is shown.
    if (AlarmTag > 0)
        canvas.TextOut(x0, h / 2, WeekdayAbbreviation(AlarmTag) + QStringLiteral(", "));
    const int alarm = AlarmSecondOfDay();
    canvas.TextOut(x1, h / 2, LongTimeText(QTime(alarm / 3600, alarm / 60 % 60, alarm % 60)));
    const QDateTime now = Clock().LocalTime();
    canvas.FontColor = ZeitFarbe;
    canvas.TextOut(x0, f + 2, WeekdayAbbreviation(WeekdayOf(now)) + QStringLiteral(", "));
    canvas.TextOut(x1, f + 2, LongTimeText(now.time()));
    painter->restore();
}

void TSchaltUhr::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    WriteWatchHead(writer, *this, ZeitFarbe);
    writer.WriteRawInt32(AlarmFarbe);
    WriteRawDouble(writer, AlarmZeit);
    // The day stands last because streams before kSwitchButtons end without it; ReadElementData
    // relies on this order.
    writer.WriteInteger(AlarmTag);
}

void TSchaltUhr::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const QSize size = ReadWatchHead(reader, ZeitFarbe, HintergrundFarbe);
    AlarmFarbe = reader.ReadRawInt32();
    AlarmZeit = ReadRawDouble(reader);
    resize(size);
    if (version >= FormatVersion::kSwitchButtons) {
        const int32_t day = reader.ReadInteger();
        // A day outside 0 to 7 becomes 0, every day, so AlarmTag stays a valid index into
        // Wochentage. With an older stream the element keeps the day it had.
        AlarmTag = day >= 0 && day <= 7 ? day : 0;
    }
    update();
}

int TSchaltUhr::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 18205);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    // A web submit or a settings file may set the alarm while the dialog stands: OK takes only
    // what the person changed (the time row, of the time only the hour, minute or second he
    // changed).
    TShown<int32_t> day(AlarmTag);
    int32_t timeColour = ZeitFarbe;
    int32_t alarmColour = AlarmFarbe;
    int32_t background = HintergrundFarbe;
    sheet.AddCaptionProp(Translate(QStringLiteral("Alarm")));
    sheet.AddDayTimeProp(Translate(QStringLiteral("Zeit")), AlarmZeit);
    sheet.AddComboProp(Translate(QStringLiteral("Wochentag")), day.Value, Wochentage, 120);
    sheet.AddCaptionProp(Translate(QStringLiteral("Farbe")));
    sheet.AddColorProp(Translate(QStringLiteral("Zeit")), timeColour);
    sheet.AddColorProp(Translate(QStringLiteral("Alarm")), alarmColour);
    const bool ownBackground = AddBackgroundRow(*this, sheet, background);
    AddHotkeyAndOptionRows(*this, sheet, ActionNames);
    const int result = dlg.Execute();
    if (result == 1) {
        // If the dialog opened with day 2 and a web submit set 5 meanwhile, OK with an untouched
        // row keeps 5. The colours below have no such check and are always written on OK.
        if (day.Changed())
            AlarmTag = day.Value >= 0 && day.Value <= 7 ? day.Value : 0;
        ZeitFarbe = timeColour;
        AlarmFarbe = alarmColour;
        if (ownBackground)
            SetHintergrundFarbe(background);
    }
    update();
    return result;
}

void TSchaltUhr::SaveSettings(TIniFile& ini, const QString& path)
{
    const QString section = path + u'.' + ElementName;
    // Whole seconds are saved, so milliseconds in AlarmZeit are lost on a save and load.
    const int alarm = AlarmSecondOfDay();
    ini.WriteInteger(section, QStringLiteral("Hour"), alarm / 3600);
    ini.WriteInteger(section, QStringLiteral("Minute"), alarm / 60 % 60);
    ini.WriteInteger(section, QStringLiteral("Second"), alarm % 60);
    ini.WriteInteger(section, QStringLiteral("Day"), AlarmTag);
}

bool TSchaltUhr::LoadSettings(TIniFile& ini, const QString& path, bool checkOnly)
{
    const QString section = path + u'.' + ElementName;
    const QString keys[] = {QStringLiteral("Hour"), QStringLiteral("Minute"), QStringLiteral("Second"),
                            QStringLiteral("Day")};
    // The check changes nothing and succeeds only if all four keys exist. A real load doesn't need
    // them: a missing key reads as 0.
    if (checkOnly)
        return std::all_of(std::begin(keys), std::end(keys),
                           [&](const QString& key) { return ini.ValueExists(section, key); });
    // Values outside a time of day or a weekday are taken as 0, so the alarm stays a time.
    auto read = [&](const QString& key, int max) {
        const int v = ini.ReadInteger(section, key, 0);
        // An hour of 24 becomes 0, not 23.
        return v >= 0 && v <= max ? v : 0;
    };
    AlarmTag = read(keys[3], 7);
    SetAlarmTime(read(keys[0], 23), read(keys[1], 59), read(keys[2], 59));
    update();
    return true;
}

void TSchaltUhr::WriteWebElement(QStringList& lines)
{
    if (!LaufzeitEinstellbar) {
        WriteWebPage(lines);
        return;
    }
    const int alarm = AlarmSecondOfDay();
    // Same order as `lists` below, since both are indexed by k.
    const int values[] = {alarm / 3600, alarm / 60 % 60, alarm % 60, AlarmTag};
    WriteWebTitle(lines);
    lines << QStringLiteral("</BR>");
    lines << HtmlText(Translate(QStringLiteral("Alarm")) + QStringLiteral(" (H:M:S-") +
                      Translate(QStringLiteral("Wochentag")) + u')');
    lines << WebFormStart();
    // The four lists share one field name, so the letter before each number tells WebSubmit which
    // part is meant. An alarm at 07:30:00 on day 2 has H7, M30, S0 and D2 selected.
    const struct {
        const char* lead;
        QChar prefix;
        int last;
    } lists[] = {{"", u'H', 23}, {":", u'M', 59}, {":", u'S', 59}, {"-", u'D', 7}};
    for (int k = 0; k < 4; ++k) {
        lines << QString::fromLatin1(lists[k].lead) + QStringLiteral("<select name=\"") +
                     HtmlText(WebFieldName()) + QStringLiteral("\">");
        for (int n = 0; n <= lists[k].last; ++n) {
            const QString text = k == 3 && n < Wochentage.size() ? HtmlText(Wochentage[n]) : QString::number(n);
            lines << QStringLiteral("<option VALUE=\"") + lists[k].prefix + QString::number(n) +
                         (n == values[k] ? QStringLiteral("\"selected>") : QStringLiteral("\">")) + text;
        }
        lines << (k == 3 ? QStringLiteral("</select></BR></BR>") : QStringLiteral("</select>"));
    }
    lines << WebFormEnd();
}

// Takes one letter and number per call and keeps the other parts: "H9" turns 07:30:00 into
// 09:30:00. Text that is too short, has no number or starts with another letter changes nothing.
void TSchaltUhr::WebSubmit(const QString& value)
{
    if (value.size() < 2)
        return;
    bool ok = false;
    const int n = value.mid(1).toInt(&ok);
    if (!ok)
        return;
    const int alarm = AlarmSecondOfDay();
    int h = alarm / 3600, m = alarm / 60 % 60, s = alarm % 60;
    // A value outside its list is refused: the alarm stays a time of day and a weekday.
    switch (value[0].unicode()) {
    case 'D':
        if (n < 0 || n > 7)
            return;
        AlarmTag = n;
        break;
    case 'H':
        if (n < 0 || n > 23)
            return;
        h = n;
        break;
    case 'M':
        if (n < 0 || n > 59)
            return;
        m = n;
        break;
    case 'S':
        if (n < 0 || n > 59)
            return;
        s = n;
        break;
    default:
        return;
    }
    // Also runs for a new day, which leaves the time at the same whole second but drops its
    // milliseconds.
    SetAlarmTime(h, m, s);
    update();
}
