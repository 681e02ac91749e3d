#pragma once
// The component stream of the class library, as the widget library's components are kept in a
// form: a component is its class name and its name (each a length byte and the characters), its
// properties (the name likewise, then one tagged value) closed by a zero byte, its child
// components, and a zero byte. A stand-alone stream begins with the signature "TPF0".
//
// The tagged values are those of the project files (platform/Filer.h) plus lists, identifiers
// and binary data. The reader skips the properties a component does not know and never reads
// past the end of its stream.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class TReader;
class TWLXComponentReader;
class TWLXComponentWriter;
class TWriter;

// Value tags beyond those of the project files.
constexpr uint8_t kValueNull = 0;      // end of a property list, a list or the children
constexpr uint8_t kValueList = 1;
constexpr uint8_t kValueIdent = 7;
constexpr uint8_t kValueBinary = 10;
constexpr uint8_t kValueSet = 11;
constexpr uint8_t kValueCollection = 14;

// An object whose published properties go into a component stream.
class IWLXStreamable {
public:
    virtual ~IWLXStreamable() = default;
    // The properties that differ from their defaults.
    virtual void WriteProperties(TWLXComponentWriter& writer) const = 0;
    // Takes one property; false for one the object does not know.
    virtual bool ReadProperty(const QString& name, TWLXComponentReader& reader) = 0;
    // Around the ReadProperty calls of one property list: what the object needs for looking
    // properties up may be made once for the whole list.
    virtual void BeginReading() {}
    virtual void EndReading() {}
};

class TWLXComponentWriter {
public:
    explicit TWLXComponentWriter(TWriter& writer) : m_writer(writer) {}
    TWriter& Writer() { return m_writer; }

    void WriteSignature();
    // Class name and name of a component; its properties follow.
    void BeginComponent(const QString& className, const QString& name);
    // Closes the property list; the children follow.
    void EndProperties();
    // Closes the children (and so the component).
    void EndComponent();

    void WriteInteger(const QString& name, int32_t value);
    void WriteBoolean(const QString& name, bool value);
    void WriteString(const QString& name, const QString& value);
    void WriteIdent(const QString& name, const QString& ident);
    // Binary data: Int32 size and the bytes that `write` produces.
    void WriteBinary(const QString& name, const std::function<void(TWriter&)>& write);
    // A list property: its name, then the values that `write` puts, then the end of the list.
    void WriteList(const QString& name, const std::function<void(TWriter&)>& write);
    // A set property: the names of its elements, closed by an empty name.
    void WriteSet(const QString& name, const QStringList& elements);
    // A string-list property: a list of strings.
    void WriteStrings(const QString& name, const QStringList& strings);
    // A collection property: `count` items, each the properties that `writeItem` writes for it.
    void WriteCollection(const QString& name, int count, const std::function<void(int item)>& writeItem);

    // A name or identifier: a length byte and at most 255 characters.
    static void WriteShortName(TWriter& writer, const QString& name);

private:
    TWriter& m_writer;
};

class TWLXComponentReader {
public:
    explicit TWLXComponentReader(TReader& reader) : m_reader(reader) {}
    TReader& Reader() { return m_reader; }

    // Refuses a stream without the signature.
    void ReadSignature();
    // True (and the zero byte consumed) at the end of a property list, a list or the children.
    bool AtListEnd();
    void ReadComponentHeader(QString* className, QString* name);
    // The next property's name; false at the end of the property list.
    bool NextProperty(QString* name);

    int32_t ReadInteger();
    bool ReadBoolean();
    QString ReadString();
    QString ReadIdent();
    // Binary data of at most maxBytes.
    QByteArray ReadBinary(qint64 maxBytes);
    void ReadListBegin();
    // The element names of a set.
    QStringList ReadSet();
    // A list of strings.
    QStringList ReadStrings();
    // A collection: every property of item 0, 1, ... goes to `read`; those it does not take
    // are passed over.
    void ReadCollection(const std::function<bool(int item, const QString& property)>& read);
    // Every property up to the end of the property list into the component; those it does not
    // take are passed over.
    void ReadProperties(IWLXStreamable& component);
    // Passes over any one value.
    void SkipValue();
    // Passes over a whole component with its children.
    void SkipComponent();

    QString ReadShortName() { return ReadShortName(m_reader); }
    // A name written by TWLXComponentWriter::WriteShortName.
    static QString ReadShortName(TReader& reader);

private:
    // The items of a collection after its tag.
    void ReadCollectionItems(const std::function<bool(int item, const QString& property)>& read);

    TReader& m_reader;
    int m_depth = 0;
};
