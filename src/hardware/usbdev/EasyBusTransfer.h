#pragma once
// The thread that makes an EasyBus device's exchanges, so that the simulation steps on while
// the library waits for the instrument. The GUI thread hands one exchange over, looks in later
// steps whether it has ended and then takes the answer; the thread touches the exchange only in
// between. Stopping ends the thread and joins it; an exchange the library does not finish
// within the bound leaves the thread to end by itself, with the state it shares kept alive.

#include <cstdint>
#include <memory>
#include <thread>

struct TEasyBusExchange {
    int32_t Address = 0;
    int32_t Function = 0;
    int32_t Priority = 0;
    double Value = 0.0;
    int32_t Integer = 0;
};

class TEasyBusTransfer {
public:
    TEasyBusTransfer();
    ~TEasyBusTransfer();
    TEasyBusTransfer(const TEasyBusTransfer&) = delete;
    TEasyBusTransfer& operator=(const TEasyBusTransfer&) = delete;

    // Whether an exchange was handed over and not yet taken.
    bool Busy() const;
    // Hands an exchange over to the thread (only while not Busy).
    void Begin(const TEasyBusExchange& exchange);
    // Whether the exchange handed over has ended; then Take gives the answer and makes the
    // transfer idle.
    bool Ended() const;
    TEasyBusExchange Take();
    // Ends the thread: an exchange under way is waited for up to timeoutMs. False when it did
    // not end in time (the thread then finishes it on its own and ends).
    bool Stop(int timeoutMs);

private:
    struct TShared;
    static void Run(std::shared_ptr<TShared> shared);

    std::shared_ptr<TShared> m_shared;
    std::thread m_thread;
};
