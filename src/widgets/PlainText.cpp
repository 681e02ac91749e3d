#include "widgets/PlainText.h"

#include "widgets/FittedText.h"

#include <QAction>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QRect>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

namespace {

// Marks an action whose tip is shown through ToolTipShowing on the tool buttons that take it.
constexpr char kPlainTipProperty[] = "tavrinolPlainTip";
// The HTML that SetRichText composed for a label.
constexpr char kComposedRichTextProperty[] = "tavrinolComposedRichText";

// Shows a widget's tool tip through ToolTipShowing, as the widget itself would show it. Set on
// a widget, it shows that widget's tip; set on the application, the tip of each tool button
// whose action was given its tip by SetToolTipText, whenever the button was made. A widget
// without a tip goes on as without the filter.
class TPlainToolTips : public QObject {
public:
    TPlainToolTips(QObject* parent, bool actionsOnly)
        : QObject(parent), m_actionsOnly(actionsOnly)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (m_actionsOnly) {
            const auto* button = qobject_cast<QToolButton*>(widget);
            if (!button || !button->defaultAction() ||
                !button->defaultAction()->property(kPlainTipProperty).toBool())
                return false;
        }
        const QString text = widget->toolTip();
        if (text.isEmpty())
            return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), ToolTipShowing(text),
                           widget, QRect(), widget->toolTipDuration());
        return true;
    }

private:
    bool m_actionsOnly;
};

QObject* PlainToolTips()
{
    static QPointer<TPlainToolTips> filter;
    if (!filter)
        filter = new TPlainToolTips(QCoreApplication::instance(), false);
    return filter;
}

// The application's filter for the tips of actions' tool buttons, installed once.
void WatchActionTips()
{
    static QPointer<TPlainToolTips> filter;
    if (filter)
        return;
    filter = new TPlainToolTips(QCoreApplication::instance(), true);
    QCoreApplication::instance()->installEventFilter(filter);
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

void SetRichText(QLabel* label, const QString& html, const QStringList& texts)
{
    QString composed;
    composed.reserve(html.size());
    for (qsizetype i = 0; i < html.size(); ++i) {
        const int n = html.at(i) == u'%' && i + 1 < html.size() ? html.at(i + 1).digitValue() : -1;
        if (n >= 1 && n <= texts.size()) {
            composed += texts.at(n - 1).toHtmlEscaped();
            ++i;
        } else {
            composed += html.at(i);
        }
    }
    label->setTextFormat(Qt::RichText);
    label->setText(composed);
    label->setProperty(kComposedRichTextProperty, composed);
}

bool ShowsComposedRichText(const QLabel& label)
{
    return label.textFormat() == Qt::RichText &&
           label.property(kComposedRichTextProperty).toString() == label.text();
}

QString TipHead(const QString& text)
{
    qsizetype end = std::min(text.size(), kTipChars);
    int lines = 1;
    for (qsizetype i = 0; i < end; ++i)
        if (IsTipLineBreak(text.at(i)) && ++lines > kTipLines)
            end = i;
    return TextHead(text, end);
}

QString ToolTipShowing(const QString& text)
{
    QString shown = TipHead(text);
    if (!Qt::mightBeRichText(shown))
        return shown;
    // Qt takes a text for HTML by the first line after the leading blanks: by a tag that opens
    // there, or an "&lt;" before it. A joiner of no width after the "<" and after the "&" of each
    // "&lt;" makes neither read so, and the tip is the plain text it shows.
    qsizetype i = 0;
    while (i < shown.size() && shown.at(i).isSpace())
        ++i;
    for (; i < shown.size() && shown.at(i) != u'\n'; ++i) {
        const QChar c = shown.at(i);
        if (c == u'&' && QStringView(shown).mid(i + 1, 3) == u"lt;") {
            shown.insert(++i, QChar(kNoWidthJoiner));
        } else if (c == u'<') {
            shown.insert(i + 1, QChar(kNoWidthJoiner));
            break;
        }
    }
    return shown;
}

QString TitleShowing(const QString& text)
{
    return TextHead(text, kTitleChars);
}

void SetToolTipText(QWidget* widget, const QString& text)
{
    widget->setToolTip(text);
    widget->installEventFilter(PlainToolTips());
}

void SetToolTipText(QAction* action, const QString& text)
{
    action->setProperty(kPlainTipProperty, true);
    action->setToolTip(text);
    WatchActionTips();
}

void ShowToolTipText(const QPoint& globalPos, const QString& text, QWidget* widget)
{
    QToolTip::showText(globalPos, ToolTipShowing(text), widget);
}
