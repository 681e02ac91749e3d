// The tests' guard of the texts given to widgets (common/ShownTextGuard.h) fails the running
// test for each way a text that looks like HTML or Markdown is read so, whoever made the widget
// and whether it is shown or answered unseen, and for none of the ways the program shows text
// plain or its own pages as HTML.
#include "common/ShownTextGuard.h"
#include "platform/FileIO.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "widgets/PlainText.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFormLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTemporaryDir>
#include <QTextDocument>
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

// Makes what make puts into a dialog and hands the dialog to a responder, which answers it
// without showing it, as the tests answer every modal dialog; the dialog goes after.
void Answer(const TShown& c)
{
    TScopedDialogResponder responder;
    responder.AnswerResult(mrOk);
    QDialog dialog;
    new QVBoxLayout(&dialog);
    c.make(dialog);
    ShowModal(dialog);
}

// A text browser made in the window, given its text.
std::function<void(QWidget&)> Browsing(void (*give)(QTextBrowser&))
{
    return [give](QWidget& w) {
        auto* browser = new QTextBrowser;
        give(*browser);
        w.layout()->addWidget(browser);
    };
}

const QString kImage = QStringLiteral("<img src=\"/nonexistent/picture.png\">");

// A page of the program's own, with a picture and a table, to be shown by its address as the
// help window shows its pages.
QUrl APage()
{
    static QTemporaryDir folder;
    const QString page = folder.filePath(QStringLiteral("page.html"));
    if (!QFile::exists(page)) {
        EXPECT_TRUE(WriteWholeFile(
            page, "<p>page</p><img src=\"picture.png\"><table><tr><td>cell</td></tr></table>"));
    }
    return QUrl::fromLocalFile(page);
}

// Each way a text is read as HTML or Markdown, seen whether the widget is shown or not.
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
     },
     "a label shows its text in the format Qt guesses"},
    {"a wizard page's title",
     [](QWidget& w) {
         auto* wizard = new QWizard(&w);
         auto* page = new QWizardPage;
         page->setTitle(kHtml);
         wizard->addPage(page);
         wizard->show(); // its title reaches a label as the page is shown
     },
     "a label shows its text in the format Qt guesses"},
    {"a label given Markdown",
     [](QWidget& w) {
         auto* label = new TPlainLabel(QStringLiteral("![x](/nonexistent/picture.png)"));
         label->setTextFormat(Qt::MarkdownText);
         w.layout()->addWidget(label);
     },
     "a label reads its text as Markdown"},
    {"a rich label given a text of its own",
     [](QWidget& w) {
         auto* label = new TPlainLabel;
         SetRichText(label, QStringLiteral("<a href=\"x\">x</a>"));
         label->setText(kImage);
         w.layout()->addWidget(label);
     },
     "a rich label shows a text that SetRichText"},
    {"a text edit given a text",
     [](QWidget& w) { w.layout()->addWidget(new QTextEdit(kHtml)); },
     "a text edit guesses the format"},
    {"a text browser given a text", Browsing([](QTextBrowser& b) { b.setText(kImage); }),
     "a text browser holds a text other than the page"},
    {"a text browser given a text to append",
     Browsing([](QTextBrowser& b) { b.append(kImage); }),
     "a text browser holds a text other than the page"},
    {"a text browser given Markdown",
     Browsing([](QTextBrowser& b) { b.setMarkdown(QStringLiteral("plain words")); }),
     "a text browser holds a text other than the page"},
    {"a page viewer given a text in place of its page", Browsing([](QTextBrowser& b) {
         b.setSource(APage());
         b.setText(kImage);
     }),
     "a text browser holds a text other than the page"},
    {"a page viewer given a text after its page", Browsing([](QTextBrowser& b) {
         b.setSource(APage());
         b.append(kImage);
     }),
     "a text browser holds a text other than the page"},
    {"a plain text edit given HTML",
     [](QWidget& w) {
         auto* edit = new QPlainTextEdit(kHtml);
         edit->appendHtml(kHtml); // bold words, no picture
         w.layout()->addWidget(edit);
     },
     "a plain text edit holds text read as HTML or Markdown"},
    {"a plain text edit showing a document given Markdown",
     [](QWidget& w) {
         auto* edit = new QPlainTextEdit;
         auto* document = new QTextDocument(edit);
         document->setDocumentLayout(new QPlainTextDocumentLayout(document));
         document->setMarkdown(QStringLiteral("![x](/nonexistent/picture.png)"));
         edit->setDocument(document);
         w.layout()->addWidget(edit);
     },
     "a plain text edit holds text read as HTML or Markdown"},
};

// A page of the program's own whose text has a title (the tip of its characters) that looks
// like HTML, shown by its address.
QUrl ATitledPage()
{
    static QTemporaryDir folder;
    const QString page = folder.filePath(QStringLiteral("titled.html"));
    if (!QFile::exists(page)) {
        EXPECT_TRUE(WriteWholeFile(page, "<p><a title=\"" + kHtml.toHtmlEscaped().toUtf8() + "\">titled</a></p>"));
    }
    return QUrl::fromLocalFile(page);
}

