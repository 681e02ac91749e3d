/*
 * Converts numbers, text and counts to and from a little-endian byte stream on a QIODevice. The
 * writer's operations all end in WriteBuffer and the reader's consuming ones in ReadBuffer, so
 * short transfers are turned into an EFilerError in one place on each side. Tagged operations put
 * one type byte before the payload, and reading picks the decoder from that byte; raw operations
 * carry no type, so the reader must ask for the same fields in the same order as they were
 * written. The packed real formats are built by integer and bit arithmetic in free functions,
 * which the raw real operations call. Lengths and counts taken from the stream are compared with
 * the bytes left before anything is sized by them.
 */
#include "platform/Filer.h"

#include "platform/Context.h"
#include "platform/Cp1252.h"
#include "platform/ValueText.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------------------------
// Errors

EFilerError::EFilerError(Kind kind, const QString& message)
    : std::runtime_error(message.toUtf8().toStdString()), m_kind(kind)
{
}

// Builds the exception without throwing it; the throw stays at the call site.
EFilerError EFilerError::streamReadError()
{
    return EFilerError(ReadError,
                       Lang3Q("Stream-Lesefehler", "Stream read error", "Erreur de lecture du flux"));
}

EFilerError EFilerError::invalidPropertyValue()
{
    return EFilerError(InvalidValue, Lang3Q("Ungültiger Eigenschaftswert", "Invalid property value",
                                            "Valeur de propriété incorrecte"));
}

namespace {

// Counterpart of the two factories above, local to this file because only the writer's code here
// raises it.
EFilerError StreamWriteError()
{
    return EFilerError(EFilerError::WriteError,
                       Lang3Q("Stream-Schreibfehler", "Stream write error", "Erreur d'écriture du flux"));
}

constexpr int kExt80Bias = 16383;
constexpr int kExt80DenormShift = 16382 + 63; // value = mantissa * 2^-16445 when the exponent is 0
constexpr int kReal48Bias = 129;

} // namespace

// ---------------------------------------------------------------------------------------------
// Packed reals

void EncodeExtended80(Extended value, uint8_t out[10])
{
    // Both fields stay 0 for a zero value, which is the encoding of zero; only the sign is added
    // below.
    uint64_t mantissa = 0;
    unsigned exponent = 0;
    // signbit also sees the sign of -0.0, which a comparison with 0 would miss.
    const bool negative = std::signbit(value);

    if (std::isnan(value)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ULL; // quiet NaN
    } else if (std::isinf(value)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ULL;
    } else if (value != 0) {
        const Extended a = std::fabs(value);
        int e = 0;
        const Extended m = std::frexp(a, &e); // a = m * 2^e, m in [0.5, 1)
        // frexp yields a fraction in [0.5, 1), while the format counts from [1, 2), hence the e -
        // 1. For 1.0, m is 0.5 and e is 1, so biased is 16383 and the mantissa 2^63: bytes 00 00
        // 00 00 00 00 00 80 FF 3F.
        const int biased = e - 1 + kExt80Bias;
        if (biased >= 1) {
            exponent = static_cast<unsigned>(biased);
            // m is at least 0.5, so the product is at least 2^63 and the explicit integer bit is
            // set; m is below 1, so it still fits 64 bits.
            mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
        } else {
            // Denormal: no integer bit, fixed exponent.
            mantissa = static_cast<uint64_t>(std::ldexp(a, kExt80DenormShift));
        }
    }

    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(mantissa >> (8 * i));
    // The sign shares the last two bytes with the exponent: bit 15 above the 15 exponent bits.
    const unsigned se = exponent | (negative ? 0x8000u : 0u);
    out[8] = static_cast<uint8_t>(se);
    out[9] = static_cast<uint8_t>(se >> 8);
}

