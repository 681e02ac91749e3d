/*
 * Runs posted jobs one after another on a worker thread that Post starts when needed and the
 * destructor joins. m_mutex guards the waiting jobs and the failure text, while m_pending counts
 * waiting and running jobs together.
 */
#include "components/system/SendQueue.h"

TSendQueue::~TSendQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancel = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool TSendQueue::Post(TJob job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_pending.load() >= kMostJobs)
            return false;
        m_jobs.push_back(std::move(job));
        ++m_pending;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_one();
    return true;
}

int TSendQueue::DropWaiting()
{
    std::lock_guard lock(m_mutex);
    const int dropped = int(m_jobs.size());
    m_pending -= dropped;
    m_jobs.clear();
    return dropped;
}

QString TSendQueue::TakeFailure()
{
    std::lock_guard lock(m_mutex);
    m_failed = false;
    return std::exchange(m_failure, QString());
}

void TSendQueue::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_cancel || !m_jobs.empty(); });
        if (m_cancel)
            return;
        TJob job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Unlocked while the job runs, so Post, DropWaiting and TakeFailure need not wait for a
        // slow job; it stays counted in m_pending until it returns.
        lock.unlock();
        const QString failure = job(m_cancel);
        lock.lock();
        if (!failure.isEmpty() && !m_cancel) {
            m_failure = failure;
            m_failed.store(true, std::memory_order_release);
        }
        --m_pending;
    }
}
