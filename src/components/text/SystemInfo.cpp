/*
 * Puts the name and the current value of one chosen system, program or processor item on two text
 * outputs. The item number is the position in kItems and runs through everything: the settings
 * store it, and Calculate branches on it. Items below 72 go to ItemValue, which answers itself or
 * passes them on to the screen, locale, memory or program helper. Processor loads are sampled in
 * Calculate, at most once per second of local time; in between, the output keeps its text.
 */
#include "components/text/SystemInfo.h"

#include "components/core/BlockSupport.h"
#include "core/model/SettingsFields.h"
#include "frontpanel/Design.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/web/WebLink.h"
#include "platform/StepClock.h"
#include "platform/Context.h"
#include "platform/CpuLoad.h"
#include "platform/Filer.h"
#include "platform/Locale.h"
#include "ui/PropertySheet.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSysInfo>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Position of "CPU - TotalUsage" in the list below; "CPU - CPU0_Usage" follows at 73.
constexpr int kFirstCpuItem = 72;

// The position is the item number used in the settings and in the case labels below. An entry
// inserted in the middle would shift both; the assertion after the list checks only the count.
const char* const kItems[] = {
    "SYS - BuildNumber", "SYS - CapsLock", "SYS - ColorDepth", "SYS - ComputerName",
    "SYS - CurrentUser", "SYS - DefaultLanguage", "SYS - FontSmoothing", "SYS - KeyboardDelay",
    "SYS - KeyboardSpeed", "SYS - LocaleAfternoonSymbol", "SYS - LocaleCalendarType",
    "SYS - LocaleCurrencyDigits", "SYS - LocaleCurrencyGrouping", "SYS - LocaleCurrencySymbol",
    "SYS - LocaleDateSeparator", "SYS - LocaleDecimalSeparator", "SYS - LocaleDigits",
    "SYS - LocaleFirstDayOfWeek", "SYS - LocaleFirstWeekOfYear", "SYS - LocaleCurrency",
    "SYS - LocaleListSeparator", "SYS - LocaleLongDateFormat", "SYS - LocaleMeasureSystem",
    "SYS - LocaleMonthDecimalSeparator", "SYS - LocaleMorningSymbol",
    "SYS - LocaleNegativeCurrencyFormat", "SYS - LocaleNegativeNumberFormat",
    "SYS - LocaleNegativeSign", "SYS - LocaleNumericGrouping", "SYS - LocalePositiveSign",
    "SYS - LocaleShortDateFormat", "SYS - LocaleShortTimeFormat", "SYS - LocaleThousand",
    "SYS - LocaleThousandSeparator", "SYS - LocaleTime", "SYS - LocaleTimeSeparator",
    "SYS - LocaleZero", "SYS - MemoryLoaded", "SYS - MemPageFree", "SYS - MemPageTotal",
    "SYS - MemPhysFree", "SYS - MemPhysTotal", "SYS - MemVirtExtended", "SYS - MemVirtFree",
    "SYS - MemVirtTotal", "SYS - NumLockState", "SYS - Platform", "SYS - PlusAvailable",
    "SYS - ProcessorNumber", "SYS - ProcessorType", "SYS - RegisteredCompany",
    "SYS - RegisteredOwner", "SYS - ScreenHeight", "SYS - ScreenPPI", "SYS - ScreenSaveActive",
    "SYS - ScreenSaverDelay", "SYS - ScreenWidth", "SYS - ScrollLockState",
    "SYS - SnapToDefaultButton", "SYS - TempPath", "SYS - TimeZone", "SYS - TimeZoneDiff",
    "SYS - VersionWIN", "SYS - WarningBeep", "SYS - WindowAnimation", "SYS - WinPath",
    "SYS - WinSysPath", "TV - Caption", "TV - SimFreq", "TV - ActiveFrontPanel",
    "TV - CompiledApplication", "TV - WebServerRunning", "CPU - TotalUsage",
    "CPU - CPU0_Usage", "CPU - CPU1_Usage", "CPU - CPU2_Usage", "CPU - CPU3_Usage",
    "CPU - CPU4_Usage", "CPU - CPU5_Usage", "CPU - Count"};
static_assert(std::size(kItems) == 80);

