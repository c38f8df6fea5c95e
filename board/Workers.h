#pragma once

#include "board/Store.h"
#include "board/Verifiers.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What one worker thread keeps from job to job: its store, opened when the
// thread first needs it, and its verifier process (see Verifiers.h),
// started when the thread first verifies. A query worker is given no
// verifier, and never asks for one.
class WorkerSlot {
public:
    WorkerSlot(std::string database, std::vector<std::string> verifierCommand, VerifierLimits limits)
        : database(std::move(database)), verifierProcess(std::move(verifierCommand), limits)
    {
    }

    // Throws StoreError where the database cannot be reached.
    Store& store()
    {
        if (!opened)
            opened = openStore(database);
        return *opened;
    }

    // Drops a connection that failed, so that the next use opens a new one.
    void resetStore() { opened.reset(); }

    VerifierProcess& verifier() { return verifierProcess; }

private:
    std::string database;
    std::unique_ptr<Store> opened;
    VerifierProcess verifierProcess;
};

// A fixed number of threads taking jobs in turn from a bounded queue, each
// with a slot of its own: what would block the network thread (a
// verification, a query) is done here. Verification workers are given the
// verifier's command, and each keeps one verifier process up; query workers
// are given none.
class Workers {
public:
    using Job = std::function<void(WorkerSlot&)>;

    Workers(int threads, int queueLimit, const std::string& database,
            const std::vector<std::string>& verifierCommand = {}, const VerifierLimits& limits = {});
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Queues a job; false where the queue is full or the workers are stopping.
    bool submit(Job job);

    // Does every queued job, then stops the threads.
    void finish();

private:
    const int queueLimit;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Job> queue;
    bool stopping = false;
    std::vector<std::thread> threads;
};
