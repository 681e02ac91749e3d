#include "widgets/PlainText.h"

#include "widgets/FittedText.h"

#include <QAction>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QRect>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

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

QString TipHead(const QString& text)
{
    qsizetype end = std::min(text.size(), kTipChars);
    int lines = 1;
    for (qsizetype i = 0; i < end; ++i)
        if (text.at(i) == u'\n' && ++lines > kTipLines)
            end = i;
    if (end < text.size() && end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    if (end == text.size())
        return text;
    return text.left(end) + QChar(kTextGoesOn);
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
    return ShownHead(text, kTitleChars);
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
