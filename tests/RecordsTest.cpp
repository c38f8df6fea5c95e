// The player's records: their won missions, as the replays that prove them.
#include "Process.h"
#include "ScreenPlayer.h"

#include "app/RecordsScreen.h"
#include "app/Scoreboard.h"
#include "game/Autopilot.h"
#include "window/Screens.h"
#include "replay/Daily.h"
#include "replay/Playback.h"
#include "replay/Records.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// Reads in binary, so the bytes come back unchanged for comparing. A file that cannot be opened
// gives an empty string.
std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the file if it exists. The stream is a temporary that closes at the end of the
// statement, so the text is on disk for the next reader.
void writeWhole(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The facts of a run as its replay will state them. An empty daily means an ordinary run,
// otherwise it is the day the run belongs to.
RunFacts playedOn(const std::string& moment, const std::string& daily = "", bool autopilot = false)
{
    RunFacts facts;
    facts.played = moment;
    facts.daily = daily;
    facts.autopilot = autopilot;
    return facts;
}

// A folder of replays of every kind, made once: two wins, a daily win, a copy
// of one as last.zzr, a tampered copy, a run with no mission completed, the
// autopilot's own win twice (once without its pilot line), and a file that is
// no replay. The daily win is flown on the day the game is given as today,
// and its lines end in CR LF, as a mail or a Windows editor leaves them.
class Records : public ::testing::Test {
protected:
    static TempDir* folder;
    static std::string today;
    static int times[3];
    // Noon on 16 December 2026, the moment the game is told it is now.
    static constexpr std::time_t now = 1797422400;

    static void SetUpTestSuite()
    {
        folder = new TempDir;
        today = utcDay(now);
        const std::string a = wonRun(4, playedOn("2026-12-10T10:00:00Z"));
        const std::string b = wonRun(7, playedOn("2026-12-11T11:00:00Z"));
        const std::string daily = wonRun(dailySeed(today), playedOn(today + "T06:00:00Z", today));
        for (int i = 0; i < 3; ++i) {
            const std::string& text = i == 0 ? a : i == 1 ? b : daily;
            const size_t line = text.find("\nmission ");
            times[i] = std::stoi(text.substr(text.find(' ', line + 9) + 1));
        }
        std::string tampered = a;
        const size_t check = tampered.find("\nc 600 ") + 7;
        tampered[check] = tampered[check] == '0' ? '1' : '0';
        const std::string dir = folder->path();
        writeWhole(dir + "/mission-20261210-100000.zzr", a);
        writeWhole(dir + "/mission-20261211-110000.zzr", b);
        writeWhole(dir + "/mission-daily.zzr", withCrLf(daily));
        writeWhole(dir + "/last.zzr", b);
        writeWhole(dir + "/tampered.zzr", tampered);
        writeWhole(dir + "/notes.zzr", "shopping list\n");
        // The autopilot's own wins, its file saying so or not: neither is a record.
        writeWhole(dir + "/demo.zzr", wonRun(10, playedOn("2026-12-12T12:00:00Z", "", true), 0));
        writeWhole(dir + "/mission-20261212-120000.zzr", wonRun(10, playedOn("2026-12-12T12:00:00Z"), 0));
        writeWhole(dir + "/lost.zzr", readWhole(std::string(sourceRoot) + "/tests/replays/deaths-and-pauses.zzr"));
    }

    static void TearDownTestSuite() { delete folder; }
};

TempDir* Records::folder = nullptr;
std::string Records::today;
int Records::times[3];

TEST_F(Records, OnlyVerifiedWinsOfAPlayerCountEachOnceFastestFirst)
{
    // Without an index each replay has to be verified, so the result does not depend on what an
    // earlier test left behind.
    std::remove((folder->path() + "/" + recordIndexName).c_str());
    const RecordBook book = readRecords(folder->path());
    std::vector<std::string> files;
    for (const Record& r : book.records)
        files.push_back(r.file);
    // The times come from the simulated runs, so the order is not known in advance. Pairs sort by
    // time first and by name on equal times.
    std::vector<std::pair<int, std::string>> expected = {
        {times[0], "mission-20261210-100000.zzr"}, {times[1], "mission-20261211-110000.zzr"}, {times[2], "mission-daily.zzr"}};
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(3u, book.records.size()) << ::testing::PrintToString(files);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i].second, book.records[i].file);
        EXPECT_EQ(expected[i].first, book.records[i].time);
    }
    // A replay that verifies but is no record, such as the lost run or the autopilot's, is in
    // neither list. This one holds just the files that failed, in order of name.
    EXPECT_EQ((std::vector<std::string>{"notes.zzr", "tampered.zzr"}), book.unverified);
    for (const Record& r : book.records) {
        EXPECT_EQ(r.file == "mission-daily.zzr" ? today : "", r.daily) << r.file;
        EXPECT_EQ(r.file == "mission-20261210-100000.zzr" ? "2026-12-10" : r.file == "mission-daily.zzr" ? today : "2026-12-11",
                  r.date);
        EXPECT_EQ(r.file == "mission-20261210-100000.zzr" ? 4 : r.file == "mission-daily.zzr" ? dailySeed(today) : 7,
                  r.seed);
    }
    EXPECT_EQ(std::min(times[0], std::min(times[1], times[2])), bestTime(book));
    EXPECT_EQ(times[2], bestTime(book, today));
    // A day without a record gives -1, which cannot be mistaken for a time.
    EXPECT_EQ(-1, bestTime(book, "2026-01-01"));
}

