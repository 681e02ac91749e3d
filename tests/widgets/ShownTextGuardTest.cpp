// The tests' guard of shown widgets (common/ShownTextGuard.h) fails the running test for each
// way a text that looks like HTML reaches the screen as HTML, whoever made the widget, and for
// none of the ways the program shows text plain or its own pages as HTML.
#include "widgets/PlainText.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFormLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWizard>

#include <functional>

namespace {

const QString kHtml = QStringLiteral("<b>data</b>");

struct TShown {
    const char* way;
    std::function<void(QWidget& window)> make;
    const char* failure;  // what the guard says; nullptr: it says nothing
};

// Shows what make puts into a window of its own, then lets it paint.
void Show(const TShown& c)
{
    QWidget window;
    new QVBoxLayout(&window);
    c.make(window);
    window.show();
    QCoreApplication::processEvents();
}

// What the guard says while action runs (taken from the test, which it would fail).
QStringList Said(const std::function<void()>& action)
{
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        action();
    }
    QStringList said;
    for (int k = 0; k < results.size(); ++k)
        said << QString::fromUtf8(results.GetTestPartResult(k).message());
    return said;
}

const TShown kGuessed[] = {
    {"a label left to guess",
     [](QWidget& w) { w.layout()->addWidget(new QLabel(kHtml)); },
     "a label shows its text in the format Qt guesses"},
    {"a form row given a text",
     [](QWidget& w) {
         auto* form = new QFormLayout;
         form->addRow(kHtml, new QLineEdit);
         static_cast<QVBoxLayout*>(w.layout())->addLayout(form);
     },
     "a label shows its text in the format Qt guesses"},
    {"a box's informative text",
     [](QWidget& w) {
         auto* box = new QMessageBox(&w);
         box->setTextFormat(Qt::PlainText);
         box->setText(QStringLiteral("plain"));
         box->setInformativeText(kHtml);
         box->show();
     },
     "a label shows its text in the format Qt guesses"},
    {"a wizard page's title",
     [](QWidget& w) {
         auto* wizard = new QWizard(&w);
         auto* page = new QWizardPage;
         page->setTitle(kHtml);
         wizard->addPage(page);
         wizard->show();
     },
     "a label shows its text in the format Qt guesses"},
    {"a text edit given a text",
     [](QWidget& w) { w.layout()->addWidget(new QTextEdit(kHtml)); },
     "a text edit guesses the format"},
    {"an action's text as its tool button's tip",
     [](QWidget& w) {
         auto* bar = new QToolBar;
         bar->addAction(QStringLiteral("Start"));
         w.layout()->addWidget(bar);
     },
     "its tool tip is shown as HTML"},
    {"a tip set as a property",
     [](QWidget& w) {
         auto* button = new QPushButton(QStringLiteral("Start"));
         button->setProperty("toolTip", QStringLiteral("Starts"));
         w.layout()->addWidget(button);
     },
     "its tool tip is shown as HTML"},
};

TEST(ShownTextGuardTest, FailsEveryWayATextIsReadAsHtml)
{
    for (const TShown& c : kGuessed) {
        SCOPED_TRACE(c.way);
        const QStringList said = Said([&] { Show(c); });
        EXPECT_FALSE(said.filter(QString::fromUtf8(c.failure)).isEmpty()) << qPrintable(said.join(u'\n'));
    }
}

TEST(ShownTextGuardTest, FailsATipShownAsHtmlWhenItIsShown)
{
    // The widget shows its tip itself, so only the tip it shows tells.
    class TOwnTips : public QWidget {
    protected:
        bool event(QEvent* event) override
        {
            if (event->type() != QEvent::ToolTip)
                return QWidget::event(event);
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), kHtml, this);
            return true;
        }
    };
    QWidget window;
    auto* tips = new TOwnTips;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(tips);
    window.show();
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), tips->mapToGlobal(QPoint(1, 1)));
    const QStringList said = Said([&] { QCoreApplication::sendEvent(tips, &help); });
    EXPECT_FALSE(said.filter(QStringLiteral("a tool tip is shown as HTML")).isEmpty())
        << qPrintable(said.join(u'\n'));
    QToolTip::hideText();
}

TEST(ShownTextGuardTest, LeavesPlainTextAndTheProgramsOwnPagesAlone)
{
    const TShown plain[] = {
        {"a plain label", [](QWidget& w) { w.layout()->addWidget(new TPlainLabel(kHtml)); },
         nullptr},
        {"the program's own link",
         [](QWidget& w) {
             auto* label = new TPlainLabel;
             SetRichText(label, QStringLiteral("<a href=\"x\">x</a>"));
             w.layout()->addWidget(label);
         },
         nullptr},
        {"a plain text edit",
         [](QWidget& w) { w.layout()->addWidget(new QPlainTextEdit(kHtml)); }, nullptr},
        {"a page viewer",
         [](QWidget& w) {
             auto* page = new QTextBrowser;
             page->setHtml(QStringLiteral("<p>page</p>"));
             w.layout()->addWidget(page);
         },
         nullptr},
        {"a tip through the home",
         [](QWidget& w) {
             auto* button = new QPushButton(QStringLiteral("Start"));
             SetToolTipText(button, kHtml);
             w.layout()->addWidget(button);
         },
         nullptr},
        {"an action's tip through the home, on its tool button",
         [](QWidget& w) {
             auto* bar = new QToolBar;
             auto* action = new QAction(QStringLiteral("Start"), bar);
             SetToolTipText(action, kHtml);
             bar->addAction(action);
             w.layout()->addWidget(bar);
         },
         nullptr},
    };
    for (const TShown& c : plain) {
        SCOPED_TRACE(c.way);
        Show(c);
    }
}

} // namespace
