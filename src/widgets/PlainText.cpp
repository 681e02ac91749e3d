#include "widgets/PlainText.h"

#include <QAction>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QRect>
#include <QTextDocument>
#include <QToolTip>

namespace {

// Shows the tool tip of each widget it watches through ToolTipShowing, as the widget itself
// would show it; a widget without a tip goes on as without the filter.
class TPlainToolTips : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const QString text = widget->toolTip();
        if (text.isEmpty())
            return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), ToolTipShowing(text),
                           widget, QRect(), widget->toolTipDuration());
        return true;
    }
};

QObject* PlainToolTips()
{
    static QPointer<TPlainToolTips> filter;
    if (!filter)
        filter = new TPlainToolTips(QCoreApplication::instance());
    return filter;
}

} // namespace

TPlainLabel::TPlainLabel(QWidget* parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
    setTextFormat(Qt::PlainText);
}

TPlainLabel::TPlainLabel(const QString& text, QWidget* parent, Qt::WindowFlags flags)
    : TPlainLabel(parent, flags)
{
    setText(text);
}

void SetRichText(QLabel* label, const QString& html)
{
    label->setTextFormat(Qt::RichText);
    label->setText(html);
}

QString ToolTipShowing(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") +
           text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) + QStringLiteral("</p>");
}

void SetToolTipText(QWidget* widget, const QString& text)
{
    widget->setToolTip(text);
    widget->installEventFilter(PlainToolTips());
}

void SetToolTipText(QAction* action, const QString& text)
{
    action->setToolTip(text);
}

void ShowToolTipText(const QPoint& globalPos, const QString& text, QWidget* widget)
{
    QToolTip::showText(globalPos, ToolTipShowing(text), widget);
}
