#include "platform/MessageBox.h"

#include "platform/ApplicationTitle.h"
#include "platform/Context.h"
#include "platform/RunNoticeWindows.h"
#include "platform/ScreenFit.h"
#include "platform/SettlingQuestion.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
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

// A text wider than a box's usual width is wrapped by Qt at that width, and a path in it may
// be broken at a "/" or a "-". Where its widest word (a path, a command's argument) does not
// fit that width, the text is made as wide as that word, as far as a box may be wide on the
// screen: a path on a line of its own then stands whole.
void KeepWordsWhole(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label || !box.layout())
        return;
    box.ensurePolished();  // the font the text is shown in
    const QFontMetrics metrics(label->font());
    static const QRegularExpression space(QStringLiteral("\\s+"));
    int widest = 0;
    for (const QString& word : label->text().split(space, Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    widest += metrics.averageCharWidth();  // the text's layout rounds its widths up
    // Qt's widths for a box on this screen: the usual one, and the widest.
    const int screen = box.screen() ? box.screen()->availableGeometry().width() : 1024;
    const int usual = std::min(screen / 2, 500);
    const int widestBox = screen <= 1024 ? screen : std::min(screen - 480, 1000);
    // What the box holds beside its text (the icon, the margins).
    const int beside = box.layout()->totalMinimumSize().width() - label->minimumSizeHint().width();
    if (widest + beside > usual)
        label->setMinimumWidth(std::min(widest, widestBox - beside));
}

std::mutex g_responderMutex;
TMessageResponder g_responder;
std::function<QString(const QString&)> g_shownText;  // under g_responderMutex

QString ShownTextOf(const QString& text)
{
    std::function<QString(const QString&)> shown;
    {
        std::lock_guard lock(g_responderMutex);
        shown = g_shownText;
    }
    return shown ? shown(text) : text;
}

TMessageResponder CurrentResponder()
{
    std::lock_guard lock(g_responderMutex);
    return g_responder;
}

bool HasResponder()
{
    std::lock_guard lock(g_responderMutex);
    return bool(g_responder);
}

TMessageResponder ExchangeResponder(TMessageResponder responder)
{
    std::lock_guard lock(g_responderMutex);
    std::swap(g_responder, responder);
    return responder;
}

// A text's line breaks as new lines: a box shows a carriage return as a line break, and on
// standard error the words on either side would run together or the rest of the line would
// cover its start.
QString WithNewLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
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

// The result of the first button of the order that the box holds (OK when it holds none).
int FirstHeld(TMsgDlgButtons buttons, std::initializer_list<int> order)
{
    for (const int flag : order) {
        if (!(buttons & flag))
            continue;
        for (const TButtonInfo& b : kButtons)
            if (b.flag == flag)
                return b.result;
    }
    return mrOk;
}

// The answer when nobody chooses. Retry comes last so that an unattended run cannot loop.
int FirstResultOf(TMsgDlgButtons buttons)
{
    return FirstHeld(buttons, {mbOK, mbYes, mbCancel, mbNo, mbAbort, mbIgnore, mbRetry});
}

// The answer of a box closed as by Escape: the one that does least.
int EscapeResultOf(TMsgDlgButtons buttons)
{
    return FirstHeld(buttons, {mbCancel, mbNo, mbOK, mbAbort, mbIgnore, mbRetry, mbYes});
}

QString ButtonText(int result)
{
    for (const TButtonInfo& b : kButtons) {
        if (b.result == result)
            return Lang3Q(b.de, b.en, b.fr);
    }
    return QString();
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

// A box of a run: waiting to be shown (no box yet), or shown and not yet closed. The last of
// the boxes that may stand counts the failures told after it.
struct TOpenNotice {
    QPointer<QMessageBox> box;
    TMessageRequest request;
    int further = 0;
    int shownFurther = 0;  // the count the box shows
};

struct TRunNotices {
    std::vector<TOpenNotice> waiting;
    std::vector<TOpenNotice> open;
    QPointer<QWidget> owner;
    std::function<void()> onEscape;
    // The failures told beyond the boxes since they last had room, by type and caption: each
    // goes to standard error once, however often and with whatever text it comes again.
    std::vector<std::pair<TMsgDlgType, QString>> counted;
    // Of those, the ones not yet written: written after the steps, with the counts.
    std::vector<TMessageRequest> unwritten;
    bool peerRequest = false;       // a peer's request is being carried out
    // The person answered a box or a dialog during a run, and no event loop has handed out an
    // event since: what the same handling tells next (the note after his Yes) is his, not the
    // run's.
    bool personAnswered = false;
    bool windowsOffscreen = false;  // tests: shown on the offscreen platform too
    bool modalWindowsOffscreen = false;  // tests: boxes that wait for an answer too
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

QString FurtherText(int further)
{
    if (further == 1)
        return Lang3Q("… und eine weitere Meldung", "… and one further message",
                      "… et un autre message");
    return Lang3Q("… und %1 weitere Meldungen", "… and %1 further messages",
                  "… et %1 autres messages")
        .arg(further);
}

QString ShownText(const TOpenNotice& notice)
{
    if (notice.shownFurther == 0)
        return notice.request.text;
    return notice.request.text + QStringLiteral("\n\n") + FurtherText(notice.shownFurther);
}

void PrintBox(const TMessageRequest& request)
{
    const QByteArray line =
        QStringLiteral("[message] %1: %2\n").arg(request.caption, request.text).toUtf8();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}

// Escape in a box of the run is Escape in the run's windows: the box only tells, and closes by
// its own OK.
class TRunNoticeKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress
            || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        if (const std::function<void()> onEscape = RunNotices().onEscape)
            onEscape();
        return true;
    }
};

// The boxes of a run come up where their owner puts them, one on top of the other: each comes
// down and right of the last that stands, so that the title of every one is seen.
void MoveClearOfOtherBoxes(QMessageBox& box)
{
    const QMessageBox* last = nullptr;
    for (const TOpenNotice& other : RunNotices().open)
        if (other.box && other.box != &box && other.box->isVisible())
            last = other.box;
    if (!last)
        return;
    const int step = 2 * box.fontMetrics().height();
    const QRect place(last->pos() + QPoint(step, step), box.frameGeometry().size());
    box.move(FitToScreen(place, AvailableScreenArea()).topLeft());
}

// A box of the run stands beside the windows and waits for nobody: the fast loop and the slow
// timer go on stepping while it is open. It belongs to the run's owner window, and never keeps
// the program from ending with its main window.
void OpenRunNotice(TOpenNotice notice)
{
    const TMessageRequest& request = notice.request;
    auto* box = new QMessageBox(IconOf(request.type), request.caption, QString(),
                                QMessageBox::NoButton, RunNotices().owner.data());
    notice.shownFurther = notice.further;
    box->setTextFormat(Qt::PlainText);
    box->setText(ShownText(notice));
    KeepWordsWhole(*box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setWindowModality(Qt::NonModal);
    box->setEscapeButton(box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    box->installEventFilter(new TRunNoticeKeys(box));
    box->show();
    MoveClearOfOtherBoxes(*box);
    notice.box = box;
    RunNotices().open.push_back(std::move(notice));
}

void ShowWaitingRunNotices()
{
    TRunNotices& notices = RunNotices();
    std::erase_if(notices.open, [](const TOpenNotice& notice) {
        return notice.box.isNull() || !notice.box->isVisible();
    });
    for (TOpenNotice& notice : std::exchange(notices.waiting, {}))
        OpenRunNotice(std::move(notice));
}

void RaiseOpenRunNotices()
{
    for (const TOpenNotice& notice : RunNotices().open)
        if (notice.box && notice.box->isVisible())
            notice.box->raise();
}

// At most this many boxes of a run wait or stand open at once: a failure told in every step
// with a text that changes (a value in it) opens no more. One told beyond them goes to
// standard error (a failure told again with another text once) and is counted in the last box.
constexpr size_t kMaxRunNotices = 8;

// A failure told beyond the boxes costs the step only its count: what it writes to standard
// error and the count the last box shows follow after the steps (ShowRunNoticeCounts). Only
// the first of a type and caption is kept to be written.
void CountUnshownNotice(const TMessageRequest& request)
{
    TRunNotices& notices = RunNotices();
    bool counted = false;
    for (const auto& [type, caption] : notices.counted)
        if (type == request.type && caption == request.caption) {
            counted = true;
            break;
        }
    if (!counted) {
        notices.counted.emplace_back(request.type, request.caption);
        notices.unwritten.push_back(request);
    }
    TOpenNotice* last = notices.waiting.empty() ? nullptr : &notices.waiting.back();
    for (auto it = notices.open.rbegin(); !last && it != notices.open.rend(); ++it)
        if (it->box && it->box->isVisible())
            last = &*it;
    if (last)
        ++last->further;
}

// Queues the box for the event loop, which shows it between two steps; the same box waiting
// or open already is not shown a second time.
void QueueRunNotice(const TMessageRequest& request)
{
    TRunNotices& notices = RunNotices();
    for (const TOpenNotice& waiting : notices.waiting)
        if (SameNotice(waiting.request, request))
            return;
    size_t standing = notices.waiting.size();
    for (const TOpenNotice& open : notices.open) {
        if (!open.box || !open.box->isVisible())
            continue;
        if (SameNotice(open.request, request))
            return;
        ++standing;
    }
    if (standing >= kMaxRunNotices) {
        CountUnshownNotice(request);
        return;
    }
    notices.counted.clear();
    notices.waiting.push_back({nullptr, request});
    if (notices.waiting.size() == 1)
        QTimer::singleShot(0, QCoreApplication::instance(), ShowWaitingRunNotices);
}

// True while a run is started or goes on: nothing may wait for a person then.
bool RunGoesOn()
{
    return Ctx().SimRunning || Ctx().SimStarting;
}

// True while the handling of the person's answer to a box goes on, outside a run's start, a
// step, a clock tick and a peer's request.
bool FollowsPersonsAnswer()
{
    const TRunNotices& notices = RunNotices();
    return notices.personAnswered && !Ctx().SimStarting && !Ctx().Stepping && !notices.peerRequest;
}

// True when the box only tells and a run goes on: it must not hold the steps. What follows the
// person's own answer is told to him as any box is, and is not one of the run's boxes.
bool IsRunNotice(const TMessageRequest& request)
{
    return request.buttons == mbOK && RunGoesOn() && !FollowsPersonsAnswer();
}

} // namespace

namespace {

// Ends the person's answer at the first event that an event loop hands out of its own accord: a
// queued call, a timer, a notification or input. Nothing the handling of his answer does at once
// comes so; a run's box raised in one, in the same pass as his answer too, is the run's.
class TAnswerEnd : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MetaCall && type != QEvent::Timer && type != QEvent::SockAct
            && !event->isInputEvent())
            return false;
        RunNotices().personAnswered = false;
        QCoreApplication::instance()->removeEventFilter(this);
        return false;
    }
};

} // namespace

