// The help window: pages open in it, links between pages and to places in them are followed,
// addresses outside the help are not, back, forward and contents move between pages, and help
// asked for in a modal dialog can be used while the dialog is open.

#include "UiTestSupport.h"

#include "platform/Context.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "ui/HelpWindow.h"

#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QWindow>

namespace {

class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetContext();
        ASSERT_TRUE(dir.isValid());
        Ctx().ProgramFolder = dir.path() + u'/';
        Ctx().CurrentLanguage = 1;
        QDir().mkpath(dir.path() + QStringLiteral("/help/en"));
        Write("index", "<h1>Contents</h1><a href=\"gates.html#or\">OR</a> "
                       "<a href=\"https://example.org/\">away</a>");
        Write("gates", "<h1>Gates</h1><p>AND</p><h2 id=\"or\">OR</h2>");
        InstallHelpWindow();
    }
    void TearDown() override
    {
        if (THelpWindow* w = HelpWindow()) {
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        SetHelpViewer({});
        ResetContext();
    }
    void Write(const char* name, const char* body)
    {
        QFile f(dir.path() + QStringLiteral("/help/en/%1.html").arg(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("<html><body>") + body + "</body></html>");
    }
    static QString Shown()
    {
        return HelpWindow()->Browser->source().fileName();
    }

    QTemporaryDir dir;
};

TEST_F(HelpWindowTest, PagesAndLinksStayInTheHelp)
{
    TScopedMessageResponder responder;
    OpenHelpPage(QStringLiteral("index"));
    ASSERT_NE(HelpWindow(), nullptr);
    THelpWindow& w = *HelpWindow();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tavrinol – Help"));
    EXPECT_EQ(Shown(), QStringLiteral("index.html"));
    EXPECT_FALSE(w.BackBtn->isEnabled());

    emit w.Browser->anchorClicked(QUrl(QStringLiteral("gates.html#or")));
    EXPECT_EQ(Shown(), QStringLiteral("gates.html"));
    EXPECT_EQ(w.Browser->source().fragment(), QStringLiteral("or"));
    emit w.Browser->anchorClicked(QUrl(QStringLiteral("https://example.org/")));
    EXPECT_EQ(Shown(), QStringLiteral("gates.html")) << "no address outside the help is followed";

    w.BackBtn->click();
    EXPECT_EQ(Shown(), QStringLiteral("index.html"));
    EXPECT_TRUE(w.ForwardBtn->isEnabled());
    w.ForwardBtn->click();
    EXPECT_EQ(Shown(), QStringLiteral("gates.html"));
    w.ContentsBtn->click();
    EXPECT_EQ(Shown(), QStringLiteral("index.html"));

    // A second request uses the same window.
    OpenHelpPage(QStringLiteral("gates"));
    EXPECT_EQ(HelpWindow(), &w);
    EXPECT_EQ(Shown(), QStringLiteral("gates.html"));
    EXPECT_TRUE(responder.Requests().empty());
}

// A click that comes from the window system, as the user's does: a window that a modal dialog
// blocks does not get it.
void ClickAsTheUser(QWidget& button)
{
    QWidget& window = *button.window();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      button.mapTo(&window, button.rect().center()));
}

TEST_F(HelpWindowTest, HelpAskedForInAModalDialogCanBeUsedWhileItIsOpen)
{
    for (const bool windowBefore : {false, true}) {
        SCOPED_TRACE(windowBefore);
        if (windowBefore)
            OpenHelpPage(QStringLiteral("index"));
        QDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        dialog.setGeometry(screen.left(), screen.top() + 40, 60, 100);
        dialog.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
        OpenHelpPage(QStringLiteral("gates"));
        ASSERT_NE(HelpWindow(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(HelpWindow()));
        if (!windowBefore) {
            EXPECT_FALSE(HelpWindow()->frameGeometry().intersects(dialog.frameGeometry()))
                << "shown first, the page stands beside the dialog, not over it";
        }
        // A window of the dialog, of the dialog kind: window managers keep it beside the
        // dialog while the user works in that.
        EXPECT_EQ(HelpWindow()->windowHandle()->transientParent(), dialog.windowHandle());
        EXPECT_EQ(HelpWindow()->windowHandle()->type(), Qt::Dialog);
        ClickAsTheUser(*HelpWindow()->ContentsBtn);
        EXPECT_EQ(Shown(), QStringLiteral("index.html"));
        dialog.hide();
        ASSERT_NE(HelpWindow(), nullptr);
        EXPECT_TRUE(HelpWindow()->isVisible()) << "the page stays open after the dialog";
    }
}

// Counts the times a window is taken down.
class THideCounter : public QObject {
public:
    THideCounter(QWidget& window, int& count) : m_count(count) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        m_count += event->type() == QEvent::Hide ? 1 : 0;
        return false;
    }

private:
    int& m_count;
};

// The page outlives the dialog it was asked for in, as a window of its own (left a window of the
// closed dialog, the window manager puts it below the main window) at its place and size, and
// after the user closed it, the next request brings a new one up in front.
TEST_F(HelpWindowTest, ThePageOutlivesItsDialogAndComesBackAfterItWasClosed)
{
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted);
        auto dialog = std::make_unique<QDialog>();
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        OpenHelpPage(QStringLiteral("gates"));
        ASSERT_NE(HelpWindow(), nullptr);
        HelpWindow()->setGeometry(880, 455, 500, 400);  // where the user put it
        const QRect place = HelpWindow()->geometry();
        int hidden = 0;
        THideCounter counter(*HelpWindow(), hidden);
        if (deleted)
            dialog.reset();
        else
            dialog->hide();
        ASSERT_NE(HelpWindow(), nullptr) << "the page stays open after the dialog";
        EXPECT_TRUE(HelpWindow()->isVisible());
        EXPECT_EQ(HelpWindow()->parentWidget(), nullptr);
        EXPECT_EQ(HelpWindow()->windowHandle()->transientParent(), nullptr);
        EXPECT_EQ(HelpWindow()->windowHandle()->type(), Qt::Window);
        // Never taken down on the way, the window manager does not place it anew.
        EXPECT_EQ(hidden, 0);
        EXPECT_EQ(HelpWindow()->geometry(), place);

        HelpWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(HelpWindow(), nullptr);
        QDialog next;
        next.setWindowModality(Qt::ApplicationModal);
        next.show();
        OpenHelpPage(QStringLiteral("index"));
        ASSERT_NE(HelpWindow(), nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowActive(HelpWindow()));
        EXPECT_EQ(Shown(), QStringLiteral("index.html"));
        next.hide();
        HelpWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
