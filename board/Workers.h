#pragma once

#include "board/Store.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The store of one thread, opened when the thread first needs it.
class StoreSlot {
public:
    explicit StoreSlot(std::string database) : database(std::move(database)) {}

    // Throws StoreError where the database cannot be reached.
    Store& get()
    {
        if (!store)
            store = openStore(database);
        return *store;
    }

    // Drops a connection that failed, so that the next use opens a new one.
    void reset() { store.reset(); }

private:
    std::string database;
    std::unique_ptr<Store> store;
};

// A fixed number of threads taking jobs in turn from a bounded queue, each
// with a store of its own: what would block the network thread (a
// verification, a query) is done here.
class Workers {
public:
    using Job = std::function<void(StoreSlot&)>;

    Workers(int threads, int queueLimit, const std::string& database);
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