void NotePersonsAnswer()
{
    // The window his box or dialog returns to comes to the front over the boxes of the run that
    // came up while it stood.
    RaiseRunNotices();
    if (!RunGoesOn() || !QCoreApplication::instance())
        return;
    static QPointer<TAnswerEnd> end;
    if (!end)
        end = new TAnswerEnd(QCoreApplication::instance());
    RunNotices().personAnswered = true;
    QCoreApplication::instance()->installEventFilter(end);
    // The loop's next pass hands out at least this call.
    QTimer::singleShot(0, end, [] {});
}

namespace {

// A question that nobody at the screen caused: one a run's start, its step or clock tick, or
// a peer's request asks. It is not asked, the run must not wait for it. What a person's own
// click, key or dialog leads to during a run is asked: the run goes on meanwhile.
bool IsRunQuestion(const TMessageRequest& request)
{
    if (request.buttons == mbOK)
        return false;
    return Ctx().SimStarting
           || (Ctx().SimRunning && (Ctx().Stepping || RunNotices().peerRequest));
}

// True when a window can be shown: under a display, or in a test that shows it on the
// offscreen platform as well.
bool CanShowWindow(bool offscreenToo)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return false;
    return offscreenToo || !IsHeadlessSession();
}

// The question, the answer taken for it, and why: told as a box of the run.
TMessageRequest AnsweredQuestion(const TMessageRequest& question, int answer)
{
    TMessageRequest told = question;
    told.buttons = mbOK;
    told.defaultResult = mrOk;
    told.text += QStringLiteral("\n\n")
                 + Lang3Q("Die Simulation läuft: ohne Rückfrage beantwortet mit „%1“.",
                          "The simulation is running: answered \"%1\" without asking.",
                          "La simulation est en cours : réponse « %1 » donnée sans demander.")
                       .arg(ButtonText(answer));
    return told;
}