Extended DecodeExtended80(const uint8_t in[10])
{
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i)
        mantissa |= static_cast<uint64_t>(in[i]) << (8 * i);
    const unsigned se = in[8] | (static_cast<unsigned>(in[9]) << 8);
    const bool negative = (se & 0x8000u) != 0;
    const int exponent = static_cast<int>(se & 0x7FFFu);

    Extended result;
    if (exponent == 0x7FFF) {
        // The mask drops the explicit integer bit, so only the fraction separates infinity from
        // NaN. A NaN's payload is not kept.
        if ((mantissa & 0x7FFFFFFFFFFFFFFFULL) == 0)
            result = std::numeric_limits<Extended>::infinity();
        else
            result = std::numeric_limits<Extended>::quiet_NaN();
    } else if (exponent == 0) {
        // Undoes the encoder's fixed shift; a zero mantissa gives 0 here as well.
        result = std::ldexp(static_cast<Extended>(mantissa), -kExt80DenormShift);
    } else {
        // The mantissa is taken as a whole number, so 63 more is subtracted for its fraction bits:
        // 2^63 with exponent 16383 gives 2^63 * 2^-63 = 1.
        result = std::ldexp(static_cast<Extended>(mantissa), exponent - kExt80Bias - 63);
    }
    return negative ? -result : result;
}

// Byte 0 holds the exponent, the next five the 39 fraction bits with the sign on top. An exponent
// byte of 0 means zero, so the leading 1 of other values is implied and not stored. 1.0 becomes 81
// 00 00 00 00 00.
void EncodeReal48(double value, uint8_t out[6])
{
    std::fill(out, out + 6, uint8_t(0));
    // The format has neither NaN nor infinity: NaN is stored as 0, infinity as the largest value.
    if (std::isnan(value) || value == 0)
        return;
    const bool negative = std::signbit(value);
    // These start values are the largest magnitude; infinity skips the block below and keeps them.
    int biased = 255;
    uint64_t mant = (uint64_t(1) << 40) - 1; // 1 + 39 fraction bits, all set
    if (!std::isinf(value)) {
        int e = 0;
        const double m = std::frexp(std::fabs(value), &e); // |value| = m * 2^e
        biased = e - 1 + kReal48Bias;
        mant = static_cast<uint64_t>(RoundHalfEven(std::ldexp(static_cast<Extended>(m), 40)));
        // A fraction just under 1 can round up to exactly 2^40, one bit too many; halving it and
        // raising the exponent keeps the value.
        if (mant >> 40) { // rounding carried into a new bit
            mant >>= 1;
            ++biased;
        }
        // Tested after the carry, since rounding can still lift a value into range. The buffer was
        // zeroed at the start, so returning here leaves a complete zero without a sign.
        if (biased < 1)
            return; // below the smallest value: 0
        if (biased > 255) {
            biased = 255;
            mant = (uint64_t(1) << 40) - 1;
        }
    }
    out[0] = static_cast<uint8_t>(biased);
    // Masks off the implied leading bit at position 39 and puts the sign in its place.
    const uint64_t bits = (mant & ((uint64_t(1) << 39) - 1)) | (negative ? uint64_t(1) << 39 : 0);
    for (int i = 0; i < 5; ++i)
        out[1 + i] = static_cast<uint8_t>(bits >> (8 * i));
}

double DecodeReal48(const uint8_t in[6])
{
    // The exponent byte alone decides: the other five bytes are ignored when it is 0.
    if (in[0] == 0)
        return 0.0;
    uint64_t bits = 0;
    for (int i = 0; i < 5; ++i)
        bits |= static_cast<uint64_t>(in[1 + i]) << (8 * i);
    const bool negative = (bits >> 39) & 1;
    // Puts back the leading 1 whose place the sign takes in the stored form.
    const uint64_t mant = (bits & ((uint64_t(1) << 39) - 1)) | (uint64_t(1) << 39);
    const double v = std::ldexp(static_cast<double>(mant), int(in[0]) - kReal48Bias - 39);
    return negative ? -v : v;
}

// ---------------------------------------------------------------------------------------------
// Writer

