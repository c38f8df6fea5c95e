// Records the golden replays that the tests verify: runs of the real rules,
// played by the autopilot through a player's inputs, with no window, as fast
// as the machine goes.
//     makereplays FOLDER
// It writes FOLDER/won-seed-N.zzr, three missions won on different seeds,
// and FOLDER/deaths-and-pauses.zzr, a run with pauses, ships lost,
// returns to the title and a mission begun again.
//     makereplays --short FOLDER
// writes the fuzzers' seeds: short runs that hold every kind of event a
// replay names, one ended with Escape and one with the window's close.
//     makereplays --players FOLDER [COPIES]
// writes won missions as a player's replays are, for the board's tests and
// its benchmark: the autopilot's steering is the scripted player, but its
// Enter is held back on the title for a while, which makes each run one of
// its own and not the autopilot's demo (the rules' periodic steps follow the
// pass count). One on each of four seeds, COPIES more of each held back
// longer, and the first once more with a pause of 4,200 passes put in the
// middle of its mission, which leaves the run as it was (4,200 is a multiple
// of every period of the rules) and costs exactly that in time.
//     makereplays --drummed FOLDER [PASSES]
// writes FOLDER/drummed-seed-1.zzr and drummed-seed-2.zzr, a player's won mission on each seed whose every pass
// takes an event, as a player's file is who drums a key the game does not
// know: Enter held back on the title, the autopilot's steering, and the
// ending drummed on until the run has lasted PASSES passes (60,000 unless
// given), for the board's tests of long runs and the cost of verifying one.
//     makereplays --held-back PASSES IN OUT
// writes the run of the replay IN played again with its title held back
// PASSES passes longer, as a player who pressed Enter later would have
// recorded it, for the tests of what is the same run.
#include "game/Autopilot.h"
#include "game/Game.h"
#include "replay/Playback.h"
#include "replay/Recorder.h"
#include "replay/Run.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A run being recorded, pass by pass, as the game's own loop records one.
struct RecordedRun {
    Run played;
    const Game& game;
    Recorder recorder;
    PassInput last = {};
    // The keys the ship sampled last, on the last pass that took an event.
    ShipKeys held = {};
    // Every pass's input so far.
    std::vector<PassInput> inputs;

    unsigned seed;

    RecordedRun(unsigned seed, bool autopilot) : played(seed), game(played.game), seed(seed)
    {
        played.recorder = &recorder;
        RunFacts facts;
        facts.autopilot = autopilot;
        recorder.begin(seed, facts);
    }

    void pass(const PassInput& input)
    {
        played.advance(input);
        last = input;
        if (input.tookEvent)
            held = input.keys;
        inputs.push_back(input);
    }

    bool save(const std::string& path, RunEnding how = RunEnding::Escape)
    {
        pass(how == RunEnding::Close ? eventInput(PassEvent::close, last.keys) : keyInput(Action::quit, true, last.keys));
        recorder.finish(how, played.tally);
        const bool saved = saveReplay(recorder.text(), path);
        if (saved)
            std::printf("%s: %d passes, %d deaths, %d deliveries\n", path.c_str(), game.frameCount,
                        played.tally.deaths, played.tally.deliveries);
        return saved;
    }
};

// The autopilot flies the run from the title until the mission is won; the
// ending then plays to its closing words with hands off the keys.
bool win(RecordedRun& run, bool quiet = false)
{
    Autopilot pilot;
    while (!run.game.missionComplete && run.game.frameCount < 2000000)
        run.pass(pilot.play(run.game));
    if (!run.game.missionComplete) {
        if (!quiet)
            std::fprintf(stderr, "makereplays: the autopilot did not win on seed %u\n", run.seed);
        return false;
    }
    for (int i = 0; i < 300; ++i)
        run.pass(PassInput{});
    return true;
}

// The autopilot wins the mission, then the ending plays to its closing words
// with hands off the keys, and the player presses Escape.
bool recordWin(unsigned seed, const std::string& folder)
{
    RecordedRun run(seed, true);
    return win(run) && run.save(folder + "/won-seed-" + std::to_string(seed) + ".zzr");
}

// Passes a pause may last and leave the run as it was: a multiple of every
// period the rules count passes by.
const int periodsPause = 4200;

// A player's won mission: the title left alone for `wait` passes, then the
// autopilot's steering; false where it does not win.
bool playerWin(RecordedRun& run, int wait)
{
    for (int i = 0; i < wait; ++i)
        run.pass(PassInput{});
    return win(run, true);
}

