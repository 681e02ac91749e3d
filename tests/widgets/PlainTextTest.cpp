// Labels and tool tips show the characters of a text that came from a file, a device or the
// user, even when Qt would read it as HTML; plain-looking tips look as before. A text naming
// files as pictures opens none.
#include "common/OpenWatch.h"
#include "common/PipeWatch.h"
#include "common/ShownCharacters.h"
#include "widgets/FittedText.h"
#include "widgets/Memo.h"
#include "widgets/PlainText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QHelpEvent>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

#include <functional>

namespace {

// Texts that Qt reads as HTML when it is left to guess, and plain ones.
const QString kHtmlLookingTexts[] = {
    QStringLiteral("<b>x</b>"),
    QStringLiteral("<img src=\"/nonexistent/picture.png\">"),
    QStringLiteral("<table><tr><td><table><tr><td><table><tr><td>x"),
    QStringLiteral("&lt;b&gt; &amp; \"quoted\""),
    QStringLiteral("<i>Zeile 1</i>\nZeile 2  mit  Blanks\n"),
    QStringLiteral("Zoom (plus)"),
    QStringLiteral("a < b > c"),
};

// The size of the tip that shows text over window (invalid when none shows).
QSize ShownTipSize(QWidget& window, const QString& text)
{
    ShowToolTipText(window.mapToGlobal(QPoint(2, 2)), text, &window);
    const QLabel* tip = ShownToolTip();
    const QSize size = tip ? tip->size() : QSize();
    QToolTip::hideText();
    return size;
}

TEST(PlainTextTest, LabelsAndTipsShowTheCharactersOfTheirText)
{
    for (const QString& text : kHtmlLookingTexts) {
        SCOPED_TRACE(text.toStdString());
        const TPlainLabel made(text);
        EXPECT_EQ(ShownCharacters(made).toStdString(), text.toStdString());
        TPlainLabel given;
        given.setText(text);
        EXPECT_EQ(ShownCharacters(given).toStdString(), text.toStdString());
        // A tip label as Qt makes one: it guesses the format, and wraps rich text. The tip is
        // plain text: the text's characters and joiners of no width.
        QLabel tip(ToolTipShowing(text));
        tip.setWordWrap(Qt::mightBeRichText(tip.text()));
        EXPECT_FALSE(tip.wordWrap());
        EXPECT_EQ(ShownCharacters(tip).remove(QChar(kNoWidthJoiner)).toStdString(), text.toStdString());
        // The escaped tip takes the room of the plain text: blanks, lines and line lengths kept.
        QLabel plain(text);
        plain.setTextFormat(Qt::PlainText);
        EXPECT_EQ(tip.sizeHint(), plain.sizeHint());
        if (!Qt::mightBeRichText(text)) {
            EXPECT_EQ(ToolTipShowing(text).toStdString(), text.toStdString())
                << "a plain tip is shown as before";
        }
    }
    EXPECT_EQ(ToolTipShowing(QString()), QString());
}

// The program's own HTML shows each text it fills in as the characters the text holds, in a
// link's address too, and a "%2" in a text stays as it stands; the label then shows what was
// composed for it, until it is given another text.
TEST(PlainTextTest, TheProgramsOwnHtmlShowsTheCharactersOfItsTexts)
{
    for (const QString& text : kHtmlLookingTexts) {
        SCOPED_TRACE(text.toStdString());
        TPlainLabel label;
        SetRichText(&label, QStringLiteral("<a href=\"%1\">%1</a> %2"),
                    {text + QStringLiteral("\"%2"), text});
        // HTML shows a run of white space as one blank.
        EXPECT_EQ(ShownCharacters(label).simplified().toStdString(),
                  (text + QStringLiteral("\"%2 ") + text).simplified().toStdString());
        QTextDocument read;
        read.setHtml(label.text());
        const QTextCharFormat link = read.begin().begin().fragment().charFormat();
        EXPECT_EQ(link.anchorHref().toStdString(), (text + QStringLiteral("\"%2")).toStdString());
        EXPECT_TRUE(ShowsComposedRichText(label));
        label.setText(text);
        EXPECT_FALSE(ShowsComposedRichText(label)) << "another text in the rich label";
    }
}

// A tip, a title show the head of a text that a screen holds, whatever the text holds.
TEST(PlainTextTest, TipsAndTitlesShowTheHeadOfALongText)
{
    const QString goesOn{QChar(kTextGoesOn)};
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"one long line", QString(100000, u'w')},
        {"many lines", QStringLiteral("Zeile\n").repeated(10000)},
        {"lines parted by the line separator", QStringLiteral("Zeile\u2028").repeated(10000)},
        {"looks like HTML", QStringLiteral("<b>fett</b> ").repeated(10000)},
        {"control characters", QString(100000, QChar(1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tip = ToolTipShowing(c.text);
        EXPECT_LE(tip.size(), kTipChars + 2);
        EXPECT_LE(tip.count(u'\n') + tip.count(QChar::LineSeparator), kTipLines);
        EXPECT_TRUE(tip.endsWith(goesOn));
        EXPECT_TRUE(c.text.startsWith(QString(tip).remove(QChar(kNoWidthJoiner)).chopped(1)));
        const QString title = TitleShowing(c.text);
        EXPECT_EQ(title.size(), kTitleChars + 1);
        EXPECT_TRUE(title.endsWith(goesOn));
        EXPECT_TRUE(c.text.startsWith(title.chopped(1)));
    }
    EXPECT_EQ(TitleShowing(QStringLiteral("Pumpe <b>2</b>")), QStringLiteral("Pumpe <b>2</b>"));
    const QString lines = QStringList(kTipLines, QStringLiteral("Zeile")).join(u'\n');
    EXPECT_EQ(ToolTipShowing(lines), lines) << "a tip of as many lines as it holds is whole";
}

// A tip is as tall as its head of kTipLines lines, whichever character parts them (a CR before
// a LF parts nothing more).
TEST(PlainTextTest, ATipOfManyLinesIsAsTallAsItsHead)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    const auto tipHeight = [&](const QString& text) { return ShownTipSize(window, text).height(); };
    const int head = tipHeight(QStringLiteral("Zeile\n").repeated(kTipLines));
    ASSERT_GT(head, 0);
    for (const QString& parted : {QStringLiteral("\n"), QStringLiteral("\u2028"), QStringLiteral("\r\n")})
        EXPECT_EQ(tipHeight((QStringLiteral("Zeile") + parted).repeated(500)), head)
            << QString::number(parted.front().unicode(), 16).toStdString();
}

// A tip that looks like HTML wraps as plain text does: a line wider than the screen is broken
// into lines within the screen, a short one is not.
TEST(PlainTextTest, ATipThatLooksLikeHtmlWrapsAsPlainText)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    const auto tipSize = [&](const QString& text) { return ShownTipSize(window, text); };
    const QSize shortPlain = tipSize(QStringLiteral("Kessel kurz"));
    ASSERT_TRUE(shortPlain.isValid());
    EXPECT_EQ(tipSize(QStringLiteral("<b>Kessel</b> kurz")).height(), shortPlain.height());
    const QString words = QStringLiteral("Ventil offen, Pumpe an ").repeated(16);  // 368
    const QSize plain = tipSize(QStringLiteral("Kessel ") + words);
    const QSize tagged = tipSize(QStringLiteral("<b>Kessel</b> ") + words);
    const int screen = window.screen()->geometry().width();
    EXPECT_GT(plain.height(), 2 * shortPlain.height());
    EXPECT_GT(tagged.height(), 2 * shortPlain.height()) << "broken into lines";
    EXPECT_LE(tagged.height(), plain.height() + shortPlain.height());
    EXPECT_LE(tagged.width(), screen);
}