// The index spares the verifying, but it never decides: an entry counts only
// while its file has the size and hash it had, and a damaged index is made anew.
TEST_F(Records, TheIndexIsCheckedByEachFilesSizeAndHashAndADamagedOneIsMadeAnew)
{
    const std::string dir = folder->path(), index = dir + "/" + recordIndexName;
    // Reading also writes the index, so the text taken next is the good index that later steps
    // compare with and damage.
    const RecordBook first = readRecords(dir);
    const std::string written = readWhole(index);
    ASSERT_NE(std::string::npos, written.find(" mission-20261210-100000.zzr\n")) << written;

    // The same again, from the index: no file's entry changes, and neither does the index.
    const RecordBook second = readRecords(dir);
    // The records alone could not show this, as verifying again would give the same ones. The
    // index must also come through the second reading byte for byte.
    EXPECT_EQ(written, readWhole(index));
    ASSERT_EQ(first.records.size(), second.records.size());
    for (size_t i = 0; i < first.records.size(); ++i) {
        const Record &verified = first.records[i], &indexed = second.records[i];
        EXPECT_EQ(verified.file, indexed.file);
        EXPECT_EQ(verified.time, indexed.time) << verified.file;
        EXPECT_EQ(verified.seed, indexed.seed) << verified.file;
        EXPECT_EQ(verified.pass, indexed.pass) << verified.file;
    }

    // A win swapped for a tampered file of the very same size is verified anew and leaves the table.
    const std::string won = readWhole(dir + "/mission-20261210-100000.zzr");
    // The two files differ in one character and have the same size, so the hash alone can tell
    // them apart. The count goes from three records to two, and from two unverified files to
    // three.
    writeWhole(dir + "/mission-20261210-100000.zzr", readWhole(dir + "/tampered.zzr"));
    const RecordBook swapped = readRecords(dir);
    EXPECT_EQ(2u, swapped.records.size());
    EXPECT_EQ(3u, swapped.unverified.size());
    // Put back before going on: the readings below expect three records again, and so do the other
    // tests that use this folder.
    writeWhole(dir + "/mission-20261210-100000.zzr", won);

    // An index that lies about a file (a time it never had) or is cut in half is not believed.
    std::string lying = readWhole(index);
    const size_t entry = lying.find(" mission-20261211-110000.zzr");
    const size_t lineStart = lying.rfind('\n', entry) + 1;
    std::string line = lying.substr(lineStart, entry - lineStart);
    // An index of the version before, whose lines knew no seed or pass, is made anew too.
    std::string older = "ZOZEROZ-RECORDS 2\n";
    // Starts after the first line, because the older header has already been put in its place.
    std::istringstream lines(written.substr(written.find('\n') + 1));
    for (std::string kept; std::getline(lines, kept);) {
        // Steps over six blanks to the start of the seventh word, the seed. The line is then
        // joined from what comes before the seed and what comes after the pass, the eighth word:
        // "a b c d e f 4 900 x.zzr" becomes "a b c d e f x.zzr".
        size_t seedAt = 0;
        for (int word = 0; word < 6; ++word)
            seedAt = kept.find(' ', seedAt) + 1;
        older += kept.substr(0, seedAt) + kept.substr(kept.find(' ', kept.find(' ', seedAt) + 1) + 1) + "\n";
    }
    for (const std::string& broken :
         {written.substr(0, written.size() / 2), std::string("garbage\n"), std::string(""), older}) {
        // Half an index, a wrong header, an empty file and the older form are tried in turn. Each
        // must lead to the same three records and to an index equal to the good one.
        writeWhole(index, broken);
        const RecordBook again = readRecords(dir);
        ASSERT_EQ(3u, again.records.size());
        EXPECT_EQ(first.records[0].file, again.records[0].file);
        EXPECT_EQ(first.records[0].time, again.records[0].time);
        EXPECT_EQ(first.records[0].seed, again.records[0].seed);
        EXPECT_EQ(written, readWhole(index)) << "made anew";
    }
}

