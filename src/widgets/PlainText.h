#pragma once
// Text that came from a file, a device, the network or the user is shown as the characters it
// holds. Qt reads a label's or a tool tip's text as HTML whenever it merely looks like HTML
// (Qt::mightBeRichText), and such HTML may load any local file or device (<img src=...>) or
// take minutes to lay out (nested tables). So every label of the program is a TPlainLabel,
// every tool tip is set and shown here, and the HTML the program composes itself is made rich
// text on purpose (SetRichText), with the data inside it escaped. Message boxes set their
// format in the message-box layer (platform/MessageBox.cpp). tools/checks/PlainText.cpp
// refuses a label, box or tip in src/ that leaves the guess to Qt.

#include <QLabel>
#include <QString>

class QAction;
class QPoint;

// A label whose text is always plain text.
class TPlainLabel : public QLabel {
public:
    explicit TPlainLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    explicit TPlainLabel(const QString& text, QWidget* parent = nullptr,
                         Qt::WindowFlags flags = {});
};

// Shows HTML that the program composed itself (a link, say) in a label. Every text from
// elsewhere inside it must be escaped (QString::toHtmlEscaped).
void SetRichText(QLabel* label, const QString& html);

// What a tool tip is given so that it shows the characters of text: the text itself when Qt
// reads it as plain text anyway, else the text escaped into rich text that keeps its blanks
// and line breaks and wraps no line, as a plain tip does.
QString ToolTipShowing(const QString& text);

// A widget's tool tip, shown as plain text; the widget keeps the text itself as its toolTip().
void SetToolTipText(QWidget* widget, const QString& text);
// An action's tool tip (kept as it is); a button that takes it shows it through
// SetToolTipText.
void SetToolTipText(QAction* action, const QString& text);
// Shows text as a tool tip at a point of the screen, as plain text; an empty text hides the tip.
void ShowToolTipText(const QPoint& globalPos, const QString& text, QWidget* widget);
