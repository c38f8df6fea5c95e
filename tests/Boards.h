#pragma once

#include "Process.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Won missions in a replay folder, as the game keeps them, on seeds 1 to
// `count`: their files' names.
std::vector<std::string> keepWonMissions(const std::string& folder, int count);

// The real board, started on 127.0.0.1 on a port of its own choosing with
// a SQLite file in the folder; its address once it listens, empty where it
// did not start.
struct RealBoard {
    Process process;
    std::string address;

    // Starts it on the given port, or on one of its own choosing (0), its
    // clock at `now` where one is given (ZOZEROZ_NOW).
    bool start(const std::string& folder, int port = 0, const std::string& now = "");
    // Kills it, as a machine going down would.
    void stop();
    ~RealBoard() { stop(); }
};

// A board that misbehaves, on 127.0.0.1: it takes each connection and
// answers as it is told, as no board should. Ends its connections when it
// goes.
class StrangeBoard {
public:
    enum Way {
        // Reads the request and never answers.
        silent,
        // 200, and 50 MB of a list that never ends, as fast as it is taken.
        huge,
        // 200, and a list that is no JSON.
        garbled,
        // 200, and JSON of the wrong shape.
        misshapen,
        // 200, a byte a second.
        trickling,
    };
    explicit StrangeBoard(Way way);
    ~StrangeBoard();
    StrangeBoard(const StrangeBoard&) = delete;
    StrangeBoard& operator=(const StrangeBoard&) = delete;

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port); }
    // The connections it has taken so far.
    int connections() const { return taken; }
    // The bytes it has sent so far.
    long long sent() const { return bytesSent; }

private:
    Way way;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> taken{0};
    std::atomic<long long> bytesSent{0};
    std::thread thread;

    void serve();
    void answer(int connection);
};
