#include "common/ShownTextGuard.h"

#include "widgets/PlainText.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractPrintDialog>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QToolTip>

#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Qt's own file, colour, font, print and page dialogs show Qt's own captions and tips; the
// names they list are items, which Qt shows plain, and a name in a label of theirs or in a box
// they raise is made plain by the door of plain text.
bool IsQtDialog(const QObject& object)
{
    return qobject_cast<const QFileDialog*>(&object) || qobject_cast<const QColorDialog*>(&object) ||
           qobject_cast<const QFontDialog*>(&object) ||
           qobject_cast<const QAbstractPrintDialog*>(&object) ||
           qobject_cast<const QPageSetupDialog*>(&object);
}

QString Described(const QWidget& widget, const QString& text)
{
    QString what = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty())
        what += QStringLiteral(" \"%1\"").arg(widget.objectName());
    if (const QWidget* window = widget.window(); window && window != &widget) {
        if (!window->objectName().isEmpty())
            what += QStringLiteral(" in %1").arg(window->objectName());
        if (!window->windowTitle().isEmpty())
            what += QStringLiteral(" in \"%1\"").arg(window->windowTitle());
    }
    return what + QStringLiteral(" (text \"%1\")").arg(text.left(80));
}

// Whether the document holds anything but plain text: a frame or table, or a character or
// block format of its own (an image, a bold run, a heading ...). Plain text leaves every format
// but the root frame's empty, whatever it holds; HTML and Markdown fill them.
bool HoldsFormattedText(const QTextDocument& document)
{
    if (!document.rootFrame()->childFrames().isEmpty())
        return true;
    const QList<QTextFormat> formats = document.allFormats();
    for (const QTextFormat& format : formats)
        if (!format.isFrameFormat() && !format.properties().isEmpty())
            return true;
    return false;
}

class TShownTextGuard : public QObject {
public:
    using QObject::QObject;

    // A widget of another test may lie where one of this test lay.
    void NewTest()
    {
        m_seen.clear();
        m_probed.clear();
        m_hovered.clear();
    }

    // Judges the widgets made since the test began that still stand, and forgets them: a
    // widget that outlives its test is judged again when it is shown or goes.
    void JudgeStanding()
    {
        const std::vector<QWidget*> standing(m_made.begin(), m_made.end());
        m_made.clear();
        for (QWidget* widget : standing)
            if (!InQtDialog(*widget)) {
                Judge(*widget);
                if (widget->isVisible())
                    HoverHeldTips(*widget);
            }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_probing || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Create:
            Watch(*widget);
            return false;
        case QEvent::ChildAdded:
            // A dialog of Qt's own makes its widgets as it is made: known as it is now, it is
            // still known when it goes and its class is gone.
            if (IsQtDialog(*widget))
                m_qtDialogs.insert(widget);
            return false;
        case QEvent::Show:
            if (!m_inside && !InQtDialog(*widget)) {
                Judge(*widget);
                ProbeTip(*widget);
                HoverHeldTips(*widget);
            }
            return false;
        case QEvent::Paint:
            if (!m_inside && !InQtDialog(*widget))
                CheckLabel(*widget);
            return false;
        case QEvent::ToolTip:
            return !m_inside && ShowTipAndCheck(*widget, event);
        default:
            return false;
        }
    }

