#include "widgets/FittedText.h"

#include "platform/ControlCharacters.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

// The marks that set the direction of the text after them (LRM, RLM, ALM, the embeddings,
// overrides and isolates) and the line and paragraph separators.
bool IsLayoutMark(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Where a head of at most `most` characters ends without splitting a surrogate pair.
qsizetype HeadEnd(QStringView text, qsizetype most)
{
    if (most >= text.size())
        return text.size();
    if (most > 0 && text.at(most - 1).isHighSurrogate())
        --most;
    return std::max<qsizetype>(most, 0);
}

} // namespace

QString ShownText(QStringView text)
{
    QString shown = text.toString();
    for (QChar& c : shown)
        if (IsControlCharacter(c.unicode()))
            c = QChar(kShownControl);
    return shown;
}

QString ShownName(QStringView name)
{
    QString shown = name.toString();
    for (QChar& c : shown)
        if (IsControlCharacter(c.unicode()) || IsLayoutMark(c.unicode()))
            c = QChar(kShownControl);
    return shown;
}

QString TextHead(QStringView text, qsizetype most)
{
    const qsizetype end = HeadEnd(text, most);
    QString head = text.left(end).toString();
    if (end < text.size())
        head += QChar(kTextGoesOn);
    return head;
}

QString ShownHead(QStringView text, qsizetype most)
{
    return ShownText(TextHead(text, most));
}

QString FittedLine(QStringView text, const QFontMetrics& fm, int width)
{
    if (width <= 0 || text.isEmpty())
        return QString();
    // Pieces are measured until they fill the width; no character a line can show is narrower
    // than a pixel, so a text of ones that are (marks, joiners) stops there too.
    constexpr qsizetype kPiece = 16;
    QString head;
    qsizetype at = 0;
    int used = 0;
    while (at < text.size() && used <= width && at <= width) {
        qsizetype end = std::min({at + kPiece, qsizetype(width) + 1, text.size()});
        if (end < text.size() && text.at(end - 1).isHighSurrogate())
            end += end - 1 > at ? -1 : 1;
        const QString piece = ShownText(text.mid(at, end - at));
        used += fm.horizontalAdvance(piece);
        head += piece;
        at = end;
    }
    // A text that ended within the width is shown whole without laying it out again.
    if (at >= text.size() && used <= width)
        return head;
    if (at < text.size())
        head += QChar(kTextGoesOn);
    return fm.elidedText(head, Qt::ElideRight, width);
}
