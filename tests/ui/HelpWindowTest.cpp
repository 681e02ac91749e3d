// The help window: pages open in it, links between pages and to places in them are followed,
// addresses outside the help are not, back, forward and contents move between pages, and help
// asked for in a modal dialog can be used while the dialog is open; a page and its pictures are
// read only from regular files.

#include "UiTestSupport.h"

#include "common/PictureFiles.h"
#include "common/PipeWatch.h"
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
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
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

// A pipe beside the pages, named as a page's picture or as a page, is never opened (it would
// hold the window until a writer came); a picture beside them is shown.
TEST_F(HelpWindowTest, APipeBesideThePagesIsNeverOpened)
{
    const QString folder = dir.path() + QStringLiteral("/help/en/");
    TPipeWatch picturePipe(folder + QStringLiteral("fifo"));
    TPipeWatch pagePipe(folder + QStringLiteral("pipe.html"));
    ASSERT_TRUE(picturePipe.Made() && pagePipe.Made());
    QFile logo(folder + QStringLiteral("logo.bmp"));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write(PictureBytes("bmp", {{8, 8}}, qRgb(40, 160, 220)));
    logo.close();
    Write("pictures", "<p>Pictures</p><img src=\"logo.bmp\"><img src=\"fifo\">");

    OpenHelpPage(QStringLiteral("pictures"));
    ASSERT_NE(HelpWindow(), nullptr);
    THelpWindow& w = *HelpWindow();
    w.Browser->grab();  // laid out and painted: each picture is asked for
    QTextDocument& page = *w.Browser->document();
    EXPECT_TRUE(page.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("logo.bmp"))).isValid());
    page.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("fifo")));
    w.ShowPage(QUrl::fromLocalFile(folder + QStringLiteral("pipe.html")));
    EXPECT_FALSE(picturePipe.Opened());
    EXPECT_FALSE(pagePipe.Opened());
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

// Where the screen has no room beside a dialog, its help stands over it, but never over one of
// its buttons; beside it where there is room. As a 1600-pixel screen gives it to dialogs of the
// program, and as the window system of the tests does.
TEST_F(HelpWindowTest, HelpHidesNoButtonOfItsDialog)
{
    const QRect screen(0, 0, 1600, 1000);
    const QSize help(724, 590);
    // Buttons right of the dialog's lists (the DLL import), under its rows (a settings dialog),
    // in a row at its foot (the COM ports), and a dialog as large as the screen.
    struct TCase {
        const char* dialog;
        QRect frame;
        QList<QRect> buttons;
    };
    const TCase cases[] = {
        {"small", QRect(100, 100, 400, 300), {QRect(380, 360, 80, 25)}},
        {"DLL import", QRect(350, 200, 900, 600),
         {QRect(1130, 240, 100, 25), QRect(1130, 270, 100, 25), QRect(1130, 730, 100, 25),
          QRect(1130, 760, 100, 25)}},
        {"settings", QRect(500, 100, 600, 800), {QRect(820, 860, 75, 25), QRect(900, 860, 75, 25)}},
        {"COM ports", QRect(540, 290, 520, 420),
         {QRect(800, 640, 90, 25), QRect(900, 640, 90, 25), QRect(880, 670, 80, 25),
          QRect(970, 670, 80, 25)}},
        {"whole screen", QRect(0, 0, 1600, 1000), {QRect(1400, 950, 80, 25), QRect(1500, 950, 80, 25)}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.dialog);
        const QRect place = HelpPlace(screen, c.frame, c.buttons, help);
        EXPECT_TRUE(screen.contains(place));
        for (const QRect& button : c.buttons)
            EXPECT_FALSE(place.intersects(button));
        if (place.size() != help) {
            EXPECT_GE(place.width() * place.height(), 300 * 200) << "made smaller, still of use";
        }
    }
    EXPECT_FALSE(HelpPlace(screen, cases[0].frame, cases[0].buttons, help).intersects(cases[0].frame))
        << "beside the dialog where there is room";

    // A real dialog too wide for a page beside it on the screen of the tests.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    dialog.setGeometry(area.left() + area.width() / 4, area.top() + 20, area.width() / 2, area.height() - 40);
    ok->setGeometry(dialog.width() - 90, 10, 80, 25);
    cancel->setGeometry(dialog.width() - 90, dialog.height() - 35, 80, 25);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    OpenHelpPage(QStringLiteral("gates"));
    ASSERT_NE(HelpWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(HelpWindow()));
    const QRect shown = HelpWindow()->frameGeometry();
    for (const QPushButton* button : {ok, cancel})
        EXPECT_FALSE(shown.intersects(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
            << button->text().toStdString();
    dialog.hide();
}

// A page left open from one dialog, asked for again in the next, is placed again for that one:
// it stood where the next dialog has its buttons.
TEST_F(HelpWindowTest, APageLeftOpenIsPlacedAgainForTheNextDialog)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog first;
    first.setWindowModality(Qt::ApplicationModal);
    first.setGeometry(area.left() + 20, area.top() + 40, 300, 200);
    first.show();
    OpenHelpPage(QStringLiteral("gates"));
    ASSERT_NE(HelpWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(HelpWindow()));
    first.hide();
    const QRect left = HelpWindow()->frameGeometry();

    QDialog next;  // it comes where the page stands
    next.setWindowModality(Qt::ApplicationModal);
    auto* ok = new QPushButton(QStringLiteral("OK"), &next);
    next.setGeometry(left.left() + 10, left.top() + 40, 300, 200);
    ok->setGeometry(10, 10, 80, 25);
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    const QRect button(ok->mapToGlobal(QPoint(0, 0)), ok->size());
    ASSERT_TRUE(left.intersects(button));
    OpenHelpPage(QStringLiteral("index"));
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_EQ(HelpWindow()->windowHandle()->transientParent(), next.windowHandle());
    EXPECT_FALSE(HelpWindow()->frameGeometry().intersects(button)) << "it stays over the button";
    next.hide();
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