// A widget's tip and a tip shown at a point show their characters; the widget keeps the text
// itself, which the published pages and the stored form data read.
TEST(PlainTextTest, ATipShownOverAWidgetShowsItsCharacters)
{
    QWidget window;
    window.resize(200, 100);
    auto* button = new QPushButton(QStringLiteral("OK"), &window);
    window.show();
    const QString text = QStringLiteral("<b>Pumpe</b>\n<img src=\"/nonexistent/picture.png\">");
    SetToolTipText(button, text);
    EXPECT_EQ(button->toolTip().toStdString(), text.toStdString());
    QHelpEvent request(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(button, &request);
    const QLabel* tip = ShownToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(ShownCharacters(*tip).remove(QChar(kNoWidthJoiner)).toStdString(), text.toStdString());

    const QString other = QStringLiteral("<table><tr><td>Ventil");
    ShowToolTipText(button->mapToGlobal(QPoint(2, 2)), other, button);
    tip = ShownToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(ShownCharacters(*tip).remove(QChar(kNoWidthJoiner)).toStdString(), other.toStdString());
    QToolTip::hideText();
}

// A project's text that names a pipe and a terminal (standing in for a serial line) as
// pictures, in a label, a tip and a memo: none reads it as HTML, so none opens them (HTML's
// pictures are opened by name, in the window's thread).
TEST(PlainTextTest, ATextNamingAPipeOrATerminalAsPicturesOpensNeither)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("bild.png"));
    TOpenWatch watch(pipe);
    const QString line = dir.filePath(QStringLiteral("leitung.png"));
    ASSERT_TRUE(QFile::link(watch.Terminal(), line));
    const QString text = QStringLiteral("<p>Pumpe</p><img src=\"%1\"><img src=\"file://%2\">").arg(pipe, line);
    QWidget window;
    window.resize(400, 200);
    auto* label = new TPlainLabel(text, &window);
    auto* memo = new TWLXMemo(&window);
    memo->setGeometry(0, 50, 400, 150);
    memo->SetText(text);
    window.show();
    window.grab();
    SetToolTipText(label, text);
    QHelpEvent request(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(label, &request);
    ASSERT_NE(ShownToolTip(), nullptr);
    const_cast<QLabel*>(ShownToolTip())->grab();
    QToolTip::hideText();
    EXPECT_FALSE(watch.PipeOpened());
    EXPECT_FALSE(watch.TerminalOpened());
}