private:
    bool InQtDialog(const QWidget& widget) const
    {
        for (const QWidget* w = &widget; w; w = w->parentWidget())
            if (m_qtDialogs.count(w) || IsQtDialog(*w))
                return true;
        return false;
    }

    // Every widget is judged when the widget it lies in goes, and, while it stands, at the end
    // of the test it was made in.
    void Watch(QWidget& widget)
    {
        m_qtDialogs.erase(&widget); // one that lay here before is gone
        m_made.insert(&widget);
        connect(&widget, &QObject::destroyed, this,
                [this](QObject* gone) { Going(*static_cast<QWidget*>(gone)); });
    }

    // The widget goes: its own class is gone already, but every widget in it still stands
    // whole, with the texts it was given, and is judged now (each then judges those in it).
    // A dialog of Qt's own stays known while the widgets in it go after it.
    void Going(QWidget& widget)
    {
        m_made.erase(&widget);
        m_probed.erase(&widget);
        for (QObject* child : widget.children())
            if (child->isWidgetType() && !InQtDialog(*static_cast<QWidget*>(child)))
                Judge(*static_cast<QWidget*>(child));
    }

    void Judge(const QWidget& widget)
    {
        CheckLabel(widget);
        CheckTextEdit(widget);
        CheckBrowser(widget);
        CheckPlainTextEdit(widget);
    }

    // Fails the running test once per widget and fault.
    void Fail(const QWidget& widget, const char* fault, const QString& text)
    {
        if (!m_seen.emplace(&widget, fault).second)
            return;
        ADD_FAILURE() << qPrintable(Described(widget, text)) << ": " << fault;
    }

    void CheckLabel(const QWidget& widget)
    {
        const auto* label = qobject_cast<const QLabel*>(&widget);
        if (!label || label->inherits("QTipLabel") || label->text().isEmpty())
            return;
        switch (label->textFormat()) {
        case Qt::AutoText:
            Fail(widget, "a label shows its text in the format Qt guesses, so a text that looks "
                         "like HTML is read as HTML (a TPlainLabel, or Qt::PlainText)",
                 label->text());
            return;
        case Qt::MarkdownText:
            Fail(widget, "a label reads its text as Markdown, which may name any file as an "
                         "image (a TPlainLabel, or Qt::PlainText)",
                 label->text());
            return;
        case Qt::RichText:
            if (!ShowsComposedRichText(*label))
                Fail(widget, "a rich label shows a text that SetRichText (widgets/PlainText.h) "
                             "did not compose, so a text in it is read as HTML unescaped",
                     label->text());
            return;
        default:
            return;
        }
    }

    void CheckTextEdit(const QWidget& widget)
    {
        if (!qobject_cast<const QTextEdit*>(&widget) || qobject_cast<const QTextBrowser*>(&widget))
            return;
        Fail(widget, "a text edit guesses the format of a text it is given (plain text is "
                     "edited in a QPlainTextEdit)",
             static_cast<const QTextEdit&>(widget).toPlainText());
    }

    // The help window shows the program's pages by their address; the web view fetches its
    // pages and reads no file an image names (widgets/WebView.h).
    void CheckBrowser(const QWidget& widget)
    {
        const auto* browser = qobject_cast<const QTextBrowser*>(&widget);
        if (!browser || browser->inherits("TWebView") || browser->document()->isEmpty() ||
            ShowsItsPage(*browser))
            return;
        Fail(widget, "a text browser holds a text other than the page it shows by its address "
                     "(setSource): it guessed the text's format (setText, append) or read it "
                     "as HTML or Markdown, and reads any file an image in it names",
             browser->toPlainText());
    }

    // Whether the browser holds just the page at its address, as a browser made now reads it
    // (a page that can no longer be read is taken as shown).
    bool ShowsItsPage(const QTextBrowser& browser)
    {
        if (!browser.source().isValid())
            return false;
        m_probing = true;
        QString page;
        {
            QTextBrowser reader;
            reader.setSearchPaths(browser.searchPaths());
            reader.setSource(browser.source(), browser.sourceType());
            page = reader.toPlainText();
        }
        m_probing = false;
        return page.isEmpty() || page == browser.toPlainText();
    }

    void CheckPlainTextEdit(const QWidget& widget)
    {
        const auto* edit = qobject_cast<const QPlainTextEdit*>(&widget);
        if (!edit || !HoldsFormattedText(*edit->document()))
            return;
        Fail(widget, "a plain text edit holds text read as HTML or Markdown (appendHtml, a "
                     "document given setHtml or setMarkdown), whose images name files Qt reads",
             edit->toPlainText());
    }

    // Lets the widget (and, as Qt does, the widgets it lies in) show its tip, then judges the
    // tip shown. The event counts as taken, so that Qt does not hand it on a second time.
    bool ShowTipAndCheck(QWidget& widget, QEvent* event)
    {
        m_inside = true;
        QCoreApplication::sendEvent(&widget, event);
        m_inside = false;
        event->accept();
        if (QToolTip::isVisible()) {
            const QString shown = QToolTip::text();
            if (Qt::mightBeRichText(shown))
                Fail(widget, "a tool tip is shown as HTML (tips go through SetToolTipText or "
                             "ShowToolTipText of widgets/PlainText.h)",
                     shown);
        }
        return true;
    }

    // A widget with a tip is asked to show one that looks like HTML, which must come out
    // escaped; a widget that makes its tips itself shows another and is left alone.
    void ProbeTip(QWidget& widget)
    {
        if (widget.toolTip().isEmpty() || widget.isWindow() || QToolTip::isVisible() ||
            !m_probed.insert(&widget).second)
            return;
        static const QString probe = QStringLiteral("<b>tip</b>");
        const QString tip = widget.toolTip();
        widget.setToolTip(probe);
        QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), widget.mapToGlobal(QPoint(1, 1)));
        m_inside = true;
        QCoreApplication::sendEvent(&widget, &help);
        m_inside = false;
        const bool guessed = QToolTip::isVisible() && QToolTip::text() == probe;
        widget.setToolTip(tip);
        // Gone at once, so that the test finds no tip it did not show.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("QTipLabel"))
                delete top;
        if (guessed)
            Fail(widget, "its tool tip is shown as HTML when it looks like HTML (tips, also "
                         "those of actions, go through SetToolTipText of widgets/PlainText.h)",
                 tip);
    }

    // Tips that Qt shows by itself from what a widget holds, not from the widget's own tip: the
    // tip of a text edit's characters (a page's title attribute) and of an item view's items and
    // header sections (its model's data). The first of them that looks like HTML is hovered,
    // once per widget and text, and the tip shown is judged as every tip shown is.
    void HoverHeldTips(QWidget& widget)
    {
        if (QToolTip::isVisible())
            return;
        if (const auto* edit = qobject_cast<const QTextEdit*>(&widget))
            HoverDocumentTip(*edit->viewport(), *edit->document(),
                             [edit](const QTextCursor& c) { return edit->cursorRect(c); });
        else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget))
            HoverDocumentTip(*plain->viewport(), *plain->document(),
                             [plain](const QTextCursor& c) { return plain->cursorRect(c); });
        else if (const auto* header = qobject_cast<const QHeaderView*>(&widget))
            HoverHeaderTip(*header);
        else if (const auto* view = qobject_cast<const QAbstractItemView*>(&widget))
            HoverItemTip(*view);
    }

    template <typename TCursorRect>
    void HoverDocumentTip(QWidget& viewport, const QTextDocument& document, TCursorRect cursorRect)
    {
        // A document holds few formats: a text is looked for only where one has such a tip.
        QString tip;
        for (const QTextFormat& format : document.allFormats())
            if (format.isCharFormat() && Qt::mightBeRichText(format.toCharFormat().toolTip())) {
                tip = format.toCharFormat().toolTip();
                break;
            }
        if (tip.isEmpty() || !m_hovered.emplace(&viewport, tip).second)
            return;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            for (auto part = block.begin(); !part.atEnd(); ++part)
                if (part.fragment().charFormat().toolTip() == tip) {
                    QTextCursor cursor(const_cast<QTextDocument*>(&document));
                    cursor.setPosition(part.fragment().position() + 1);
                    HoverAt(viewport, cursorRect(cursor).center());
                    return;
                }
    }

    void HoverHeaderTip(const QHeaderView& header)
    {
        if (!header.model())
            return;
        for (int i = 0; i < header.count() && i < kMostHovered; ++i) {
            const int section = header.logicalIndex(i);
            const QString tip =
                header.model()->headerData(section, header.orientation(), Qt::ToolTipRole).toString();
            if (!Qt::mightBeRichText(tip) || !m_hovered.emplace(&header, tip).second)
                continue;
            const int middle = header.sectionViewportPosition(section) + header.sectionSize(section) / 2;
            HoverAt(*header.viewport(), header.orientation() == Qt::Horizontal
                                            ? QPoint(middle, header.viewport()->height() / 2)
                                            : QPoint(header.viewport()->width() / 2, middle));
            return;
        }
    }

    void HoverItemTip(const QAbstractItemView& view)
    {
        const QAbstractItemModel* model = view.model();
        if (!model)
            return;
        const QModelIndex root = view.rootIndex();
        const int columns = model->columnCount(root);
        for (int row = 0, seen = 0; row < model->rowCount(root) && seen < kMostHovered; ++row)
            for (int column = 0; column < columns && seen < kMostHovered; ++column, ++seen) {
                const QModelIndex index = model->index(row, column, root);
                const QString tip = index.data(Qt::ToolTipRole).toString();
                const QRect place = view.visualRect(index) & view.viewport()->rect();
                if (!Qt::mightBeRichText(tip) || place.isEmpty() ||
                    !m_hovered.emplace(&view, tip).second)
                    continue;
                HoverAt(*view.viewport(), place.center());
                return;
            }
    }

    // The pointer rests at `at` of the widget: the guard's own filter judges the tip shown.
    void HoverAt(QWidget& widget, QPoint at)
    {
        QHelpEvent help(QEvent::ToolTip, at, widget.mapToGlobal(at));
        QCoreApplication::sendEvent(&widget, &help);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("QTipLabel"))
                delete top;
    }

    // Items and sections of a model looked at for a tip, each time a view is judged.
    static constexpr int kMostHovered = 256;

    bool m_inside = false;
    // The guard's own reader of a page is made and goes unwatched.
    bool m_probing = false;
    std::set<std::pair<const QWidget*, const char*>> m_seen;
    std::set<const QWidget*> m_probed;
    std::set<std::pair<const QWidget*, QString>> m_hovered;
    // The widgets made since the test began that still stand.
    std::unordered_set<QWidget*> m_made;
    // Qt's own dialogs made (each forgotten when another widget is made where it lay).
    std::unordered_set<const QWidget*> m_qtDialogs;
};

QPointer<TShownTextGuard> g_guard;

} // namespace

void InstallShownTextGuard()
{
    g_guard = new TShownTextGuard(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(g_guard);
    // gtest owns its listeners and deletes them at the end: it gets a forwarder of its own.
    // Its end comes before the printer's, so that what the guard finds fails the test.
    class TForwarder : public ::testing::EmptyTestEventListener {
    public:
        void OnTestStart(const ::testing::TestInfo&) override
        {
            if (g_guard)
                g_guard->NewTest();
        }
        void OnTestEnd(const ::testing::TestInfo&) override { JudgeStandingWidgets(); }
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new TForwarder);
}

void JudgeStandingWidgets()
{
    if (g_guard)
        g_guard->JudgeStanding();
}
