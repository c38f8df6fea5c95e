#include "board/Store.h"

#include "board/Gzip.h"
#include "board/RunCheck.h"
#include "board/Sql.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// A value handed to a query: a whole number, text, or bytes.
struct Param {
    // There is no null among the kinds: empty text or bytes are stored as empty values.
    enum Kind { number, text, bytes };
    Kind kind;
    long long value = 0;
    std::string data;
};

Param number(long long value) { return {Param::number, value, {}}; }
Param text(const std::string& data) { return {Param::text, 0, data}; }
Param bytes(const std::string& data) { return {Param::bytes, 0, data}; }

// A row of a result, every column as text (bytes as they are).
using Row = std::vector<std::string>;

// A run read back from RUN_COLUMNS.
StoredRun runFrom(const Row& r)
{
    // Positions follow RUN_COLUMNS, so the two must change together. A missing column or a number
    // that does not parse throws, rather than giving a half-filled run.
    StoredRun run;
    run.id = std::stoll(r.at(0));
    run.name = r.at(1);
    run.time = std::stoi(r.at(2));
    run.missionPass = std::stoi(r.at(3));
    run.seed = std::stoll(r.at(4));
    run.daily = r.at(5);
    run.gameVersion = r.at(6);
    run.formatVersion = std::stoi(r.at(7));
    run.deaths = std::stoi(r.at(8));
    run.uploadedAt = r.at(9);
    run.listed = r.at(10) == "1";
    run.note = r.at(11);
    return run;
}

std::vector<Param> insertParams(const NewRun& n)
{
    const StoredRun& r = n.run;
    return {text(r.name), number(r.time), number(r.missionPass), number(r.seed), text(r.daily), text(r.gameVersion),
            number(r.formatVersion), number(r.deaths), text(r.uploadedAt), text(n.hash), bytes(deflateGzip(n.replay)),
            text(n.digest)};
}

// What both databases do the same way, given how to run one query.
class SqlStore : public Store {
public:
    explicit SqlStore(sql::Dialect dialect) : dialect(dialect) {}

    long long add(const NewRun& n, bool& duplicate) override
    {
        const std::vector<Row> added = write(sql::insertRun, insertParams(n));
        duplicate = added.empty();
        if (!duplicate)
            return std::stoll(added[0][0]);
        const std::vector<Row> found = query(sql::runByDigest, {text(n.digest), text(n.hash)});
        if (found.empty())
            throw StoreError("the run was neither stored nor found");
        return std::stoll(found[0][0]);
    }

    std::optional<long long> runWithDigest(const std::string& digest) override
    {
        const std::vector<Row> found = query(sql::runWithDigest, {text(digest)});
        if (found.empty())
            return std::nullopt;
        return std::stoll(found[0][0]);
    }

    void rewrite(long long id, int time, const std::string& digest, const std::string& replay,
                 const std::string& hash) override
    {
        write(sql::rewriteRun, {number(time), text(digest), bytes(deflateGzip(replay)), text(hash), number(id)});
    }

    std::vector<StoredRun> table(const std::string& daily, int limit, int offset) override
    {
        const std::vector<Row> rows = daily.empty() ? query(sql::allTable, {number(limit), number(offset)})
                                                    : query(sql::dailyTable, {text(daily), number(limit), number(offset)});
        std::vector<StoredRun> runs;
        for (const Row& r : rows)
            runs.push_back(runFrom(r));
        return runs;
    }

    // An unlisted run gets 0, which no listed one can have, since ranks start at 1.
    long long rankOf(const StoredRun& run) override
    {
        if (!run.listed)
            return 0;
        return std::stoll(query(sql::rank, {number(run.time), text(run.uploadedAt), number(run.id)}).at(0).at(0));
    }

    std::optional<StoredRun> run(long long id) override
    {
        const std::vector<Row> rows = query(sql::runById, {number(id)});
        if (rows.empty())
            return std::nullopt;
        return runFrom(rows[0]);
    }

