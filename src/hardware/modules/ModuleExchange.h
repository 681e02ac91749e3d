#pragma once
// The byte exchange of a module on a shared COM port: the outstanding request with the time-out
// after which a silent device is asked again, bounded reads, and the pins a record sets.

#include "hardware/framework/kit/StepDeadline.h"
#include "hardware/modules/ModuleFaults.h"
#include "hardware/transport/WriteBytes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TCate;

struct TPendingRequest {
    bool Pending = false;
    TStepDeadline Timeout;

    // Drops what waits in the receive queue, writes bytes and awaits the answer.
    void Send(TCate* cate, const std::vector<uint8_t>& bytes);
    // Whether the answer is overdue.
    bool Expired() const { return Pending && Timeout.Due(); }
    // Gives up on an overdue answer: what came of it is dropped, the request may go out again.
    void Abandon(TCate* cate);
};

// One byte from the receive queue, or -1 when none waits.
int ReadByte(TCate* cate);
// What waits in the receive queue, up to max bytes (at most 101 a call), appended to frame.
void ReadChunk(TCate* cate, std::string& frame, size_t max = 101);

class TIOPort;
// Sets the pins of a decoded record (pin index and value); other pins keep their values.
void SetDecodedPins(TIOPort& port, const std::vector<std::pair<int, double>>& pins);