TWriter::TWriter(QIODevice& device, bool isFileStream) : m_device(device), m_isFile(isFileStream)
{
}

// Every byte written passes through here. A partial write counts as a failure, but what the device
// already took is not undone. A size of 0 or less does nothing, so empty strings need no special
// case.
void TWriter::WriteBuffer(const void* data, qint64 size)
{
    if (size <= 0)
        return;
    if (m_device.write(static_cast<const char*>(data), size) != size)
        throw StreamWriteError();
}

void TWriter::WriteRawByte(uint8_t b)
{
    WriteBuffer(&b, 1);
}

void TWriter::WriteRawInt16(int16_t v)
{
    uchar buf[2];
    qToLittleEndian(v, buf);
    WriteBuffer(buf, 2);
}

void TWriter::WriteRawInt32(int32_t v)
{
    uchar buf[4];
    qToLittleEndian(v, buf);
    WriteBuffer(buf, 4);
}

void TWriter::WriteRawExtended(Extended v)
{
    uint8_t buf[10];
    EncodeExtended80(v, buf);
    WriteBuffer(buf, 10);
}

void TWriter::WriteRawReal48(double v)
{
    uint8_t buf[6];
    EncodeReal48(v, buf);
    WriteBuffer(buf, 6);
}

// The field takes 1 + maxLen bytes whatever the text's length, which keeps later fields of a
// packed record at fixed offsets. With maxLen 5, "AB" gives 02 41 42 00 00 00.
void TWriter::WriteRawShortString(const QString& s, int maxLen)
{
    Q_ASSERT(maxLen >= 0 && maxLen <= 255);
    // The assertion vanishes in release builds; the clamp still keeps the length within one byte.
    maxLen = std::clamp(maxLen, 0, 255);
    const QByteArray bytes = ToCp1252(s);
    const int len = static_cast<int>(std::min<qsizetype>(bytes.size(), maxLen));
    QByteArray field(1 + maxLen, '\0');
    field[0] = static_cast<char>(len);
    std::copy_n(bytes.constData(), len, field.data() + 1);
    WriteBuffer(field.constData(), field.size());
}

// The range tests run from narrow to wide, so the first that fits gives the shortest form: 200 is
// too big for Int8 and goes out as 03 C8 00.
void TWriter::WriteInteger(int32_t value)
{
    if (value >= -128 && value <= 127) {
        WriteRawByte(uint8_t(TValueType::Int8));
        WriteRawByte(static_cast<uint8_t>(static_cast<int8_t>(value)));
    } else if (value >= -32768 && value <= 32767) {
        WriteRawByte(uint8_t(TValueType::Int16));
        WriteRawInt16(static_cast<int16_t>(value));
    } else {
        WriteRawByte(uint8_t(TValueType::Int32));
        WriteRawInt32(value);
    }
}

void TWriter::WriteFloat(Extended value)
{
    WriteRawByte(uint8_t(TValueType::Extended));
    WriteRawExtended(value);
}

void TWriter::WriteBoolean(bool value)
{
    WriteRawByte(uint8_t(value ? TValueType::True : TValueType::False));
}

// Content decides first, then size: 7-bit text gets a one-byte length up to 255 bytes and a
// four-byte length beyond, anything else is UTF-8. Lengths count bytes, not characters: "ü" is
// stored as 14 02 00 00 00 C3 BC.
void TWriter::WriteString(const QString& s)
{
    if (IsSevenBit(s)) {
        const QByteArray bytes = s.toLatin1();
        if (bytes.size() <= 255) {
            WriteRawByte(uint8_t(TValueType::String));
            WriteRawByte(static_cast<uint8_t>(bytes.size()));
        } else {
            if (bytes.size() > std::numeric_limits<int32_t>::max())
                throw StreamWriteError();
            WriteRawByte(uint8_t(TValueType::LString));
            WriteRawInt32(static_cast<int32_t>(bytes.size()));
        }
        WriteBuffer(bytes.constData(), bytes.size());
        return;
    }
    const QByteArray bytes = s.toUtf8();
    // Checked before the tag is written, so a string too long for the length field leaves the
    // stream untouched.
    if (bytes.size() > std::numeric_limits<int32_t>::max())
        throw StreamWriteError();
    WriteRawByte(uint8_t(TValueType::Utf8String));
    WriteRawInt32(static_cast<int32_t>(bytes.size()));
    WriteBuffer(bytes.constData(), bytes.size());
}

