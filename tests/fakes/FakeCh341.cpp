// A stand-in for the CH341 chip's library (built twice: as "CH341DLL.dll" and as Korvan's
// "PellionDLL.dll"). One chip whose answers the test sets: "absent" (opening fails), "fail"
// (every transfer reports failure), "status" (status and input lines), "readlen" (the length a
// read reports back; the requested one when not set), "byte" (what reads fill in), "i2c<cmd>"
// (the two-byte I2C answer to command byte cmd). Every call is logged, buffers as hex bytes.

#include "FakeLibrarySupport.h"

#include <cstring>

// Simulates the chip's C interface: entries log their arguments, then answer from the settings.
// The memory and EPP transfers go through the shared Read and Write helpers, while the I2C, EEPROM
// and SPI entries fill or log their buffers themselves. Nothing written is kept for a later read,
// so a test checks writes in the log and prepares reads through settings. Result only decides the
// return value: buffers and lengths are filled in even when a transfer is set to fail.
FAKE_LIBRARY_TEST_SIDE

namespace {

// Puts a space before each byte, so 01 and AB become " 01 AB" and can be appended directly to a
// log line; a count of 0 gives an empty string.
std::string Hex(const void* data, uint32_t count)
{
    std::string text;
    // Exactly fits a space, two hex digits and the terminating zero.
    char byte[4];
    for (uint32_t i = 0; i < count; ++i) {
        std::snprintf(byte, sizeof byte, " %02X", static_cast<const uint8_t*>(data)[i]);
        text += byte;
    }
    return text;
}

// Writes one line of name, index, count and bytes, such as "CH341EppWriteData 0 2 01 AB".
void LogBytes(const char* name, uint32_t index, const void* data, uint32_t count)
{
    fake::CallLog() += std::string(name) + ' ' + std::to_string(index) + ' '
                       + std::to_string(count) + Hex(data, count) + '\n';
}

// Here nonzero means success, so the setting is inverted rather than returned as a code.
int32_t Result()
{
    return fake::Setting("fail") ? 0 : 1;
}

int32_t Read(const char* name, uint32_t index, void* buffer, uint32_t* length)
{
    // The length is both input and output; it is logged before it is overwritten, so the log shows
    // what the caller asked for.
    fake::Log(name, index, *length);
    // Fills the requested length before "readlen" replaces it. A "readlen" above the request
    // therefore changes only the reported length and does not write beyond what the caller asked
    // for.
    std::memset(buffer, int(fake::Setting("byte", 0x41)), *length);
    *length = uint32_t(fake::Setting("readlen", *length));
    return Result();
}

// Leaves the length as it was, which tells the caller that all bytes were written.
int32_t Write(const char* name, uint32_t index, void* buffer, uint32_t* length)
{
    LogBytes(name, index, buffer, *length);
    return Result();
}

} // namespace

