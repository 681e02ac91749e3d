#include "platform/NotShownNotice.h"

#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

struct TNotShownNotice {
    TNotShownTold record;  // Waiting: the texts of the next box
    bool boxComing = false;
};

TNotShownNotice& Notice()
{
    static TNotShownNotice notice;
    return notice;
}

void ShowWaiting()
{
    TNotShownNotice& notice = Notice();
    notice.boxComing = false;
    const QString text = notice.record.Waiting.join(QStringLiteral("\n\n"));
    notice.record.Waiting.clear();
    // Shown from the event loop, after the step or the opening: during a run it stands beside
    // the windows (platform/MessageBox.h).
    if (!text.isEmpty())
        MessageBoxText(text, MessageCaption(mtWarning), mbOK, mtWarning);
}

// The box for what waits, once the event loop runs again.
void ShowSoon()
{
    TNotShownNotice& notice = Notice();
    if (notice.boxComing || notice.record.Waiting.isEmpty())
        return;
    if (!QCoreApplication::instance()) {
        ShowWaiting();
        return;
    }
    notice.boxComing = true;
    QTimer::singleShot(0, QCoreApplication::instance(), ShowWaiting);
}

} // namespace

void TellNotShownOnce(const QString& key, const QString& text, bool again)
{
    TNotShownTold& record = Notice().record;
    if (record.Told.contains(key) && !again)
        return;
    record.Told.insert(key);
    record.Waiting << text;
    ShowSoon();
}

void ForgetNotShownTold()
{
    Notice().record = TNotShownTold{};
}

TNotShownTold NotShownTold()
{
    return Notice().record;
}

void RestoreNotShownTold(const TNotShownTold& told)
{
    Notice().record = told;
    ShowSoon();
}