// An action's tip shows its characters on a tool button that took the action before its tip
// was set and on one that took it after (a tool bar's); the action keeps the text itself.
TEST(PlainTextTest, AnActionsTipShowsItsCharactersOnItsToolButtons)
{
    QWidget window;
    window.resize(300, 100);
    auto* before = new QToolButton(&window);
    auto* bar = new QToolBar(&window);
    bar->move(0, 40);
    QAction action(QStringLiteral("Pumpe"));
    before->setDefaultAction(&action);
    const QString text = QStringLiteral("<b>Pumpe</b> <img src=\"/nonexistent/picture.png\">");
    SetToolTipText(&action, text);
    bar->addAction(&action);
    window.show();
    EXPECT_EQ(action.toolTip().toStdString(), text.toStdString());
    for (QWidget* button : {static_cast<QWidget*>(before), bar->widgetForAction(&action)}) {
        ASSERT_NE(button, nullptr);
        QHelpEvent request(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &request);
        const QLabel* tip = ShownToolTip();
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(ShownCharacters(*tip).remove(QChar(kNoWidthJoiner)).toStdString(),
                  text.toStdString());
        QToolTip::hideText();
    }
}

// The tips and "What's this" texts that Qt shows by itself from what a widget holds, not from a
// tip set through the home: a page's title (the tip of its characters), an item's and a header
// section's tip from their model, a tab's, a tip Qt set on a widget (as the web engine's view
// takes a page's title), a widget's and an item's "What's this". Each text
// names a pipe as a picture: it shows its characters, and the pipe is not opened (Qt read each
// as HTML and opened what it names).
TEST(PlainTextTest, TipsQtShowsFromWhatAWidgetHoldsShowTheirCharacters)
{
    QTemporaryDir dir;
    // Where the request goes: the widget and its point.
    struct TPlace {
        QWidget* widget;
        QPoint at;
    };
    struct TCase {
        const char* what;
        QEvent::Type request;
        std::function<TPlace(QWidget& window, const QString& text)> make;
    };
    // A shown list of one item, given its text by give: the item's place.
    const auto AnItem = [](QWidget& window, const std::function<void(QListWidgetItem&)>& give) {
        auto* list = new QListWidget(&window);
        auto* item = new QListWidgetItem(QStringLiteral("Pumpe"), list);
        give(*item);
        list->show();
        return TPlace{list->viewport(), list->visualItemRect(item).center()};
    };
    const TCase cases[] = {
        {"a page's title", QEvent::ToolTip, [&](QWidget& window, const QString& text) {
             const QString page = dir.filePath(QStringLiteral("seite.html"));
             QFile file(page);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("<p><a title=\"" + text.toHtmlEscaped().toUtf8() + "\">titled</a></p>");
             file.close();
             auto* browser = new QTextBrowser(&window);
             browser->resize(300, 100);
             browser->show();
             browser->setSource(QUrl::fromLocalFile(page));
             QTextCursor titled = browser->document()->find(QStringLiteral("titled"));
             titled.setPosition(titled.selectionStart() + 3);
             return TPlace{browser->viewport(), browser->cursorRect(titled).center()};
         }},
        {"an item's tip", QEvent::ToolTip, [&](QWidget& window, const QString& text) {
             return AnItem(window, [&](QListWidgetItem& item) { item.setToolTip(text); });
         }},
        {"a header section's tip", QEvent::ToolTip, [](QWidget& window, const QString& text) {
             auto* table = new QTableWidget(1, 1, &window);
             table->resize(300, 100);
             auto* section = new QTableWidgetItem(QStringLiteral("Pumpe"));
             section->setToolTip(text);
             table->setHorizontalHeaderItem(0, section);
             table->show();
             QHeaderView* header = table->horizontalHeader();
             return TPlace{header->viewport(),
                           QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2)};
         }},
        {"a tab's tip", QEvent::ToolTip, [](QWidget& window, const QString& text) {
             auto* tabs = new QTabBar(&window);
             tabs->addTab(QStringLiteral("Pumpe"));
             tabs->setTabToolTip(0, text);
             tabs->show();
             return TPlace{tabs, tabs->tabRect(0).center()};
         }},
        {"a tip set on a widget by Qt (a web view's, from its page)", QEvent::ToolTip,
         [](QWidget& window, const QString& text) {
             auto* view = new QWidget(&window);
             view->resize(100, 50);
             view->setToolTip(text);
             view->show();
             return TPlace{view, QPoint(2, 2)};
         }},
        {"a widget's What's this", QEvent::WhatsThis, [](QWidget& window, const QString& text) {
             auto* button = new QPushButton(QStringLiteral("OK"), &window);
             button->setWhatsThis(text);
             button->show();
             return TPlace{button, QPoint(2, 2)};
         }},
        {"an item's What's this", QEvent::WhatsThis, [&](QWidget& window, const QString& text) {
             return AnItem(window, [&](QListWidgetItem& item) { item.setWhatsThis(text); });
         }},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString pipe = dir.filePath(QStringLiteral("bild%1.png").arg(++n));
        TPipeWatch watch(pipe);
        ASSERT_TRUE(watch.Made());
        const QString text = QStringLiteral("<img src=\"%1\"><b>Pumpe</b>").arg(pipe);
        QWidget window;
        window.resize(300, 150);
        window.show();
        const TPlace place = c.make(window, text);
        QHelpEvent request(c.request, place.at, place.widget->mapToGlobal(place.at));
        QApplication::sendEvent(place.widget, &request);
        if (c.request == QEvent::ToolTip) {
            const QLabel* tip = ShownToolTip();
            ASSERT_NE(tip, nullptr);
            const_cast<QLabel*>(tip)->grab();
            EXPECT_EQ(ShownCharacters(*tip).remove(QChar(kNoWidthJoiner)).toStdString(), text.toStdString());
            QToolTip::hideText();
        } else {
            QWidget* shown = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->inherits("QWhatsThat") && top->isVisible())
                    shown = top;
            ASSERT_NE(shown, nullptr);
            shown->grab();
            QWhatsThis::hideText();
        }
        EXPECT_FALSE(watch.Opened());
    }
}

