#pragma once
// Texts that came from a file, a device or the user, as a paint shows them. Control characters
// are held by no font (each one sends the font lookup through every installed font) and are
// shown as the replacement character. A paint measures and lays out only the part of a text
// that it can show, so that its cost does not grow with the text.

#include <QString>
#include <QStringView>

class QFontMetrics;

// What a control character is shown as.
inline constexpr char16_t kShownControl = u'\xFFFD';
// What ends a text that goes on beyond what is shown.
inline constexpr char16_t kTextGoesOn = u'\x2026';

// text with its control characters replaced.
QString ShownText(QStringView text);
// A name (of a file, say) as a box or a line shows it: besides its control characters, the
// marks that turn the direction of the text around them and the line and paragraph separators
// are shown as kShownControl, so that the name reads as the characters it holds, in their
// order, and adds no line of its own.
QString ShownName(QStringView name);
// At most `most` characters of text as they are (never half a surrogate pair), ended by
// kTextGoesOn when the text goes on.
QString TextHead(QStringView text, qsizetype most);
// At most `most` characters of text, shown, ended by kTextGoesOn when the text goes on.
QString ShownHead(QStringView text, qsizetype most);
// The head of text that one line `width` pixels wide shows in fm's font, shown, ended by
// kTextGoesOn when the text goes on. It measures little more than it shows.
QString FittedLine(QStringView text, const QFontMetrics& fm, int width);
