/*
 * Switches Output by a programme of weekly or daily switching times and shows the current date and
 * time on its face. CheckSwitchTimes carries out entries as they fall due, with NextIndex pointing
 * at the next one and Done marking those passed; SyncToNow works out this state afresh for the
 * current moment. Both walk SwitchTimes from front to back and need it in week order, so the
 * programme is sorted when it comes from a stream, a settings file or the web form. Loading
 * settings, web submissions and an accepted dialog end in SyncToNow, so a new programme takes
 * effect at once.
 */
#include "frontpanel/elements/time/TimeSwitch.h"

#include "core/model/Translator.h"
#include "frontpanel/elements/time/SwitchTimeDlg.h"
#include "frontpanel/elements/time/Watches.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/TimeText.h"
#include "ui/ShownValue.h"
#include "widgets/PlainText.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

// The weekly flag decides whether entries carry a weekday, and with it the dialog, the settings
// keys, the fields of the web form and the comparison with the current moment.
TTimeSwitchElement::TTimeSwitchElement(QWidget* owner, bool weekly)
    : TFP_Element(owner), m_weekly(weekly)
{
    resize(128, 48);
    BevelOuter = bvLowered;
    BevelWidth = 2;
    SetHintergrundFarbe(0xC0C0C0);
    LaufzeitEinstellbar = true;
    Hint = weekly ? Lang3Q("Wochenschaltuhr", "Week timer", "Timer semaine")
                  : Lang3Q("Tagesschaltuhr", "Day timer", "Timer journalier");
}

TWochenSchaltuhr::TWochenSchaltuhr(QWidget* owner) : TTimeSwitchElement(owner, true) {}

TTagesSchaltuhr::TTagesSchaltuhr(QWidget* owner) : TTimeSwitchElement(owner, false) {}

// --- Switching ------------------------------------------------------------------------------

void TTimeSwitchElement::TakeNow()
{
    const QDateTime now = Clock().LocalTime();
    const QTime t = now.time();
    NowTime.Hour = uint16_t(t.hour());
    NowTime.Minute = uint16_t(t.minute());
    NowTime.Second = uint16_t(t.second());
    // A daily switch uses day 0, as its entries do, so that the comparison comes down to the time
    // of day.
    NowTime.Day = uint16_t(m_weekly ? WeekdayOf(now) : 0);
    // As an entry that switches off, the current moment counts as before one that is due in the
    // same second. A switching on at 06:30:00 is therefore carried out from 06:30:01.
    NowTime.SwitchOn = false;
}

// Sets Output, NextIndex and the Done marks as if the switch had been running all along. With on
// at 06:00 and off at 22:00, at noon the first entry is done, Output is on and NextIndex is 1. At
// 03:00 nothing has passed, so the last entry of the programme holds and Output is off.
bool TTimeSwitchElement::SyncToNow()
{
    for (auto& entry : SwitchTimes)
        entry->Done = false;
    // Stored before the check for an empty programme, so that an empty one does not look like a
    // day change at every check. Output then keeps its value.
    LastDay = int16_t(WeekdayOf(Clock().LocalTime()));
    if (SwitchTimes.empty())
        return false;
    TakeNow();
    LastTime = NowTime;
    NextIndex = 0;
    if (TSchaltZeit::IsBefore(*SwitchTimes.front(), NowTime)) {
        for (size_t i = 0; i < SwitchTimes.size(); ++i) {
            // Set before the comparison, so the loop leaves the index at the first entry still to
            // come. If all have passed it stays at the last, whose Done mark holds the check back
            // until the next synchronisation.
            NextIndex = int32_t(i);
            TSchaltZeit& entry = *SwitchTimes[i];
            if (!TSchaltZeit::IsBefore(entry, NowTime))
                break;
            Output = entry.SwitchOn;
            entry.Done = true;
        }
    } else {
        // Nothing passed yet in this cycle: the last switching of the previous one holds.
        Output = SwitchTimes.back()->SwitchOn;
    }
    return false;
}

