#pragma once

#include <string>

// The board's SQL, written once for SQLite and PostgreSQL. Parameters are
// $1, $2, ... in the order they first appear, which both read the same way.
// Where the two differ (a growing id, a column of bytes, the time now) the
// text holds a mark that each dialect fills in.
namespace sql {

enum class Dialect { sqlite, postgresql };

// The text with the dialect's words in place of its marks.
std::string in(Dialect dialect, const char* text);

// The schema, one step a version; a board brings a database up to the last.
extern const char* const migrations[];
extern const int schemaVersion;

// The channel every write to the runs is told on (PostgreSQL's NOTIFY).
extern const char* const runsChannel;

extern const char* const createVersionTable;
extern const char* const readVersion;
extern const char* const writeVersion;

extern const char* const insertRun;
extern const char* const runByDigest;
extern const char* const runWithDigest;
extern const char* const rewriteRun;
extern const char* const runById;
extern const char* const replayById;
extern const char* const allTable;
extern const char* const dailyTable;
extern const char* const rank;
extern const char* const allIds;
extern const char* const ping;
extern const char* const setListed;

}