// The same run as `played`, with a pause of periodsPause passes put in a
// thousand passes into its mission, on a pass that took no event.
bool pausedCopy(const RecordedRun& played, unsigned seed, const std::string& path)
{
    RecordedRun run(seed, false);
    size_t at = 0;
    while (at < played.inputs.size() && !run.game.started)
        run.pass(played.inputs[at++]);
    for (const size_t until = at + 1000; at < played.inputs.size() && (at < until || played.inputs[at].tookEvent);)
        run.pass(played.inputs[at++]);
    run.pass(keyInput(Action::pause, true, run.held));
    for (int i = 1; i < periodsPause; ++i)
        run.pass(PassInput{});
    // The pass the pause took stands in for the pass that took no event.
    run.pass(keyInput(Action::pause, true, run.held));
    // All but the last pass, whose Escape save() gives again.
    for (++at; at + 1 < played.inputs.size(); ++at)
        run.pass(played.inputs[at]);
    return run.save(path);
}

// A player's won missions: one on each seed, copies held back longer on the
// title, and the first seed's with a pause.
bool recordPlayerWins(const std::string& folder, int copies)
{
    for (unsigned seed : {1u, 2u, 3u, 5u}) {
        const std::string name = folder + "/player-seed-" + std::to_string(seed);
        int wait = 30;
        for (int made = 0; made <= copies; ++wait) {
            if (wait > 30 + 50 * (copies + 1)) {
                std::fprintf(stderr, "makereplays: the autopilot won too few runs on seed %u\n", seed);
                return false;
            }
            RecordedRun run(seed, false);
            if (!playerWin(run, wait))
                continue;
            if (!run.save(made == 0 ? name + ".zzr" : name + "-" + std::to_string(made) + ".zzr"))
                return false;
            if (made == 0 && seed == 1 && !pausedCopy(run, seed, folder + "/paused-seed-1.zzr"))
                return false;
            ++made;
        }
    }
    return true;
}

// The input of a pass that takes an event whatever it is: the pilot's own
// event where it has one, else a key the game does not know, down and up on
// turn, with the keys held as they were (which leaves the play as it was).
PassInput drummedInput(const RecordedRun& run, const PassInput& input)
{
    if (input.tookEvent)
        return input;
    const bool down = run.game.frameCount % 2 == 0;
    return keyInput(Action::none, down, run.held);
}

// A player's won mission with an event on every pass, `passes` passes long.
bool recordDrummed(unsigned seed, const std::string& folder, int passes)
{
    for (int wait = 30; wait < 80; ++wait) {
        RecordedRun run(seed, false);
        for (int i = 0; i < wait; ++i)
            run.pass(drummedInput(run, PassInput{}));
        Autopilot pilot;
        while (!run.game.missionComplete && run.game.frameCount < 2000000)
            run.pass(drummedInput(run, pilot.play(run.game)));
        if (!run.game.missionComplete)
            continue;
        // The pass save() adds is the last.
        while (static_cast<int>(run.inputs.size()) + 1 < passes)
            run.pass(drummedInput(run, PassInput{}));
        return run.save(folder + "/drummed-seed-" + std::to_string(seed) + ".zzr");
    }
    std::fprintf(stderr, "makereplays: the drummed autopilot did not win on seed %u\n", seed);
    return false;
}

// The replay's inputs played again after `passes` more on the title, to the
// same end.
bool recordHeldBack(int passes, const std::string& in, const std::string& out)
{
    Replay replay;
    std::string error;
    if (passes < 0 || !loadReplay(in, replay, error)) {
        std::fprintf(stderr, "makereplays: %s\n", passes < 0 ? "PASSES is a number of passes" : error.c_str());
        return false;
    }
    RecordedRun run(replay.seed, false);
    for (int i = 0; i < passes; ++i)
        run.pass(PassInput{});
    // All but the last pass, whose end save() gives again.
    size_t next = 0;
    for (int pass = 0; pass + 1 < replay.end.passes; ++pass) {
        PassInput input = {};
        if (next < replay.events.size() && replay.events[next].pass == pass)
            input = replay.events[next++].input;
        run.pass(input);
    }
    return run.save(out, replay.end.how);
}

