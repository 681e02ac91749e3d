#pragma once
// What the text components share: a block without front-panel element whose symbol shows
// its caption in red while selected, and the text rules of a component step.

#include "core/model/GrundBT.h"

#include <QString>

#include <vector>

// What a block's pins read at one moment: each input's reading (connected or not, its text,
// its number, its level, its inversion) and each output's text and number. Texts are kept as
// Qt's shared copies: while the source keeps its text, comparing costs a pointer comparison,
// and keeping copies nothing.
class TPinReadings {
public:
    // True when the pins read as kept (equal texts in new buffers are adopted).
    bool Same(const TIOBauteil& block);
    // The inputs' readings before a step, then the outputs' after it.
    void KeepInputs(const TIOBauteil& block);
    void KeepOutputs(const TIOBauteil& block);

private:
    struct TReading {
        bool connected = false;
        bool text = false;      // a text pin (its own text for an output, its source's for an input)
        bool inverted = false;
        bool high = false;
        Extended value = 0.0L;
        QString textValue;
    };
    static TReading Of(const TBauteilPin& pin, bool input);
    static bool Same(TReading& kept, const TBauteilPin& pin, bool input);
    std::vector<TReading> m_readings; // the inputs, then the outputs
    bool m_kept = false;
};

// A text block: the description's caption centred on the body, 24 units above its centre.
class TBTTextBlock : public TGrundBT {
public:
    TV_CLASS_NAME(TBTTextBlock)
    void Paint(TCanvas& canvas) override;
    // Evaluate, left out while the inputs read as at the last evaluation and the outputs still
    // hold what it wrote (evaluating again would write the same).
    void Calculate() override;

    // Index of the k-th output from the top (outputs are drawn in reverse list order).
    int OutputFromTop(int k) const { return OutputCount - 1 - k; }

protected:
    TBTTextBlock(const TComponentDescription& description, bool editable);
    // The step of a block whose outputs follow from its inputs and settings alone.
    virtual void Evaluate() {}
    // Settings that Evaluate reads: true while they are as KeepSettings saw them.
    virtual bool SettingsKept() const { return true; }
    virtual void KeepSettings() {}
    // SetOutputText, left out while the output already holds this very text (one shared copy:
    // a text pin's number follows its text, so nothing would change).
    void WriteText(int i, const QString& text);

private:
    TPinReadings m_lastEvaluation;
};

namespace TextRules {
// Removes the leading (left) and trailing (right) characters with codes 0 .. 32.
QString Trim(const QString& text, bool left, bool right);
// Only the letters a..z (upper) or A..Z (lower) change.
QString ChangeCase(const QString& text, bool upper);
// The one-character text of the code's low 8 bits (code 0 included), and back: the code of
// the first character (0 for an empty text), both in the 8-bit code page of stored texts.
QString CharacterOf(int code);
int CodeOf(const QString& text);
// "$Old" replaced by "$New": every occurrence or the first; exact or ignoring case. An empty
// "$Old" leaves the text as it is.
QString Replace(const QString& text, const QString& oldText, const QString& newText, bool all,
                bool caseSensitive);
// The parts of text at the separator: n parts, the last holding the rest with its separators.
QStringList Split(const QString& text, QChar separator, int n);
} // namespace TextRules
