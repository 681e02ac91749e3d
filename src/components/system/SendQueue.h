#pragma once
// Work that must not hold up the simulation step (sending e-mail) runs here, one job after
// the other, in a thread of its own that starts with the first job. The step posts a job and
// later picks up failures with one atomic read. At most one job waits behind the one under
// way, so a peer that stalls cannot make the queue grow.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class TSendQueue {
public:
    // A job gets the flag that is set when the queue shuts down; it returns an empty text on
    // success, else what went wrong.
    using TJob = std::function<QString(const std::atomic<bool>& cancel)>;

    TSendQueue() = default;
    // Cancels the job under way, drops the waiting ones and waits for the thread.
    ~TSendQueue();
    TSendQueue(const TSendQueue&) = delete;
    TSendQueue& operator=(const TSendQueue&) = delete;

    // False, and the job is dropped, while one job already waits behind the one under way.
    bool Post(TJob job);
    // True when Post would drop a job now (cheap: one atomic read).
    bool Full() const { return m_pending.load() >= kMostJobs; }
    // Drops the waiting job (the one under way goes on); how many were dropped.
    int DropWaiting();
    // True while a failure waits to be taken (cheap: one atomic read).
    bool HasFailure() const { return m_failed.load(std::memory_order_acquire); }
    // The text of the latest failure, and clears it.
    QString TakeFailure();
    // True while jobs wait or run.
    bool Busy() const { return m_pending.load() > 0; }

private:
    static constexpr int kMostJobs = 2; // the one under way and one waiting
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<TJob> m_jobs;
    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_failed{false};
    std::atomic<int> m_pending{0};
    QString m_failure;  // under m_mutex
};
