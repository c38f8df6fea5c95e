#include "replay/Playback.h"

#include "core/Report.h"
#include "game/Autopilot.h"
#include "replay/RunDigest.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

bool Playback::playPass(Run& run, std::string& difference)
{
    last = input(run.game);
    run.advance(last);
    return matches(run.game, difference);
}

PassInput Playback::input(const Game& game)
{
    // Events are taken in the order of their passes, and the cursor moves on an exact match alone:
    // one whose pass had gone by would hold back the rest. A pass without an event gets a default
    // input.
    if (nextEvent < replay.events.size() && replay.events[nextEvent].pass == game.frameCount)
        return replay.events[nextEvent++].input;
    return PassInput{};
}

bool Playback::matches(const Game& game, std::string& difference)
{
    // A check's pass is the number of passes run, so it is compared with frameCount after the
    // pass, when that has moved on.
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

bool loadReplay(const std::string& path, Replay& replay, std::string& error, const std::string& shown)
{
    const std::string& name = shown.empty() ? path : shown;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = name + ": " + std::strerror(errno);
        return false;
    }
    // A folder opens as a file does, and reads as if it were empty.
    struct stat status;
    if (fstat(fileno(in), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(in);
        error = name + " is a folder, not a replay file";
        return false;
    }
    const bool read = readReplay(in, replay, error);
    std::fclose(in);
    if (!read)
        error = name + ": " + error;
    return read;
}

namespace {

std::string counted(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool sameChecksum(const Checksum& a, const Checksum& b)
{
    for (int part = 0; part < checksumParts; ++part)
        if (a.part[part] != b.part[part])
            return false;
    return true;
}

// The autopilot's own run on the replay's seed, flown beside the replay a
// mission at a time: it presses Enter, as its demo does, as soon as it is
// on its title, but its title waits for the replay's Enter, so that each of
// its missions is played pass for pass beside the replay's. It stays along
// while the two missions began at the same pass of the rules' period and
// stand the same, counted from their Enters, every 60 passes.
class AutopilotAlongside {
public:
    explicit AutopilotAlongside(unsigned seed) : flight(seed) {}

    // After each pass of the replay's run.
    void follow(const Run& replayed)
    {
        const Game& game = replayed.game;
        // Once the mission is complete there is nothing more to fly.
        if (!along || !flight.digest.hex().empty() || (waiting && !game.report.missionBegun))
            return;
        waiting = false;
        flight.advance(pilot.play(flight.game));
        const int enter = replayed.digest.enterPass(), ownEnter = flight.digest.enterPass();
        const int passes = game.frameCount - enter;
        along = flight.game.report.missionBegun == game.report.missionBegun &&
                flight.game.report.missionCompleted == game.report.missionCompleted &&
                (enter - ownEnter) % rulesPeriod == 0;
        if (along && (passes % checksumPeriod == 0 || game.report.missionCompleted))
            along = sameChecksum(checksumFromEnter(game, enter), checksumFromEnter(flight.game, ownEnter));
        // A ship lost: the autopilot's next Enter waits for the replay's.
        waiting = !flight.game.started;
    }

    // The autopilot flew the replay's completed mission.
    bool flew(const std::string& digest) const { return along && !digest.empty() && flight.digest.hex() == digest; }

private:
    Run flight;
    Autopilot pilot;
    bool along = true;
    bool waiting = true;
};

}

int verifyReplay(const Replay& replay, std::string& verdict, RunTally* tallied, std::string* digested,
                 bool* byAutopilot)
{
    Playback playback(replay);
    Run run(replay.seed);
    AutopilotAlongside autopilot(replay.seed);
    const Game& game = run.game;
    const RunTally& tally = run.tally;
    while (!playback.done(game)) {
        if (game.quit) {
            verdict = "the game ended at pass " + std::to_string(game.frameCount) + ", before the recording's " +
                      std::to_string(replay.end.passes);
            return 1;
        }
        if (!playback.playPass(run, verdict))
            return 1;
        if (byAutopilot)
            autopilot.follow(run);
    }
    // Version 2 counted a mission's time without its paused passes.
    const MissionMark played = {tally.mission.pass, replay.version == 2 ? tally.missionPlayed : tally.mission.time};
    const MissionMark& recorded = replay.mission;
    // Version 1 kept no mission line; a cut-short file may have lost the
    // line of its last pass, but not one it holds.
    const bool marked = replay.version >= 2 && (!replay.cutShort || recorded.pass >= 0);
    if (marked && (played.pass != recorded.pass || played.time != recorded.time)) {
        verdict = "the mission was " +
                  (played.pass < 0 ? std::string("not completed")
                                   : "completed at pass " + std::to_string(played.pass) + " in " +
                                         std::to_string(played.time) + " passes") +
                  ", not as recorded " +
                  (recorded.pass < 0 ? std::string("(not completed)")
                                     : "at pass " + std::to_string(recorded.pass) + " in " +
                                           std::to_string(recorded.time) + " passes");
        return 1;
    }
    const int missions = played.pass >= 0 ? 1 : 0;
    if (!replay.cutShort) {
        const bool quitAsRecorded = replay.end.how == RunEnding::Failed
                                        ? !game.quit
                                        : game.quit && endingOf(playback.lastInput()) == replay.end.how;
        const ReplayEnd end = {game.frameCount, quitAsRecorded ? replay.end.how : RunEnding::Failed, missions,
                               tally.deaths, tally.deliveries};
        if (!quitAsRecorded || end.missions != replay.end.missions || end.deaths != replay.end.deaths ||
            end.deliveries != replay.end.deliveries) {
            // Each end line without its newline: the verdict is one line.
            std::string played = replayEndLine(end), recorded = replayEndLine(replay.end);
            played.pop_back();
            recorded.pop_back();
            verdict = "the run ends otherwise than recorded: " + played + " instead of " + recorded;
            return 1;
        }
    }
    if (tallied)
        *tallied = tally;
    if (digested)
        *digested = run.digest.hex();
    if (byAutopilot)
        *byAutopilot = autopilot.flew(run.digest.hex());
    verdict = replay.cutShort ? "cut short after " + counted(game.frameCount, "pass", "passes") +
                                    " (the game was stopped before the run's end)"
                              : counted(game.frameCount, "pass", "passes") + ", ended by " + runEndingName(replay.end.how);
    verdict += ", " + counted(missions, "mission", "missions") + " completed" +
               (missions ? " in " + missionTime(tally.mission.time) : "") + ", " +
               counted(tally.deaths, "death", "deaths") + ", " + counted(tally.deliveries, "delivery", "deliveries");
    return 0;
}

int verifyReplay(const std::string& path, const std::string& shown)
{
    const std::string& name = shown.empty() ? path : shown;
    Replay replay;
    std::string error;
    if (!loadReplay(path, replay, error, name)) {
        reportError("%s", error.c_str());
        return 2;
    }
    std::string verdict;
    const int status = verifyReplay(replay, verdict);
    if (status == 0)
        std::printf("verified %s: %s\n", name.c_str(), verdict.c_str());
    else
        reportError("%s: %s", name.c_str(), verdict.c_str());
    return status;
}