// A question that may settle while it stands (SettlingQuestion.h).
struct TSettle {
    const std::function<bool()>& settled;
    int result;
};

int ShowBox(const TMessageRequest& request, const TSettle* settle)
{
    QMessageBox box(IconOf(request.type), request.caption, QString(), QMessageBox::NoButton,
                    QApplication::activeWindow());
    // The text is shown as it stands: a file name or a peer's text is never read as HTML.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    KeepWordsWhole(box);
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
    // A question that settles while it stands closes by itself.
    bool settled = false;
    QTimer look;
    if (settle) {
        QObject::connect(&look, &QTimer::timeout, &box, [&] {
            if (settled || !settle->settled())
                return;
            settled = true;
            box.done(0);
        });
        look.start(kSettleLookMs);
    }
    box.exec();
    if (settled)
        return settle->result;
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [button, result] : results) {
        if (button == clicked)
            return result;
    }
    return EscapeResultOf(request.buttons);  // closed without a button (the end on a signal)
}

// The box told or asked: by the responder, beside a run, on stderr or as a window.
int Present(const TMessageRequest& request, const TSettle* settle = nullptr)
{
    if (const TMessageResponder responder = CurrentResponder())
        return responder(request);
    if (IsRunNotice(request) && CanShowWindow(RunNotices().windowsOffscreen)) {
        QueueRunNotice(request);
        return mrOk;
    }
    if (!CanShowWindow(RunNotices().modalWindowsOffscreen)) {
        PrintBox(request);
        return request.defaultResult;
    }
    const int answer = ShowBox(request, settle);
    NotePersonsAnswer();
    return answer;
}

