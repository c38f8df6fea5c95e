#pragma once

#include <ctime>
#include <string>

// The daily run: one seed a day for every player, the day's date in UTC as a
// number (20261216 on 16 December 2026), so that anyone can play any day's
// rocks and aliens again with --seed.

// The day of a moment in UTC, as "2026-12-16".
std::string utcDay(std::time_t when);

// The moment in UTC as a replay keeps it: "2026-12-16T13:28:06Z".
std::string utcMoment(std::time_t when);

// A day of the calendar written as utcDay writes one ("YYYY-MM-DD"): a month
// from 1 to 12, a day within its month, 29 February in leap years alone.
bool isDay(const std::string& text);

// A moment written as utcMoment writes one ("YYYY-MM-DDTHH:MM:SSZ"): a day of
// the calendar and a time of that day.
bool isMoment(const std::string& text);

// The seed of a day written "YYYY-MM-DD": its digits as one number.
unsigned dailySeed(const std::string& day);
