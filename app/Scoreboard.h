#pragma once

#include "app/Options.h"
#include "game/Game.h"
#include "replay/Recorder.h"
#include "replay/Records.h"

#include <ctime>
#include <string>
#include <vector>

// What a player has to beat, over the game's own screens: on the title the
// best time of their records (and the day of a daily run), and in the ending,
// under the closing words, the mission's time, with "NEW BEST" when it beats
// that best. With no records and no daily run the title is as it always was.
class Scoreboard {
public:
    // Takes the records for this run: all of them, or those of the daily
    // run's day.
    void open(const RecordBook& book, const std::string& daily);

    // Draws its lines over the frame the screens drew.
    void draw(const Game& game, const RunTally& tally);

private:
    std::string daily;
    int best = -1;
};

// The completed mission's time under the closing words, once they show: a
// mission played, watched or flown by the autopilot shows the same.
void drawMissionTime(const Game& game, const RunTally& tally);

// How many records the game lists, on the screen and with --records.
const int recordsListed = 10;

// The fastest records, fastest first, at most recordsListed: all of them, or
// (with a day) that day's daily run's.
std::vector<Record> fastestRecords(const RecordBook& book, const std::string& daily = "");

// --records: the ten fastest missions of the player's replays, fastest first
// (with --daily, those of the daily run of the day it is now), and one warning
// naming the replays that do not verify; the exit status.
int printRecords(const Options& options, std::time_t now);
