/*
 * Writes and reads components as a stream of names and tagged values, and passes over whatever a
 * caller does not take. The order of the writer's calls is the order in the stream:
 * BeginComponent, the properties, EndProperties, the children one after another, EndComponent.
 * When reading, AtListEnd looks one byte ahead to tell a closing zero from a further entry.
 * SkipValue and SkipComponent call themselves for nested data and share the counter m_depth. A
 * callback that takes a property has to consume its value to the last byte, because the next read
 * starts right there.
 */
#include "widgets/ComponentStream.h"

#include "platform/Cp1252.h"
#include "platform/Filer.h"
#include "widgets/Compression.h"

#include <QBuffer>

namespace {

// No terminating zero belongs to the array, so its uses pass the length 4 along.
constexpr char kSignature[4] = {'T', 'P', 'F', '0'};
// Deeper nesting than any form holds is taken for damage.
constexpr int kMaxDepth = 32;

// SkipValue derives the size of a value from its tag alone. A new tag therefore needs a case there
// too, or streams holding it are refused as soon as the value has to be skipped.
enum : uint8_t {
    kInt8 = 2, kInt16 = 3, kInt32 = 4, kExtended = 5, kString = 6, kFalse = 8, kTrue = 9,
    kLString = 12, kNil = 13, kSingle = 15, kCurrency = 16,
    kDate = 17, kWString = 18, kInt64 = 19, kUtf8String = 20
};

} // namespace

// ---- writer -------------------------------------------------------------------------------

void TWLXComponentWriter::WriteShortName(TWriter& writer, const QString& name)
{
    // The cut comes after the conversion and before the length is written, so that length byte and
    // data agree: a name of 300 bytes is stored as 255 followed by its first 255 bytes.
    const QByteArray bytes = ToCp1252(name).left(255);
    writer.WriteRawByte(uint8_t(bytes.size()));
    writer.WriteBuffer(bytes.constData(), bytes.size());
}

void TWLXComponentWriter::WriteSignature()
{
    m_writer.WriteBuffer(kSignature, 4);
}

void TWLXComponentWriter::BeginComponent(const QString& className, const QString& name)
{
    WriteShortName(m_writer, className);
    WriteShortName(m_writer, name);
}

void TWLXComponentWriter::EndProperties()
{
    // The zero stands where the length byte of another property name would be. For the same reason
    // a property written with an empty name would end the list early.
    m_writer.WriteRawByte(kValueNull);
}

void TWLXComponentWriter::EndComponent()
{
    m_writer.WriteRawByte(kValueNull);
}

void TWLXComponentWriter::WriteInteger(const QString& name, int32_t value)
{
    WriteShortName(m_writer, name);
    m_writer.WriteInteger(value);
}

void TWLXComponentWriter::WriteBoolean(const QString& name, bool value)
{
    WriteShortName(m_writer, name);
    m_writer.WriteBoolean(value);
}

void TWLXComponentWriter::WriteString(const QString& name, const QString& value)
{
    WriteShortName(m_writer, name);
    m_writer.WriteString(value);
}

void TWLXComponentWriter::WriteIdent(const QString& name, const QString& ident)
{
    WriteShortName(m_writer, name);
    m_writer.WriteRawByte(kValueIdent);
    WriteShortName(m_writer, ident);
}

void TWLXComponentWriter::WriteBinary(const QString& name,
                                      const std::function<void(TWriter&)>& write)
{
    // The size precedes the data but is known only after the callback has run, so the data are
    // collected in memory first.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TWriter data(buffer);
    write(data);
    WriteShortName(m_writer, name);
    m_writer.WriteRawByte(kValueBinary);
    m_writer.WriteRawInt32(int32_t(buffer.data().size()));
    m_writer.WriteBuffer(buffer.data().constData(), buffer.data().size());
}

void TWLXComponentWriter::WriteList(const QString& name, const std::function<void(TWriter&)>& write)
{
    WriteShortName(m_writer, name);
    m_writer.WriteRawByte(kValueList);
    // The callback writes straight into the stream. None of its values may begin with a zero byte,
    // since that is read as the end of the list.
    write(m_writer);
    m_writer.WriteRawByte(kValueNull);
}

