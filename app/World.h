#pragma once

#include "app/BoardLink.h"

#include <string>
#include <vector>

// A run on the board, as the game lists it: its place, the name it went
// under (as the screens draw it), its mission's time in passes, the day it
// was uploaded, and its seed, which a race plays.
struct WorldRun {
    long long id = 0;
    long long rank = 0;
    std::string name;
    int time = 0;
    std::string day;
    unsigned seed = 0;
};

// One of the board's lists (all time, or a day's daily run) as the records
// screen shows it: not asked for yet, on its way, as the board answered it,
// kept from an earlier answer (when the board cannot be asked now), or
// none to show, with why.
struct WorldList {
    enum State { none, loading, fresh, kept, failed };
    State state = none;
    std::vector<WorldRun> runs;
    // Why the board could not give it now, in the game's words, for kept and failed.
    std::string problem;
    // The day the kept list was the board's answer.
    std::string keptFrom;
};

// How many runs of the board the game lists.
const int worldListed = 10;

// The most a list's answer may hold: ten runs are 3 KB.
const size_t worldListLimit = 256 * 1024;

// The most a replay's answer may hold: the board takes none larger.
const size_t worldReplayLimit = 11 * 1024 * 1024;

// Reads the board's answer to a list (GET /api/runs) as hostile: a JSON
// object with "runs", an array of at most `worldListed` runs, each with a
// whole "id", "rank", "time" (a mission's passes) and "seed" in their
// ranges, a string "name" and a string "uploadedAt" beginning with its day;
// anything else refuses the whole answer. Names come back as the screens
// draw them (shownName).
bool readWorldList(const std::string& answer, std::vector<WorldRun>& runs);

// The board of the world's runs as the game sees it, over a link of the
// session's: its two lists, fetched when the records screen shows them and
// kept in the replay folder for when the board is away, and the replays of
// its runs, fetched one at a time to be watched or raced. Everything is
// asked off the frame and looked at once a frame (`update`).
class World {
public:
    // The link it asks through and the replay folder where its lists are
    // kept (empty for none); what it held of another link is let go.
    void open(BoardLink* link, const std::string& folder);

    // The board is set and switched on.
    bool set() const { return link && link->set(); }

    // Asks for the list of all time, or of the day's daily run, unless it is
    // on its way already or came within the last minute.
    void fetchList(bool daily, const std::string& today, long long nowMilliseconds);
    const WorldList& list(bool daily) const { return daily ? dailyList : allList; }

    // Asks for a run's replay; what came of it is `replay`. A new ask drops the last.
    void fetchReplay(long long id);
    enum class Fetched { none, loading, arrived, failed };
    Fetched replayState() const { return replayFetched; }
    // The replay's bytes once arrived; why it did not, once failed.
    const std::string& replay() const { return replayBytes; }
    const std::string& replayProblem() const { return replayWhy; }
    void forgetReplay();

    // Takes the answers that came since the last frame.
    void update();

private:
    BoardLink* link = nullptr;
    std::string folder;
    WorldList allList, dailyList;
    int allTicket = 0, dailyTicket = 0;
    long long allAsked = -1, dailyAsked = -1;
    // The day the daily list is of, and the day the lists were last asked for.
    std::string dailyDay, askedDay;
    int replayTicket = 0;
    Fetched replayFetched = Fetched::none;
    std::string replayBytes, replayWhy;

    void take(int& ticket, WorldList& list, bool daily);
    std::string keptFile(bool daily) const;
};