// The boxes Qt's own file dialog makes with a file's name as it stands in the folder: whether to
// replace it, whether to delete it. Qt fills the name in and leaves the box to guess its
// format: a name that looks like HTML was read as HTML, and the picture it names opened against
// the current folder (the open project's). It shows its characters, and the pipe is not opened.
TEST(PlainTextTest, TheBoxesOfQtsFileAndPrintDialogsShowANameAsItStands)
{
    QTemporaryDir dir;
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TPipeWatch watch(dir.filePath(QStringLiteral("bild.png")));
    ASSERT_TRUE(watch.Made());
    const QString name = QStringLiteral("<img src=bild.png>Pumpe.prj");
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A file dialog over the folder, the file selected.
    const auto Selecting = [&](QFileDialog& d) {
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setDirectory(dir.path());
        d.show();
        const auto* files = d.findChild<QFileSystemModel*>();
        EXPECT_TRUE(QTest::qWaitFor([&] { return files->index(dir.filePath(name)).isValid(); }));
        d.selectFile(name);
    };
    const struct {
        const char* what;
        std::function<void()> ask;
    } cases[] = {
        {"a file to be replaced",
         [&] {
             QFileDialog d;
             Selecting(d);
             QMetaObject::invokeMethod(&d, "accept");
         }},
        {"a file to be deleted",
         [&] {
             QFileDialog d;
             Selecting(d);
             // As its context menu offers it for the file selected.
             auto* remove = d.findChild<QAction*>(QStringLiteral("qt_delete_action"));
             remove->setEnabled(true);
             remove->trigger();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString shown;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            box->grab();
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (label->text().contains(QStringLiteral("Pumpe")))
                    shown = ShownCharacters(*label);
            box->reject();
        });
        answer.start(10);
        c.ask();
        answer.stop();
        EXPECT_TRUE(shown.contains(name)) << shown.toStdString();
    }
    QDir::setCurrent(started);
    EXPECT_FALSE(watch.Opened());
    // A print dialog's labels show a printer's name, place and kind as the printer system gives
    // them: plain too.
    QPrinter printer;
    QPrintDialog print(&printer);
    print.show();
    for (const QLabel* label : print.findChildren<QLabel*>())
        EXPECT_NE(label->textFormat(), Qt::AutoText) << label->objectName().toStdString();
}