int Ask(const QString& text, const QString& caption, TMsgDlgType type, TMsgDlgButtons buttons,
        int defaultResult, const TSettle* settle = nullptr)
{
    if (settle && settle->settled())
        return settle->result;
    if ((buttons & (mbYes | mbNo | mbOK | mbCancel | mbAbort | mbRetry | mbIgnore)) == 0)
        buttons = mbOK;
    TMessageRequest request;
    request.text = CutText(WithNewLines(ShownTextOf(text)), kMaxMessageChars);
    request.caption = QuotedHead(WithNewLines(caption).replace(u'\n', u' '));  // one line
    request.type = type;
    request.buttons = buttons;
    request.defaultResult = ResultAllowed(buttons, defaultResult) ? defaultResult
                                                                  : FirstResultOf(buttons);

    if (Ctx().Ending) {
        PrintBox(request);
        return EscapeResultOf(request.buttons);
    }
    if (IsRunQuestion(request)) {
        const int answer = ResultAllowed(buttons, defaultResult) ? defaultResult
                                                                  : EscapeResultOf(buttons);
        Present(AnsweredQuestion(request, answer));
        return answer;
    }
    return Present(request, settle);
}

QString ApplicationTitle()
{
    if (!ApplicationTitleSetting().isEmpty())
        return ApplicationTitleSetting();
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QStringLiteral("Tavrinol") : title;
}

} // namespace

