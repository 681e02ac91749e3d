/*
 * Hands one exchange at a time from the simulation to a worker thread that makes the blocking
 * library call. The phase goes Idle, Handed (Begin), Ended (Run) and back to Idle (Take), and it
 * changes only under the lock. One condition variable carries both directions: it wakes the thread
 * for work or for Quit, and wakes Stop when the loop is left.
 */
#include "hardware/usbdev/EasyBusTransfer.h"

#include "hardware/usbdev/EasyBusLibrary.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

TEasyBusLibrary& EasyBusLib()
{
    static TEasyBusLibrary library;
    return library;
}

// Owned jointly by the object and its thread, so a detached thread can still lock and write here
// after the object is gone.
struct TEasyBusTransfer::TShared {
    enum class TPhase { Idle, Handed, Ended };
    std::mutex Lock;
    std::condition_variable Changed;
    TPhase Phase = TPhase::Idle;
    bool Quit = false;
    bool Finished = false; // the thread has left its loop
    TEasyBusExchange Exchange;
};

TEasyBusTransfer::TEasyBusTransfer() : m_shared(std::make_shared<TShared>())
{
    m_thread = std::thread(Run, m_shared);
}

TEasyBusTransfer::~TEasyBusTransfer()
{
    Stop(2000);
}

void TEasyBusTransfer::Run(std::shared_ptr<TShared> shared)
{
    std::unique_lock lock(shared->Lock);
    for (;;) {
        shared->Changed.wait(lock, [&] { return shared->Quit || shared->Phase == TShared::TPhase::Handed; });
        if (shared->Quit)
            break;
        // Working on a copy lets the library block without the lock, so Busy and Ended return at
        // once meanwhile.
        TEasyBusExchange x = shared->Exchange;
        lock.unlock();
        EasyBusLib().EBTransmit.Call(x.Address, x.Function, &x.Priority, &x.Value, &x.Integer);
        lock.lock();
        shared->Exchange = x;
        shared->Phase = TShared::TPhase::Ended;
        shared->Changed.notify_all();
    }
    shared->Finished = true;
    shared->Changed.notify_all();
}

bool TEasyBusTransfer::Busy() const
{
    std::lock_guard lock(m_shared->Lock);
    return m_shared->Phase != TShared::TPhase::Idle;
}

void TEasyBusTransfer::Begin(const TEasyBusExchange& exchange)
{
    std::lock_guard lock(m_shared->Lock);
    if (m_shared->Phase != TShared::TPhase::Idle)
        return;
    m_shared->Exchange = exchange;
    m_shared->Phase = TShared::TPhase::Handed;
    m_shared->Changed.notify_all();
}

bool TEasyBusTransfer::Ended() const
{
    std::lock_guard lock(m_shared->Lock);
    return m_shared->Phase == TShared::TPhase::Ended;
}

TEasyBusExchange TEasyBusTransfer::Take()
{
    // Call this only once Ended is true; before that, Exchange still holds the request as handed
    // over.
    std::lock_guard lock(m_shared->Lock);
    m_shared->Phase = TShared::TPhase::Idle;
    return m_shared->Exchange;
}

bool TEasyBusTransfer::Stop(int timeoutMs)
{
    if (!m_thread.joinable())
        return true;
    bool finished = false;
    {
        std::unique_lock lock(m_shared->Lock);
        m_shared->Quit = true;
        m_shared->Changed.notify_all();
        finished = m_shared->Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                              [this] { return m_shared->Finished; });
    }
    // Destroying a thread that is still joinable would end the program, so it is joined or
    // detached here.
    if (finished)
        m_thread.join();
    else
        m_thread.detach();
    return finished;
}
