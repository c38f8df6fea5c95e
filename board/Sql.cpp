#include "board/Sql.h"

namespace sql {

namespace {

struct Mark {
    const char* mark;
    const char* sqlite;
    const char* postgresql;
};

#define RUNS_CHANNEL "zozeroz_runs"

const Mark marks[] = {
    {"{id}", "INTEGER PRIMARY KEY AUTOINCREMENT", "BIGSERIAL PRIMARY KEY"},
    {"{bytes}", "BLOB", "BYTEA"},
    // Every write to the runs tells the boards sharing them, in its own
    // transaction, so that what a board hears is there to read: once a
    // statement, however many runs it writes (a million filled in at once
    // cost no more than one), and even one that writes none, which costs
    // the boards a query each. One SQLite file is one board's, which knows
    // what it writes.
    {"{tell boards}", "",
     "CREATE FUNCTION runs_told() RETURNS trigger LANGUAGE plpgsql AS "
     "$$ BEGIN PERFORM pg_notify('" RUNS_CHANNEL "', ''); RETURN NULL; END $$;"
     "CREATE TRIGGER runs_told AFTER INSERT OR UPDATE OR DELETE ON runs FOR EACH STATEMENT EXECUTE FUNCTION runs_told();"},
};

// The columns a run is read back with, in StoredRun's order.
#define RUN_COLUMNS "id, name, time_passes, mission_pass, seed, daily, game_version, format_version, deaths, uploaded_at, listed, note"

}

std::string in(Dialect dialect, const char* text)
{
    std::string s = text;
    // For PostgreSQL, "replay {bytes} NOT NULL" becomes "replay BYTEA NOT NULL"; text without
    // marks comes out unchanged.
    for (const Mark& m : marks)
        for (size_t at = s.find(m.mark); at != std::string::npos; at = s.find(m.mark, at))
            s.replace(at, std::string(m.mark).size(), dialect == Dialect::sqlite ? m.sqlite : m.postgresql);
    return s;
}

const char* const migrations[] = {
    // 1: the runs, with their replays, and the two tables' orders as indexes.
    "CREATE TABLE runs ("
    " id {id},"
    " name TEXT NOT NULL,"
    " time_passes INTEGER NOT NULL,"
    " mission_pass INTEGER NOT NULL,"
    " seed BIGINT NOT NULL,"
    " daily TEXT NOT NULL DEFAULT '',"
    " game_version TEXT NOT NULL,"
    " format_version INTEGER NOT NULL,"
    " deaths INTEGER NOT NULL,"
    " uploaded_at TEXT NOT NULL,"
    " listed INTEGER NOT NULL DEFAULT 1,"
    " note TEXT NOT NULL DEFAULT '',"
    " replay_hash TEXT NOT NULL UNIQUE,"
    " replay {bytes} NOT NULL);"
    "CREATE INDEX runs_all ON runs (listed, time_passes, uploaded_at, id);"
    "CREATE INDEX runs_daily ON runs (daily, listed, time_passes, uploaded_at, id);",
    // 2: each run once as played, whatever the bytes of its upload; runs
    // stored before have none until --reverify gives them theirs.
    "ALTER TABLE runs ADD COLUMN run_digest TEXT;"
    "CREATE UNIQUE INDEX runs_digest ON runs (run_digest);",
    // 3: replays kept gzip-compressed; those stored before stay as they
    // came until --reverify writes them anew.
    "ALTER TABLE runs ADD COLUMN replay_coding TEXT NOT NULL DEFAULT 'identity';",
    // 4: boards sharing the runs hear of each other's writes.
    "{tell boards}",
};
const int schemaVersion = sizeof migrations / sizeof migrations[0];

const char* const runsChannel = RUNS_CHANNEL;

const char* const createVersionTable = "CREATE TABLE IF NOT EXISTS board_schema (version INTEGER NOT NULL)";
// Each step adds a row, so the highest is the version in force; an empty table gives 0.
const char* const readVersion = "SELECT COALESCE(MAX(version), 0) FROM board_schema";
const char* const writeVersion = "INSERT INTO board_schema (version) VALUES ($1)";

// A run already stored, by its digest or its replay's bytes, stops the insert.
const char* const insertRun =
    "INSERT INTO runs (name, time_passes, mission_pass, seed, daily, game_version, format_version, deaths, "
    "uploaded_at, replay_hash, replay, run_digest, replay_coding) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, 'gzip') "
    "ON CONFLICT DO NOTHING RETURNING id";
const char* const runByDigest = "SELECT id FROM runs WHERE run_digest = $1 OR replay_hash = $2 ORDER BY id LIMIT 1";
const char* const runWithDigest = "SELECT id FROM runs WHERE run_digest = $1";
const char* const rewriteRun =
    "UPDATE runs SET time_passes = $1, run_digest = $2, replay = $3, replay_coding = 'gzip', replay_hash = $4 WHERE id = $5";
const char* const runById = "SELECT " RUN_COLUMNS " FROM runs WHERE id = $1";
const char* const replayById = "SELECT replay, replay_coding FROM runs WHERE id = $1";
const char* const allTable =
    "SELECT " RUN_COLUMNS " FROM runs WHERE listed = 1 ORDER BY time_passes, uploaded_at, id LIMIT $1 OFFSET $2";
const char* const dailyTable = "SELECT " RUN_COLUMNS " FROM runs WHERE daily = $1 AND listed = 1 "
                               "ORDER BY time_passes, uploaded_at, id LIMIT $2 OFFSET $3";
const char* const rank = "SELECT COUNT(*) + 1 FROM runs WHERE listed = 1 AND (time_passes < $1 OR "
                         "(time_passes = $1 AND (uploaded_at < $2 OR (uploaded_at = $2 AND id < $3))))";
const char* const allIds = "SELECT id FROM runs ORDER BY id";
// The runs table itself, down to the page of its latest run: a database
// without it is not the board's, and one that cannot read what it wrote
// last cannot keep the next.
const char* const ping = "SELECT MAX(id) FROM runs";
const char* const setListed = "UPDATE runs SET listed = $1, note = $2 WHERE id = $3";

}
