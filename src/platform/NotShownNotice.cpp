#include "platform/NotShownNotice.h"

#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>
#include <QTimer>

namespace {

struct TNotShownNotice {
    QSet<QString> told;
    QStringList waiting;  // the texts of the next box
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
    const QString text = notice.waiting.join(QStringLiteral("\n\n"));
    notice.waiting.clear();
    // Shown from the event loop, after the step or the opening: during a run it stands beside
    // the windows (platform/MessageBox.h).
    if (!text.isEmpty())
        MessageBoxText(text, MessageCaption(mtWarning), mbOK, mtWarning);
}

} // namespace

void TellNotShownOnce(const QString& key, const QString& text, bool again)
{
    TNotShownNotice& notice = Notice();
    if (notice.told.contains(key) && !again)
        return;
    notice.told.insert(key);
    notice.waiting << text;
    if (notice.boxComing)
        return;
    if (!QCoreApplication::instance()) {
        ShowWaiting();
        return;
    }
    notice.boxComing = true;
    QTimer::singleShot(0, QCoreApplication::instance(), ShowWaiting);
}

void ForgetNotShownTold()
{
    Notice().told.clear();
    Notice().waiting.clear();
}