TEST_F(Records, TheCommandLineListsThemWithTheirRankTimeDayAndFileAndNamesTheBadOnesOnce)
{
    const std::string out = folder->path() + "/../records-out.txt", errors = folder->path() + "/../records-errors.txt";
    const std::string data = folder->path() + "/../data";
    commandOutput("mkdir -p " + data + "/zozeroz && rm -rf " + data + "/zozeroz/replays && ln -s " + folder->path() +
                  " " + data + "/zozeroz/replays");
    for (bool daily : {false, true}) {
        const std::string command = "ZOZEROZ_NOW=" + std::to_string(now) + " XDG_DATA_HOME=" + data + " " +
                                    ZOZEROZ_BINARY + " --records" + (daily ? " --daily" : "") + " >" + out + " 2>" +
                                    errors + "; echo $?";
        EXPECT_EQ("0\n", commandOutput(command));
        std::vector<std::pair<int, std::string>> rows = {{times[0], "  2026-12-10                    mission-20261210-100000.zzr"},
                                                         {times[1], "  2026-12-11                    mission-20261211-110000.zzr"},
                                                         {times[2], "  " + today + "  daily " + today + "  mission-daily.zzr"}};
        if (daily)
            rows.erase(rows.begin(), rows.begin() + 2);
        std::sort(rows.begin(), rows.end());
        std::string expected;
        for (size_t i = 0; i < rows.size(); ++i) {
            // The time stands right-aligned in nine columns, whatever its width.
            const std::string time = missionTime(rows[i].first);
            expected += " " + std::to_string(i + 1) + "  " + std::string(time.size() < 9 ? 9 - time.size() : 0, ' ') + time +
                        rows[i].second + "\n";
        }
        EXPECT_EQ(expected, readWhole(out)) << (daily ? "--daily" : "all");
        EXPECT_EQ("zozeroz: warning: 2 replays in " + data + "/zozeroz/replays do not verify and are not listed: "
                  "\"notes.zzr\", \"tampered.zzr\"\n",
                  readWhole(errors));
    }
}

// What the scoreboard adds over the screens, read from the frame itself.
class Scores : public GameTest {
protected:
    // Rows of the frame where the two surfaces differ.
    static std::pair<int, int> differingRows(SDL_Surface* a, SDL_Surface* b)
    {
        // Both stay -1 when the surfaces are equal, so a test that expects a line at row 650 or
        // below it also fails when nothing was drawn.
        int first = -1, last = -1;
        for (int y = 0; y < a->h; ++y)
            for (int x = 0; x < a->w; ++x)
                if (pixelAt(a, x, y) != pixelAt(b, x, y)) {
                    if (first < 0)
                        first = y;
                    last = y;
                    // One differing pixel is enough for a row. Rows are visited from the top, so
                    // the last one noted is the lowest.
                    break;
                }
        return {first, last};
    }

