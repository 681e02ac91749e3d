#pragma once
// The screens of the character LCD: a screen is a list of inserts (fixed text, numbers in
// several notations, logic states, bar graphs, time, date, text), each placed at a line and a
// column, and renders into four lines of 50 characters. An insert without a source (outside a
// run, and in the dialog's preview) shows a sample value of its type.

#include "platform/Types.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

class TPin;
class TReader;
class TWriter;

enum class TInsertType : int32_t {
    Text = 0,
    Int,
    Fixed,
    Float,
    Exp,
    Hex,
    Bool,
    Bin,
    Bar,
    Time,
    Date,
    String,
};

inline constexpr int kInsertTypeCount = 12;
inline constexpr int kLcdLineCount = 4;
inline constexpr int kLcdLineWidth = 50;
// The display's full block, which the bar graph is made of.
inline constexpr char16_t kLcdFullBlock = 0xFF;

// The name of an insert type ("TEXT", "INT", ... "STRING"); empty outside the table.
QString InsertTypeName(int32_t type);

// What an insert's characters depend on, as bits: its source pin (bit k for input k), the
// clock (time and date), or only its own fields (fixed text, samples, unknown types).
inline constexpr uint32_t kUsesClock = 1u << 8;
inline constexpr uint32_t kUsesFields = 1u << 9;
inline constexpr uint32_t kRenderAll = ~0u;

class TInsert {
public:
    int32_t Line = 1;   // 1..4
    int32_t Column = 1; // 1-based
    int32_t Type = 0;   // TInsertType
    // The LCD input pin this insert shows during a run (value and text); none outside a run.
    const TPin* Source = nullptr;
    QString Text = QStringLiteral("ABC");
    int32_t Input = 0;  // input pin 0..7
    int32_t Digits = 5;
    bool LeadingZeros = false;
    bool Sign = true;
    bool RightAligned = true;
    int32_t Decimals = 2;
    QString HighText = QStringLiteral("HIGH");
    QString LowText = QStringLiteral("LOW");
    // The characters of the last rendering (not stored).
    QString Rendered;

    // What its characters depend on (kUsesClock, kUsesFields or the bit of its source's input).
    uint32_t Uses() const;

    // Every field but the source.
    void Assign(const TInsert& other);
    void Write(TWriter& writer) const;
    void Read(TReader& reader);
};

class TLCDScreen {
public:
    TLCDScreen();

    // The render buffer (not stored).
    std::array<QString, kLcdLineCount> Lines;
    std::vector<std::unique_ptr<TInsert>> Inserts; // in drawing order

    void Assign(const TLCDScreen& other);
    void ClearInserts();
    // Every line 50 blanks, then each insert's characters from its column on; characters past
    // column 50 and inserts outside lines 1..4 or left of column 1 are dropped. Only the
    // inserts that use something in changed (their Uses) are formatted again; the others keep
    // the characters of their last rendering.
    void Render(uint32_t changed = kRenderAll);
    void WriteInserts(TWriter& writer) const;
    // Replaces the inserts by those of the stream.
    void ReadInserts(TReader& reader);
};

// The characters of one insert. Values that do not fit give ">" characters, never a longer
// text. BIN stores "1" and "0" for an empty high or low text.
QString FormatLcdNumber(TInsert& insert);
// The insert as the dialog's program list shows it: TEXT("ABC"), INT(IN0), TIME, $STRING, ...
QString InsertSourceText(const TInsert& insert);
