#include "platform/Help.h"

#include "platform/CodeGate.h"
#include "platform/Context.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/DialogStack.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QWhatsThis>
#include <QWidget>

namespace {

std::function<bool(const QUrl&)> g_opener;
std::function<bool(const QUrl&)> g_viewer;
std::function<QString(int)> g_fallback;

bool OpenUrl(const QUrl& url)
{
    if (g_opener)
        return g_opener(url);
    if (g_viewer)
        return g_viewer(url);
    return OpenWithDesktop(url);
}

void ReportMissingPage()
{
    MessageDlg(Lang3Q("Zu diesem Thema gibt es keine Hilfeseite.",
                      "There is no help page for this topic.",
                      "Il n'y a pas de page d'aide pour ce sujet."),
               mtInformation, mbOK);
}

void OpenFile(const QString& path)
{
    if (!OpenUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()))) {
        MessageDlg(Lang3Q("Die Hilfeseite kann nicht geöffnet werden.",
                          "The help page cannot be opened.",
                          "Impossible d'ouvrir la page d'aide."),
                   mtError, mbOK);
    }
}

// The page a topic number names: its own file, or the one the topic table gives.
QString TopicFile(int context)
{
    const QString number = QString::number(context);
    QString file = HelpPageFile(number);
    if (file.isEmpty()) {
        const TIniFile topics(ProgramPath(QStringLiteral("help/topics.ini")));
        const QString page = topics.ReadString(QStringLiteral("Topics"), number, QString()).trimmed();
        if (!page.isEmpty())
            file = HelpPageFile(page);
    }
    if (file.isEmpty() && g_fallback) {
        const QString page = g_fallback(context);
        if (!page.isEmpty())
            file = HelpPageFile(page);
    }
    return file;
}

// F1 asks the window for its help, whichever of its controls has the keyboard: many controls
// take every key they are given, and the window would never hear of it. A dialog without a
// page of its own (a file, colour or format dialog, a device's pin dialog) answers with the
// page of the dialog it was opened from; one opened straight from a menu, with the contents.
// The title bar's help button is told to every window of the program, shown or hidden (the
// window system does not say whose button it was): only the window the user works in, the
// modal dialog or else the active window, hears of it.
class THelpKeyRoute : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::EnterWhatsThisMode && receiver->isWidgetType()) {
            QWidget* asked = QApplication::activeModalWidget();
            if (!asked)
                asked = QApplication::activeWindow();
            return receiver != asked || !asked->isVisible();
        }
        if (m_asking || event->type() != QEvent::KeyPress || !receiver->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        // Asked once, where the key arrives (the focus control, or the window when no control
        // has the keyboard); on its way up to the window it is left alone.
        auto* target = static_cast<QWidget*>(receiver);
        QWidget* focus = QApplication::focusWidget();
        if (focus ? target != focus : !target->isWindow())
            return false;
        QWidget* window = target->window();
        m_asking = true;
        const auto asked = qScopeGuard([this] { m_asking = false; });
        for (QWidget* w = window; w; w = DialogBeneath(w)) {
            QKeyEvent request(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            if (QApplication::sendEvent(w, &request) && request.isAccepted())
                return true;
        }
        if (!IsShownModally(window))
            return false;  // windows without a help page leave the key to the control
        if (!Ctx().RuntimeMode)
            OpenHelpContents();
        return true;
    }

private:
    bool m_asking = false;  // the request sent to a window passes here too
};

} // namespace

void RouteHelpKeyToWindows()
{
    static QPointer<THelpKeyRoute> route;  // goes with the application object
    if (route || !QCoreApplication::instance())
        return;
    route = new THelpKeyRoute;
    route->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(route);
}

QString HelpPageFile(const QString& name)
{
    static const char* const kLanguages[] = {"de", "en", "en"};
    const uint8_t language = Ctx().CurrentLanguage;
    QStringList folders;
    folders << QStringLiteral("help/%1/").arg(QLatin1String(kLanguages[language < 3 ? language : 0]));
    folders << QStringLiteral("help/en/") << QStringLiteral("help/de/") << QStringLiteral("help/");
    for (const QString& folder : folders) {
        const QString path = ProgramPath(folder + name + QStringLiteral(".html"));
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

void OpenHelpTopic(int context)
{
    const QString file = TopicFile(context);
    if (file.isEmpty())
        ReportMissingPage();
    else
        OpenFile(file);
}

void OpenHelpContents()
{
    OpenHelpPage(QStringLiteral("index"));
}

void OpenHelpPage(const QString& name)
{
    const QString file = HelpPageFile(name);
    if (file.isEmpty())
        ReportMissingPage();
    else
        OpenFile(file);
}

void SetHelpTopicFallback(std::function<QString(int context)> fallback)
{
    g_fallback = std::move(fallback);
}

void SetHelpViewer(std::function<bool(const QUrl&)> viewer)
{
    g_viewer = std::move(viewer);
}

void SetUrlOpenerForTesting(std::function<bool(const QUrl&)> opener)
{
    g_opener = std::move(opener);
}

bool IsHelpRequest(QEvent* event)
{
    if (event->type() == QEvent::EnterWhatsThisMode) {
        QWhatsThis::leaveWhatsThisMode();
        return true;
    }
    return event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1;
}