    // Draws the screens first and the scoreboard over them, as the scoreboard adds to what is
    // there. The result is a copy because the next call draws on the same screen, and the caller
    // has to free it. No pass is run in between, so frames taken in a row differ only by their
    // scoreboards and tallies.
    SDL_Surface* frameWith(Scoreboard& scores, const RunTally& tally)
    {
        drawScreens(game);
        scores.draw(game, tally);
        SDL_Surface* copy = newScreenSurface();
        SDL_BlitSurface(screen, nullptr, copy, nullptr);
        return copy;
    }
};

TEST_F(Scores, TheTitleGainsOneLineOnlyWhereThereIsARecordOrADailyRun)
{
    TempDir empty, one;
    writeWhole(one.path() + "/won.zzr", wonRun(7, playedOn("2026-12-11T11:00:00Z")));
    Scoreboard none, best, daily;
    // The three boards separate the two causes of an extra line: no record and no day, a record
    // without a day, and a day without a record.
    none.open(readRecords(empty.path()), "");
    best.open(readRecords(one.path()), "");
    daily.open(readRecords(empty.path()), "2026-12-16");
    RunTally tally;
    // Drawn without a scoreboard at all, so the comparison also shows that a board with nothing to
    // say leaves the frame untouched.
    SDL_Surface* plain = newScreenSurface();
    drawScreens(game);
    SDL_BlitSurface(screen, nullptr, plain, nullptr);
    SDL_Surface* withNone = frameWith(none, tally);
    SDL_Surface* withBest = frameWith(best, tally);
    SDL_Surface* withDaily = frameWith(daily, tally);
    EXPECT_EQ(0, differingPixels(plain, withNone)) << "no records: the title as it always was";
    const auto bestRows = differingRows(plain, withBest);
    // The best time has rows 650 to 699 and the daily line the rows from 700 down, so the two
    // would not cover each other.
    EXPECT_GE(bestRows.first, 650);
    EXPECT_LT(bestRows.second, 700) << "one line, under GOOD LUCK";
    const auto dailyRows = differingRows(plain, withDaily);
    EXPECT_GE(dailyRows.first, 700);
    EXPECT_LT(dailyRows.second, screenHeight);
    for (SDL_Surface* s : {plain, withNone, withBest, withDaily})
        SDL_FreeSurface(s);
}

TEST_F(Scores, TheEndingShowsTheMissionsTimeUnderTheClosingWordsAndANewBest)
{
    TempDir one;
    writeWhole(one.path() + "/won.zzr", wonRun(7, playedOn("2026-12-11T11:00:00Z")));
    Scoreboard scores;
    scores.open(readRecords(one.path()), "");
    startMission();
    game.missionComplete = true;
    game.endingPasses = 300;
    RunTally slower, faster;
    slower.mission = {1000, 40000};
    faster.mission = {1000, 100};
    Scoreboard none;
    SDL_Surface* plain = frameWith(none, RunTally());
    SDL_Surface* slow = frameWith(scores, slower);
    SDL_Surface* fast = frameWith(scores, faster);
    const auto slowRows = differingRows(plain, slow), fastRows = differingRows(plain, fast);
    EXPECT_GE(slowRows.first, 70);
    EXPECT_LT(slowRows.second, 120) << "the time alone, under the closing words";
    EXPECT_GE(fastRows.first, 70);
    EXPECT_GE(fastRows.second, 120) << "and NEW BEST under it";
    for (SDL_Surface* s : {plain, slow, fast})
        SDL_FreeSurface(s);
    game.missionComplete = false;
}

