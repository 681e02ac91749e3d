#pragma once
// Text that came from a file, a device, the network or the user is shown as the characters it
// holds. Qt reads a label's or a tool tip's text as HTML whenever it merely looks like HTML
// (Qt::mightBeRichText), and such HTML may load any local file or device (<img src=...>) or
// take minutes to lay out (nested tables). So every label of the program is a TPlainLabel,
// every tool tip and "What's this" text is shown here, and the HTML the program composes itself
// is made rich text on purpose (SetRichText), which escapes the data it fills in. Message boxes
// set their format in the message-box layer (platform/MessageBox.cpp). tools/checks/PlainText.cpp
// refuses a label, box or tip in src/ that leaves the guess to Qt.
//
// The one door of the tips: made with the application, it takes every request for a tip or a
// "What's this" text that Qt would answer from a text a widget holds, before the widget does,
// and shows that text as plain text (ToolTipShowing): a widget's own tip (a tool button's from
// its action), the tip of a text edit's or a page's characters under the pointer (a title
// attribute of a page's HTML becomes one), an item view's item or header section (its model's
// data), and a tab's; and the "What's this" texts Qt shows by a key (Shift+F1 on a widget, F1
// on a menu's action). A request for which the widget holds no text goes on as before, and a
// widget that makes its tips itself shows them through ShowToolTipText. The same door makes
// every label left to guess its format plain as it is polished, before it is laid out: the
// labels Qt's own dialogs and boxes make with a text from elsewhere (the file dialog's box that
// names a file, the print dialog's printer) show its characters too.

#include <QLabel>
#include <QString>
#include <QStringList>

class QAction;
class QPoint;

// A label whose text is always plain text.
class TPlainLabel : public QLabel {
public:
    explicit TPlainLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    explicit TPlainLabel(const QString& text, QWidget* parent = nullptr,
                         Qt::WindowFlags flags = {});
};

// Shows HTML that the program composed itself (a link, say) in a label: html, a literal, with
// each %1 ... %9 in it replaced by that text of texts, escaped (QString::toHtmlEscaped), so that
// a text from elsewhere shows as the characters it holds.
void SetRichText(QLabel* label, const QString& html, const QStringList& texts = {});
// Whether the label shows, as rich text, just what SetRichText gave it (for the tests' guard of
// the texts given to widgets: a rich label given another text reads it as HTML).
bool ShowsComposedRichText(const QLabel& label);

// A tip shows at most this many characters and lines of a text, more than a screen holds; the
// rest is left to the text's owner.
inline constexpr qsizetype kTipChars = 4000;
inline constexpr int kTipLines = 60;
// Put into a tip's text where Qt would see a tag: a character of no width and no glyph.
inline constexpr char16_t kNoWidthJoiner = u'\x2060';

// Whether a tip starts a new line at c: Qt's tip parts its lines at LF and at the line separator
// U+2028 alone (it shows a CR as a blank, and U+2029, VT and FF as nothing).
inline bool IsTipLineBreak(QChar c)
{
    return c == u'\n' || c == QChar::LineSeparator;
}
// The head of text that a tip shows: at most kTipChars characters and kTipLines lines (counted by
// IsTipLineBreak), ended by "…" when the text goes on.
QString TipHead(const QString& text);
// What a tool tip is given so that it shows the characters of text's head (TipHead): the head
// itself when Qt reads it as plain text anyway, else the head with a joiner of no width
// (kNoWidthJoiner) after the "<" that Qt would read as a tag, so that Qt takes it for plain text
// too and lays it out, wrapped where it is wider than the screen, as a plain tip.
QString ToolTipShowing(const QString& text);

// A window's title shows at most this many characters of a text (a title bar holds fewer).
inline constexpr qsizetype kTitleChars = 256;
// What a window's title is given to show text that came from a file or the user (an element's
// hint, say): its head of at most kTitleChars characters, ended by "…" when the text goes on.
QString TitleShowing(const QString& text);

// A widget's tool tip, shown as plain text; the widget keeps the text itself as its toolTip().
void SetToolTipText(QWidget* widget, const QString& text);
// An action's tool tip (kept as it is), shown as plain text by every tool button that takes the
// action.
void SetToolTipText(QAction* action, const QString& text);
// Shows text as a tool tip at a point of the screen, as plain text; an empty text hides the tip.
void ShowToolTipText(const QPoint& globalPos, const QString& text, QWidget* widget);

// While one stands, the door lets every request go on to the widget as Qt has it: for the tests
// of the tests' guard only, which must see what Qt does without the door.
class TTipDoorClosedForTesting {
public:
    TTipDoorClosedForTesting();
    ~TTipDoorClosedForTesting();
    TTipDoorClosedForTesting(const TTipDoorClosedForTesting&) = delete;
    TTipDoorClosedForTesting& operator=(const TTipDoorClosedForTesting&) = delete;
};