void TTimeSwitchElement::CheckSwitchTimes()
{
    // Every pass carries out one switching time; a programme has no more than its entries to
    // carry out at once, and a resynchronisation marks the rest done.
    for (size_t pass = 0; pass <= SwitchTimes.size(); ++pass) {
        // A new day clears the Done marks through SyncToNow; without this a daily programme would
        // run only once.
        if (WeekdayOf(Clock().LocalTime()) != LastDay)
            SyncToNow();
        if (SwitchTimes.empty())
            return;
        TakeNow();
        // Catches a clock that was set back within the day, say from 14:00 to 13:00: entries after
        // 13:00 must become due again. Two equal moments also count as before, since both switch
        // off, so a further look within the same second synchronises as well.
        if (TSchaltZeit::IsBefore(NowTime, LastTime))
            SyncToNow();
        LastTime = NowTime;
        // The programme may have been replaced by a shorter one since the index was set, as
        // ReadElementData does without synchronising.
        if (NextIndex < 0 || size_t(NextIndex) >= SwitchTimes.size())
            NextIndex = 0;
        TSchaltZeit& e = *SwitchTimes[size_t(NextIndex)];
        // After the last entry the index returns to the first, which is still marked; the check
        // stops here until a synchronisation clears the marks.
        if (e.Done)
            return;
        // A weekly entry for another weekday has to wait. When its day comes, the day change
        // synchronises first.
        if (m_weekly && NowTime.Day != e.Day)
            return;
        if (TSchaltZeit::IsBefore(NowTime, e))
            return;
        Output = e.SwitchOn;
        e.Done = true;
        if (size_t(++NextIndex) >= SwitchTimes.size())
            NextIndex = 0;
    }
}

// Leaves the frame out of the repaint, as only the date and time inside it change.
void TTimeSwitchElement::InvalidateFace()
{
    const int f = FrameWidth();
    update(rect().adjusted(f, f, -f, -f));
}

// --- Face -----------------------------------------------------------------------------------

void TTimeSwitchElement::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    PaintWatchFace(*this, canvas);
    QPainter* painter = canvas.Painter();
    if (!painter)
        return;
    const int f = FrameWidth();
    const int h = height();
    // The clipping is undone by the restore at the end, so it does not affect later painting.
    painter->save();
    painter->setClipRect(WatchInnerRect(*this));
    canvas.Font.setFamily(QStringLiteral("Arial"));
    // Two lines share the height inside the frame. At a height of 48 with a frame of 2 pixels each
    // gets (48 - 4 - 4) / 2 = 20.
    canvas.SetFontHeight((h - 2 * f - 4) / 2);
    canvas.FontColor = ZeichenFarbe;
    canvas.TransparentText = true;
    const QDateTime now = Clock().LocalTime();
    // The left margin grows with the height: 2 + 48 / 6 + 2 = 12 for the same sizes.
    const int x = f + h / 6 + 2;
    canvas.TextOut(x, f + 2, SystemDateText(now.date()));
    canvas.TextOut(x, h / 2, LongTimeText(now.time()));
    painter->restore();
}

// --- Stream and settings --------------------------------------------------------------------

void TTimeSwitchElement::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    WriteWatchHead(writer, *this, ZeichenFarbe);
    writer.WriteInteger(Tag);
    // The count goes ahead of the entries, because ReadElementData has no other sign of where they
    // end.
    writer.WriteInteger(int32_t(SwitchTimes.size()));
    for (const auto& entry : SwitchTimes)
        entry->WriteToWriter(writer);
}

void TTimeSwitchElement::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const QSize size = ReadWatchHead(reader, ZeichenFarbe, HintergrundFarbe);
    Tag = reader.ReadInteger();
    // A count of zero or less gives an empty programme.
    const int32_t n = reader.ReadInteger();
    TSchaltZeiten read;
    for (int32_t i = 0; i < n; ++i) {
        auto entry = std::make_unique<TSchaltZeit>();
        entry->ReadFromReader(reader);
        read.push_back(std::move(entry));
    }
    // The check walks the programme in week order; a file written elsewhere may hold it in
    // any order.
    SortSwitchTimes(read);
    // The list is read and sorted aside and takes the place of the old one in a single step.
    SwitchTimes = std::move(read);
    resize(size);
    update();
}

