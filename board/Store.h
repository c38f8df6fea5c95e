#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The board's one table of runs, behind one small interface, with SQLite
// (a file) and PostgreSQL (a server several boards can share) behind it.
// The schema and every query are written once (Sql.h) for both.

// A run as the board keeps it: one completed mission of an uploaded replay.
struct StoredRun {
    long long id = 0;
    std::string name;
    // The mission's time, and the pass of the replay that completed it.
    int time = 0;
    int missionPass = 0;
    long long seed = 0;
    // The UTC day whose daily run it is, or empty.
    std::string daily;
    std::string gameVersion;
    int formatVersion = 0;
    int deaths = 0;
    // When it was uploaded, in UTC: "2026-12-16T13:28:06.123Z".
    std::string uploadedAt;
    // On the table; false once it no longer verifies under the board's rules.
    bool listed = true;
    // Why it left the table.
    std::string note;
};

// A run about to be stored, with its replay as the game writes it.
struct NewRun {
    StoredRun run;
    std::string replay;
    // The replay's SHA-256, in hex.
    std::string hash;
    // The run as played (replay/RunDigest.h): the same run is stored once,
    // whatever the bytes it came in.
    std::string digest;
};

// A replay as the board keeps it: gzip-compressed, or as it came where it
// was stored before the board compressed its replays.
struct KeptReplay {
    std::string bytes;
    bool gzipped = false;

    // The replay itself; nothing where its compressed bytes cannot be read.
    std::optional<std::string> plain() const;
};

// What the store could not do; the request that asked gets a 503.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One connection to the board's database. Not shared between threads: each
// thread that needs the store opens its own.
class Store {
public:
    virtual ~Store() = default;

    // Brings the schema up to this board's version, once, however many
    // boards start at the same time.
    virtual void migrate() = 0;

    // Stores the run, its replay compressed, in one short transaction and gives its id; where the same
    // run is already stored, gives that run's id with `duplicate` set.
    virtual long long add(const NewRun& run, bool& duplicate) = 0;

    // The run stored with this digest, if any.
    virtual std::optional<long long> runWithDigest(const std::string& digest) = 0;

    // Gives a stored run what the current rules find of it: its time, its
    // digest, and its replay as the game writes it now.
    virtual void rewrite(long long id, int time, const std::string& digest, const std::string& replay,
                         const std::string& hash) = 0;

    // The listed runs fastest first, ties to the earlier upload: all of them,
    // or one day's daily runs.
    virtual std::vector<StoredRun> table(const std::string& daily, int limit, int offset) = 0;

    // The run's place on the all-time table, 1 for the fastest; 0 for a run not listed.
    virtual long long rankOf(const StoredRun& run) = 0;

    virtual std::optional<StoredRun> run(long long id) = 0;
    virtual std::optional<KeptReplay> replay(long long id) = 0;

    // Asks the database whether it holds the board's runs and takes writes;
    // throws StoreError where it does not, or is no longer the database this
    // connection opened.
    virtual void ping() = 0;

    // Every run's id, listed or not, in the order they came.
    virtual std::vector<long long> ids() = 0;

    // Takes a run off the table, or puts it back, saying why.
    virtual void setListed(long long id, bool listed, const std::string& note) = 0;
};

// Whether the database named is a PostgreSQL URL ("postgresql://..." or
// "postgres://..."), which several boards may share.
bool isPostgresql(const std::string& database);

// Opens the database the board was given: a PostgreSQL URL
// ("postgresql://..." or "postgres://..."), or else an SQLite file, made
// where there is none only with `create` (as the board starts): a file gone
// from under a running board is not replaced by an empty one.
std::unique_ptr<Store> openStore(const std::string& database, bool create = false);
