#include "common/ShownTextGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolTip>

#include <set>
#include <utility>

namespace {

// Qt's own file, colour and font dialogs show Qt's own captions and tips; the names they list
// are items, which Qt shows plain.
bool InQtDialog(const QWidget& widget)
{
    for (const QWidget* w = &widget; w; w = w->parentWidget())
        if (qobject_cast<const QFileDialog*>(w) || qobject_cast<const QColorDialog*>(w) ||
            qobject_cast<const QFontDialog*>(w))
            return true;
    return false;
}

QString Described(const QWidget& widget, const QString& text)
{
    QString what = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty())
        what += QStringLiteral(" \"%1\"").arg(widget.objectName());
    if (const QWidget* window = widget.window(); window && window != &widget &&
                                                 !window->windowTitle().isEmpty())
        what += QStringLiteral(" in \"%1\"").arg(window->windowTitle());
    return what + QStringLiteral(" (text \"%1\")").arg(text.left(80));
}

class TShownTextGuard : public QObject {
public:
    using QObject::QObject;

    // A widget of another test may lie where one of this test lay.
    void NewTest()
    {
        m_seen.clear();
        m_probed.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (m_inside || (type != QEvent::Show && type != QEvent::Paint && type != QEvent::ToolTip) ||
            !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if ((type == QEvent::Show || type == QEvent::Paint) && InQtDialog(*widget))
            return false;
        switch (type) {
        case QEvent::Show:
            CheckLabel(*widget);
            CheckTextEdit(*widget);
            ProbeTip(*widget);
            return false;
        case QEvent::Paint:
            CheckLabel(*widget);
            return false;
        case QEvent::ToolTip:
            return ShowTipAndCheck(*widget, event);
        default:
            return false;
        }
    }

private:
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
        if (!label || label->inherits("QTipLabel") || label->text().isEmpty() ||
            label->textFormat() != Qt::AutoText)
            return;
        Fail(widget, "a label shows its text in the format Qt guesses, so a text that looks "
                     "like HTML is read as HTML (a TPlainLabel, or Qt::PlainText)",
             label->text());
    }

    void CheckTextEdit(const QWidget& widget)
    {
        if (!qobject_cast<const QTextEdit*>(&widget) || qobject_cast<const QTextBrowser*>(&widget))
            return;
        Fail(widget, "a text edit guesses the format of a text it is given (plain text is "
                     "edited in a QPlainTextEdit)",
             static_cast<const QTextEdit&>(widget).toPlainText());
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

    bool m_inside = false;
    std::set<std::pair<const QWidget*, const char*>> m_seen;
    std::set<const QWidget*> m_probed;
};

} // namespace

void InstallShownTextGuard()
{
    auto* guard = new TShownTextGuard(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(guard);
    // gtest owns its listeners and deletes them at the end: it gets a forwarder of its own.
    class TForwarder : public ::testing::EmptyTestEventListener {
    public:
        explicit TForwarder(QPointer<TShownTextGuard> guard) : m_guard(std::move(guard)) {}
        void OnTestStart(const ::testing::TestInfo&) override
        {
            if (m_guard)
                m_guard->NewTest();
        }

    private:
        QPointer<TShownTextGuard> m_guard;
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new TForwarder(guard));
}
