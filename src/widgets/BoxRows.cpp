#include "widgets/BoxRows.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <vector>

namespace {

// A block's user state: how the row before it ended. A row that starts a given line has 0, one
// the box makes at a break the user types -1 (a block's state unless set): both start a line.
constexpr int kRowTyped = -1;
constexpr int kRowStartsLine = 0;
constexpr int kRowGoesOn = 1;  // cut after kBoxRowChars; any other state is the break character

bool TakenForBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) ||
           c == QChar(0xFDD1);
}

} // namespace

void SetBoxLines(QPlainTextEdit& box, const QStringList& lines)
{
    QStringList rows;
    std::vector<int> starts;  // the state of each row
    for (const QString& line : lines) {
        starts.push_back(kRowStartsLine);
        qsizetype from = 0;
        for (qsizetype at = 0; at < line.size(); ++at) {
            const QChar c = line.at(at);
            if (TakenForBreak(c)) {
                rows << line.mid(from, at - from);
                starts.push_back(c.unicode());
                from = at + 1;
            } else if (at - from == kBoxRowChars) {
                rows << line.mid(from, at - from);
                starts.push_back(kRowGoesOn);
                from = at;
            }
        }
        rows << line.mid(from);
    }
    box.setPlainText(rows.join(u'\n'));
    size_t k = 0;
    for (QTextBlock row = box.document()->begin(); row.isValid() && k < starts.size(); row = row.next(), ++k)
        row.setUserState(starts[k]);
}

QStringList BoxLines(const QPlainTextEdit& box)
{
    QStringList lines;
    for (QTextBlock row = box.document()->begin(); row.isValid(); row = row.next()) {
        const int state = row.userState();
        if (lines.isEmpty() || state < kRowGoesOn) {  // kRowStartsLine or kRowTyped
            lines << row.text();
            continue;
        }
        if (state != kRowGoesOn)
            lines.back() += QChar(char16_t(state));
        lines.back() += row.text();
    }
    return lines;
}

bool BoxEndsInTypedBreak(const QPlainTextEdit& box)
{
    const QTextBlock last = box.document()->lastBlock();
    return last.blockNumber() > 0 && last.text().isEmpty() && last.userState() == kRowTyped;
}
