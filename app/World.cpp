/*
 * Fetches the board's two lists and single replays through a BoardLink, and keeps the last good
 * lists on disk. An ask stores a ticket and marks its list or replay as loading; update, called
 * once a frame, trades the tickets for answers without waiting. A list's answer must pass
 * readWorldList, and so must the copy on disk that stands in when the board fails. The link is
 * borrowed, not owned, and must outlive its use here.
 */
#include "app/World.h"

#include "app/Names.h"
#include "core/WholeFile.h"
#include "replay/Daily.h"
#include "replay/ReplayFile.h"

#include <nlohmann/json.hpp>

#include <climits>

using nlohmann::json;

namespace {

// A whole number of the answer within its range.
bool wholeIn(const json& value, long long least, long long most, long long& number)
{
    if (!value.is_number_integer())
        return false;
    // An unsigned value above LLONG_MAX is cut down to it before the cast, as it could otherwise
    // turn negative. A time of 2^63 thus stays huge and fails its INT_MAX limit.
    number = value.is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(value.get<unsigned long long>(), LLONG_MAX))
                                        : value.get<long long>();
    return number >= least && number <= most;
}

// The pointer leads into the object itself, so it holds only while that object lives unchanged.
const json* member(const json& object, const char* name)
{
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// What a kept list's file begins with: the board it came from and the day
// it was its answer.
std::string keptHeader(const std::string& board, const std::string& day)
{
    return "board " + board + " day " + day + "\n";
}

}

bool readWorldList(const std::string& answer, std::vector<WorldRun>& runs)
{
    // A refusal part way leaves the runs read so far in the list, so callers may use it only when
    // the answer is true. An empty array is a good answer with no runs.
    runs.clear();
    if (answer.size() > worldListLimit)
        return false;
    // With exceptions turned off, broken JSON comes back as a discarded value instead of throwing.
    const json whole = json::parse(answer, nullptr, false);
    if (whole.is_discarded() || !whole.is_object())
        return false;
    const json* listed = member(whole, "runs");
    if (!listed || !listed->is_array() || listed->size() > static_cast<size_t>(worldListed))
        return false;
    for (const json& entry : *listed) {
        if (!entry.is_object())
            return false;
        const json *id = member(entry, "id"), *rank = member(entry, "rank"), *time = member(entry, "time"),
                   *seed = member(entry, "seed"), *name = member(entry, "name"), *uploaded = member(entry, "uploadedAt");
        WorldRun run;
        long long number = 0;
        // Each pointer is tested before it is followed, and seed, read further down, is tested
        // here too. The range on time makes its cast to int exact.
        if (!id || !wholeIn(*id, 1, LLONG_MAX, run.id) || !rank || !wholeIn(*rank, 1, LLONG_MAX, run.rank) || !time ||
            !wholeIn(*time, 1, INT_MAX, number) || !seed || !name || !name->is_string() || !uploaded ||
            !uploaded->is_string())
            return false;
        run.time = static_cast<int>(number);
        if (!wholeIn(*seed, 0, UINT_MAX, number))
            return false;
        run.seed = static_cast<unsigned>(number);
        const std::string& moment = uploaded->get_ref<const std::string&>();
        // An upload moment of 2026-12-16T08:30:00Z gives the day 2026-12-16. A shorter string
        // gives what it has and is left to isDay.
        run.day = moment.substr(0, 10);
        if (!isDay(run.day))
            return false;
        run.name = shownName(name->get_ref<const std::string&>());
        runs.push_back(run);
    }
    return true;
}

void World::open(BoardLink* boardLink, const std::string& replayFolder)
{
    // What was asked of another link is none of this one's.
    if (link) {
        for (int ticket : {allTicket, dailyTicket, replayTicket})
            if (ticket != 0)
                link->drop(ticket);
    }
    *this = World();
    link = boardLink;
    folder = replayFolder;
}

std::string World::keptFile(bool daily) const
{
    return folder.empty() ? "" : folder + (daily ? "/world-daily.txt" : "/world-all.txt");
}