extern "C" {

void FakeLibrary_Reset()
{
    ResetShared();
}

void* CH341OpenDevice(uint32_t index)
{
    fake::Log("CH341OpenDevice", index);
    // A failed open gives -1, the value of Windows' INVALID_HANDLE_VALUE, not null, so a caller
    // has to compare with that.
    return fake::Setting("absent") ? reinterpret_cast<void*>(intptr_t(-1)) : fake::Handle(index);
}

void CH341CloseDevice(uint32_t index)
{
    fake::Log("CH341CloseDevice", index);
}

// These eight entries differ only in direction and in the name they log, which is how a test tells
// the address and data variants apart.
int32_t CH341MemWriteAddr0(uint32_t i, void* b, uint32_t* l) { return Write("CH341MemWriteAddr0", i, b, l); }
int32_t CH341MemWriteAddr1(uint32_t i, void* b, uint32_t* l) { return Write("CH341MemWriteAddr1", i, b, l); }
int32_t CH341MemReadAddr0(uint32_t i, void* b, uint32_t* l) { return Read("CH341MemReadAddr0", i, b, l); }
int32_t CH341MemReadAddr1(uint32_t i, void* b, uint32_t* l) { return Read("CH341MemReadAddr1", i, b, l); }
int32_t CH341EppReadData(uint32_t i, void* b, uint32_t* l) { return Read("CH341EppReadData", i, b, l); }
int32_t CH341EppWriteData(uint32_t i, void* b, uint32_t* l) { return Write("CH341EppWriteData", i, b, l); }
int32_t CH341EppReadAddr(uint32_t i, void* b, uint32_t* l) { return Read("CH341EppReadAddr", i, b, l); }
int32_t CH341EppWriteAddr(uint32_t i, void* b, uint32_t* l) { return Write("CH341EppWriteAddr", i, b, l); }

int32_t CH341EppSetAddr(uint32_t index, uint8_t address)
{
    fake::Log("CH341EppSetAddr", index, address);
    return Result();
}

int32_t CH341GetStatus(uint32_t index, uint32_t* status)
{
    fake::Log("CH341GetStatus", index);
    *status = uint32_t(fake::Setting("status"));
    return Result();
}

int32_t CH341GetInput(uint32_t index, uint32_t* status)
{
    // Answers from the same setting as CH341GetStatus, so the two cannot be given different
    // levels.
    fake::Log("CH341GetInput", index);
    *status = uint32_t(fake::Setting("status"));
    return Result();
}

int32_t CH341SetOutput(uint32_t index, uint32_t enable, uint32_t direction, uint32_t data)
{
    fake::Log("CH341SetOutput", index, enable, direction, data);
    return Result();
}

int32_t CH341Set_D5_D0(uint32_t index, uint32_t direction, uint32_t data)
{
    fake::Log("CH341Set_D5_D0", index, direction, data);
    return Result();
}

int32_t CH341StreamI2C(uint32_t index, uint32_t writeLength, void* writeBuffer, uint32_t readLength,
                       void* readBuffer)
{
    // Only the written bytes and their count are logged, not the length to be read.
    LogBytes("CH341StreamI2C", index, writeBuffer, writeLength);
    auto* read = static_cast<uint8_t*>(readBuffer);
    // The first byte written is the I2C device address, so the command is the second. A shorter
    // write counts as command 0.
    const uint8_t command = writeLength >= 2 ? static_cast<uint8_t*>(writeBuffer)[1] : 0;
    // The command is decimal in the key: command 0x10 looks up "i2c16".
    const auto answer = fake::Setting("i2c" + std::to_string(command));
    // Sends the high byte first: an answer of 0x1234 fills 12, 34 and then zeros. A read of one
    // byte gets only the high byte, and a read length of 0 leaves the buffer untouched.
    for (uint32_t i = 0; i < readLength; ++i)
        read[i] = i == 0 ? uint8_t(answer >> 8) : i == 1 ? uint8_t(answer) : 0;
    return Result();
}

int32_t CH341ReadI2C(uint32_t index, uint8_t device, uint8_t address, uint8_t* byte)
{
    fake::Log("CH341ReadI2C", index, device, address);
    *byte = uint8_t(fake::Setting("byte", 0x41));
    return Result();
}

int32_t CH341WriteI2C(uint32_t index, uint8_t device, uint8_t address, uint8_t byte)
{
    fake::Log("CH341WriteI2C", index, device, address, byte);
    return Result();
}

int32_t CH341ReadEEPROM(uint32_t index, uint32_t type, uint32_t address, uint32_t length,
                        void* buffer)
{
    fake::Log("CH341ReadEEPROM", index, type, address, length);
    std::memset(buffer, int(fake::Setting("byte", 0x41)), length);
    return Result();
}

int32_t CH341WriteEEPROM(uint32_t index, uint32_t type, uint32_t address, uint32_t length,
                         void* buffer)
{
    fake::Log("CH341WriteEEPROM", index, type, address);
    // Adds a second log line with the contents, so one EEPROM write takes two lines in the log.
    LogBytes("  data", index, buffer, length);
    return Result();
}

int32_t CH341SetStream(uint32_t index, uint32_t mode)
{
    fake::Log("CH341SetStream", index, mode);
    return Result();
}

int32_t CH341BitStreamSPI(uint32_t index, uint32_t length, void* buffer)
{
    // Logs the bytes sent and leaves the buffer unchanged, unlike the two stream entries below,
    // which overwrite it.
    LogBytes("CH341BitStreamSPI", index, buffer, length);
    return Result();
}

int32_t CH341StreamSPI4(uint32_t index, uint32_t chipSelect, uint32_t length, void* buffer)
{
    fake::Log("CH341StreamSPI4", index, chipSelect, length);
    // The one buffer carries data both ways, so the answer replaces the bytes sent. Those are not
    // logged; only their length is.
    std::memset(buffer, int(fake::Setting("byte", 0x41)), length);
    return Result();
}

int32_t CH341StreamSPI3(uint32_t index, uint32_t chipSelect, uint32_t length, void* buffer)
{
    fake::Log("CH341StreamSPI3", index, chipSelect, length);
    std::memset(buffer, int(fake::Setting("byte", 0x41)), length);
    return Result();
}

} // extern "C"
