// The browser engine of the front panel's web browser element, built as a module of its own
// so that only a project with a browser element loads Qt WebEngine (see
// src/frontpanel/elements/media/BrowserControl.h).

#include "frontpanel/elements/media/BrowserControl.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QTimer>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <functional>

// Qt's own setter of the context that all graphics contexts share (exported by Qt GUI, not in
// its public headers).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// WebEngine draws through a graphics context shared with the application's. A program that
// links WebEngine gets one made before its application starts; one that loads WebEngine later,
// as this module is loaded, would have to ask for it at every start, which costs every start
// of the program a graphics context. So the module makes the shared context when it is
// loaded, before the first view. Without graphics (no display, --disable-gpu) the context is
// never made current; the engine then draws in software.
void EnsureShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
}

// A page that can keep its script dialogs to itself, loads no local file by its name and lets
// its owner refuse a navigation of its main frame.
class TBrowserPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    bool Silent = false;
    std::function<bool(const QUrl&, NavigationType)> MayNavigate;

protected:
    // A local page comes as the bytes the program read of it (TLocalPage), which the engine
    // sees as a data: address; a file: address it would open by name is refused, however it
    // is reached (a link, a frame, a script, "view-source:file:..."): a pipe there held the
    // load for ever, a serial line was opened and read.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return !url.isLocalFile() && (!isMainFrame || MayNavigate(url, type)) &&
               QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
    void javaScriptAlert(const QUrl& origin, const QString& msg) override
    {
        if (!Silent)
            QWebEnginePage::javaScriptAlert(origin, msg);
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override
    {
        return !Silent && QWebEnginePage::javaScriptConfirm(origin, msg);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultValue,
                          QString* result) override
    {
        return !Silent && QWebEnginePage::javaScriptPrompt(origin, msg, defaultValue, result);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override
    {
    }
};

class TWebEngineControl : public TBrowserControl {
public:
    TWebEngineControl(QWidget* parent, TLocalPageReader readLocalPage, TAddressToAskAgain askAgain)
        : m_view(new QWebEngineView(parent))
        , m_page(new TBrowserPage(m_view))
        , m_readLocalPage(readLocalPage)
        , m_askAgain(askAgain)
    {
        m_view->setPage(m_page);
        m_page->MayNavigate = [this](const QUrl& url, QWebEnginePage::NavigationType type) {
            return MayAskAgain(url, type);
        };
        // A local page (shown from the bytes of a file: address, as a project may name one)
        // reads no other local file: no picture, style sheet, script or frame beside it.
        m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        QObject::connect(m_page, &QWebEnginePage::loadStarted, m_view, [this] { m_busy = true; });
        QObject::connect(m_page, &QWebEnginePage::loadFinished, m_view, [this] {
            m_busy = false;
            m_shownEntry = m_page->history()->currentItemIndex();
        });
    }
    ~TWebEngineControl() override { delete m_view; }

    QWidget* Widget() override { return m_view; }
    void Navigate(const QString& address) override
    {
        const QUrl url = QUrl::fromUserInput(address);
        m_busy = true;
        if (url.isLocalFile()) {
            ShowLocalPage(url);
            return;
        }
        ++m_command;
        StopThePage();
        QWebEngineHttpRequest request(url);
        request.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
        request.setHeader(QByteArrayLiteral("Pragma"), QByteArrayLiteral("no-cache"));
        m_page->load(request);
    }
    void Refresh() override
    {
        // A local page is read again, as the engine reads a page from the web again.
        if (m_page->url().isLocalFile()) {
            ShowLocalPage(m_page->url());
            return;
        }
        ++m_command;
        StopThePage();
        m_page->triggerAction(QWebEnginePage::ReloadAndBypassCache);
    }
    void GoForward() override
    {
        ++m_command;
        // A step with no entry to go to leaves the page as it is, its own reload too.
        if (m_page->history()->canGoForward())
            StopThePage();
        m_page->triggerAction(QWebEnginePage::Forward);
    }
    void GoBack() override
    {
        ++m_command;
        if (m_page->history()->canGoBack())
            StopThePage();
        m_page->triggerAction(QWebEnginePage::Back);
    }
    bool Busy() const override { return m_busy; }
    QString LocationURL() const override { return m_page->url().toString(); }
    QString LocationName() const override
    {
        // Before a page has a title the engine gives its address; that is no title.
        const QString title = m_page->title();
        return title == m_page->url().toString() || title == m_page->url().toString(QUrl::RemoveScheme).mid(2)
                   ? QString()
                   : title;
    }
    void SetSilent(bool silent) override { m_page->Silent = silent; }

private:
    // A reload or a step through the history, whoever asks it (the component, the view's own
    // menu), that would send an address which asks something else when asked again (an action
    // on the panel's own pages) is refused: a reload loads that other address instead, a step
    // goes on past the entry in its direction.
    bool MayAskAgain(const QUrl& url, QWebEnginePage::NavigationType type)
    {
        if (type != QWebEnginePage::NavigationTypeReload &&
            type != QWebEnginePage::NavigationTypeBackForward)
            return true;
        const QString again = m_askAgain(url.toString());
        if (again == url.toString())
            return true;
        const unsigned command = ++m_command;
        const bool reload = type == QWebEnginePage::NavigationTypeReload;
        QTimer::singleShot(0, m_view, [this, url, again, reload, command] {
            if (command != m_command)
                return;
            if (reload)
                Navigate(again);
            else
                StepPast(url);
        });
        return false;
    }
    // Goes on past the entry of url in the direction the step went, from the entry shown
    // towards it, to the next entry that is loaded again as it stands; none: nothing. The
    // engine counts the step's entry as current already: the entry of url is the one nearest
    // to the current entry, and the entry shown the one whose load ended last (the same page
    // may stand on both sides of the step's entry), else the one of its page nearest to it.
    void StepPast(const QUrl& url)
    {
        QWebEngineHistory* history = m_page->history();
        const QList<QWebEngineHistoryItem> items = history->items();
        const qsizetype count = items.size();
        const auto nearest = [&items, count](qsizetype around, const QUrl& wanted, qsizetype besides) {
            for (qsizetype distance = 0; distance < count; ++distance)
                for (const qsizetype at : {around - distance, around + distance})
                    if (at >= 0 && at < count && at != besides && items[at].url() == wanted)
                        return at;
            return qsizetype(-1);
        };
        const qsizetype at = nearest(history->currentItemIndex(), url, -1);
        const bool shownKnown = m_shownEntry >= 0 && m_shownEntry < count && m_shownEntry != at &&
                                items[m_shownEntry].url() == m_page->url();
        const qsizetype from = at < 0 ? -1 : shownKnown ? m_shownEntry : nearest(at, m_page->url(), at);
        if (from < 0)
            return;
        const qsizetype direction = at > from ? 1 : -1;
        for (qsizetype next = at + direction; next >= 0 && next < count; next += direction)
            if (m_askAgain(items[next].url().toString()) == items[next].url().toString()) {
                StopThePage();
                history->goToItem(items[next]);
                return;
            }
    }

    // Shows the local page at url from what the program reads of it, read once the caller (a
    // component's step) has returned, unless another command came meanwhile; what the program
    // does not read (no regular file, too large) shows a line that says why, under its address.
    void ShowLocalPage(const QUrl& url)
    {
        const unsigned command = ++m_command;
        QTimer::singleShot(0, m_view, [this, url, command] {
            if (command != m_command)
                return;
            const TLocalPage page = m_readLocalPage(url);
            StopThePage();
            m_page->setContent(page.bytes, QString::fromLatin1(page.mimeType), url);
        });
    }

    // Before a command, what the page shown does by itself stops: a load it started, and a
    // reload it set for later (a "refresh" in its head). Asked while the command's answer is
    // on its way, such a load could come after it and bring the old page back in its place.
    void StopThePage() { m_page->triggerAction(QWebEnginePage::Stop); }

    QWebEngineView* m_view;
    TBrowserPage* m_page;
    TLocalPageReader m_readLocalPage;
    TAddressToAskAgain m_askAgain;
    unsigned m_command = 0;   // counts the loads asked for, so that only the last shows
    qsizetype m_shownEntry = -1;  // the history's entry whose load ended last
    bool m_busy = false;
};

} // namespace

extern "C" Q_DECL_EXPORT TBrowserControl* TavrinolCreateBrowserControl(QWidget* parent,
                                                                      TLocalPageReader readLocalPage,
                                                                      TAddressToAskAgain askAgain)
{
    EnsureShareContext();
    return new TWebEngineControl(parent, readLocalPage, askAgain);
}