// The keys by which Qt shows a "What's this" text itself, as it stands: Shift+F1 on a widget, F1
// on a menu's action. It shows as plain text, and the pipe it names as a picture is not opened.
TEST(PlainTextTest, WhatsThisAskedByAKeyShowsItsCharacters)
{
    QTemporaryDir dir;
    const struct {
        const char* what;
        std::function<void(QWidget& window, const QString& text)> ask;
    } cases[] = {
        {"Shift+F1 on a widget",
         [](QWidget& window, const QString& text) {
             auto* button = new QPushButton(QStringLiteral("OK"), &window);
             button->setWhatsThis(text);
             button->show();
             QTest::keyClick(button, Qt::Key_F1, Qt::ShiftModifier);
         }},
        {"F1 on a menu's action",
         [](QWidget& window, const QString& text) {
             auto* menu = new QMenu(&window);
             QAction* action = menu->addAction(QStringLiteral("Pumpe"));
             action->setWhatsThis(text);
             menu->popup(window.mapToGlobal(QPoint(5, 5)));
             menu->setActiveAction(action);
             QTest::keyClick(menu, Qt::Key_F1);
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString pipe = dir.filePath(QStringLiteral("bild%1.png").arg(++n));
        TPipeWatch watch(pipe);
        ASSERT_TRUE(watch.Made());
        QWidget window;
        window.resize(300, 150);
        window.show();
        c.ask(window, QStringLiteral("<img src=\"%1\"><b>Pumpe</b>").arg(pipe));
        QWidget* shown = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("QWhatsThat") && top->isVisible())
                shown = top;
        ASSERT_NE(shown, nullptr);
        shown->grab();
        QWhatsThis::hideText();
        EXPECT_FALSE(watch.Opened());
    }
}

} // namespace