    std::optional<KeptReplay> replay(long long id) override
    {
        std::vector<Row> rows = query(sql::replayById, {number(id)}, true);
        if (rows.empty())
            return std::nullopt;
        return KeptReplay{std::move(rows[0][0]), rows[0][1] == "gzip"};
    }

    void ping() override
    {
        checkOpened();
        query(sql::ping, {});
    }

    std::vector<long long> ids() override
    {
        std::vector<long long> all;
        for (const Row& r : query(sql::allIds, {}))
            all.push_back(std::stoll(r[0]));
        return all;
    }

    void setListed(long long id, bool listed, const std::string& note) override
    {
        write(sql::setListed, {number(listed ? 1 : 0), text(note), number(id)});
    }

    void migrate() override
    {
        // Comes before the version is read, so that a board which waited for another sees the
        // version that one left and does not repeat its steps.
        beginMigration();
        try {
            execute(sql::createVersionTable);
            const int version = std::stoi(query(sql::readVersion, {}).at(0).at(0));
            // A database at version 1 runs migrations[1] and records 2; one already at
            // schemaVersion or beyond runs no step.
            for (int v = version; v < sql::schemaVersion; ++v) {
                execute(sql::in(dialect, sql::migrations[v]).c_str());
                query(sql::writeVersion, {number(v + 1)});
            }
            execute("COMMIT");
        } catch (...) {
            // Undoes the steps together with their version rows, so the recorded version still
            // matches the tables.
            execute("ROLLBACK");
            throw;
        }
    }

protected:
    const sql::Dialect dialect;

    // Starts the one transaction in which the schema is brought up, alone.
    virtual void beginMigration() = 0;

    // Runs statements that give no rows.
    virtual void execute(const char* statements) = 0;

    // Runs one statement; `binary` asks for the columns as raw bytes.
    virtual std::vector<Row> query(const char* statement, const std::vector<Param>& params, bool binary = false) = 0;

    // Throws StoreError where the database is no longer the one this
    // connection opened, so that what it is given is not written where
    // nobody will read it again.
    virtual void checkOpened() {}

private:
    // A statement that writes, with the database checked before it (nothing
    // is written where it would be lost) and after it (nothing written where
    // it was lost is acknowledged).
    std::vector<Row> write(const char* statement, const std::vector<Param>& params)
    {
        checkOpened();
        std::vector<Row> rows = query(statement, params);
        checkOpened();
        return rows;
    }
};

// SQLite: a file, written ahead (WAL) so that readers never wait for a
// writer, every write a short transaction of its own, synced before it is
// acknowledged. A connection keeps the file it opened even once the path
// names another or none: it checks, before and after every write and on
// every ping, that the path still names its file.
class SqliteStore : public SqlStore {
public:
    SqliteStore(const std::string& path, bool create) : SqlStore(sql::Dialect::sqlite), path(path)
    {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            db = nullptr;
            throw StoreError("cannot open the database " + path + ": " + why);
        }
        try {
            sqlite3_busy_timeout(db, 10000);
            execute("PRAGMA journal_mode = WAL");
            execute("PRAGMA synchronous = FULL");
            // A read opens the log, which this connection holds open (and so
            // in place) from now on.
            execute("SELECT COUNT(*) FROM sqlite_master");
            if (!identify(path, file))
                throw StoreError("the database " + path + " is gone as it is opened");
            hasLog = identify(path + "-wal", logFile);
            // SQLite compares the file it holds with the one the path names:
            // the path has not moved on between its opening and ours.
            checkOpened();
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
    }

    ~SqliteStore() override
    {
        // Where the path names another file now, the log beside it is not
        // this connection's: closing must leave it be.
        if (moved()) {
            int persist = 1;
            sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        }
        sqlite3_close(db);
    }

