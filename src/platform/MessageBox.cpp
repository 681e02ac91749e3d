#include "platform/MessageBox.h"

#include "platform/ApplicationTitle.h"
#include "platform/Context.h"
#include "platform/RunNoticeWindows.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// At most limit characters of text, followed by "…" when it was longer; never half a character.
QString CutText(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype cut = limit;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + u'…';
}

std::mutex g_responderMutex;
TMessageResponder g_responder;

TMessageResponder CurrentResponder()
{
    std::lock_guard lock(g_responderMutex);
    return g_responder;
}

TMessageResponder ExchangeResponder(TMessageResponder responder)
{
    std::lock_guard lock(g_responderMutex);
    std::swap(g_responder, responder);
    return responder;
}

struct TButtonInfo {
    int flag;
    int result;
    QMessageBox::ButtonRole role;
    const char* de;
    const char* en;
    const char* fr;
};

// In the order the buttons stand in the box.
const TButtonInfo kButtons[] = {
    {mbYes, mrYes, QMessageBox::YesRole, "Ja", "Yes", "Oui"},
    {mbNo, mrNo, QMessageBox::NoRole, "Nein", "No", "Non"},
    {mbOK, mrOk, QMessageBox::AcceptRole, "OK", "OK", "OK"},
    {mbCancel, mrCancel, QMessageBox::RejectRole, "Abbrechen", "Cancel", "Annuler"},
    {mbAbort, mrAbort, QMessageBox::RejectRole, "Abbrechen", "Abort", "Abandonner"},
    {mbRetry, mrRetry, QMessageBox::AcceptRole, "Wiederholen", "Retry", "Réessayer"},
    {mbIgnore, mrIgnore, QMessageBox::AcceptRole, "Ignorieren", "Ignore", "Ignorer"},
};

// The answer when nobody chooses. Retry comes last so that an unattended run cannot loop.
int FirstResultOf(TMsgDlgButtons buttons)
{
    static const int order[][2] = {{mbOK, mrOk},       {mbYes, mrYes},       {mbCancel, mrCancel},
                                   {mbNo, mrNo},       {mbAbort, mrAbort},   {mbIgnore, mrIgnore},
                                   {mbRetry, mrRetry}};
    for (const auto& entry : order) {
        if (buttons & entry[0])
            return entry[1];
    }
    return mrOk;
}

bool ResultAllowed(TMsgDlgButtons buttons, int result)
{
    for (const TButtonInfo& b : kButtons) {
        if (b.result == result)
            return (buttons & b.flag) != 0;
    }
    return false;
}

QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

// The boxes of a run: waiting to be shown, and shown and not yet closed.
struct TOpenNotice {
    QPointer<QMessageBox> box;
    TMessageRequest request;
};

struct TRunNotices {
    std::vector<TMessageRequest> waiting;
    std::vector<TOpenNotice> open;
    bool windowsOffscreen = false;  // tests: shown on the offscreen platform too
};

TRunNotices& RunNotices()
{
    static TRunNotices notices;
    return notices;
}

bool SameNotice(const TMessageRequest& a, const TMessageRequest& b)
{
    return a.type == b.type && a.text == b.text && a.caption == b.caption;
}

// A box of the run stands beside the windows and waits for nobody: the fast loop and the slow
// timer go on stepping while it is open. It belongs to the active window, and never keeps
// the program from ending with its main window.
void OpenRunNotice(const TMessageRequest& request)
{
    auto* box = new QMessageBox(IconOf(request.type), request.caption, QString(),
                                QMessageBox::NoButton, QApplication::activeWindow());
    box->setTextFormat(Qt::PlainText);
    box->setText(request.text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setWindowModality(Qt::NonModal);
    box->setEscapeButton(box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    box->show();
    RunNotices().open.push_back({box, request});
}

void ShowWaitingRunNotices()
{
    TRunNotices& notices = RunNotices();
    std::erase_if(notices.open, [](const TOpenNotice& notice) {
        return notice.box.isNull() || !notice.box->isVisible();
    });
    for (const TMessageRequest& request : std::exchange(notices.waiting, {}))
        OpenRunNotice(request);
}

void RaiseOpenRunNotices()
{
    for (const TOpenNotice& notice : RunNotices().open)
        if (notice.box && notice.box->isVisible())
            notice.box->raise();
}

// At most this many boxes of a run wait or stand open at once: a failure told in every step
// with a text that changes (a value in it) opens no more.
constexpr size_t kMaxRunNotices = 8;

// Queues the box for the event loop, which shows it between two steps; the same box waiting
// or open already is not shown a second time.
void QueueRunNotice(const TMessageRequest& request)
{
    TRunNotices& notices = RunNotices();
    for (const TMessageRequest& waiting : notices.waiting)
        if (SameNotice(waiting, request))
            return;
    size_t standing = notices.waiting.size();
    for (const TOpenNotice& open : notices.open) {
        if (!open.box || !open.box->isVisible())
            continue;
        if (SameNotice(open.request, request))
            return;
        ++standing;
    }
    if (standing >= kMaxRunNotices)
        return;
    notices.waiting.push_back(request);
    if (notices.waiting.size() == 1)
        QTimer::singleShot(0, QCoreApplication::instance(), ShowWaitingRunNotices);
}

// True when the box only tells and a run is going: it must not hold the steps.
bool IsRunNotice(const TMessageRequest& request)
{
    return request.buttons == mbOK && Ctx().SimRunning;
}

bool CanShowRunNotice()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return false;
    return RunNotices().windowsOffscreen || !IsHeadlessSession();
}

int ShowBox(const TMessageRequest& request)
{
    QMessageBox box(IconOf(request.type), request.caption, QString(), QMessageBox::NoButton,
                    QApplication::activeWindow());
    // The text is shown as it stands: a file name or a peer's text is never read as HTML.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    QAbstractButton* escape = nullptr;
    QAbstractButton* escapeNo = nullptr;
    QAbstractButton* escapeOk = nullptr;
    std::vector<std::pair<QAbstractButton*, int>> results;
    for (const TButtonInfo& b : kButtons) {
        if (!(request.buttons & b.flag))
            continue;
        QPushButton* button = box.addButton(Lang3Q(b.de, b.en, b.fr), b.role);
        results.emplace_back(button, b.result);
        if (b.result == request.defaultResult)
            box.setDefaultButton(button);
        if (b.result == mrCancel)
            escape = button;
        else if (b.result == mrNo)
            escapeNo = button;
        else if (b.result == mrOk)
            escapeOk = button;
    }
    if (!escape)
        escape = escapeNo ? escapeNo : escapeOk;
    if (escape)
        box.setEscapeButton(escape);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [button, result] : results) {
        if (button == clicked)
            return result;
    }
    return mrCancel; // closed without a button
}

