#pragma once
// The character display of the front panel: a read-only text area like a terminal, to which
// its component appends one character at a time. A few control codes edit the text (8 deletes
// the last character, 13 starts a new line, 18 clears, 7 beeps, 10 is ignored); at most 500
// lines are kept, the oldest going first.
// The component puts its characters in its step: they are kept and written to the text area
// at the next 50-ms tick, when the element is shown, or when the text is read.
// A line longer than kRowChars goes on in rows of that many characters, each a block of the
// text area, so that a character costs the same however long its line has grown; of a line that
// grows past kLineRows rows the oldest kDropRows go.

#include "frontpanel/elements/PanelRepaint.h"
#include "frontpanel/elements/entries/TextAreaElement.h"

#include <array>
#include <cstdint>

class QTextDocument;
class TWLXMemo;

class TASCII_Display : public TTextAreaElement, public TTickRepaint {
public:
    FP_CLASS_NAME(TASCII_Display)

    static constexpr int kMaxLines = 500;
    // A line longer than this goes on in a row of its own (a block marked kLineGoesOn): the
    // text area lays a changed block out whole, so a line that grows without end would make
    // each character cost more than the one before.
    static constexpr int kRowChars = 1024;
    // The rows a line keeps at most, and how many of its oldest go at once when it grows past
    // them (a row that goes makes the next one laid out again). It keeps at least 32 rows: more
    // than a display as large as a 1920 x 1080 screen shows of one line in its default font
    // (about 24 000 characters).
    static constexpr int kLineRows = 40;
    static constexpr int kDropRows = 8;

    explicit TASCII_Display(QWidget* owner = nullptr);

    TWLXMemo* Memo = nullptr;

    // Appends character code c (Windows-1252) or carries out its control code; 7 beeps at
    // once.
    void PutChar(uint8_t c);
    // The lines of the text.
    int LineCount() const;

    void ClearText() override;
    void WriteWebElement(QStringList& lines) override;
    void RepaintChanged() override { ApplyPending(); }

protected:
    void ApplyPending() const override;
    void showEvent(QShowEvent* event) override;

private:
    // Drops the oldest lines (each with the rows it goes on in) beyond kMaxLines.
    void DropOldestLines(QTextDocument& doc) const;
    // Drops the oldest kDropRows rows of the last line.
    void DropOldestRows(QTextDocument& doc) const;
    // Codes put but not yet written; a full buffer is written at once.
    mutable std::array<uint8_t, 256> m_pending{};
    mutable int m_pendingCount = 0;
    // The lines of the text area, and the rows of its last line.
    mutable int m_lines = 1;
    mutable int m_lastLineRows = 1;
};
