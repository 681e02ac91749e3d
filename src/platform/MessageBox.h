#pragma once
// The one message-box layer. Every box of the program goes through here: tests install a
// responder that answers and records; a headless run (offscreen or minimal platform, no
// QApplication) prints the box to stderr and takes its default, so it never waits for a click.
// A run never waits for a person: while a run is started or goes on, a box that only tells
// stands beside the windows, and a question that a run's start, a step, a clock tick or a
// peer's request raises is not asked but answered as nobody chose (the caller's default, else
// as by Escape) and that answer told. A question that the person's own click, key or dialog
// leads to is asked, while the run goes on (RunNoticeWindows.h), and what the same handling
// tells after his answer is shown to him as a box of its own, not as one of the run's.
// A carriage return in a text is a line break, as a new line is.

#include <QString>

#include <deque>
#include <functional>
#include <vector>

class QWidget;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

using TMsgDlgButtons = int;
enum : int {
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64,
};
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;

enum : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

struct TMessageRequest {
    QString text;
    QString caption;
    TMsgDlgType type = mtCustom;
    TMsgDlgButtons buttons = mbOK;
    // The result the box gives when nobody chooses: the caller's default, else the first of
    // OK, Yes, Cancel, No, Abort, Ignore, Retry that the buttons hold.
    int defaultResult = mrOk;
};

using TMessageResponder = std::function<int(const TMessageRequest&)>;

// The head of a text taken from a file or a peer, short enough to quote in a message: at most
// kQuotedHeadChars characters, followed by "…" when it was longer.
constexpr int kQuotedHeadChars = 80;
QString QuotedHead(const QString& text);

// A box's text is cut to this many characters (and "…"): a box lays a long word out slowly,
// and no message is meant to be that long.
constexpr int kMaxMessageChars = 2000;

// A box with a caption by type in the current language. Returns the chosen mr* result.
int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0,
               int defaultResult = mrNone);
// A plain information box with an OK button and the application's title.
void ShowMessage(const QString& text);
// A box with the caller's caption.
int MessageBoxText(const QString& text, const QString& caption, TMsgDlgButtons buttons,
                   TMsgDlgType type);

// An OK box with the caller's caption (the type's caption when empty), shown once the running
// simulation step is over: the event loop shows it, so that the step never waits for a click
// (a box inside the step would run the event loop in the middle of it). Without an
// application it is answered at once.
void MessageBoxAfterStep(const QString& text, const QString& caption, TMsgDlgType type);

// Brings the boxes of a run that still stand open above the other windows once the event loop
// has handled what is pending: a window brought to front (the front panel at a run's start or
// stop) would otherwise cover them and their OK button.
void RaiseRunNotices();

// The person answered a box or a dialog while a run goes on: an OK box that the same handling
// shows at once is his, not one of the run's boxes. That ends at the first queued call, timer,
// notification or input an event loop hands out, whenever it was raised.
void NotePersonsAnswer();

// The window that owns the boxes of a run: one that lives as long as the run's windows (a
// dialog the user closes would take its boxes with it, unread). Escape in such a box does what
// it does in the run's windows (onEscape: the run stops); the box closes by its own OK.
void SetRunNoticeOwner(QWidget* owner, std::function<void()> onEscape);

// The program ends on a signal, and nothing may wait for a person any more: the boxes, dialogs
// and menus that stand are closed as by Escape, and every box from now on is answered at once
// as by Escape and told on standard error. Returns whether one stood: its own event loop
// returns only once the caller's code has gone on.
bool CloseEveryBoxForTheEnd();

// Installs a function that answers every box instead of the user; an empty one removes it.
void SetMessageResponder(TMessageResponder responder);

// True when no window can be shown to a person: no QApplication, not the GUI thread, or the
// offscreen/minimal platform.
bool IsHeadlessSession();

// The caption a box of this type carries in the current language.
QString MessageCaption(TMsgDlgType type);

// While it lives, the text of every box passes through shown before it is told (after the texts
// of those made before it): a caller whose files go by a path the user does not know (an open
// folder's "/proc/self/fd/<n>") names them as the user knows them, in the boxes of the layers it
// calls too.
class TScopedShownText {
public:
    explicit TScopedShownText(std::function<QString(const QString&)> shown);
    ~TScopedShownText();
    TScopedShownText(const TScopedShownText&) = delete;
    TScopedShownText& operator=(const TScopedShownText&) = delete;

private:
    std::function<QString(const QString&)> m_previous;
};

// For tests: answers boxes for its lifetime, records every request, and answers from a queue
// (the request's default once the queue is empty). Restores the previous responder.
class TScopedMessageResponder {
public:
    TScopedMessageResponder();
    ~TScopedMessageResponder();
    TScopedMessageResponder(const TScopedMessageResponder&) = delete;
    TScopedMessageResponder& operator=(const TScopedMessageResponder&) = delete;

    // Queues the result of the next unanswered box.
    void Answer(int result);
    const std::vector<TMessageRequest>& Requests() const { return m_requests; }
    void Clear() { m_requests.clear(); }

private:
    int Respond(const TMessageRequest& request);

    std::vector<TMessageRequest> m_requests;
    std::deque<int> m_answers;
    TMessageResponder m_previous;
};
