#include "hardware/modules/ModuleExchange.h"

#include "hardware/framework/device/IoPort.h"
#include "hardware/transport/ComPort.h"

#include <algorithm>

int ReadByte(TCate* cate)
{
    uint8_t b = 0;
    // One call: a read of an empty queue gives nothing, without asking for its count first.
    if (!cate || cate->Read(&b, 1) != 1)
        return -1;
    return b;
}

void TPendingRequest::Send(TCate* cate, const std::vector<uint8_t>& bytes)
{
    // What is left of an earlier answer must not be taken for the answer to this request.
    if (cate)
        cate->PurgeIn();
    WriteBytes(cate, bytes);
    Pending = true;
    Timeout.Start(TModuleFaults::kTimeoutMs);
}

void TPendingRequest::Abandon(TCate* cate)
{
    if (cate)
        cate->PurgeIn();
    Pending = false;
}

void ReadChunk(TCate* cate, std::string& frame, size_t max)
{
    if (!cate)
        return;
    const int32_t waiting = cate->InQueCount();
    if (waiting <= 0)
        return;
    char buffer[101];
    const int32_t n = cate->Read(buffer, int32_t(std::min({size_t(waiting), max, sizeof buffer})));
    if (n > 0)
        frame.append(buffer, size_t(n));
}

void SetDecodedPins(TIOPort& port, const std::vector<std::pair<int, double>>& pins)
{
    for (const auto& [index, value] : pins)
        if (index >= 0 && size_t(index) < port.Pins.size())
            SetPinValue(*port.Pins[size_t(index)], value);
}
