#pragma once
// Lines edited in a plain-text box as rows, each row a block of the box. A line goes on in a row
// of its own after kBoxRowChars characters and after each character the box takes for a break
// (LF, CR, U+2029 and the frame marks U+FDD0 and U+FDD1); the block of the row after each keeps
// how the row before it ended. So the box lays out one row at a time, a row the user leaves comes
// back as it was read (the box's plain text would turn a no-break space into a blank and a line
// separator into a break, and would part a line at each of those breaks), and a break the user
// makes starts a new line.

#include <QString>
#include <QStringList>

class QPlainTextEdit;

inline constexpr qsizetype kBoxRowChars = 1000;

// Fills box with lines, as rows; the box is left unmodified.
void SetBoxLines(QPlainTextEdit& box, const QStringList& lines);
// The lines box holds: each row joined to the row before it as that row ended when read, or
// starting a new line where the user broke a row.
QStringList BoxLines(const QPlainTextEdit& box);
// Whether the box's last row is an empty one that a break the user typed at its end made.
bool BoxEndsInTypedBreak(const QPlainTextEdit& box);
