#pragma once
// A class's stored settings, declared once: per field the member, how the project stream holds
// it, the settings row that edits it, its key in the state file and, for a device, its key in
// the hardware settings file. A component or device class lists its fields in stream order
// (DescribeSettings of the component base and of the device interface; an element adds the
// fields its component stores for it); the base writes and reads the stream and saves and
// loads the state from the list, and the settings dialogs build their rows from it and take
// them back (ui/FieldRows.h). What a class stores irregularly it keeps by hand, after the
// fields.

#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

class TIniFile;
class TPropScrollbox;
class TReader;
class TWriter;

// How the project stream holds a field: the writer and reader call it uses.
enum class TStreamKind : uint8_t {
    None,         // not in the stream (a state value or a row only)
    Float,        // WriteFloat: tagged 80-bit value
    RawExtended,  // WriteRawExtended: 10 bytes
    Integer,      // WriteInteger
    Boolean,      // WriteBoolean
    String,       // WriteString
    RawByte,      // WriteRawByte
    RawInt16,     // WriteRawInt16
    RawInt32,     // WriteRawInt32
    RawDouble,    // WriteBuffer of the 8 bytes of a double
    RawShortString,  // WriteRawShortString with the field's length limit
};

// The settings row that edits a field.
enum class TRowKind : uint8_t {
    None,
    Caption,  // a band with the caption, no value
    Edit,     // a number as text, or a text
    Spin,     // a whole number within Min..Max
    Check,
    Combo,    // the index into Items; a bool is index 0 or 1
    Color,
    Range,    // this field and the next as minimum and maximum text
    Record,   // the rows of a record of its own
};

// A part of the record with a writer, a reader and rows of its own (the sample time, the
// filter). TakeRows runs after the dialog, whatever its result.
struct TSettingsRecord {
    std::function<void(TWriter&)> Write;
    std::function<void(TReader&, uint8_t version)> Read;
    std::function<void(TPropScrollbox&)> AddRows;
    std::function<void()> TakeRows;
};

struct TSettingsField {
    using TTarget = std::variant<std::monostate, Extended*, double*, int32_t*, int16_t*,
                                 uint16_t*, uint8_t*, bool*, QString*>;
    TTarget Target;
    TStreamKind Stream = TStreamKind::None;
    uint8_t Since = 0;    // records of older format versions do not hold the field
    bool Stored = true;   // false: the record does not hold the field (a class's own rule)
    bool Clamped = false; // a whole number read is kept within ReadMin..ReadMax
    int32_t ReadMin = 0;
    int32_t ReadMax = 0;
    TRowKind Row = TRowKind::None;
    QString Caption;
    int32_t Min = 0;
    int32_t Max = 0;
    int Width = 64;
    QStringList Items;
    int MaxLength = 0;         // a text's length limit in the stream and its row; 0: none
    QString StateKey;          // empty: not in the state file
    bool StateKeeps = false;   // without a saved entry the member keeps its value (else 0)
    int StateOutput = -1;      // the loaded value is shown on this output
    QString IniKey;            // a device's key in the hardware settings file; empty: none
    TSettingsRecord Record;

    // The member as a number (a text reads 0), and a number into the member (a truth member
    // takes "not 0", a text member nothing).
    Extended Value() const;
    void SetValue(Extended value) const;
};

class TSettingsFields {
public:
    // A field for member, held in the stream as stream.
    TSettingsFields& Add(Extended& member, TStreamKind stream = TStreamKind::None);
    TSettingsFields& Add(double& member, TStreamKind stream = TStreamKind::None);
    TSettingsFields& Add(int32_t& member, TStreamKind stream = TStreamKind::None);
    TSettingsFields& Add(int16_t& member, TStreamKind stream = TStreamKind::None);
    TSettingsFields& Add(uint16_t& member, TStreamKind stream = TStreamKind::None);
    TSettingsFields& Add(uint8_t& member, TStreamKind stream = TStreamKind::None);
    TSettingsFields& Add(bool& member, TStreamKind stream = TStreamKind::None);
    TSettingsFields& Add(QString& member, TStreamKind stream = TStreamKind::None);
    // A record of its own, with its rows.
    TSettingsFields& Add(TSettingsRecord record);
    // A band row.
    TSettingsFields& Caption(const QString& caption);

    // What follows describes the field added last.
    // Stored from format version `version` on.
    TSettingsFields& Since(uint8_t version);
    // Whether the record holds the field (for a class's own version rule).
    TSettingsFields& StoredIf(bool stored);
    // A whole number read from the stream is kept within min..max.
    TSettingsFields& Within(int32_t min, int32_t max);
    // A text is at most length characters long, stored and edited.
    TSettingsFields& MaxLength(int length);
    TSettingsFields& Edit(const QString& caption, int width = 64);
    TSettingsFields& Spin(const QString& caption, int32_t min, int32_t max, int width = 64);
    TSettingsFields& Check(const QString& caption);
    TSettingsFields& Combo(const QString& caption, const QStringList& items, int width);
    TSettingsFields& Color(const QString& caption);
    // The row of this field and the next one, as minimum and maximum.
    TSettingsFields& Range(const QString& caption);
    // Saved under key; loading shows it on output `output` when one is given.
    TSettingsFields& State(const QString& key, int output = -1);
    // The same, but a file without the entry leaves the member as it is.
    TSettingsFields& StateKeeping(const QString& key);
    // A device's setting kept in the hardware settings file under key: a text as text, a truth
    // as a truth, a number as a whole number. A file without the entry leaves the member as it
    // is; a number read is kept within the field's read limits.
    TSettingsFields& Ini(const QString& key);

    const std::vector<TSettingsField>& Fields() const { return m_fields; }
    bool HasState() const;
    bool HasIni() const;

    void Write(TWriter& writer) const;
    void Read(TReader& reader, uint8_t version) const;
    void SaveState(TIniFile& ini, const QString& section) const;
    void LoadState(const TIniFile& ini, const QString& section) const;
    void SaveIni(TIniFile& ini, const QString& section) const;
    void LoadIni(const TIniFile& ini, const QString& section) const;

private:
    TSettingsFields& AddTarget(TSettingsField::TTarget target, TStreamKind stream);
    TSettingsFields& SetRow(TRowKind row, const QString& caption);
    std::vector<TSettingsField> m_fields;
};
