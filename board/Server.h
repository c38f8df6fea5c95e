#pragma once

#include "board/Routes.h"
#include "board/Verifiers.h"
#include "board/Workers.h"

#include <boost/asio.hpp>

#include <chrono>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

// What a board was asked to be, and the limits every public server needs.
struct BoardSettings {
    std::string listenAddress = "127.0.0.1";
    unsigned short port = 8850;
    std::string database = "board.sqlite";
    // The browser build, served under /play/; none where empty.
    std::string webFolder;
    // The verifier a replay is run through (the board itself, --verify-stdin).
    std::vector<std::string> verifier;
    VerifierLimits limits;
    // Verifications at once: no more than the machine's cores.
    int verifiers = 1;
    // Uploads waiting for a verifier, beyond which the board says it is busy.
    int uploadQueue = 64;
    int maxConnections = 1024;
    // A request must arrive whole within this.
    std::chrono::seconds readDeadline{10};
    // Uploads one address may make a minute, counted in memory.
    int uploadsPerMinute = 30;
};

// Uploads counted per address, a bucket each that refills with time.
class UploadCounter {
public:
    explicit UploadCounter(int perMinute) : perMinute(perMinute) {}

    // True where the address may upload now; otherwise, the seconds to wait.
    bool take(const std::string& address, int& retryAfter);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point updated;
    };
    const int perMinute;
    std::map<std::string, Bucket> buckets;
};

// The board as a network service: a listener that accepts connections, a
// session each that reads one request at a time within its limits and hands
// it to the routes, verifications on the verifier workers and queries on
// the query workers, so that neither blocks the network. SIGTERM (or SIGINT)
// stops the listening, lets the requests in hand finish, and ends run().
class BoardServer {
public:
    explicit BoardServer(BoardSettings settings);
    ~BoardServer();

    // Serves until stopped; the port it listens on is known once it returns from start().
    void start();
    void run();
    unsigned short port() const { return listeningPort; }

    BoardServer(const BoardServer&) = delete;
    BoardServer& operator=(const BoardServer&) = delete;

private:
    class Session;
    friend class Session;

    BoardSettings settings;
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::signal_set signals;
    Workers verifiers;
    Workers queries;
    UploadCounter uploads;
    unsigned short listeningPort = 0;
    int sessions = 0;
    std::set<Session*> open;
    bool stopping = false;

    void accept();
    void stop();
    void sessionEnded();
};