    // The file is also one the board can write to, as a board that opens
    // it anew must.
    void ping() override
    {
        SqlStore::ping();
        if (::access(path.c_str(), W_OK) != 0 || sqlite3_db_readonly(db, "main") == 1)
            throw StoreError("the database " + path + " is read-only");
    }

private:
    const std::string path;
    sqlite3* db = nullptr;
    // A file as the board tells it from another: its device and inode.
    struct FileId {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator!=(const FileId& o) const { return device != o.device || inode != o.inode; }
    };
    // The database and its log as this connection opened them.
    FileId file;
    FileId logFile;
    bool hasLog = false;

    // False where nothing is there.
    static bool identify(const std::string& file, FileId& id)
    {
        struct stat named {};
        if (::stat(file.c_str(), &named) != 0)
            return false;
        id = {named.st_dev, named.st_ino};
        return true;
    }

    // True where the path no longer names the file this connection opened,
    // or its log: what is written into a log removed under the board is
    // lost with the board.
    bool moved() const
    {
        int sqliteSays = 0;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &sqliteSays) == SQLITE_OK && sqliteSays)
            return true;
        FileId now;
        if (!identify(path, now) || now != file)
            return true;
        return hasLog && (!identify(path + "-wal", now) || now != logFile);
    }

    void checkOpened() override
    {
        if (moved())
            throw StoreError("the database " + path + " was removed or replaced under the board");
    }

    // A writer of its own: the schema is brought up once, however many boards open the file.
    void beginMigration() override { execute("BEGIN IMMEDIATE"); }

    void execute(const char* statement) override
    {
        char* error = nullptr;
        // sqlite3_exec runs every statement in the text, which a schema step of several needs;
        // query() would prepare only the first.
        if (sqlite3_exec(db, statement, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string why = error ? error : sqlite3_errmsg(db);
            sqlite3_free(error);
            throw StoreError("the database refused a statement: " + why);
        }
    }

    std::vector<Row> query(const char* statement, const std::vector<Param>& params, bool) override
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, statement, -1, &stmt, nullptr) != SQLITE_OK)
            throw StoreError(std::string("the database refused a query: ") + sqlite3_errmsg(db));
        // Finalizes the statement on every way out, the throws below included.
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(stmt, sqlite3_finalize);
        for (size_t i = 0; i < params.size(); ++i) {
            const Param& p = params[i];
            const int at = static_cast<int>(i + 1);
            // SQLITE_STATIC makes no copy: the bound data must stay in place until the statement
            // is finalized, which holds because `params` outlives this call.
            if (p.kind == Param::number)
                sqlite3_bind_int64(stmt, at, p.value);
            else if (p.kind == Param::text)
                sqlite3_bind_text(stmt, at, p.data.data(), static_cast<int>(p.data.size()), SQLITE_STATIC);
            else
                sqlite3_bind_blob(stmt, at, p.data.data(), static_cast<int>(p.data.size()), SQLITE_STATIC);
        }
        std::vector<Row> rows;
        // Stepping is what runs the statement, so even one that gives no rows needs it. Rows are
        // returned only after SQLITE_DONE; a failure midway throws and drops those already read.
        for (;;) {
            const int step = sqlite3_step(stmt);
            if (step == SQLITE_DONE)
                return rows;
            if (step != SQLITE_ROW)
                throw StoreError(std::string("the database failed a query: ") + sqlite3_errmsg(db));
            Row row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // The order matters: reading as a blob turns a number into its digits, and
                // sqlite3_column_bytes then gives the length of that form. A null or an empty blob
                // gives a null pointer, and reads as an empty string.
                const void* data = sqlite3_column_blob(stmt, c);
                row.emplace_back(static_cast<const char*>(data), data ? sqlite3_column_bytes(stmt, c) : 0);
            }
            rows.push_back(std::move(row));
        }
    }
};

// How long the board waits on a database server that does not answer: to
// connect, and for what it sent to be taken (the server's machine gone, or
// the network to it cut) before the connection counts as failed and the
// request that needed it is answered 503. A slow query on a server that is
// there is not cut short: its machine takes what was sent.
constexpr int databaseSeconds = 5;

