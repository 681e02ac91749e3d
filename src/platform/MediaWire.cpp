/*
 * Lays out messages byte by byte and reads them back, in the same byte order on every machine. A
 * writer starts with four zero bytes that hold the length's place, and Done fills them in after
 * the content is appended. On the other side ReadHead takes the first nine bytes, and a reader
 * walks the content, with Take as its one bounds check.
 */
#include "platform/MediaWire.h"

#include <cstring>

namespace media_wire {

namespace {

void PutLittle(std::vector<uint8_t>& bytes, uint64_t v, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(uint8_t(v >> (8 * i)));
}

uint64_t GetLittle(const uint8_t* at, int size)
{
    uint64_t v = 0;
    // Widened before the shift: as an int, a byte could not be shifted by 32 or more.
    for (int i = 0; i < size; ++i)
        v |= uint64_t(at[i]) << (8 * i);
    return v;
}

} // namespace

TWriter::TWriter(uint8_t kind, uint32_t medium)
{
    PutLittle(m_bytes, 0, 4);
    m_bytes.push_back(kind);
    PutLittle(m_bytes, medium, 4);
}

TWriter& TWriter::U8(uint8_t v)
{
    m_bytes.push_back(v);
    return *this;
}

TWriter& TWriter::U16(uint16_t v)
{
    PutLittle(m_bytes, v, 2);
    return *this;
}

TWriter& TWriter::U32(uint32_t v)
{
    PutLittle(m_bytes, v, 4);
    return *this;
}

TWriter& TWriter::I64(int64_t v)
{
    PutLittle(m_bytes, uint64_t(v), 8);
    return *this;
}

TWriter& TWriter::Text(const std::string& v)
{
    // One byte holds the size, so 300 bytes are cut to 255, even within a UTF-8 character.
    const size_t size = v.size() < 255 ? v.size() : 255;
    m_bytes.push_back(uint8_t(size));
    m_bytes.insert(m_bytes.end(), v.begin(), v.begin() + std::ptrdiff_t(size));
    return *this;
}

TWriter& TWriter::Bytes(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    return *this;
}

std::vector<uint8_t>& TWriter::Done()
{
    const uint64_t length = m_bytes.size() - 4;
    for (int i = 0; i < 4; ++i)
        m_bytes[size_t(i)] = uint8_t(length >> (8 * i));
    return m_bytes;
}

bool TReader::Take(size_t size)
{
    // Compared by subtraction, as m_at never passes m_size, while m_at + size could wrap. One
    // failure makes later reads fail too, even those that would fit.
    if (!m_ok || m_size - m_at < size) {
        m_ok = false;
        return false;
    }
    m_at += size;
    return true;
}

uint8_t TReader::U8()
{
    return Take(1) ? m_data[m_at - 1] : 0;
}

uint16_t TReader::U16()
{
    return Take(2) ? uint16_t(GetLittle(m_data + m_at - 2, 2)) : 0;
}

uint32_t TReader::U32()
{
    return Take(4) ? uint32_t(GetLittle(m_data + m_at - 4, 4)) : 0;
}

int64_t TReader::I64()
{
    return Take(8) ? int64_t(GetLittle(m_data + m_at - 8, 8)) : 0;
}

std::string TReader::Text()
{
    const size_t size = U8();
    const uint8_t* at = Bytes(size);
    return at ? std::string(reinterpret_cast<const char*>(at), size) : std::string();
}

const uint8_t* TReader::Bytes(size_t size)
{
    return Take(size) ? m_data + m_at - size : nullptr;
}

void PutI64(uint8_t* at, int64_t v)
{
    for (int i = 0; i < 8; ++i)
        at[i] = uint8_t(uint64_t(v) >> (8 * i));
}

bool ReadHead(const uint8_t* data, uint32_t most, THead* head)
{
    head->length = uint32_t(GetLittle(data, 4));
    head->kind = data[4];
    head->medium = uint32_t(GetLittle(data + 5, 4));
    // The least is 5, kind and medium without content; head is filled in even when refused.
    return head->length >= kHeaderSize - 4 && head->length <= most;
}

} // namespace media_wire