// The game as a player starts it, its title saved at the same pass (so in the
// same colour) with and without a record in the replay folder.
TEST_F(Records, TheRealGamesTitleGainsOnlyTheBestTimesLineWhenThereIsARecord)
{
    SDL_Surface* shots[2] = {nullptr, nullptr};
    for (int withRecord = 0; withRecord < 2; ++withRecord) {
        // Each round has its own folder for data and settings, so the first game leaves nothing
        // for the second, and the player's real files are not touched.
        TempDir dir;
        dir.copyMedia();
        const std::string replays = dir.path() + "/data/zozeroz/replays", passes = dir.path() + "/passes";
        commandOutput("mkdir -p " + replays);
        if (withRecord)
            commandOutput("cp " + folder->path() + "/mission-20261211-110000.zzr " + replays);
        std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + dir.path() + "/data",
                                        "XDG_CONFIG_HOME=" + dir.path() + "/config", "PASSCOUNT_SHOT=40:" + dir.path() + "/title.bmp"};
        for (const std::string& setting : passCounting(passes))
            env.push_back(setting);
        Process game = Process::start({ZOZEROZ_BINARY}, dir.path(), env);
        // The picture is taken at pass 40. Waiting for 45 means that pass is over before the game
        // is asked to quit.
        EXPECT_TRUE(waitUntil([&] { return passesCounted(passes) >= 45; }, 60000));
        game.terminate();
        EXPECT_EQ(0, game.waitFor(60000));
        // Loaded inside the loop, while the round's temporary folder still exists.
        shots[withRecord] = SDL_LoadBMP((dir.path() + "/title.bmp").c_str());
        ASSERT_NE(nullptr, shots[withRecord]);
    }
    // If the pictures are equal, first stays -1 and the check for row 650 fails, so a title
    // without the new line does not pass.
    int first = -1, last = -1;
    for (int y = 0; y < shots[0]->h; ++y)
        for (int x = 0; x < shots[0]->w; ++x)
            if (pixelAt(shots[0], x, y) != pixelAt(shots[1], x, y)) {
                first = first < 0 ? y : first;
                last = y;
            }
    EXPECT_GE(first, 650) << "only the new line differs";
    EXPECT_GE(last, first);
    EXPECT_LT(last, 700);
    SDL_FreeSurface(shots[0]);
    SDL_FreeSurface(shots[1]);
}

// The records screen shown to the player, from a replay folder of its own.
class RecordsScreen : public ScreenTest {
protected:
    TempDir replays;

    // The kept frame's foot, and the title picture around it, say this.
    bool footSays(size_t frame, const std::string& foot)
    {
        if (frame >= ScreenPlayer::frames.size())
            return false;
        painter.colorPulse = ScreenPlayer::pulses[frame];
        drawSurface(0, 0, titlescreen, screen);
        drawScreenLine(foot.c_str(), menuFootY, painter);
        int differing = 0;
        for (int y = menuFootY - menuLineSpacing; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x)
                differing += pixelAt(ScreenPlayer::frames[frame], x, y) != pixelAt(screen, x, y);
        return differing == 0;
    }
};

// Like every screen of lines, the records' foot says that Escape goes back,
// which it does; Enter is offered only where a record is listed to watch.
// The record here is no daily run's, so today's list has none, whatever the day.
TEST_F(RecordsScreen, ItsFootOffersToWatchOnlyWhereARecordIsListedAndAlwaysToGoBack)
{
    ASSERT_TRUE(session.open());
    session.folder = replays.path();
    EXPECT_EQ(Next::title, showToPlayer([](Session& s) { return showRecords(s, Next::title); }, {{SDLK_RETURN}}));
    EXPECT_TRUE(footSays(0, "LEFT/RIGHT DAILY   ESCAPE BACK")) << "no record";
    EXPECT_TRUE(footSays(1, "LEFT/RIGHT DAILY   ESCAPE BACK")) << "Enter watched nothing";

    writeWhole(replays.path() + "/mission-20261210-100000.zzr", wonRun(4, playedOn("2026-12-10T10:00:00Z")));
    EXPECT_EQ(Next::title, showToPlayer([](Session& s) { return showRecords(s, Next::title); }, {{SDLK_RIGHT}}));
    EXPECT_TRUE(footSays(0, "LEFT/RIGHT DAILY  ENTER WATCH  R RACE  ESC BACK")) << "all the records: one";
    EXPECT_TRUE(footSays(1, "LEFT/RIGHT ALL   ESCAPE BACK")) << "today's: none";
}