// PostgreSQL: a server that several boards can share.
class PostgresStore : public SqlStore {
public:
    explicit PostgresStore(const std::string& url) : SqlStore(sql::Dialect::postgresql)
    {
        // The board's bounds first: what the URL says of them comes later and wins.
        const std::string seconds = std::to_string(databaseSeconds);
        const std::string milliseconds = std::to_string(databaseSeconds * 1000);
        const char* const keywords[] = {"connect_timeout", "tcp_user_timeout", "keepalives_idle", "keepalives_interval",
                                        "dbname", nullptr};
        const char* const values[] = {seconds.c_str(), milliseconds.c_str(), seconds.c_str(), "1", url.c_str(), nullptr};
        conn = PQconnectdbParams(keywords, values, 1);
        if (PQstatus(conn) != CONNECTION_OK) {
            const std::string why = PQerrorMessage(conn);
            PQfinish(conn);
            throw StoreError("cannot connect to the database: " + why);
        }
    }

    ~PostgresStore() override { PQfinish(conn); }

private:
    PGconn* conn = nullptr;

    // Boards starting together take turns under an advisory lock.
    void beginMigration() override
    {
        // The lock lasts as long as the transaction, so BEGIN comes first and COMMIT or ROLLBACK
        // releases it. Every board has to ask for the same number, or they would not wait for each
        // other.
        execute("BEGIN");
        execute("SELECT pg_advisory_xact_lock(8850)");
    }

    void execute(const char* statement) override
    {
        // Without parameters, PQexec accepts several statements in one text, as the schema steps
        // need; PQexecParams takes just one.
        std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(conn, statement), PQclear);
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw StoreError(std::string("the database refused a statement: ") + PQerrorMessage(conn));
    }

    std::vector<Row> query(const char* statement, const std::vector<Param>& params, bool binary) override
    {
        // Owns the strings that `values` points into until the query is sent; sized beforehand, so
        // that no growth moves them.
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size());
        std::vector<int> lengths(params.size()), formats(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            const Param& p = params[i];
            texts[i] = p.kind == Param::number ? std::to_string(p.value) : p.data;
            values[i] = texts[i].data();
            lengths[i] = static_cast<int>(texts[i].size());
            // Bytes go in binary form with their length, so zero bytes survive; numbers and text
            // go as text, and the server works out their types from the statement.
            formats[i] = p.kind == Param::bytes ? 1 : 0;
        }
        std::unique_ptr<PGresult, void (*)(PGresult*)> result(
            PQexecParams(conn, statement, static_cast<int>(params.size()), nullptr, values.data(), lengths.data(),
                         formats.data(), binary ? 1 : 0),
            PQclear);
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw StoreError(std::string("the database failed a query: ") + PQerrorMessage(conn));
        std::vector<Row> rows;
        for (int r = 0; r < PQntuples(result.get()); ++r) {
            Row row;
            // The length is passed along because a replay may contain zero bytes. A null column
            // has length 0 and reads as an empty string, as with SQLite.
            for (int c = 0; c < PQnfields(result.get()); ++c)
                row.emplace_back(PQgetvalue(result.get(), r, c), PQgetlength(result.get(), r, c));
            rows.push_back(std::move(row));
        }
        return rows;
    }
};

}

std::optional<std::string> KeptReplay::plain() const
{
    if (!gzipped)
        return bytes;
    // What the board kept is a replay it took, written anew: never past what it takes.
    std::string replay;
    if (inflateGzip(bytes, uploadLimit, replay) != Inflated::whole)
        return std::nullopt;
    return replay;
}

bool isPostgresql(const std::string& database)
{
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Store> openStore(const std::string& database, bool create)
{
    if (isPostgresql(database))
        return std::make_unique<PostgresStore>(database);
    return std::make_unique<SqliteStore>(database, create);
}