QString Bool(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// A percentage as "%5.2f%%" with the system decimal separator.
QString Percent(double load)
{
    // The number is padded to five characters: a load of 0.5 gives "50.00%" and 0.05 gives "
    // 5.00%". The text is made with a point, which is then replaced by the system's separator, for
    // example "50,00%".
    QString text = QStringLiteral("%1").arg(load * 100.0, 5, 'f', 2);
    text.replace(QLatin1Char('.'), LocaleDecimalSeparator());
    return text + QLatin1Char('%');
}

QString ScreenValue(int item)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, as in a run with no display, all four screen items read "0".
    if (!screen)
        return QStringLiteral("0");
    switch (item) {
    case 2: return QString::number(screen->depth());
    case 52: return QString::number(screen->size().height());
    case 53: return QString::number(qRound(screen->logicalDotsPerInch()));
    default: return QString::number(screen->size().width());
    }
}

// Kilobyte fields of /proc/meminfo in bytes.
qint64 MemInfo(const char* key)
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Example: from "MemTotal:   16384 kB" the part after the colon is reduced to "16384 kB", its
    // first word taken and multiplied by 1024, giving 16777216. The colon test keeps a key from
    // matching a longer name that starts the same. A missing key gives 0, as does a file that
    // cannot be opened.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key) && line.size() > qsizetype(strlen(key))
            && line[qsizetype(strlen(key))] == ':')
            return line.mid(qsizetype(strlen(key)) + 1).simplified().split(' ').value(0).toLongLong()
                   * 1024;
    return 0;
}

QString MemoryValue(int item)
{
    const qint64 physTotal = MemInfo("MemTotal");
    const qint64 physFree = MemInfo("MemAvailable");
    const qint64 swapTotal = MemInfo("SwapTotal");
    const qint64 swapFree = MemInfo("SwapFree");
    switch (item) {
    case 37:
        // Used memory in whole percent, cut off, not rounded: 8000 in total with 2000 available
        // gives 75. The test keeps a total of 0, from a failed read, out of the division.
        return physTotal > 0 ? QString::number((physTotal - physFree) * 100 / physTotal)
                             : QStringLiteral("0");
    // The page items add swap and physical memory.
    case 38: return QString::number(swapFree + physFree);
    case 39: return QString::number(swapTotal + physTotal);
    case 40: return QString::number(physFree);
    case 41: return QString::number(physTotal);
    case 43: return QString::number(MemInfo("VmallocTotal") - MemInfo("VmallocUsed"));
    case 44: return QString::number(MemInfo("VmallocTotal"));
    default: return QStringLiteral("0");
    }
}

QString LocaleValue(int item)
{
    const QLocale l = QLocale::system();
    switch (item) {
    case 9: return l.pmText();
    case 10: return QStringLiteral("1");
    case 11: case 16: return QString::number(2);
    case 12: case 28: return QStringLiteral("3;0");
    case 13: return l.currencySymbol();
    case 14: {
        // The separator is the first character of the short date format that is no letter:
        // "dd.MM.yy" gives ".". A format of letters only gives an empty text.
        const QString f = l.dateFormat(QLocale::ShortFormat);
        for (const QChar c : f)
            if (!c.isLetter())
                return QString(c);
        return QString();
    }
    case 15: case 23: return l.decimalPoint();
    // Qt counts Monday as 1 to Sunday as 7; the result counts Monday as 0 to Sunday as 6: (1 + 6)
    // % 7 = 0 and (7 + 6) % 7 = 6.
    case 17: return QString::number((int(l.firstDayOfWeek()) + 6) % 7);
    case 18: return QStringLiteral("0");
    case 19: return QStringLiteral("3");
    case 20: return QStringLiteral(";");
    case 21: return l.dateFormat(QLocale::LongFormat);
    case 22: return l.measurementSystem() == QLocale::MetricSystem ? QStringLiteral("0")
                                                                   : QStringLiteral("1");
    case 24: return l.amText();
    case 25: return QStringLiteral("8");
    case 26: return QStringLiteral("1");
    case 27: return l.negativeSign();
    case 29: return l.positiveSign();
    case 30: return l.dateFormat(QLocale::ShortFormat);
    case 31: return l.timeFormat(QLocale::ShortFormat);
    case 32: case 33: return l.groupSeparator();
    case 34: return l.timeFormat(QLocale::LongFormat);
    case 35: return QStringLiteral(":");
    default: return l.zeroDigit();
    }
}

QString ProgramValue(int item)
{
    TFrontplatte* panel = Frontplatte();
    switch (item) {
    case 67: return panel ? panel->windowTitle() : QString();
    case 68: return QString::number(Ctx().SimFrequency);
    case 69:
        // The index counts from 0 and the output from 1; without a panel or a design it reads 1.
        return QString::number(
            panel && panel->RootDesign() ? panel->RootDesign()->AktiveFrontplatte + 1 : 1);
    case 70: return Bool(Ctx().RuntimeMode);
    default: return Bool(panel && panel->WebLink() && panel->WebLink()->Connected());
    }
}

} // namespace

