/*
 * Holds the data side of the switching times: their order, raw storage, display text and the
 * operations on whole lists. The dialog and the time switches share these functions, so both sort
 * and compare alike. Lists own their entries through unique pointers, and the marks Selected and
 * Done belong to one list's use of an entry: copying, comparing and storing leave them out.
 */
#include "frontpanel/elements/time/SwitchTimes.h"

#include "platform/Context.h"
#include "platform/Filer.h"

#include <QDateTime>

#include <algorithm>
#include <memory>
#include <tuple>

void TSchaltZeit::Assign(const TSchaltZeit& source)
{
    Hour = source.Hour;
    Minute = source.Minute;
    Second = source.Second;
    Day = source.Day;
    SwitchOn = source.SwitchOn;
}

void TSchaltZeit::WriteToWriter(TWriter& writer) const
{
    writer.WriteRawInt16(int16_t(Hour));
    writer.WriteRawInt16(int16_t(Minute));
    writer.WriteRawInt16(int16_t(Second));
    writer.WriteRawInt16(int16_t(Day));
    writer.WriteRawByte(SwitchOn ? 1 : 0);
}

// Takes the fields in the order and widths WriteToWriter uses; a change to one needs the same
// change in the other. Values are not checked against the ranges of a time here.
void TSchaltZeit::ReadFromReader(TReader& reader)
{
    Hour = uint16_t(reader.ReadRawInt16());
    Minute = uint16_t(reader.ReadRawInt16());
    Second = uint16_t(reader.ReadRawInt16());
    Day = uint16_t(reader.ReadRawInt16());
    SwitchOn = reader.ReadRawByte() != 0;
}

bool TSchaltZeit::IsBefore(const TSchaltZeit& a, const TSchaltZeit& b)
{
    if (a.Day != b.Day)
        return a.Day < b.Day;
    if (a.SecondOfDay() != b.SecondOfDay())
        return a.SecondOfDay() < b.SecondOfDay();
    // At the same moment the answer depends on a alone: true if it switches off, even when b does
    // too.
    return !a.SwitchOn;
}

QString TSchaltZeit::ActionText() const
{
    if (Ctx().CurrentLanguage == 0)
        return SwitchOn ? QStringLiteral("einschalten") : QStringLiteral("ausschalten");
    return SwitchOn ? QStringLiteral("ON") : QStringLiteral("OFF");
}

QString TSchaltZeit::DayText() const
{
    return WeekdayAbbreviation(Day);
}

QString TSchaltZeit::TimeText() const
{
    // The remainders keep QTime valid for stored values out of range: hour 25 is shown as 1.
    return LongTimeText(QTime(Hour % 24, Minute % 60, Second % 60));
}

QString TSchaltZeit::LineText(bool withDay) const
{
    QString line = withDay ? DayText() + QStringLiteral(". ") : QString();
    return line + TimeText() + u' ' + ActionText();
}

void SortSwitchTimes(TSchaltZeiten& list)
{
    // Week order as IsBefore gives it, but strict (IsBefore holds for two equal entries that
    // switch off), so that a long programme read from a file sorts in n log n.
    const auto key = [](const std::unique_ptr<TSchaltZeit>& t) {
        // false sorts before true, which puts switching off ahead of switching on.
        return std::tuple(t->Day, t->SecondOfDay(), t->SwitchOn);
    };
    std::stable_sort(list.begin(), list.end(),
                     [&key](const auto& a, const auto& b) { return key(a) < key(b); });
}

void DeleteSwitchTime(TSchaltZeiten& list, int index)
{
    if (index >= 0 && size_t(index) < list.size())
        list.erase(list.begin() + index);
}

TSchaltZeiten CopySwitchTimes(const TSchaltZeiten& list)
{
    TSchaltZeiten copy;
    for (const auto& entry : list) {
        // The list's unique pointers cannot be copied, so every entry is made anew, with both
        // marks unset.
        copy.push_back(std::make_unique<TSchaltZeit>());
        copy.back()->Assign(*entry);
    }
    return copy;
}

bool SameSwitchTimes(const TSchaltZeiten& a, const TSchaltZeiten& b)
{
    // Given both ends, std::equal also reports lists of different length as unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x->Hour == y->Hour && x->Minute == y->Minute && x->Second == y->Second && x->Day == y->Day
               && x->SwitchOn == y->SwitchOn;
    });
}

QString WeekdayAbbreviation(int n)
{
    static const char* const kNames[3][7] = {
        {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
        {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"},
        {"Di", "Lu", "Ma", "Me", "Je", "Ve", "Sa"},
    };
    const int language = Ctx().CurrentLanguage;
    // Day 0, every day, ends here with an empty text.
    if (n < 1 || n > 7 || language > 2)
        return QString();
    return QString::fromLatin1(kNames[language][n - 1]);
}

int WeekdayOf(const QDateTime& moment)
{
    // Sunday gives 7 % 7 + 1 = 1, Monday 1 % 7 + 1 = 2 and Saturday 6 % 7 + 1 = 7.
    return moment.date().dayOfWeek() % 7 + 1;  // Qt counts Monday 1 .. Sunday 7
}

