#include "app/Ghost.h"

#include "core/Sha256.h"
#include "window/Pieces.h"
#include "window/Screens.h"

#include <climits>

namespace {

// The label's bottom keeps this far above the ghost's ship.
const int labelGap = 2;

}

bool Ghost::ready(const RecordBook& book, const std::string& folder, unsigned seed)
{
    if (!begin(book, folder, seed))
        return false;
    while (prepare(INT_MAX) > 0) {
    }
    return ready();
}

bool Ghost::begin(const RecordBook& book, const std::string& folder, unsigned seed)
{
    stage = Stage::none;
    const Record* best = bestRecordOn(book, seed);
    std::string bytes, error;
    if (!best || folder.empty() || !readReplayBytes(folder + "/" + best->file, bytes) ||
        !readReplay(bytes, replay, error))
        return false;
    // Files older than the mission line do not say where theirs was completed.
    if (replay.seed != seed || (replay.version >= 2 && replay.mission.pass != best->pass))
        return false;
    // The record's time is the mission's as verified: every pass from its
    // Enter to the pass that completed it, both counted, whatever missions
    // were lost before it and whatever the file's version counted.
    return beginAt(best->pass - best->time + 1, bytes, ownBestLabel);
}

bool Ghost::begin(const std::string& bytes, const std::string& shownAs)
{
    stage = Stage::none;
    std::string error;
    if (!readReplay(bytes, replay, error) || replay.version < 2 || replay.mission.pass < 0)
        return false;
    // A file of version 2 counted its mission's time without its paused
    // passes: such a run's Enter is found too late, and its study, which
    // checks that the mission begins on that very pass, sends it away.
    return beginAt(replay.mission.pass - replay.mission.time + 1, bytes, shownAs);
}

bool Ghost::beginAt(int enterPass, const std::string& bytes, const std::string& shownAs)
{
    if (enterPass < 0 || replay.end.passes <= replay.mission.pass || replay.mission.pass < 0)
        return false;
    enter = enterPass;
    label = shownAs;
    digest = sha256Hex(bytes);
    for (int& time : chargeTimes)
        time = -1;
    studying = false;
    playback.emplace(replay);
    played = Run(replay.seed);
    stage = Stage::titleWait;
    return true;
}

int Ghost::prepare(int passes)
{
    int i = 0;
    for (; i < passes; ++i) {
        if (stage == Stage::titleWait) {
            if (played.pass() == enter) {
                study = played;
                studyPlayback.emplace(*playback);
                studying = true;
                stage = Stage::waiting;
            } else if (!playPass(*playback, played)) {
                stage = Stage::none;
            }
        } else if (studying && present()) {
            // The study ends on the pass the mission line names, or the run is not as recorded.
            if (!studyPass()) {
                studying = false;
                if (chargeTimes[fullCharge] != replay.mission.pass - enter + 1)
                    stage = Stage::over;
            }
        } else {
            break;
        }
    }
    return i;
}

bool Ghost::studyPass()
{
    const int charge = study.game.player.charge();
    if (study.pass() > replay.mission.pass || !playPass(*studyPlayback, study))
        return false;
    const Game& game = study.game;
    // The Enter found must be the one that began the completed mission.
    if (study.pass() == enter + 1 && !game.report.missionBegun)
        return false;
    if (!game.started)
        return false;
    const int time = study.pass() - enter;
    for (int level = charge + 1; level <= game.player.charge() && level <= fullCharge; ++level)
        chargeTimes[level] = time;
    return !game.missionComplete;
}

void Ghost::follow(const Game& game)
{
    if (game.report.missionBegun && stage == Stage::titleWait)
        stage = Stage::over;
    if (stage == Stage::waiting && game.report.missionBegun)
        stage = Stage::following;
    if (stage != Stage::following)
        return;
    // A loss sends the ghost away, and after a win there is no playfield to fly over.
    if (!game.started || game.missionComplete || playback->done(played.game) || !playPass(*playback, played) ||
        !flying())
        stage = Stage::over;
}

void Ghost::draw(const Game& game, bool labelled) const
{
    if (stage != Stage::following || !game.started || game.missionComplete || !flying())
        return;
    const Player& ship = played.game.player;
    drawShipHull(ship, ghostOpacity);
    if (labelled)
        drawSmallText(label.c_str(), static_cast<int>(ship.x) + ship.width / 2, static_cast<int>(ship.y) - labelGap,
                  TextAnchor::bottomMiddle, game);
}

bool Ghost::present() const
{
    return stage != Stage::none && stage != Stage::over;
}

int Ghost::timeToCharge(int charge) const
{
    return charge >= 1 && charge <= fullCharge ? chargeTimes[charge] : -1;
}

bool Ghost::playPass(Playback& from, Run& run)
{
    std::string difference;
    return from.playPass(run, difference);
}

bool Ghost::flying() const
{
    const Game& ghost = played.game;
    return ghost.started && !ghost.missionComplete && !ghost.player.dead;
}