void World::fetchList(bool daily, const std::string& today, long long nowMilliseconds)
{
    if (!set())
        return;
    WorldList& list = daily ? dailyList : allList;
    int& ticket = daily ? dailyTicket : allTicket;
    long long& asked = daily ? dailyAsked : allAsked;
    // Worked out before dailyDay is overwritten below, since it also decides whether the old runs
    // may stay on show.
    const bool sameDay = !daily || dailyDay == today;
    // The minute counts from the ask, not the answer: a list asked for at 100000 and now fresh is
    // asked for again from 160000 on. A failed or kept list does not wait, so the board is tried
    // again at the next call.
    if (ticket != 0 || (sameDay && list.state == WorldList::fresh && nowMilliseconds - asked < 60000))
        return;
    asked = nowMilliseconds;
    askedDay = today;
    if (daily)
        dailyDay = today;
    BoardRequest request;
    // The daily list of 2026-12-16 asks for /api/runs?board=daily&date=2026-12-16&limit=10, the
    // other for /api/runs?board=all&limit=10.
    request.path = "/api/runs?board=" + std::string(daily ? "daily&date=" + today : "all") +
                   "&limit=" + std::to_string(worldListed);
    request.limit = worldListLimit;
    request.seconds = 15;
    ticket = link->ask(request);
    // A list asked for again shows what it held until the answer comes.
    if (!sameDay)
        list.runs.clear();
    list.state = WorldList::loading;
    list.problem.clear();
}

void World::fetchReplay(long long id)
{
    // Comes before the test of the board, so the old replay is gone even when no new one can be
    // asked for.
    forgetReplay();
    if (!set())
        return;
    BoardRequest request;
    request.path = "/api/runs/" + std::to_string(id) + "/replay";
    request.limit = worldReplayLimit;
    request.seconds = 60;
    replayTicket = link->ask(request);
    replayFetched = Fetched::loading;
}

void World::forgetReplay()
{
    if (replayTicket != 0 && link)
        link->drop(replayTicket);
    replayTicket = 0;
    replayFetched = Fetched::none;
    replayBytes.clear();
    replayWhy.clear();
}

void World::update()
{
    if (!link)
        return;
    // The lists come first because the replay's part below returns early when it has no answer.
    take(allTicket, allList, false);
    take(dailyTicket, dailyList, true);
    BoardAnswer answer;
    if (!link->answered(replayTicket, answer))
        return;
    if (answer.state == BoardAnswer::answered && answer.status == 200) {
        replayFetched = Fetched::arrived;
        replayBytes = std::move(answer.body);
        return;
    }
    replayFetched = Fetched::failed;
    replayWhy = answer.state == BoardAnswer::failed ? answer.problem
                : answer.status == 404                ? "THE BOARD NO LONGER HAS THIS RUN"
                                                      : "THE BOARD COULD NOT GIVE THE RUN";
}

void World::take(int& ticket, WorldList& list, bool daily)
{
    BoardAnswer answer;
    if (!link->answered(ticket, answer))
        return;
    std::vector<WorldRun> runs;
    if (answer.state == BoardAnswer::answered && answer.status == 200 && readWorldList(answer.body, runs)) {
        list = WorldList();
        list.state = WorldList::fresh;
        list.runs = std::move(runs);
        const std::string kept = keptFile(daily);
        // The body is stored as it came, under the header, so reading it back goes through the
        // same checks as a live answer.
        if (!kept.empty())
            // A copy for when the board is away, which the next answer gives
            // again: the frame does not wait for the disk to take it.
            writeWholeFile(kept, keptHeader(link->boardAddress(), askedDay) + answer.body, false);
        return;
    }
    const std::string problem = answer.state == BoardAnswer::failed ? answer.problem
                                : answer.state == BoardAnswer::answered && answer.status == 200
                                    ? "THE BOARD'S ANSWER MAKES NO SENSE"
                                    : "THE BOARD ANSWERED " + std::to_string(answer.status);
    // The last list the board gave, where there is one of this board's.
    list = WorldList();
    list.problem = problem;
    // Failed is the starting point, raised to kept only if the copy on disk passes every test
    // below. Whatever runs were on show while loading are gone by now.
    list.state = WorldList::failed;
    std::string text;
    // The 512 bytes over the limit make room for the header line above a body of full size.
    const bool read = readWholeFile(keptFile(daily), worldListLimit + 512, text);
    const size_t newline = text.find('\n');
    const std::string header = text.substr(0, newline + 1);
    const std::string prefix = "board " + link->boardAddress() + " day ";
    // The header must name this very board, so a copy kept from another address is not shown as
    // this one's.
    if (read && newline != std::string::npos && header.compare(0, prefix.size(), prefix) == 0 &&
        readWorldList(text.substr(newline + 1), runs)) {
        list.state = WorldList::kept;
        list.runs = std::move(runs);
        // What is left without the prefix and the newline is the day: a header of 23 characters
        // with a prefix of 12 leaves 23 - 12 - 1 = 10.
        list.keptFrom = header.substr(prefix.size(), header.size() - prefix.size() - 1);
    }
}
