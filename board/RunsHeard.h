#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// What boards sharing one PostgreSQL database hear of each other: every
// write to the runs table tells a channel in the write's own transaction
// (sql::runsChannel), so a board hears of a run once it is there for its
// own queries to read. A connection of its own listens on the channel, on a
// thread of its own, and says what it hears: that it listens (from then on,
// every run stored is heard of), that it lost the database (a run may be
// stored unheard until it listens again), that runs were stored or changed.
// It connects again every quarter of a second until it listens.
class RunsHeard {
public:
    enum class Heard { listening, lost, changed };

    // `told` is called on the listening thread.
    RunsHeard(std::string url, std::function<void(Heard)> told);
    ~RunsHeard();

    RunsHeard(const RunsHeard&) = delete;
    RunsHeard& operator=(const RunsHeard&) = delete;

private:
    const std::string url;
    const std::function<void(Heard)> told;
    std::atomic<bool> stopping{false};
    std::thread thread;

    void listen();
};