void SetRunNoticeOwner(QWidget* owner, std::function<void()> onEscape)
{
    TRunNotices& notices = RunNotices();
    notices.owner = owner;
    notices.onEscape = std::move(onEscape);
}

bool CloseEveryBoxForTheEnd()
{
    Ctx().Ending = true;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    bool stood = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (window->windowType() == Qt::Popup) {
            window->close();
            stood = true;
        } else if (auto* dialog = qobject_cast<QDialog*>(window);
                   dialog && dialog->windowModality() != Qt::NonModal) {
            dialog->reject();
            stood = true;
        }
    }
    return stood;
}

void ShowRunNoticeCounts()
{
    TRunNotices& notices = RunNotices();
    for (const TMessageRequest& request : notices.unwritten)
        PrintBox(request);
    notices.unwritten.clear();
    for (TOpenNotice& notice : notices.open) {
        if (notice.further == notice.shownFurther || !notice.box)
            continue;
        notice.shownFurther = notice.further;
        notice.box->setText(ShownText(notice));
    }
}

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
    // Made once: a box told in every step asks for its caption in every step.
    static const std::array<std::array<QString, 3>, 4> captions = [] {
        const char* const texts[4][3] = {
            {"Warnung", "Warning", "Avertissement"},
            {"Fehler", "Error", "Erreur"},
            {"Information", "Information", "Information"},
            {"Bestätigen", "Confirm", "Confirmation"},
        };
        std::array<std::array<QString, 3>, 4> made;
        for (size_t t = 0; t < made.size(); ++t)
            for (size_t l = 0; l < made[t].size(); ++l)
                made[t][l] = QString::fromUtf8(texts[t][l]);
        return made;
    }();
    const size_t index = size_t(type);  // in the order of TMsgDlgType; mtCustom has none
    if (index >= captions.size())
        return ApplicationTitle();
    const uint8_t language = Ctx().CurrentLanguage;
    return captions[index][language <= 2 ? language : 0];
}

int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
               int defaultResult)
{
    return Ask(text, MessageCaption(type), type, buttons, defaultResult);
}

int MessageDlgUntilSettled(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                           int defaultResult, const std::function<bool()>& settled,
                           int settledResult)
{
    const TSettle settle{settled, settledResult};
    return Ask(text, MessageCaption(type), type, buttons, defaultResult, &settle);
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
    // A box of a run waits for the event loop anyway: queued at once, a failure told in every
    // step beyond the boxes costs the step only its count, not a call posted for each.
    if (!QCoreApplication::instance()
        || (!Ctx().Ending && RunGoesOn() && !HasResponder()
            && CanShowWindow(RunNotices().windowsOffscreen))) {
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

TScopedShownText::TScopedShownText(std::function<QString(const QString&)> shown)
{
    std::lock_guard lock(g_responderMutex);
    m_previous = g_shownText;
    g_shownText = [shown = std::move(shown), previous = m_previous](const QString& text) {
        return previous ? previous(shown(text)) : shown(text);
    };
}

TScopedShownText::~TScopedShownText()
{
    std::lock_guard lock(g_responderMutex);
    g_shownText = std::move(m_previous);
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
    notices.counted.clear();
    notices.unwritten.clear();
    for (const TOpenNotice& notice : std::exchange(notices.open, {}))
        delete notice.box.data();
}

TScopedPeerRequest::TScopedPeerRequest()
    : m_previous(std::exchange(RunNotices().peerRequest, true))
{
}

TScopedPeerRequest::~TScopedPeerRequest()
{
    RunNotices().peerRequest = m_previous;
}

TScopedModalBoxWindows::TScopedModalBoxWindows()
    : m_previous(std::exchange(RunNotices().modalWindowsOffscreen, true))
{
}

TScopedModalBoxWindows::~TScopedModalBoxWindows()
{
    RunNotices().modalWindowsOffscreen = m_previous;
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