namespace {

QString Numbered(const char* key, size_t i)
{
    return QString::fromLatin1(key) + QString::number(i);
}

} // namespace

void TTimeSwitchElement::SaveSettings(TIniFile& ini, const QString& path)
{
    const QString section = path + u'.' + ElementName;
    // The count limits what LoadSettings reads, and the keys are numbered from 1: Hour1, Minute1,
    // Second1, Action1, then Hour2 and so on.
    ini.WriteInteger(section, QStringLiteral("ActionCount"), int(SwitchTimes.size()));
    for (size_t i = 1; i <= SwitchTimes.size(); ++i) {
        const TSchaltZeit& e = *SwitchTimes[i - 1];
        ini.WriteInteger(section, Numbered("Hour", i), e.Hour);
        ini.WriteInteger(section, Numbered("Minute", i), e.Minute);
        ini.WriteInteger(section, Numbered("Second", i), e.Second);
        if (m_weekly)
            ini.WriteInteger(section, Numbered("Day", i), e.Day);
        ini.WriteBool(section, Numbered("Action", i), e.SwitchOn);
    }
}

// With checkOnly it only tells whether the count and all the keys it promises exist, and changes
// nothing; the values are not looked at. Otherwise the programme is replaced, and a section
// without a count leaves it empty.
bool TTimeSwitchElement::LoadSettings(TIniFile& ini, const QString& path, bool checkOnly)
{
    const QString section = path + u'.' + ElementName;
    if (checkOnly && !ini.ValueExists(section, QStringLiteral("ActionCount")))
        return false;
    const int count = ini.ReadInteger(section, QStringLiteral("ActionCount"), 0);
    auto complete = [&](size_t i) {
        for (const char* key : {"Hour", "Minute", "Second", "Action"})
            if (!ini.ValueExists(section, Numbered(key, i)))
                return false;
        // A day is asked for only where SaveSettings writes one, in the weekly switch.
        return !m_weekly || ini.ValueExists(section, Numbered("Day", i));
    };
    if (checkOnly) {
        for (int i = 1; i <= count; ++i)
            if (!complete(size_t(i)))
                return false;
        return true;
    }
    // From here the old programme is gone. Reading ends at the first entry with a missing key,
    // while an entry with a value out of range is passed over and the next one still read.
    SwitchTimes.clear();
    // Only complete entries within the ranges of a time of day and a weekday are taken: a
    // hand-edited file cannot make an entry that never or always matches.
    for (int i = 1; i <= count && complete(size_t(i)); ++i) {
        const int hour = ini.ReadInteger(section, Numbered("Hour", size_t(i)), 0);
        const int minute = ini.ReadInteger(section, Numbered("Minute", size_t(i)), 0);
        const int second = ini.ReadInteger(section, Numbered("Second", size_t(i)), 0);
        const int day = m_weekly ? ini.ReadInteger(section, Numbered("Day", size_t(i)), 0) : 0;
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
            (m_weekly && (day < 1 || day > 7)))
            continue;
        auto entry = std::make_unique<TSchaltZeit>();
        entry->Hour = uint16_t(hour);
        entry->Minute = uint16_t(minute);
        entry->Second = uint16_t(second);
        entry->Day = uint16_t(day);
        entry->SwitchOn = ini.ReadBool(section, Numbered("Action", size_t(i)), false);
        SwitchTimes.push_back(std::move(entry));
    }
    // A hand-edited file may list the entries in any order; the check needs week order.
    SortSwitchTimes(SwitchTimes);
    // The new entries have no Done marks and the old index no longer fits them, so the state is
    // worked out again before the next check.
    SyncToNow();
    update();
    return true;
}

// --- Dialog ---------------------------------------------------------------------------------

