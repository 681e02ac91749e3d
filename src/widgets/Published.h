#pragma once
// The published properties of a control as one table: each entry writes its value into the
// component stream when it differs from its default, and reads it back through the control's
// setter. A control lists its properties in Publish, each class after its base (an entry of the
// same name takes the place of the base's); the owned settings objects (Font3D, Layout, Bevel,
// Font) list theirs under their name ("Font3D.Style").

#include "widgets/ComponentStream.h"

#include <QFont>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QWidget;
class TWLX3DCaption;
class TWLXBevel;
class TWLXGlyphTextLayout;

// The names of an enumeration's values in their order, or of a set's elements (element i is
// bit i).
using TWLXNames = std::span<const char* const>;

// A value that is written as an identifier when it has a name (colours, cursors).
struct TWLXNamedValue {
    const char* Name;
    int32_t Value;
};
using TWLXNamedValues = std::span<const TWLXNamedValue>;

extern const TWLXNamedValues kColorNames;
// The class library's cursors 0 (crDefault) .. -22 (crSizeAll).
extern const TWLXNamedValues kCursorNames;
// Pen styles as Qt's (psInsideFrame is read as solid).
extern const TWLXNamedValues kPenStyleNames;
// Bold, italic, underline, strike-out.
extern const TWLXNames kFontStyleNames;

class TWLXPublished {
public:
    TWLXPublished& Boolean(const char* name, bool value, bool fallback, std::function<void(bool)> set);
    TWLXPublished& Integer(const char* name, int value, int fallback, std::function<void(int)> set);
    // Written by name when it has one, else as a number; both are read (a number only when
    // `numbers`).
    TWLXPublished& Named(const char* name, int32_t value, int32_t fallback, TWLXNamedValues names,
                         std::function<void(int32_t)> set, bool numbers = true);
    TWLXPublished& Color(const char* name, int32_t value, int32_t fallback, std::function<void(int32_t)> set)
    {
        return Named(name, value, fallback, kColorNames, std::move(set));
    }
    TWLXPublished& String(const char* name, const QString& value, const QString& fallback,
                          std::function<void(const QString&)> set);
    // One character, stored as a string of one.
    TWLXPublished& Char(const char* name, QChar value, QChar fallback, std::function<void(QChar)> set);
    // An enumeration value: names[value].
    TWLXPublished& Enum(const char* name, int value, int fallback, TWLXNames names, std::function<void(int)> set);
    // A set: the names of its elements.
    TWLXPublished& Set(const char* name, unsigned value, unsigned fallback, TWLXNames names,
                       std::function<void(unsigned)> set);
    // A string list as "<name>.Strings"; written when stored and not empty.
    TWLXPublished& Strings(const char* name, const QStringList& value, bool stored,
                           std::function<void(const QStringList&)> set);
    // The widget's font ("Name", "Height" in pixels, negative; "Style"), written when it was set
    // on the widget and not taken from its parent.
    TWLXPublished& Font(const char* name, QWidget* widget);
    // Enabled, Hint and Visible of the widget (visible unless it was hidden).
    TWLXPublished& Control(QWidget* widget);
    // The widget takes the focus by Tab.
    TWLXPublished& TabStop(QWidget* widget);
    // The properties of an owned settings object, under "<name>.".
    TWLXPublished& Object(const char* name, const std::function<void(TWLXPublished&)>& publish);
    TWLXPublished& Caption3D(const char* name, TWLX3DCaption& caption);
    TWLXPublished& Layout(const char* name, TWLXGlyphTextLayout& layout);
    TWLXPublished& Bevel(const char* name, TWLXBevel& bevel);
    // A property of its own shape; `write` is left out when it is at its default.
    TWLXPublished& Custom(const char* name, std::function<void(TWLXComponentWriter&, const QString& name)> write,
                          std::function<void(TWLXComponentReader&)> read);

    void Write(TWLXComponentWriter& writer) const;
    // Reads the named property; false for a name the table does not hold.
    bool Read(const QString& name, TWLXComponentReader& reader) const;

private:
    using TWrite = std::function<void(TWLXComponentWriter&, const QString& name)>;
    using TRead = std::function<void(TWLXComponentReader&)>;
    struct Entry {
        QString Name;
        TWrite Write;   // none at the default
        TRead Read;
    };
    TWLXPublished& Add(const char* name, bool stored, TWrite write, TRead read);

    std::vector<Entry> m_entries;
    QString m_prefix;
    mutable QHash<QString, size_t> m_byName;  // case-folded name -> entry, made on first Read
};

// A control whose published properties are kept in the component stream.
class TWLXPublishing : public IWLXStreamable {
public:
    void WriteProperties(TWLXComponentWriter& writer) const override;
    bool ReadProperty(const QString& name, TWLXComponentReader& reader) override;
    // The property table is made once for a whole property list (its setters act on the
    // control as it is when they run).
    void BeginReading() override;
    void EndReading() override;

protected:
    // Lists the properties with their current values and setters.
    virtual void Publish(TWLXPublished& properties) = 0;

private:
    std::unique_ptr<TWLXPublished> m_readTable;  // while a property list is read
    int m_reading = 0;                            // nesting of property lists being read
};
