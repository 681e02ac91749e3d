/*
 * Holds the state that the widget library shares across the program and the functions that reach
 * it. Application() builds the single object on first use; its constructor derives the log file
 * and the instance lock from the program's file name, so the moment of that first call decides
 * which name is used. Theme switches are sent as events to the widgets of visible windows, global
 * timers are handed out from a fixed range of identifiers, and changes of the edit mode and errors
 * go to optional callbacks.
 */
#include "widgets/Application.h"

#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/InstanceLock.h"
#include "platform/MessageBox.h"
#include "platform/RuntimeFolder.h"
#include "widgets/WLXBase.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>
#include <QWidget>

namespace {

std::function<bool()>& ThemeQuery()
{
    // A static inside the function is ready on first use, so a query can be installed before the
    // application object exists and during static initialisation.
    static std::function<bool()> query;
    return query;
}

} // namespace

QEvent::Type ThemeChangedEvent()
{
    // registerEventType hands out a new number at each call. The static keeps the first one, so
    // sender and receivers compare against the same type.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void SetThemesSupportedQuery(std::function<bool()> query)
{
    ThemeQuery() = std::move(query);
}

QString ProgramFileName()
{
    // Qt can tell the file path only once its application object exists; before that a fixed name
    // stands in.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QStringLiteral("tavrinol40");
}

TWLXApplication& Application()
{
    static TWLXApplication application;
    return application;
}

TWLXApplication::TWLXApplication()
    : m_perfFrequency(Clock().PerformanceFrequency()), m_ditherColor(clNone)
{
    AssignLogName(QString());
    // Another instance holds the lock of the program's upper-cased file name.
    const QString name = QFileInfo(ProgramFileName()).fileName().toUpper();
    // The lock name comes from the file name without its folder, upper-cased: "/opt/a/Tool" and
    // "/home/b/tool" both use "TOOL.lock" and count as the same program.
    m_lock = std::make_unique<TInstanceLock>(UserRuntimeFolder(), name + QStringLiteral(".lock"));
    m_prevInstance = m_lock->HeldElsewhere();
}

// Defined here, where TInstanceLock is a complete type; the header just declares it, and
// unique_ptr needs the full type to delete it.
TWLXApplication::~TWLXApplication() = default;

bool TWLXApplication::ThemesSupported() const
{
    return ThemeQuery() && ThemeQuery()();
}

void TWLXApplication::SetThemeSupport(bool value)
{
    // Switching off is possible at any time, while switching on needs support from the platform
    // query.
    if (value == ThemeSwitch || (value && !ThemesSupported()))
        return;
    ThemeSwitch = value;
    NotifyThemeChange();
}

void TWLXApplication::NotifyThemeChange()
{
    // Widgets exist only under a QApplication; with a plain QCoreApplication or none there is
    // nobody to tell.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        // findChildren descends through all levels, so nested controls are reached as well, but
        // not the window itself. sendEvent delivers at once, which is why the event can live on
        // the stack.
        for (QWidget* child : window->findChildren<QWidget*>()) {
            QEvent event(ThemeChangedEvent());
            QCoreApplication::sendEvent(child, &event);
        }
        if (!ThemesOnlyLibrary)
            window->update();
    }
}

uint16_t TWLXApplication::AddGlobalTimer(int interval, TNotifyEvent handler)
{
    for (int slot = 0; slot < kGlobalTimerSlots; ++slot) {
        if (m_slots[size_t(slot)])
            continue;
        // Identifiers start one above the base: slot 0 gives 0xFD01 and slot 249 gives 0xFDFA. No
        // valid identifier is 0, which leaves 0 free to mean failure.
        const uint16_t ident = uint16_t(kGlobalTimerBase + slot + 1);
        try {
            m_pool.AddTimer(ident, interval, std::move(handler));
        } catch (const std::exception&) {
            // The slot was not marked yet, so it stays free. The search ends here because the
            // handler has been moved from and could not be offered to another slot.
            return 0;
        }
        m_slots[size_t(slot)] = true;
        return ident;
    }
    return 0;
}

void TWLXApplication::RemoveGlobalTimer(uint16_t ident)
{
    // Also lets callers pass the 0 of a failed AddGlobalTimer without harm, and keeps the slot
    // index below within the array.
    if (ident <= kGlobalTimerBase || ident > kGlobalTimerBase + kGlobalTimerSlots)
        return;
    m_pool.RemoveTimer(ident);
    m_slots[size_t(ident - kGlobalTimerBase - 1)] = false;
}

TWLXTimerItem* TWLXApplication::GetGlobalTimer(uint16_t ident) const
{
    return m_pool.GetTimer(ident);
}

QString TWLXApplication::RegistryPath() const
{
    // Blank parts are left out together with their separator: company "A", title "B" and no
    // version give "Software\A\B\".
    QString path = QStringLiteral("Software\\");
    if (!IsBlank(CompanyName))
        path += CompanyName + QLatin1Char('\\');
    path += (IsBlank(Title) ? ProgramFileName() : Title) + QLatin1Char('\\');
    if (!IsBlank(VersionName))
        path += VersionName + QLatin1Char('\\');
    return path;
}

void TWLXApplication::AssignLogName(const QString& name)
{
    QString log = name;
    if (IsBlank(log)) {
        const QFileInfo program(ProgramFileName());
        log = program.path() + QLatin1Char('/') + program.completeBaseName() + QStringLiteral(".LOG");
    } else if (QFileInfo(log).suffix().isEmpty()) {
        log += QStringLiteral(".LOG");
    }
    // Just the file name survives here, so a folder given in the name is dropped unless LogFolder
    // is ppFixed. "logs/run" becomes "run.LOG" in the chosen folder.
    if (LogFolder != TWLXPathPrefix::ppFixed)
        log = PrefixFolder(LogFolder, true) + QFileInfo(log).fileName();
    LogFile = log;
}

const QImage& TWLXApplication::DitherPatternBitmap(int32_t color)
{
    // One pattern is cached, for the colour asked for last. The returned reference is to that
    // cache, so a later call with another colour changes what it shows; copy the image to keep it.
    if (!m_dither.isNull() && color == m_ditherColor)
        return m_dither;
    m_dither = QImage(8, 8, QImage::Format_RGB32);
    const QRgb c = TColorToQColor(color).rgb();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            m_dither.setPixel(x, y, (x % 2) == (y % 2) ? qRgb(255, 255, 255) : c);
    m_ditherColor = color;
    return m_dither;
}

int TWLXApplication::CheckBoxWidth() const
{
    // The style belongs to QApplication, so without one a fixed size is returned.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
    return 13;
}

int TWLXApplication::CheckBoxHeight() const
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QApplication::style()->pixelMetric(QStyle::PM_IndicatorHeight);
    return 13;
}

void TWLXApplication::SetEditMode(uint8_t value)
{
    if (value == m_editMode)
        return;
    // Stored before the callback runs, so that a listener reading EditModeFlags sees the new
    // value.
    m_editMode = value;
    if (OnEditFlagsChange)
        OnEditFlagsChange();
}

void TWLXApplication::HandleException(const std::exception& e)
{
    if (OnException) {
        OnException(e);
        return;
    }
    MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
}
