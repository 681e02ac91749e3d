#pragma once
// The messages between the program and its media process (tools/mediaworker), which reads,
// decodes and plays every medium of the program's media players. A message is its length
// (4 bytes, little-endian, counting what follows), its kind (1 byte), the medium it is about
// (4 bytes) and its content. Either side reads the other's messages as a stranger's: a reader
// that runs past a message's end, or a message longer than its kind can be, is refused whole.
// Plain C++, so that the media process needs no Qt.

#include <cstdint>
#include <string>
#include <vector>

namespace media_wire {

// Whether this build has the address sanitizer, which reserves an address space of its own
// (no bound on the address space can be set) and takes more memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitized = true;
#else
constexpr bool kAddressSanitized = false;
#endif
#else
constexpr bool kAddressSanitized = false;
#endif

// From the program to the media process.
enum class TToWorker : uint8_t {
    Open = 1,   // a medium: its size, reader, ending, picture box and the bytes judged; its file
                // goes with the message as a descriptor
    Play,
    Pause,
    Seek,       // to a position in ms
    Resize,     // the picture box
    Close,
    Ping,       // the medium is the ping's number; alone on a socket of the pings, a packet each
};

// From the media process to the program.
enum class TToProgram : uint8_t {
    Loaded = 1,   // length in ms, what it holds
    Failed,       // why it cannot be played
    Position,     // where it plays, whether it plays, and the count of commands taken
    Picture,      // a picture and its position, 4 bytes a pixel (B, G, R, 255)
    Ended,        // played to its end; the count of commands taken
    Pong,         // the ping's answer, on the pings' socket
    Silent,       // it plays without sound, and why (TSilence), or with it again (Heard); sent
                  // when that changes
    Layers,       // of no medium, first: the layers that bound the process (filter, not dumpable
                  // and the Landlock version, a byte each)
};

// Why a medium that has sound plays without it; Heard: it is heard again.
enum class TSilence : uint8_t {
    NoOutput = 1,   // the process has no sound server
    Refused,        // the server did not take its stream, or dropped it
    Unanswered,     // the server stopped answering while it played
    NotAnswering,   // a server takes the connection and does not answer
    Ended,          // the server went (ended, or started again) while it played
    Heard,
};

// Why the media process cannot play a medium.
enum class TFault : uint8_t {
    Unreadable = 1,   // no stream it can decode, or nothing decoded from it
    TooLarge,         // its pictures have a size FFmpeg decodes not at all (width, height)
};

// What a loaded medium holds (TToProgram::Loaded's flags).
enum : uint8_t { kHasSound = 1, kHasPictures = 2, kPicturesUnread = 4 };

constexpr uint32_t kHeaderSize = 9;
// The most a message's length may say, by direction: the program's carries the bytes judged
// (at most FFmpeg's largest probe, 1 MB), the media process's a picture.
constexpr uint32_t kMostToWorker = (2u << 20);
constexpr int kMostPictureWidth = 1920;
constexpr int kMostPictureHeight = 1200;
constexpr uint32_t kMostToProgram = 64 + uint32_t(kMostPictureWidth) * kMostPictureHeight * 4;
// Whether a video's pictures have a size FFmpeg decodes at all (each side above 0 and, with its
// margins of 128 pixels, fewer pixels than INT32_MAX / 8, counted in 64 bits). Within it, a
// picture is decoded whatever its size, scaled to what is shown, as far as the process's
// memory bounds carry it.
constexpr bool PictureSizeDecodable(uint32_t width, uint32_t height)
{
    // Each side below INT32_MAX, so that the product does not pass 64 bits.
    return width > 0 && height > 0 && width < uint32_t(INT32_MAX) && height < uint32_t(INT32_MAX) &&
           (uint64_t(width) + 128) * (uint64_t(height) + 128) < uint64_t(INT32_MAX) / 8;
}

// Builds one message.
class TWriter {
public:
    TWriter(uint8_t kind, uint32_t medium);
    TWriter& U8(uint8_t v);
    TWriter& U16(uint16_t v);
    TWriter& U32(uint32_t v);
    TWriter& I64(int64_t v);
    TWriter& Text(const std::string& v);   // a length byte and up to 255 bytes
    TWriter& Bytes(const void* data, size_t size);
    // The whole message, its length filled in.
    std::vector<uint8_t>& Done();

private:
    std::vector<uint8_t> m_bytes;
};

// Reads one message's content; every read past its end fails the reader, which then reads
// zeros.
class TReader {
public:
    TReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int64_t I64();
    std::string Text();
    // size bytes in place; nullptr when fewer are left.
    const uint8_t* Bytes(size_t size);
    // Whether every read was within the message and nothing is left over.
    bool Whole() const { return m_ok && m_at == m_size; }
    bool Ok() const { return m_ok; }

private:
    bool Take(size_t size);
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    bool m_ok = true;
};

// Writes v little-endian into the 8 bytes at `at`: a number of a message built before, given anew
// (a seek's position).
void PutI64(uint8_t* at, int64_t v);

// A message's head as read from the stream.
struct THead {
    uint32_t length = 0;   // of kind, medium and content
    uint8_t kind = 0;
    uint32_t medium = 0;
};
// Reads the head at data (kHeaderSize bytes); false when its length is below a head's or above
// most.
bool ReadHead(const uint8_t* data, uint32_t most, THead* head);

} // namespace media_wire