namespace {

// The person changed the programme in the dialog, and a browser or a settings file set another
// while it stood: whether his replaces it.
bool AskReplaceProgramme()
{
    // Only a yes replaces the programme; any other answer keeps the one set in the meantime.
    return MessageDlg(Lang3Q("Das Schaltprogramm wurde geändert, während dieser Dialog offen war "
                             "(über die Webseite oder eine Einstellungsdatei).\n"
                             "Soll es durch Ihre Schaltzeiten ersetzt werden?",
                             "The switching programme was changed while this dialog was open "
                             "(from the web page or a settings file).\n"
                             "Replace it with your switching times?",
                             "Le programme de commutation a été modifié pendant que ce dialogue était "
                             "ouvert (depuis la page web ou un fichier de réglages).\n"
                             "Le remplacer par vos heures de commutation ?"),
                      mtConfirmation, mbYesNo, 0, mrNo)
           == mrYes;
}

} // namespace

int TTimeSwitchElement::EditProperties()
{
    TWochenUhr_Dlg dialog(m_weekly);
    dialog.setWindowTitle(TitleShowing(Hint));
    dialog.HelpContext = HelpContext();
    dialog.SetColors(ZeichenFarbe, HintergrundFarbe);
    // This copy stays as the dialog first showed it. It is compared later with the dialog's list,
    // to see what the person changed, and with the element's, to see what changed elsewhere.
    const TSchaltZeiten shown = CopySwitchTimes(SwitchTimes);
    // The dialog gets separate entries, so that cancelling leaves the element's programme as it
    // was. Copies carry no Selected mark, so it opens with no line selected.
    dialog.Zeiten = CopySwitchTimes(SwitchTimes);
    dialog.HintEdit->setText(Hint);
    dialog.cb_Editierbar->setChecked(LaufzeitEinstellbar);
    dialog.cb_Editierbar->setVisible(userEdit);
    TShown<bool> editable(LaufzeitEinstellbar);
    TShown<QString> hint(Hint);
    TShown<int32_t> text(ZeichenFarbe), background(HintergrundFarbe);
    // Web submissions and settings files can change this element while the dialog stands, so
    // everything shown was copied beforehand.
    const int result = ShowModal(dialog);
    if (result == mrOk) {
        // Only what the person changed is taken. A browser or a settings file may have set a
        // programme while the dialog stood: his own replaces it only when he says so.
        editable.Value = dialog.cb_Editierbar->isChecked();
        editable.TakeInto(LaufzeitEinstellbar);
        hint.Value = dialog.HintEdit->text();
        hint.TakeInto(Hint);
        text.Value = dialog.TextColor();
        text.TakeInto(ZeichenFarbe);
        background.Value = dialog.BackgroundColor();
        // The background goes through its setter rather than straight into the field, as the text
        // colour does.
        if (background.Changed())
            SetHintergrundFarbe(background.Value);
        // Three cases: the person changed nothing and the current programme stays; only he changed
        // it and his is taken without a question; both changed and he is asked. The dialog keeps
        // its list sorted, so the copy needs no sorting.
        if (!SameSwitchTimes(dialog.Zeiten, shown)
            && (SameSwitchTimes(SwitchTimes, shown) || AskReplaceProgramme()))
            SwitchTimes = CopySwitchTimes(dialog.Zeiten);
        // Runs after every OK, even with an unchanged programme, and so sets Output to what the
        // programme gives for now.
        SyncToNow();
    }
    update();
    return result;
}

// --- Published programme --------------------------------------------------------------------