// ---------------------------------------------------------------------------------------------
// Reader

TReader::TReader(QIODevice& device, bool isFileStream) : m_device(device), m_isFile(isFileStream)
{
}

// Never negative, which PeekBytes relies on: std::clamp needs its upper bound to be no less than
// 0.
qint64 TReader::BytesLeft() const
{
    return std::max<qint64>(m_device.bytesAvailable(), 0);
}

bool TReader::AtEnd() const
{
    return BytesLeft() <= 0;
}

// Asking for more than is left throws before anything is consumed. A size of 0 succeeds even at
// the end of the stream.
void TReader::ReadBuffer(void* data, qint64 size)
{
    if (size == 0)
        return;
    if (size < 0 || size > BytesLeft())
        throw EFilerError::streamReadError();
    // The device may still deliver less than it announced.
    if (m_device.read(static_cast<char*>(data), size) != size)
        throw EFilerError::streamReadError();
}

QByteArray TReader::ReadBytes(qint64 size)
{
    // Checked before the buffer is made, so that a damaged length cannot allocate much.
    if (size < 0 || size > BytesLeft())
        throw EFilerError::streamReadError();
    // Needs no clearing: ReadBuffer either fills all of it or throws.
    QByteArray out(size, Qt::Uninitialized);
    ReadBuffer(out.data(), size);
    return out;
}

uint8_t TReader::ReadRawByte()
{
    uint8_t b = 0;
    ReadBuffer(&b, 1);
    return b;
}

int16_t TReader::ReadRawInt16()
{
    uchar buf[2];
    ReadBuffer(buf, 2);
    return qFromLittleEndian<int16_t>(buf);
}

int32_t TReader::ReadRawInt32()
{
    uchar buf[4];
    ReadBuffer(buf, 4);
    return qFromLittleEndian<int32_t>(buf);
}

Extended TReader::ReadRawExtended()
{
    uint8_t buf[10];
    ReadBuffer(buf, 10);
    return DecodeExtended80(buf);
}

double TReader::ReadRawReal48()
{
    uint8_t buf[6];
    ReadBuffer(buf, 6);
    return DecodeReal48(buf);
}

QString TReader::ReadRawShortString(int maxLen)
{
    Q_ASSERT(maxLen >= 0 && maxLen <= 255);
    maxLen = std::clamp(maxLen, 0, 255);
    // One length byte plus the largest possible text, 255 bytes.
    uint8_t field[256];
    ReadBuffer(field, 1 + maxLen);
    // A length beyond the field would show bytes of whatever follows the record.
    const int len = std::min<int>(field[0], maxLen);
    return FromCp1252(reinterpret_cast<const char*>(field + 1), len);
}

uint8_t TReader::readTag()
{
    return ReadRawByte();
}

QByteArray TReader::PeekBytes(qint64 size)
{
    return m_device.peek(std::clamp<qint64>(size, 0, BytesLeft()));
}

// Returns the byte unchecked, so the result may be a value that TValueType does not name.
TValueType TReader::NextValue()
{
    char next = 0;
    if (BytesLeft() < 1 || m_device.peek(&next, 1) != 1)
        throw EFilerError::streamReadError();
    return static_cast<TValueType>(static_cast<uint8_t>(next));
}