// A list of one item whose model gives it a tip, and a table whose header section's does.
void ListWithATip(QWidget& w)
{
    auto* list = new QListWidget;
    (new QListWidgetItem(QStringLiteral("item"), list))->setToolTip(kHtml);
    w.layout()->addWidget(list);
}
void TableWithAHeaderTip(QWidget& w)
{
    auto* table = new QTableWidget(1, 1);
    auto* section = new QTableWidgetItem(QStringLiteral("section"));
    section->setToolTip(kHtml);
    table->setHorizontalHeaderItem(0, section);
    w.layout()->addWidget(table);
}

// The ways Qt shows a tip by itself, which it reads as HTML where the program's door of tips
// (widgets/PlainText.h) does not show it: a widget's own tip (the guard asks it to show one that
// looks like HTML) and the tips a widget holds that look like HTML (the guard rests the pointer
// on them). A tip is shown only over a shown widget.
const TShown kGuessedTips[] = {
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
    {"a page's title", Browsing([](QTextBrowser& b) { b.setSource(ATitledPage()); }),
     "a tool tip is shown as HTML"},
    {"an item's tip from its model", ListWithATip, "a tool tip is shown as HTML"},
    {"a header section's tip from its model", TableWithAHeaderTip, "a tool tip is shown as HTML"},
};

TEST(ShownTextGuardTest, FailsEveryWayATextIsReadAsHtml)
{
    for (const TShown& c : kGuessed) {
        SCOPED_TRACE(c.way);
        // The door of plain text makes a shown label that was left to guess plain.
        const TTipDoorClosedForTesting closed;
        const QStringList shown = Said([&] { Show(c); });
        EXPECT_FALSE(shown.filter(QString::fromUtf8(c.failure)).isEmpty()) << qPrintable(shown.join(u'\n'));
        // A dialog that a test answers is never shown: it is judged as it goes.
        const QStringList answered = Said([&] { Answer(c); });
        EXPECT_FALSE(answered.filter(QString::fromUtf8(c.failure)).isEmpty())
            << qPrintable(answered.join(u'\n'));
    }
    for (const TShown& c : kGuessedTips) {
        SCOPED_TRACE(c.way);
        const TTipDoorClosedForTesting closed;
        const QStringList said = Said([&] { Show(c); });
        EXPECT_FALSE(said.filter(QString::fromUtf8(c.failure)).isEmpty()) << qPrintable(said.join(u'\n'));
    }
}

// The failure names the widget, the dialog it lies in and the text.
TEST(ShownTextGuardTest, NamesTheWidgetAndItsText)
{
    const QStringList said = Said([] {
        TScopedDialogResponder responder;
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("SETTINGSDLG"));
        dialog.setWindowTitle(QStringLiteral("Settings"));
        auto* label = new QLabel(kHtml, &dialog);
        label->setObjectName(QStringLiteral("CaptionLabel"));
        ShowModal(dialog);
    });
    ASSERT_EQ(said.size(), 1) << qPrintable(said.join(u'\n'));
    EXPECT_TRUE(said[0].contains(
        QStringLiteral("QLabel \"CaptionLabel\" in SETTINGSDLG in \"Settings\" (text \"<b>data</b>\")")))
        << qPrintable(said[0]);
}

// A widget that is never shown and outlives the test is judged as the test ends.
TEST(ShownTextGuardTest, JudgesWhatStillStandsAtTheEnd)
{
    auto* kept = new QWidget;
    new QLabel(kHtml, kept);
    const QStringList said = Said([] { JudgeStandingWidgets(); });
    EXPECT_FALSE(said.filter(QStringLiteral("a label shows its text in the format Qt guesses")).isEmpty())
        << qPrintable(said.join(u'\n'));
    delete kept;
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
        {"the program's own link, a text in it",
         [](QWidget& w) {
             auto* label = new TPlainLabel;
             SetRichText(label, QStringLiteral("<a href=\"%1\">%1</a>"), {kImage});
             w.layout()->addWidget(label);
         },
         nullptr},
        {"a plain text edit",
         [](QWidget& w) {
             auto* edit = new QPlainTextEdit(kHtml);
             edit->appendPlainText(kImage);
             w.layout()->addWidget(edit);
         },
         nullptr},
        {"a page viewer", Browsing([](QTextBrowser& b) { b.setSource(APage()); }), nullptr},
        {"a form row given a label",
         [](QWidget& w) {
             auto* form = new QFormLayout;
             form->addRow(new TPlainLabel(kHtml), new QLineEdit);
             static_cast<QVBoxLayout*>(w.layout())->addLayout(form);
         },
         nullptr},
        {"Qt's own colour dialog, which shows Qt's captions",
         [](QWidget& w) { new QColorDialog(&w); }, nullptr},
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
        Answer(c);
    }
    // Through the door, each way Qt shows a tip by itself shows it as plain text.
    for (const TShown& c : kGuessedTips) {
        SCOPED_TRACE(c.way);
        Show(c);
    }
}

} // namespace
