#include "widgets/PlainText.h"

#include "widgets/FittedText.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRect>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>
#include <QWhatsThis>

#include <algorithm>

namespace {

// The HTML that SetRichText composed for a label.
constexpr char kComposedRichTextProperty[] = "tavrinolComposedRichText";

// The doors closed for the tests of the tests' guard (TTipDoorClosedForTesting).
int g_closedDoors = 0;

// The text whose tip (tip) or "What's this" (else) Qt would show for the point pos of widget,
// from what the widget holds: the characters of a text edit under the point (the edit's
// viewport's point, or the edit's own within its viewport), an item view's item or header
// section, a tab bar's tab, else the widget's own. Empty where it holds none.
QString HeldText(QWidget& widget, QPoint pos, bool tip)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(widget.parentWidget());
    const bool inViewport = area && area->viewport() == &widget;
    if (!inViewport)
        area = qobject_cast<QAbstractScrollArea*>(&widget);
    QString text;
    if (area && tip) {
        const QPoint at = inViewport ? pos : area->viewport()->mapFrom(area, pos);
        if (area->viewport()->rect().contains(at)) {
            if (const auto* edit = qobject_cast<QTextEdit*>(area))
                text = edit->cursorForPosition(at).charFormat().toolTip();
            else if (const auto* plain = qobject_cast<QPlainTextEdit*>(area))
                text = plain->cursorForPosition(at).charFormat().toolTip();
        }
    }
    const int role = tip ? Qt::ToolTipRole : Qt::WhatsThisRole;
    if (text.isEmpty() && inViewport) {
        if (const auto* header = qobject_cast<QHeaderView*>(area)) {
            const int section = header->logicalIndexAt(pos);
            if (section >= 0 && header->model())
                text = header->model()->headerData(section, header->orientation(), role).toString();
        } else if (const auto* view = qobject_cast<QAbstractItemView*>(area)) {
            text = view->indexAt(pos).data(role).toString();
        }
    }
    if (const auto* tabs = qobject_cast<QTabBar*>(&widget); text.isEmpty() && tabs) {
        const int tab = tabs->tabAt(pos);
        text = tip ? tabs->tabToolTip(tab) : tabs->tabWhatsThis(tab);
    }
    if (text.isEmpty())
        text = tip ? widget.toolTip() : widget.whatsThis();
    return text;
}

// The door: the application's filter of requests for tips and "What's this" texts, made with the
// application, so that every filter installed after it (a window that keeps its hints to itself,
// say) is asked first. It also makes plain every label left to guess its format as the label is
// polished, before it is first laid out or drawn: the labels Qt's own widgets make (a box of
// Qt's file dialog with a file's name, the print dialog's printer) and every message box's.
class TPlainTips : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Polish && g_closedDoors == 0) {
            if (auto* label = qobject_cast<QLabel*>(watched); label && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
            return false;
        }
        // The key first: a key event may go to an object that is being destroyed.
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
            g_closedDoors == 0 && watched->isWidgetType())
            return AskedByKey(*static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event));
        if ((type != QEvent::ToolTip && type != QEvent::WhatsThis) || !watched->isWidgetType() ||
            g_closedDoors > 0)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = HeldText(*widget, help->pos(), type == QEvent::ToolTip);
        if (text.isEmpty())
            return false;
        if (type == QEvent::ToolTip)
            QToolTip::showText(help->globalPos(), ToolTipShowing(text), widget, QRect(),
                               widget->toolTipDuration());
        else
            QWhatsThis::showText(help->globalPos(), ToolTipShowing(text), widget);
        return true;
    }

private:
    // The keys by which Qt shows a "What's this" text itself, without asking for it: F1 on a
    // menu's action, and Shift+F1 on a widget (where the widget has no use of its own for the
    // key, which no widget of the program has). They show it here.
    static bool AskedByKey(QWidget& widget, const QKeyEvent& key)
    {
        if (auto* menu = qobject_cast<QMenu*>(&widget)) {
            QAction* action = menu->activeAction();
            if (!action || action->whatsThis().isEmpty())
                return false;
            QWhatsThis::showText(menu->mapToGlobal(menu->actionGeometry(action).center()),
                                 ToolTipShowing(action->whatsThis()), menu);
            return true;
        }
        if (key.modifiers() != Qt::ShiftModifier || widget.whatsThis().isEmpty())
            return false;
        const QPoint at = widget.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QWhatsThis::showText(widget.mapToGlobal(at), ToolTipShowing(widget.whatsThis()), &widget);
        return true;
    }
};

void OpenTheTipDoor()
{
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new TPlainTips(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(OpenTheTipDoor)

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
}

void SetToolTipText(QAction* action, const QString& text)
{
    action->setToolTip(text);
}

void ShowToolTipText(const QPoint& globalPos, const QString& text, QWidget* widget)
{
    QToolTip::showText(globalPos, ToolTipShowing(text), widget);
}

TTipDoorClosedForTesting::TTipDoorClosedForTesting()
{
    ++g_closedDoors;
}

TTipDoorClosedForTesting::~TTipDoorClosedForTesting()
{
    --g_closedDoors;
}