// A careless pilot, who never raises the field, loses two ships, pausing now
// and then; the third mission is flown with the field for a while, paused
// once more, and left with Escape.
bool recordLosses(unsigned seed, const std::string& folder)
{
    RecordedRun run(seed, true);
    Autopilot pilot;
    pilot.usesField = false;
    int deaths = 0;
    bool wasDying = false;
    long missionStart = 0;
    while (deaths < 2 && run.game.frameCount < 2000000) {
        const long intoMission = run.game.frameCount - missionStart;
        // P, and P again 90 passes later, a thousand passes into each mission.
        if (run.game.started && (intoMission == 1000 || intoMission == 1090))
            run.pass(keyInput(Action::pause, true, run.last.keys));
        else
            run.pass(pilot.play(run.game));
        const bool dying = run.game.deathStart != 0;
        if (dying && !wasDying)
            ++deaths;
        wasDying = dying;
        if (!run.game.started)
            missionStart = run.game.frameCount + 1;
    }
    if (deaths < 2) {
        std::fprintf(stderr, "makereplays: the careless pilot did not lose two ships on seed %u\n", seed);
        return false;
    }
    pilot.usesField = true;
    while (!run.game.started)
        run.pass(pilot.play(run.game));
    for (int i = 0; i < 1500; ++i)
        run.pass(i == 700 || i == 760 ? keyInput(Action::pause, true, run.last.keys) : pilot.play(run.game));
    return run.save(folder + "/deaths-and-pauses.zzr");
}

// A short run with every kind of event a replay names: Enter, the ship's
// keys going down and up, the window losing the focus (which pauses), P,
// a key the game does not know, and the end.
bool recordShort(unsigned seed, RunEnding how, const std::string& path)
{
    RecordedRun run(seed, false);
    const ShipKeys none = {}, upLeft = {true, false, true, false, false}, field = {false, false, false, false, true};
    const PassInput unfocused = eventInput(PassEvent::focus, none, 0, inputFocus);
    for (int i = 0; i < 260; ++i) {
        switch (i) {
        case 10: run.pass(keyInput(Action::start, true, none)); break;
        case 20: run.pass(keyInput(Action::up, true, {true, false, false, false, false})); break;
        case 30: run.pass(keyInput(Action::left, true, upLeft)); break;
        case 90: run.pass(keyInput(Action::field, true, {true, false, true, false, true})); break;
        case 100: run.pass(keyInput(Action::up, false, {false, false, true, false, true})); break;
        case 110: run.pass(keyInput(Action::left, false, field)); break;
        case 130: run.pass(unfocused); break;
        case 150: run.pass(keyInput(Action::pause, true, field)); break;
        case 170: run.pass(keyInput(Action::none, true, field)); break;
        case 180: run.pass(keyInput(Action::field, false, none)); break;
        default: run.pass(PassInput{}); break;
        }
    }
    return run.save(path, how);
}

// The ways the maker is run: on standard output when asked for, on error
// output for a command line it does not take.
void printUsage(std::FILE* out)
{
    std::fputs("usage: makereplays FOLDER\n       makereplays --short FOLDER\n"
               "       makereplays --players FOLDER [COPIES]\n"
               "       makereplays --drummed FOLDER [PASSES]\n"
               "       makereplays --held-back PASSES IN OUT\n",
               out);
}

}

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        printUsage(stdout);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--short") {
        const std::string folder = argv[2];
        const bool made = recordShort(5, RunEnding::Escape, folder + "/short-escape.zzr");
        return made && recordShort(6, RunEnding::Close, folder + "/short-close.zzr") ? 0 : 1;
    }
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--drummed")
    {
        const int passes = argc == 4 ? std::atoi(argv[3]) : 60000;
        const bool made = recordDrummed(1, argv[2], passes);
        return made && recordDrummed(2, argv[2], passes) ? 0 : 1;
    }
    if (argc == 5 && std::string(argv[1]) == "--held-back")
        return recordHeldBack(std::atoi(argv[2]), argv[3], argv[4]) ? 0 : 1;
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--players")
        return recordPlayerWins(argv[2], argc == 4 ? std::atoi(argv[3]) : 0) ? 0 : 1;
    // A folder named like an option is an option this maker does not know.
    if (argc != 2 || argv[1][0] == '-') {
        printUsage(stderr);
        return 2;
    }
    const std::string folder = argv[1];
    bool made = true;
    for (unsigned seed : {4u, 7u, 10u})
        made = recordWin(seed, folder) && made;
    made = recordLosses(3, folder) && made;
    return made ? 0 : 1;
}
