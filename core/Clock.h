#pragma once

#include <ctime>
#include <string>

// The program's one clock for the day and the moment: the daily run's day,
// when a run was played, when the board took an upload. Without ZOZEROZ_NOW it
// is the system's. ZOZEROZ_NOW, for the tests and for runs that must come out
// the same, names a moment in whole seconds since 1970 (UTC): the clock stands
// at it the first time the program asks the time, and runs on from there at
// the real pace, so that runs and uploads still follow one another.

// The latest moment ZOZEROZ_NOW may name: the last second of the year 9999,
// the last day a replay's "YYYY-MM-DD" can write.
const long long latestNow = 253402300799;

// The setting's text read as the clock reads it: digits alone, whole seconds
// from 0 to latestNow (or to the last moment this system's time_t holds,
// where that comes first). False for anything else.
bool readNow(const std::string& text, std::time_t& moment);

// The moment it is now, in whole seconds since 1970 (UTC).
std::time_t clockNow();

// The same moment to the millisecond, for what is ordered within a second.
long long clockNowMilliseconds();