void TWLXComponentWriter::WriteSet(const QString& name, const QStringList& elements)
{
    WriteShortName(m_writer, name);
    m_writer.WriteRawByte(kValueSet);
    // An empty element would put the zero byte that closes the set, and the elements after it
    // would be read as something else.
    for (const QString& element : elements)
        if (!element.isEmpty())
            WriteShortName(m_writer, element);
    m_writer.WriteRawByte(0);
}

void TWLXComponentWriter::WriteStrings(const QString& name, const QStringList& strings)
{
    WriteList(name, [&](TWriter& w) {
        for (const QString& s : strings)
            w.WriteString(s);
    });
}

void TWLXComponentWriter::WriteCollection(const QString& name, int count,
                                          const std::function<void(int item)>& writeItem)
{
    WriteShortName(m_writer, name);
    m_writer.WriteRawByte(kValueCollection);
    // Each item is a list of its own inside the collection. Two items give the bytes 14, 1,
    // properties, 0, 1, properties, 0, and a last 0 for the collection; no items give just 14, 0.
    for (int item = 0; item < count; ++item) {
        m_writer.WriteRawByte(kValueList);
        writeItem(item);
        m_writer.WriteRawByte(kValueNull);
    }
    m_writer.WriteRawByte(kValueNull);
}

// ---- reader -------------------------------------------------------------------------------

void TWLXComponentReader::ReadSignature()
{
    char signature[4];
    m_reader.ReadBuffer(signature, 4);
    if (QByteArray(signature, 4) != QByteArray(kSignature, 4))
        throw EDamagedData();
}

bool TWLXComponentReader::AtListEnd()
{
    // The byte is only looked at here. If it is not zero it stays in the stream, as it is the
    // length of the next name or the tag of the next value.
    if (uint8_t(m_reader.NextValue()) != kValueNull)
        return false;
    m_reader.ReadRawByte();
    return true;
}

QString TWLXComponentReader::ReadShortName(TReader& reader)
{
    const uint8_t length = reader.ReadRawByte();
    return FromCp1252(reader.ReadBytes(length));
}

void TWLXComponentReader::ReadComponentHeader(QString* className, QString* name)
{
    *className = ReadShortName();
    *name = ReadShortName();
}

bool TWLXComponentReader::NextProperty(QString* name)
{
    if (AtListEnd())
        return false;
    *name = ReadShortName();
    return true;
}

int32_t TWLXComponentReader::ReadInteger()
{
    return m_reader.ReadInteger();
}

bool TWLXComponentReader::ReadBoolean()
{
    // The tag is itself the value; no data bytes follow it.
    const uint8_t tag = m_reader.ReadRawByte();
    if (tag != kTrue && tag != kFalse)
        throw EFilerError::invalidPropertyValue();
    return tag == kTrue;
}

QString TWLXComponentReader::ReadString()
{
    return m_reader.ReadString();
}

QString TWLXComponentReader::ReadIdent()
{
    const uint8_t tag = m_reader.ReadRawByte();
    // These three have tags of their own with no name behind them, so they are turned back into
    // the identifiers they stand for.
    if (tag == kFalse || tag == kTrue || tag == kNil)
        return tag == kFalse ? QStringLiteral("False") : tag == kTrue ? QStringLiteral("True")
                                                                      : QStringLiteral("nil");
    if (tag != kValueIdent)
        throw EFilerError::invalidPropertyValue();
    return ReadShortName();
}

QByteArray TWLXComponentReader::ReadBinary(qint64 maxBytes)
{
    if (m_reader.ReadRawByte() != kValueBinary)
        throw EFilerError::invalidPropertyValue();
    const int32_t size = m_reader.ReadRawInt32();
    // The size is checked before anything is read, so a damaged one cannot ask for more than the
    // caller allows.
    if (size < 0 || size > maxBytes)
        throw EDamagedData();
    return m_reader.ReadBytes(size);
}

void TWLXComponentReader::ReadListBegin()
{
    if (m_reader.ReadRawByte() != kValueList)
        throw EFilerError::invalidPropertyValue();
}

QStringList TWLXComponentReader::ReadSet()
{
    if (m_reader.ReadRawByte() != kValueSet)
        throw EFilerError::invalidPropertyValue();
    QStringList elements;
    for (QString element = ReadShortName(); !element.isEmpty(); element = ReadShortName())
        elements.append(element);
    return elements;
}

