#include "replay/Playback.h"

#include "core/Report.h"
#include "replay/Recorder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

void Playback::start(Game& game)
{
    srand(replay.seed);
    game = Game();
    started = false;
    paused = false;
    missionComplete = false;
    giveFirstRock(game);
}

PassInput Playback::input(const Game& game)
{
    if (nextEvent < replay.events.size() && replay.events[nextEvent].pass == game.frameCount)
        return replay.events[nextEvent++].input;
    return PassInput{};
}

bool Playback::matches(const Game& game, std::string& difference)
{
    if (nextCheck >= replay.checks.size() || replay.checks[nextCheck].pass != game.frameCount)
        return true;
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
    const bool read = readReplay(in, replay, error);
    std::fclose(in);
    if (!read)
        error = path + ": " + error;
    return read;
}

int verifyReplay(const Replay& replay, std::string& verdict)
{
    Game game;
    Playback playback(replay);
    playback.start(game);
    RunTally tally;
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
    const bool quitAsRecorded = replay.end.how == RunEnding::Failed ? !game.quit
                                                                      : game.quit && endingOf(last) == replay.end.how;
    const ReplayEnd end = {game.frameCount, quitAsRecorded ? replay.end.how : RunEnding::Failed,
                           missionComplete ? 1 : 0, tally.deaths, tally.deliveries};
    if (!quitAsRecorded || end.missions != replay.end.missions || end.deaths != replay.end.deaths ||
        end.deliveries != replay.end.deliveries) {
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