// The casts to signed types extend the sign: payload FB under Int8 gives -5. An unsuitable tag has
// already been consumed when the exception is thrown.
int32_t TReader::ReadInteger()
{
    switch (static_cast<TValueType>(readTag())) {
    case TValueType::Int8:
        return static_cast<int8_t>(ReadRawByte());
    case TValueType::Int16:
        return ReadRawInt16();
    case TValueType::Int32:
        return ReadRawInt32();
    default:
        throw EFilerError::invalidPropertyValue();
    }
}

Extended TReader::ReadFloat()
{
    // Only peeks, because ReadInteger reads the tag itself; consuming it here would make that call
    // take a payload byte for the tag.
    if (NextValue() == TValueType::Extended) {
        readTag();
        return ReadRawExtended();
    }
    return ReadInteger();
}

bool TReader::ReadBoolean()
{
    return static_cast<TValueType>(readTag()) == TValueType::True;
}

QString TReader::ReadString()
{
    // No stored length passes INT32_MAX characters: the whole string is read.
    bool tooLong = false;
    return ReadString(INT32_MAX, &tooLong);
}

QString TReader::ReadString(qint64 maxChars, bool* tooLong)
{
    // Only as many bytes as maxChars characters and one more can take are read (the one more
    // tells whether the cut parts a pair); a negative length fails in ReadBytes as in
    // ReadString.
    const auto readHead = [&](qint64 stored, qint64 bytesPerChar) {
        return ReadBytes(stored < 0 ? stored : std::min(stored, maxChars + 1) * bytesPerChar);
    };
    QString text;
    qint64 stored = 0; // characters, or for UTF-8 bytes
    switch (static_cast<TValueType>(readTag())) {
    case TValueType::String:
        stored = ReadRawByte();
        text = FromCp1252(readHead(stored, 1));
        break;
    case TValueType::LString:
        stored = ReadRawInt32();
        text = FromCp1252(readHead(stored, 1));
        break;
    case TValueType::Utf8String: {
        // A character takes one to four bytes: the head of a longer string is within the
        // first 4 * maxChars bytes.
        stored = ReadRawInt32();
        // With maxChars 10 and 50 stored bytes, only 40 are read and stored becomes 11, which
        // marks the text as too long. Otherwise the decoded size replaces the byte count, so that
        // the comparison below is in characters.
        const qint64 bytes = stored < 0 ? stored : std::min(stored, maxChars * 4);
        text = QString::fromUtf8(ReadBytes(bytes));
        if (bytes < stored)
            stored = maxChars + 1;
        else
            stored = text.size();
        break;
    }
    case TValueType::WString: {
        stored = ReadRawInt32();
        const QByteArray bytes = readHead(stored, 2);
        text.resize(bytes.size() / 2);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
        break;
    }
    default:
        throw EFilerError::invalidPropertyValue();
    }
    *tooLong = stored > maxChars;
    // The text may still hold more than maxChars characters here; the flag was taken from stored,
    // so cutting does not affect it.
    CutText(text, maxChars);
    return text;
}

// The limit is worked out after the count itself has been consumed: with 100 bytes left and 2 per
// item, 50 passes and 51 throws. A bytesEach below 1 is treated as 1, which also avoids dividing
// by zero.
int32_t TReader::ReadCount(const char* what, int bytesEach)
{
    const int32_t value = ReadInteger();
    const qint64 most = std::min<qint64>(BytesLeft() / std::max(1, bytesEach), INT32_MAX);
    return CheckCount(value, 0, int32_t(most), what);
}

// Both bounds are allowed values. The result is the value itself, so the check can wrap a read
// inside an expression.
int32_t TReader::CheckCount(int32_t value, int32_t min, int32_t max, const char* what)
{
    if (value < min || value > max) {
        throw EFilerError(EFilerError::InvalidData,
                          Lang3Q("Ungültige Anzahl (%1) für %2 im Datenstrom",
                                 "Invalid count (%1) of %2 in the stream",
                                 "Nombre invalide (%1) de %2 dans le flux")
                              .arg(QString::number(value), QString::fromUtf8(what ? what : "")));
    }
    return value;
}
