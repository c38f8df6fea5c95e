#pragma once

#include "board/KeptAnswers.h"
#include "board/Routes.h"
#include "board/RunsHeard.h"
#include "board/Verifiers.h"
#include "board/Workers.h"

#include <boost/asio.hpp>

#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// What a board was asked to be, and the limits every public server needs.
struct BoardSettings {
    std::string listenAddress = "127.0.0.1";
    unsigned short port = 8850;
    std::string database = "board.sqlite";
    // The browser build, served under /play/; none where empty.
    std::string webFolder;
    // The verifier a replay is run through: zozeroz-board-verifier, beside the board.
    std::vector<std::string> verifier;
    VerifierLimits limits;
    // Verifications at once: no more than the processors the board may run on.
    int verifiers = 1;
    // Uploads waiting for a verifier, beyond which the board says it is busy.
    int uploadQueue = 64;
    // Connections at once; main sets it from the open files the board may hold (connectionCap).
    int maxConnections = 1024;
    // Connections one address may hold at once, so that one address cannot
    // take every slot; 0 for the share connectionShare gives.
    int connectionsPerAddress = 0;
    // A request must arrive whole within this.
    std::chrono::seconds readDeadline{10};
    // An answer must be taken whole within this.
    std::chrono::seconds writeDeadline{30};
    // What a refused request's client still sends is read and dropped for this long at most.
    std::chrono::seconds drainDeadline{3};
    // Bytes of answers the board holds at once for clients still reading
    // them; an answer beyond it is refused with a 503.
    size_t responseBudget = 64u << 20;
    // The largest request header the board reads; also the largest line of a
    // chunked body (a chunk's size and extensions) and the largest trailer,
    // which the board must hold whole before it can read them. Each
    // connection's buffer holds no more.
    size_t headerLimit = 8 * 1024;
    // Bytes of upload bodies the board holds at once, read or being read
    // (a chunked one counted at the most an upload may be); an upload
    // beyond it is refused with a 503 on its header.
    size_t requestBudget = 64u << 20;
    // Bytes of answers kept for reads (KeptAnswers), compressed forms and keys counted.
    size_t keptBytes = 16u << 20;
    // Uploads one address may make a minute, counted in memory.
    int uploadsPerMinute = 30;
    // A reverse proxy in front of the board: for its connections alone, the
    // client's address is the one it names in X-Forwarded-For. None where empty.
    std::string trustedProxy;
};

// The open files this process may hold: its soft limit raised to the hard one.
long long raiseOpenFileLimit();

// The connections a board may hold with so many open files: the rest is kept
// for its database connections, its verifiers' pipes, the listener and the
// standard streams.
int connectionCap(long long openFiles, int verifiers);

// The connections one address may hold: the setting, or an eighth of the
// slots (at least 16).
int connectionShare(const BoardSettings& settings);

// What the board counts an address under: an IPv6 address by its /64 (what
// one customer of a provider is given), an IPv4-mapped one as its IPv4
// address; anything else as it is.
std::string addressBucket(const std::string& address);

// The client's address: the connection's own, except on a connection from
// the trusted proxy, where it is the last entry of X-Forwarded-For (the one
// the proxy wrote itself), its port and brackets taken off, or the proxy's
// own where that entry is no address.
std::string clientAddress(const std::string& peer, const std::string& forwardedFor, const std::string& trustedProxy);

// Uploads counted per address (per addressBucket), a bucket each that
// refills with time. The table is bounded: past `addresses`, the bucket
// used longest ago is forgotten (it is full again, or nearly).
class UploadCounter {
public:
    explicit UploadCounter(int perMinute, size_t addresses = 100000) : perMinute(perMinute), addresses(addresses) {}

    // True where the address may upload now, and one upload is spent;
    // otherwise, the seconds to wait.
    bool take(const std::string& address, int& retryAfter);

    // True where the address could upload now, spending nothing: an upload
    // refused on its header is told so before its body is sent.
    bool mayTake(const std::string& address, int& retryAfter);

    // An upload spent but never verified (the queue was full) is given back.
    void giveBack(const std::string& address);

    size_t counted() const { return buckets.size(); }

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point updated;
        // Its place in `used`, most recent first.
        std::list<std::string>::iterator place;
    };
    const int perMinute;
    const size_t addresses;
    std::unordered_map<std::string, Bucket> buckets;
    std::list<std::string> used;

    Bucket& bucketOf(const std::string& key);
};

// The board as a network service: a listener that accepts connections, a
// session each that reads one request at a time within its limits and hands
// it to the routes, verifications on the verifier workers and queries on
// the query workers, so that neither blocks the network. A read answered
// once is kept (KeptAnswers) and answered again from the network's thread
// until a run is stored: by this board, or, on PostgreSQL, by any board
// sharing its database (RunsHeard). Every session
// begins and ends on the network's thread. SIGTERM (or SIGINT) stops the
// listening, lets the requests in hand finish, and ends run().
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
    // The pause before accepting again after an accept failed (no file left, say).
    boost::asio::steady_timer acceptPause;
    boost::asio::signal_set signals;
    Workers verifiers;
    Workers queries;
    UploadCounter uploads;
    KeptAnswers kept;
    // The board's own files, each kept in every form from the start.
    std::map<std::string, KeptAnswer> pageFiles;
    // On PostgreSQL, what the board hears of other boards' runs.
    std::unique_ptr<RunsHeard> heard;
    unsigned short listeningPort = 0;
    int sessions = 0;
    // Connections per addressBucket of their peer.
    std::unordered_map<std::string, int> connectionsFrom;
    // Bytes of answers being written.
    size_t heldBytes = 0;
    // Bytes of upload bodies held (requestBudget).
    size_t heldBodies = 0;
    std::set<Session*> open;
    bool stopping = false;
    bool acceptFailing = false;

    void accept();
    void admit(boost::asio::ip::tcp::socket socket);
    void stop();
};
