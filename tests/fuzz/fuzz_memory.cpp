// RAM and ROM memory files and the memories' stored data: the first byte chooses the memory
// (RAM or ROM), its address width (8 .. 16 bits) and whether the rest is a hexadecimal memory
// file loaded at run start or the component's stored record. Whatever was loaded is written as
// a memory file and must read back the same.

#include "FuzzSupport.h"

#include "components/timing/Memory.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"

#include <QBuffer>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

namespace {

TFuzzReader file("memory files");
TFuzzReader record("stored memory records");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    if (size < 1)
        return 0;
    const uint8_t head = data[0];
    const bool rom = head & 1;
    const int bits = TBTMemory::MinAddressBits + (head >> 1) % 9;
    std::unique_ptr<TBTMemory> memory;
    if (rom)
        memory = std::make_unique<TBTROM>();
    else
        memory = std::make_unique<TBTRAM>();
    memory->SetInputCount(rom ? bits : bits + 9);

    if (head & 0x80) {
        QBuffer buffer;
        buffer.setData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
        buffer.open(QIODevice::ReadOnly);
        TReader reader(buffer, true);
        try {
            memory->ReadData(reader, uint8_t(1 + (head >> 5) % 3 * 20));
        } catch (const std::exception&) {
            boxes.Clear();
            return 0;  // refused as damaged: what the input should get
        }
        record.Reached();
    } else {
        memory->AutoLoad = true;
        memory->FileName = WriteFuzzInput(data + 1, size - 1, ".hex");
        memory->SimReset();
        if (std::any_of(memory->Memory.begin(), memory->Memory.end(), [](uint8_t b) { return b != 0; }))
            file.Reached();
    }
    const int used = memory->Size();
    std::vector<uint8_t> back(size_t(used), 0);
    if (ParseMemoryText(MemoryText(memory->Memory.data(), used), used, back.data()) != used ||
        !std::equal(back.begin(), back.end(), memory->Memory.begin()))
        std::abort();  // a memory file the program writes must read back unchanged
    boxes.Clear();
    return 0;
}