QStringList TWLXComponentReader::ReadStrings()
{
    ReadListBegin();
    QStringList strings;
    while (!AtListEnd())
        strings.append(m_reader.ReadString());
    return strings;
}

void TWLXComponentReader::ReadCollection(const std::function<bool(int item, const QString& property)>& read)
{
    if (m_reader.ReadRawByte() != kValueCollection)
        throw EFilerError::invalidPropertyValue();
    ReadCollectionItems(read);
}

void TWLXComponentReader::ReadCollectionItems(const std::function<bool(int item, const QString& property)>& read)
{
    // The number passed to the callback is counted here from 0. When the callback returns false it
    // must have left the value unread, because SkipValue starts at the tag.
    for (int item = 0; !AtListEnd(); ++item) {
        // An item may carry its index; the items are taken in their order.
        const uint8_t next = uint8_t(m_reader.NextValue());
        if (next == kInt8 || next == kInt16 || next == kInt32)
            m_reader.ReadInteger();
        ReadListBegin();
        QString property;
        while (NextProperty(&property))
            if (!read(item, property))
                SkipValue();
    }
}

void TWLXComponentReader::ReadProperties(IWLXStreamable& component)
{
    // The destructor calls EndReading even when a property throws, so the component is not left in
    // its reading state. If BeginReading itself throws, EndReading is not called.
    struct TReading {
        IWLXStreamable& component;
        explicit TReading(IWLXStreamable& c) : component(c) { component.BeginReading(); }
        ~TReading() { component.EndReading(); }
        TReading(const TReading&) = delete;
        TReading& operator=(const TReading&) = delete;
    } reading(component);
    QString property;
    while (NextProperty(&property))
        if (!component.ReadProperty(property, *this))
            SkipValue();
}

void TWLXComponentReader::SkipValue()
{
    // Damaged data could nest lists without end and exhaust the stack. Level 32 is still accepted,
    // level 33 throws.
    if (++m_depth > kMaxDepth) {
        // The throw passes by the decrements of the outer calls, so the counter is cleared here.
        m_depth = 0;
        throw EDamagedData();
    }
    const uint8_t tag = m_reader.ReadRawByte();
    auto skip = [this](qint64 n) {
        // Lengths come from the stream and may be negative or too large; both are refused before
        // ReadBytes is called.
        if (n < 0 || n > m_reader.BytesLeft())
            throw EFilerError::streamReadError();
        m_reader.ReadBytes(n);
    };
    switch (tag) {
    case kValueNull: case kFalse: case kTrue: case kNil: break;
    case kValueList:
        while (!AtListEnd())
            SkipValue();
        break;
    case kInt8: skip(1); break;
    case kInt16: skip(2); break;
    case kInt32: case kSingle: skip(4); break;
    case kExtended: skip(10); break;
    case kCurrency: case kDate: case kInt64: skip(8); break;
    // The length byte is read before skip compares it with the bytes left, so that comparison
    // covers the characters alone.
    case kString: case kValueIdent: skip(m_reader.ReadRawByte()); break;
    case kValueBinary: case kLString: case kUtf8String: skip(m_reader.ReadRawInt32()); break;
    // The count is in characters of two bytes. It is widened before doubling, as a count above
    // 1073741823 would overflow 32 bits.
    case kWString: skip(qint64(m_reader.ReadRawInt32()) * 2); break;
    case kValueSet:
        // Element names up to an empty one.
        for (uint8_t length = m_reader.ReadRawByte(); length != 0; length = m_reader.ReadRawByte())
            skip(length);
        break;
    case kValueCollection:
        // Taking no property makes the item loop skip every value, which brings nested collections
        // back here one level deeper.
        ReadCollectionItems([](int, const QString&) { return false; });
        break;
    default:
        throw EFilerError::invalidPropertyValue();
    }
    --m_depth;
}

void TWLXComponentReader::SkipComponent()
{
    // Child components count as levels in the same way as nested values do.
    if (++m_depth > kMaxDepth) {
        m_depth = 0;
        throw EDamagedData();
    }
    QString className, name, property;
    ReadComponentHeader(&className, &name);
    while (NextProperty(&property))
        SkipValue();
    // The children begin right after the zero that ended the property list, and a second zero ends
    // them.
    while (!AtListEnd())
        SkipComponent();
    --m_depth;
}