const TComponentDescription TBTStrInfo::Description{
    .Name = "TBTStrInfo", .Prefix = {"$Inf"}, .HelpContext = 35010, .TypeName = {"$Info"},
    .Caption = {"INFO"}, .Inputs = {0}, .Outputs = {2}, .OutputNames = "$N $I",
    .Category = TPaletteCategory::Strings};

TBTStrInfo::TBTStrInfo() : TBTTextBlock(Description, true) {}

const QStringList& TBTStrInfo::ItemNames()
{
    // Built at the first call and kept, so the returned reference stays valid and later calls cost
    // no rebuilding.
    static const QStringList names = [] {
        QStringList list;
        for (const char* name : kItems)
            list << QString::fromLatin1(name);
        return list;
    }();
    return names;
}

// Takes items 0 to 71. Single items are answered first, then the locale range 9 to 36 and the
// memory range 37 to 44; what is left, 67 to 71, goes to ProgramValue. Calculate handles 72 and
// above itself, since here they would end in ProgramValue's default.
QString TBTStrInfo::ItemValue(int item)
{
    switch (item) {
    case 0: return QSysInfo::kernelVersion();
    case 3: return QSysInfo::machineHostName();
    case 4: return qEnvironmentVariable("USER");
    case 5: return QLocale::languageToString(QLocale::system().language());
    case 46: return QSysInfo::kernelType();
    case 48: return QString::number(QThread::idealThreadCount());
    case 49: return QSysInfo::currentCpuArchitecture();
    case 59: return QDir::toNativeSeparators(QDir::tempPath() + QLatin1Char('/'));
    case 60: return QString::fromUtf8(QTimeZone::systemTimeZoneId());
    // Minutes to add to local time to reach UTC, hence the minus: one hour ahead of UTC is 3600
    // seconds and gives -60. Taken for the current moment, so daylight saving time counts.
    case 61: return QString::number(-QTimeZone::systemTimeZone().offsetFromUtc(
                        QDateTime::currentDateTime()) / 60);
    case 62: return QSysInfo::prettyProductName();
    case 2: case 52: case 53: case 56: return ScreenValue(item);
    case 1: case 6: case 45: case 47: case 54: case 57: case 58: case 63: case 64:
        // Items 6, 47, 63 and 64 read "True", the others in this group "False".
        return Bool(item == 6 || item == 47 || item == 63 || item == 64);
    case 7: case 8: case 55: return QStringLiteral("0");
    case 50: case 51: case 65: case 66: return QString();
    default:
        break;
    }
    if (item >= 9 && item <= 36)
        return LocaleValue(item);
    if (item >= 37 && item <= 44)
        return MemoryValue(item);
    return ProgramValue(item);
}

void TBTStrInfo::DescribeSettings(TSettingsFields& fields)
{
    // Calculate uses Item as an index into the names, so the limits must follow the length of the
    // list.
    fields.Add(Item, TStreamKind::Integer)
        .Within(0, 79)
        .Combo(QStringLiteral("Info"), ItemNames(), 200);
}

int TBTStrInfo::EditProperties()
{
    return BlockSupport::EditFields(*this);
}

void TBTStrInfo::Calculate()
{
    if (Item < kFirstCpuItem) {
        SetOutputText(OutInfo, ItemValue(Item));
    } else if (Item == 79) {
        // Item 79 has to be caught before the load branch, where it would count as processor 6.
        SetOutputText(OutInfo, QString::number(CpuLoadProbe().ProcessorCount()));
    } else {
        // A new processor sample in every second of the local time.
        const int second = StepLocalMsOfDay() / 1000;
        if (second != m_lastSecond) {
            m_lastSecond = second;
            TCpuLoadProbe& probe = CpuLoadProbe();
            probe.Sample();
            const int count = probe.ProcessorCount();
            const int instance = Item - kFirstCpuItem - 1;  // -1 for the total usage
            // Stays "-1" when the processor does not exist: item 78 means instance 5, which a
            // machine with four processors lacks.
            QString text = QStringLiteral("-1");
            if (instance < 0 && count > 0) {
                double sum = 0.0;
                for (int i = 0; i < count; ++i)
                    sum += probe.ProcessorLoad(i);
                // The total is the mean of the processors: loads of 0.2, 0.4, 0.6 and 0.8 add up
                // to 2.0 and give 50 percent.
                text = Percent(sum / count);
            } else if (instance >= 0 && instance < count) {
                text = Percent(probe.ProcessorLoad(instance));
            }
            SetOutputText(OutInfo, text);
        }
    }
    WriteText(OutName, ItemNames().at(Item));
}
