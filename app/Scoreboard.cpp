/*
 * Puts the player's best time and daily run on the title and the mission's time in the ending, and
 * lists the fastest records for the screen and the command line. A scoreboard is opened before it
 * is drawn: opening fixes the day and the time to beat, and each draw compares the game and its
 * tally with them. An empty day means records of all days throughout.
 */
#include "app/Scoreboard.h"

#include "core/Report.h"
#include "window/Screens.h"
#include "replay/Daily.h"

#include <ctime>

namespace {

// Where the lines go: under the title's last line, and under the closing words.
const int titleBestY = 650;
const int titleDailyY = 700;
const int endingTimeY = 70;
const int endingBestY = 120;

}

void Scoreboard::open(const RecordBook& book, const std::string& day)
{
    daily = day;
    best = bestTime(book, daily);
}

void Scoreboard::draw(const Game& game, const RunTally& tally)
{
    if (!game.started) {
        // A negative best means no time to beat: the title shows none, and in the ending a
        // completed mission of any time is a new best.
        if (best >= 0)
            drawScreenLine(((daily.empty() ? "BEST " : "BEST TODAY ") + missionTime(best)).c_str(), titleBestY, game);
        if (!daily.empty())
            drawScreenLine(("DAILY RUN " + daily).c_str(), titleDailyY, game);
    }
    if (closingWordsShown(game) && tally.mission.pass >= 0) {
        drawMissionTime(game, tally);
        // Strictly faster: with a best of 500, a time of 499 brings the line and 500 does not.
        if (best < 0 || tally.mission.time < best)
            drawScreenLine("NEW BEST", endingBestY, game);
    }
}

void drawMissionTime(const Game& game, const RunTally& tally)
{
    if (closingWordsShown(game) && tally.mission.pass >= 0)
        drawScreenLine(("TIME " + missionTime(tally.mission.time)).c_str(), endingTimeY, game);
}

std::vector<Record> fastestRecords(const RecordBook& book, const std::string& daily)
{
    std::vector<Record> fastest;
    // Nothing is sorted here, so the result is fastest first only if the book's records already
    // are.
    for (const Record& r : book.records)
        if ((daily.empty() || r.daily == daily) && static_cast<int>(fastest.size()) < recordsListed)
            fastest.push_back(r);
    return fastest;
}

int printRecords(const Options& options, std::time_t now)
{
    const std::string folder = replayFolder();
    if (folder.empty())
        return 1;
    const RecordBook book = readRecords(folder);
    if (!book.unverified.empty()) {
        std::string names;
        for (const std::string& name : book.unverified)
            names += (names.empty() ? "" : ", ") + quoted(name);
        reportWarning("%zu %s in %s %s not verify and %s not listed: %s", book.unverified.size(),
                      book.unverified.size() == 1 ? "replay" : "replays", folder.c_str(),
                      book.unverified.size() == 1 ? "does" : "do", book.unverified.size() == 1 ? "is" : "are",
                      names.c_str());
    }
    const std::string today = options.daily ? utcDay(now) : "";
    int rank = 0;
    for (const Record& r : fastestRecords(book, today)) {
        ++rank;
        // A name is printed bare only when quoting adds nothing but the two quote marks.
        const bool plain = quoted(r.file) == "\"" + r.file + "\"";
        // The daily column's 16 characters just fit "daily 2026-12-16".
        std::printf("%2d  %9s  %s  %-16s  %s\n", rank, missionTime(r.time).c_str(), r.date.c_str(),
                    r.daily.empty() ? "" : ("daily " + r.daily).c_str(), plain ? r.file.c_str() : quoted(r.file).c_str());
    }
    if (rank == 0 && today.empty())
        std::printf("No records yet: complete a mission and its replay is your first.\n");
    else if (rank == 0)
        std::printf("No records of today's daily run (%s) yet.\n", today.c_str());
    return 0;
}
