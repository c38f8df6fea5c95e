/*
 * Hands jobs from submitting threads to the workers through one queue; the mutex guards the queue
 * and the stopping flag, and is released before a job runs.
 */
#include "board/Workers.h"

Workers::Workers(int count, int queueLimit, const std::string& database,
                 const std::vector<std::string>& verifierCommand, const VerifierLimits& limits)
    : queueLimit(queueLimit)
{
    for (int i = 0; i < count; ++i)
        threads.emplace_back([this, database, verifierCommand, limits] {
            // The slot's verifier process, if any, is started from this
            // thread and ends with its slot, as the thread ends.
            WorkerSlot slot(database, verifierCommand, limits);
            for (;;) {
                Job job;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    ready.wait(lock, [this] { return stopping || !queue.empty(); });
                    // Waking to an empty queue means stopping, so a thread leaves only once no job
                    // is waiting.
                    if (queue.empty())
                        return;
                    job = std::move(queue.front());
                    queue.pop_front();
                }
                job(slot);
            }
        });
}

Workers::~Workers()
{
    finish();
}

bool Workers::submit(Job job)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Counts waiting jobs alone: with 2 threads busy and a limit of 3, a sixth job is refused.
        if (stopping || static_cast<int>(queue.size()) >= queueLimit)
            return false;
        queue.push_back(std::move(job));
    }
    ready.notify_one();
    return true;
}

void Workers::finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    ready.notify_all();
    // A joined thread is no longer joinable, so the destructor can call this again after an
    // earlier finish().
    for (std::thread& t : threads)
        if (t.joinable())
            t.join();
}
