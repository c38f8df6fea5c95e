/*
 * Steps through finding a rival one frame at a time: begin asks for the day's list, update picks a
 * run from it, fetches its replay and hands that to the race. Whatever fails on the way ends the
 * search at done, without a retry.
 */
#include "app/DailyRival.h"

#include "core/Clock.h"

const WorldRun* rivalOf(const std::vector<WorldRun>& runs, int best)
{
    const WorldRun* rival = nullptr;
    // The list runs fastest first, so the last match is the slowest faster run: with times 100,
    // 120 and 150 and a best of 130, it is 120. An equal time is no rival.
    for (const WorldRun& run : runs)
        if ((best < 0 && !rival) || (best >= 0 && run.time < best))
            rival = &run;
    return rival;
}

void DailyRival::begin(World& world, const std::string& today, int bestTime)
{
    stage = Stage::none;
    if (!world.set())
        return;
    day = today;
    best = bestTime;
    world.fetchList(true, day, clockNowMilliseconds());
    stage = Stage::listing;
}

void DailyRival::update(World& world, Race& race, const Game& game, unsigned seed)
{
    if (stage == Stage::none || stage == Stage::done)
        return;
    world.update();
    if (game.started) {
        world.forgetReplay();
        stage = Stage::done;
        return;
    }
    if (stage == Stage::listing) {
        const WorldList& list = world.list(true);
        if (list.state == WorldList::loading)
            return;
        const WorldRun* rival = list.state == WorldList::fresh ? rivalOf(list.runs, best) : nullptr;
        if (!rival) {
            stage = Stage::done;
            return;
        }
        label = rival->name;
        world.fetchReplay(rival->id);
        stage = Stage::fetching;
        return;
    }
    if (world.replayState() == World::Fetched::loading)
        return;
    if (world.replayState() == World::Fetched::arrived)
        race.handIn(game, seed, world.replay(), label);
    world.forgetReplay();
    stage = Stage::done;
}