TEST(Daily, TheSeedIsTheDaysDateInUtcAsANumber)
{
    // The digits of the day are read as one number, so consecutive days give different seeds and
    // players on the same UTC day get the same one.
    EXPECT_EQ(20261216u, dailySeed("2026-12-16"));
    EXPECT_EQ(19700101u, dailySeed(utcDay(0)));
    // 16 December 2026, 23:59:59 UTC, and a second later.
    EXPECT_EQ("2026-12-16", utcDay(1797465599));
    // 1797465600 is exactly 20804 days of 86400 seconds, the first second of a day, and one second
    // less still belongs to the day before.
    EXPECT_EQ("2026-12-17", utcDay(1797465600));
    EXPECT_EQ("2026-12-16T23:59:59Z", utcMoment(1797465599));
}

TEST(Daily, ADayIsADayOfTheCalendarAndAMomentATimeOfIt)
{
    struct Case {
        const char* text;
        bool day;
    };
    // The February rows cover the leap year rule: 2024 divides by 4 and 2000 by 400, so both have
    // a 29th, while 1900 divides by 100 but not by 400 and has none. Other rows have the right
    // digits but a month or day out of range, or the wrong shape.
    const Case cases[] = {
        {"2026-12-16", true},  {"2026-01-01", true},  {"2026-04-30", true},  {"2026-12-31", true},
        {"2024-02-29", true},  {"2000-02-29", true},  {"2023-02-29", false}, {"1900-02-29", false},
        {"2026-13-45", false}, {"2026-00-10", false}, {"2026-04-31", false}, {"2026-01-00", false},
        {"2026-01-32", false}, {"2026-1-01", false},  {"2026/01/01", false}, {"yesterday", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.day, isDay(c.text)) << c.text;
    // Second 60 is accepted, as UTC can have a leap second, but hour 24 and minute 60 are not. The
    // field named day holds here whether the whole moment is valid.
    const Case moments[] = {
        {"2026-12-16T13:28:06Z", true},  {"2026-12-31T23:59:60Z", true},  {"2026-13-45T10:00:00Z", false},
        {"2026-12-16T24:00:00Z", false}, {"2026-12-16T13:60:00Z", false}, {"2026-12-16 13:28:06Z", false},
    };
    for (const Case& c : moments)
        EXPECT_EQ(c.day, isMoment(c.text)) << c.text;
}

// The daily run as a player starts it, on the day the game is told it is:
// that day's seed, the day in its replay, and the moment it began.
TEST(Daily, TheGameSeedsTheDailyRunWithTheDateAndItsReplaySaysSo)
{
    TempDir dir;
    dir.copyMedia();
    const std::string passes = dir.path() + "/passes";
    // Noon on 16 December 2026.
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + dir.path() + "/data",
                                    "XDG_CONFIG_HOME=" + dir.path() + "/config", "ZOZEROZ_NOW=1797422400"};
    for (const std::string& setting : passCounting(passes))
        env.push_back(setting);
    Process game = Process::start({ZOZEROZ_BINARY, "--daily"}, dir.path(), env);
    // A second's passes reach the run's file as they are played.
    EXPECT_TRUE(waitUntil([&] { return passesCounted(passes) >= 2 * framesPerSecond; }, 60000));
    const std::string run = commandOutput("cat " + dir.path() + "/data/zozeroz/replays/run-*.zzr");
    game.terminate();
    EXPECT_EQ(0, game.waitFor(60000));
    EXPECT_NE(std::string::npos, run.find("\nseed 20261216\n")) << run.substr(0, 200);
    EXPECT_NE(std::string::npos, run.find("\ndaily 2026-12-16\n")) << run.substr(0, 200);
    EXPECT_NE(std::string::npos, run.find("\nplayed 2026-12-16T12:00:00Z\n")) << "the run began as the clock started: " << run.substr(0, 200);
    EXPECT_NE(std::string::npos, run.find("\nc 60 ")) << "written as it is played";
    EXPECT_EQ("", commandOutput("ls " + dir.path() + "/data/zozeroz/replays")) << "no mission begun: nothing kept";
}

}