int Ask(const QString& text, const QString& caption, TMsgDlgType type, TMsgDlgButtons buttons,
        int defaultResult)
{
    if ((buttons & (mbYes | mbNo | mbOK | mbCancel | mbAbort | mbRetry | mbIgnore)) == 0)
        buttons = mbOK;
    TMessageRequest request;
    request.text = CutText(text, kMaxMessageChars);
    request.caption = QuotedHead(caption);
    request.type = type;
    request.buttons = buttons;
    request.defaultResult = ResultAllowed(buttons, defaultResult) ? defaultResult
                                                                  : FirstResultOf(buttons);

    if (const TMessageResponder responder = CurrentResponder())
        return responder(request);
    if (IsRunNotice(request) && CanShowRunNotice()) {
        QueueRunNotice(request);
        return mrOk;
    }
    if (IsHeadlessSession()) {
        const QByteArray line =
            QStringLiteral("[message] %1: %2\n").arg(request.caption, request.text).toUtf8();
        std::fputs(line.constData(), stderr);
        std::fflush(stderr);
        return request.defaultResult;
    }
    return ShowBox(request);
}

QString ApplicationTitle()
{
    if (!ApplicationTitleSetting().isEmpty())
        return ApplicationTitleSetting();
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QStringLiteral("Tavrinol") : title;
}

} // namespace

void RaiseRunNotices()
{
    if (!RunNotices().open.empty())
        QTimer::singleShot(0, QCoreApplication::instance(), RaiseOpenRunNotices);
}

QString QuotedHead(const QString& text)
{
    return CutText(text, kQuotedHeadChars);
}

QString MessageCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return Lang3Q("Warnung", "Warning", "Avertissement");
    case mtError:
        return Lang3Q("Fehler", "Error", "Erreur");
    case mtInformation:
        return Lang3Q("Information", "Information", "Information");
    case mtConfirmation:
        return Lang3Q("Bestätigen", "Confirm", "Confirmation");
    case mtCustom:
        break;
    }
    return ApplicationTitle();
}

int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
               int defaultResult)
{
    return Ask(text, MessageCaption(type), type, buttons, defaultResult);
}

void ShowMessage(const QString& text)
{
    Ask(text, ApplicationTitle(), mtCustom, mbOK, mrOk);
}

int MessageBoxText(const QString& text, const QString& caption, TMsgDlgButtons buttons,
                   TMsgDlgType type)
{
    return Ask(text, caption, type, buttons, mrNone);
}

void MessageBoxAfterStep(const QString& text, const QString& caption, TMsgDlgType type)
{
    const QString shown = caption.isEmpty() ? MessageCaption(type) : caption;
    if (!QCoreApplication::instance()) {
        Ask(text, shown, type, mbOK, mrOk);
        return;
    }
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [text, shown, type] { Ask(text, shown, type, mbOK, mrOk); });
}

void SetMessageResponder(TMessageResponder responder)
{
    ExchangeResponder(std::move(responder));
}

TScopedMessageResponder::TScopedMessageResponder()
{
    m_previous = ExchangeResponder([this](const TMessageRequest& r) { return Respond(r); });
}

TScopedMessageResponder::~TScopedMessageResponder()
{
    ExchangeResponder(std::move(m_previous));
}

void TScopedMessageResponder::Answer(int result)
{
    m_answers.push_back(result);
}

int TScopedMessageResponder::Respond(const TMessageRequest& request)
{
    m_requests.push_back(request);
    if (m_answers.empty())
        return request.defaultResult;
    const int result = m_answers.front();
    m_answers.pop_front();
    return result;
}

TScopedRunNoticeWindows::TScopedRunNoticeWindows()
    : m_previous(std::exchange(RunNotices().windowsOffscreen, true))
{
}

TScopedRunNoticeWindows::~TScopedRunNoticeWindows()
{
    TRunNotices& notices = RunNotices();
    notices.windowsOffscreen = m_previous;
    notices.waiting.clear();
    for (const TOpenNotice& notice : std::exchange(notices.open, {}))
        delete notice.box.data();
}

bool IsHeadlessSession()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    // Widgets live in the GUI thread only; a window asked for elsewhere cannot be shown.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform == u"offscreen" || platform == u"minimal";
}
