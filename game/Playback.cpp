/*
 * Replays a recorded run and holds it to what was recorded. Playback::start seeds and resets the
 * game, then input and matches walk the recorded events and checksums with one cursor each, both
 * keyed to game.frameCount. Two drivers share that core: verifyReplay runs the passes undrawn and
 * judges the ending too, while watchReplay draws them and merely warns of a difference. In a pass,
 * input comes before the step and matches after frameCount has moved on.
 */
#include "game/Playback.h"

#include "core/Media.h"
#include "core/Report.h"
#include "game/Frontend.h"
#include "game/Recorder.h"
#include "game/Screens.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// The cursors nextEvent and nextCheck are not rewound here, so a second run needs a fresh
// Playback.
void Playback::start(Game& game)
{
    // Seeded before the game is built and given its rock, so that whatever either draws from
    // rand() repeats.
    srand(replay.seed);
    game = Game();
    started = false;
    paused = false;
    missionComplete = false;
    giveFirstRock(game);
}

PassInput Playback::input(const Game& game)
{
    // Hands out at most one event a pass, and only on an exact match: an event for pass 12 goes
    // out while frameCount is 12. Events must therefore stand in rising pass order, for one that
    // is missed would hold back those behind it.
    if (nextEvent < replay.events.size() && replay.events[nextEvent].pass == game.frameCount)
        return replay.events[nextEvent++].input;
    return PassInput{};
}

bool Playback::matches(const Game& game, std::string& difference)
{
    // A pass without a recorded checksum counts as a match.
    if (nextCheck >= replay.checks.size() || replay.checks[nextCheck].pass != game.frameCount)
        return true;
    // The cursor moves on even when the sums differ, so later checks still find their pass.
    const Checksum recorded = replay.checks[nextCheck++].sum;
    const Checksum now = checksumOf(game);
    std::string parts;
    for (int part = 0; part < checksumParts; ++part)
        if (recorded.part[part] != now.part[part])
            parts += std::string(parts.empty() ? "" : ", ") + checksumPartName(part);
    if (parts.empty())
        return true;
    difference = "the game differs from the recording at pass " + std::to_string(game.frameCount) + ": " + parts;
    return false;
}

bool loadReplay(const std::string& path, Replay& replay, std::string& error)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // The file is closed before the result is looked at, so a failed read does not leak it.
    const bool read = readReplay(in, replay, error);
    std::fclose(in);
    if (!read)
        error = path + ": " + error;
    return read;
}

// Returns 0 when the run matches and 1 when it does not; verdict is filled either way.
int verifyReplay(const Replay& replay, std::string& verdict)
{
    Game game;
    Playback playback(replay);
    playback.start(game);
    RunTally tally;
    // Outlives the loop because the last pass's input tells how the game was ended.
    PassInput last = {};
    while (!playback.done(game)) {
        if (game.quit) {
            verdict = "the game ended at pass " + std::to_string(game.frameCount) + ", before the recording's " +
                      std::to_string(replay.end.passes);
            return 1;
        }
        last = playback.input(game);
        runUndrawnPass(game, last);
        tally.afterPass(game);
        if (!playback.matches(game, verdict))
            return 1;
    }
    // A run recorded as Failed must reach its end with the game still going; for the other endings
    // the game must have quit, and by the same kind of input.
    const bool quitAsRecorded = replay.end.how == RunEnding::Failed ? !game.quit
                                                                      : game.quit && endingOf(last) == replay.end.how;
    const ReplayEnd end = {game.frameCount, quitAsRecorded ? replay.end.how : RunEnding::Failed,
                           missionComplete ? 1 : 0, tally.deaths, tally.deliveries};
    if (!quitAsRecorded || end.missions != replay.end.missions || end.deaths != replay.end.deaths ||
        end.deliveries != replay.end.deliveries) {
        // The last character of the second line is dropped; the first line's stays, to part it
        // from "instead of".
        verdict = "the run ends otherwise than recorded: " + replayEndLine(end) + "instead of " + replayEndLine(replay.end);
        verdict.pop_back();
        return 1;
    }
    verdict = std::to_string(end.passes) + " passes, ended by " + runEndingName(end.how) + ", " +
              std::to_string(end.missions) + (end.missions == 1 ? " mission" : " missions") + " completed, " +
              std::to_string(end.deaths) + (end.deaths == 1 ? " death" : " deaths") + ", " +
              std::to_string(end.deliveries) + (end.deliveries == 1 ? " delivery" : " deliveries");
    return 0;
}

int verifyReplay(const std::string& path)
{
    Replay replay;
    std::string error;
    if (!loadReplay(path, replay, error)) {
        reportError("%s", error.c_str());
        return 2;
    }
    std::string verdict;
    const int status = verifyReplay(replay, verdict);
    if (status == 0)
        std::printf("verified %s: %s\n", path.c_str(), verdict.c_str());
    else
        reportError("%s: %s", path.c_str(), verdict.c_str());
    return status;
}

namespace {

// The viewer's own keys while a replay plays: Escape or a close stops it, P
// pauses it, the frontend's keys do their work; every other event is left alone.
void takeViewerInput(Frontend& front, bool& stop, bool& held)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (front.takeKey(e))
            continue;
        if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
            stop = true;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_p)
            held = !held;
    }
}

}

// Returns 2 for an unreadable replay and 1 when the display fails; a run that differs or is
// stopped early still gives 0.
int watchReplay(const Options& options)
{
    Replay replay;
    std::string error;
    const std::string& path = options.replayFile;
    if (!loadReplay(path, replay, error)) {
        reportError("%s", error.c_str());
        return 2;
    }
    Game game;
    Playback playback(replay);
    playback.start(game);
    Frontend front;
    if (!front.open(options) || !loadAssets())
        return 1;
    bool stop = false, held = false, warned = false;
    while (!stop && !playback.done(game)) {
        game.fps.start();
        takeViewerInput(front, stop, held);
        // Runs options.speed passes for each frame shown. Testing done on each pass stops a speed
        // of 4 after 2 passes if only 2 are left; while held, no pass runs but the frame is still
        // shown.
        for (int i = 0; i < options.speed && !held && !playback.done(game); ++i) {
            applyInput(game, playback.input(game));
            stepGame(game);
            // Drawn on each pass, even those never flipped to the screen, because drawing also
            // changes the game: drawEnding sets endingStart and starts sounds at set passes.
            drawScreens(game);
            game.frameCount += 1;
            std::string difference;
            // matches stands first so that it runs, and moves its cursor, even after the one
            // warning has been given.
            if (!playback.matches(game, difference) && !warned) {
                reportWarning("%s: %s; what follows is not the recorded run", path.c_str(), difference.c_str());
                warned = true;
            }
        }
        front.drawNotice(game);
        if (flipScreen(screen) == -1) {
            reportError("cannot show the frame: SDL_Flip: %s", SDL_GetError());
            return 1;
        }
        waitOutFrame(game.fps);
    }
    front.close();
    releaseAssets();
    return 0;
}
