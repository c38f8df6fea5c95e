#include "app/Ghost.h"

#include "window/Pieces.h"

bool Ghost::ready(const RecordBook& book, const std::string& folder, unsigned seed)
{
    stage = Stage::none;
    playback.reset();
    const Record* best = bestRecordOn(book, seed);
    std::string error;
    if (!best || folder.empty() || !loadReplay(folder + "/" + best->file, replay, error))
        return false;
    // The mission's time counts every pass from its Enter to the pass that
    // completed it, both counted, whatever missions were lost before it.
    const int enter = best->pass - best->time + 1;
    // Files older than the mission line do not say where theirs was completed.
    const bool marked = replay.version >= 2;
    if (replay.seed != seed || enter < 0 || replay.end.passes <= best->pass ||
        (marked && replay.mission.pass != best->pass))
        return false;
    playback.emplace(replay);
    played = Run(seed);
    while (played.pass() < enter)
        if (!playPass())
            return false;
    stage = Stage::waiting;
    return true;
}

void Ghost::follow(const Game& game)
{
    if (stage == Stage::waiting && game.report.missionBegun)
        stage = Stage::following;
    if (stage != Stage::following)
        return;
    // A loss sends the ghost away, and after a win there is no playfield to fly over.
    if (!game.started || game.missionComplete || playback->done(played.game) || !playPass() || !flying())
        stage = Stage::over;
}

void Ghost::draw(const Game& game) const
{
    if (stage == Stage::following && game.started && !game.missionComplete && flying())
        drawShipHull(played.game.player, ghostOpacity);
}

bool Ghost::present() const
{
    return stage == Stage::waiting || stage == Stage::following;
}

bool Ghost::playPass()
{
    std::string difference;
    return playback->playPass(played, difference);
}

bool Ghost::flying() const
{
    const Game& ghost = played.game;
    return ghost.started && !ghost.missionComplete && !ghost.player.dead;
}