void TTimeSwitchElement::WriteWebElement(QStringList& lines)
{
    // Without run-time editing the plain page is written and no form is offered.
    if (!LaufzeitEinstellbar) {
        WriteWebPage(lines);
        return;
    }
    WriteWebTitle(lines);
    lines << QStringLiteral("</BR>");
    for (const auto& e : SwitchTimes)
        lines << HtmlText(e->LineText(m_weekly)) + QStringLiteral("</BR>");
    // Tells the reader the order of the fields; it must agree with the form below and with
    // ParseProgramme.
    lines << QStringLiteral("</BR>")
          << (m_weekly ? QStringLiteral("H;M;S;D;STAT</BR>") : QStringLiteral("H;M;S;STAT</BR>"));
    lines << WebFormStart();
    lines << QStringLiteral("<textarea name=\"") + HtmlText(WebFieldName()) +
                 QStringLiteral("\" cols=\"20\" rows=\"10\" wrap=\"off\">");
    for (const auto& e : SwitchTimes) {
        // Fields go out in the order ParseProgramme takes them, with the day as a number rather
        // than the abbreviation in the list above, and 1 or 0 for the action.
        lines << QString::number(e->Hour) + u';' << QString::number(e->Minute) + u';'
              << QString::number(e->Second) + u';';
        if (m_weekly)
            lines << QString::number(e->Day) + u';';
        lines << (e->SwitchOn ? QStringLiteral("1") : QStringLiteral("0")) << QStringLiteral("\r");
    }
    lines << QStringLiteral("</textarea></BR>");
    lines << WebFormEnd();
}

// Turns the form's text into entries in the order given, unsorted. A line with another number of
// fields is skipped, but a field that is no number or out of range rejects the whole text; result
// is then left untouched. Empty text gives an empty programme and true.
bool TTimeSwitchElement::ParseProgramme(const QString& text, TSchaltZeiten& result) const
{
    // Lines end at a carriage return, which takes the character after it along.
    QStringList textLines;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r')
            continue;
        // Blank lines are dropped here.
        if (i > start)
            textLines << text.mid(start, i - start);
        // In "6;30;0;1" followed by a carriage return and a line feed, the return stands at 8 and
        // the next line starts at 10. The index is set to 9 because the loop adds 1.
        start = i + 2;
        i = start - 1;
    }
    // A return as the very last character puts start beyond the end, which this comparison also
    // covers.
    if (start < text.size())
        textLines << text.mid(start);

    TSchaltZeiten parsed;
    const int fields = m_weekly ? 5 : 4;
    for (const QString& line : textLines) {
        QStringList pieces;
        const QStringList parts = line.split(u';');
        for (int k = 0; k < parts.size(); ++k) {
            // Empty pieces do not count, so "6;30;0;1;" still has four fields. The last piece is
            // not trimmed at this point: a blank after the final semicolon counts as a further
            // field.
            const QString piece = k + 1 < parts.size() ? parts[k].trimmed() : parts[k];
            if (!piece.isEmpty())
                pieces << piece;
        }
        if (pieces.size() != fields)
            continue;
        uint16_t values[5] = {};
        for (int k = 0; k < fields; ++k) {
            bool ok = false;
            const int v = pieces[k].trimmed().toInt(&ok);
            if (!ok)
                return false;
            values[k] = uint16_t(v);
        }
        // In a weekly line the day is the fourth of five fields; the action is the last one in
        // both kinds.
        const uint16_t day = m_weekly ? values[3] : 0;
        if (values[0] > 23 || values[1] > 59 || values[2] > 59 || (m_weekly && (day < 1 || day > 7)))
            return false;
        auto entry = std::make_unique<TSchaltZeit>();
        entry->Hour = values[0];
        entry->Minute = values[1];
        entry->Second = values[2];
        entry->Day = day;
        // A 2 switches on just as a 1 does.
        entry->SwitchOn = values[fields - 1] != 0;
        parsed.push_back(std::move(entry));
    }
    result = std::move(parsed);
    return true;
}

// Replaces the programme with the submitted one; text that ParseProgramme rejects changes nothing.
// Empty text removes every entry, and Output then stays as it is.
void TTimeSwitchElement::WebSubmit(const QString& value)
{
    TSchaltZeiten parsed;
    if (!ParseProgramme(value, parsed))
        return;
    SwitchTimes = std::move(parsed);
    // Must come before SyncToNow, which stops at the first entry not yet due and would miss passed
    // ones standing behind it.
    SortSwitchTimes(SwitchTimes);
    SyncToNow();
    update();
}
