// What a pass of the game costs: the update phase with every alien in play,
// the playfield and title draws, and the floor they are measured against —
// one full-screen copy of the backdrop, the least that a full redraw costs.
#include "window/Media.h"
#include "game/Game.h"
#include "app/BoardLink.h"
#include "app/Fit.h"
#include "app/Ghost.h"
#include "app/Race.h"
#include "app/RecordsScreen.h"
#include "app/Scoreboard.h"
#include "app/World.h"
#include "game/Autopilot.h"
#include "replay/Playback.h"
#include "replay/Recorder.h"
#include "replay/Records.h"
#include "replay/Run.h"
#include "app/Scaler.h"
#include "window/Screens.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

// A mission at its busiest: fifteen balls, the gunship with a missile in
// flight, the chaser, the carrier, thirty explosions and a full rubble table
// with one rock on tow. The ship is inside its hurt window, so the contacts
// are tested but do not end the mission.
Game fullHouse()
{
    Game game(42);
    game.started = true;
    Player& p = game.player;
    p.speed = 1.5;
    p.hurt = true;
    p.hurtTimer = 1000000;
    p.collected = 90;
    for (int i = 0; i < Player::rubbleSlots; ++i)
        p.addRubble(40 + (i % 8) * 100, 60 + (i / 8) * 170, i % 7 + 1);
    p.rubble[5] = Rubble{430, 430, 2};
    p.collecting = 5;
    for (int i = 0; i < ballSlots; ++i)
        game.ball[i].placeAt(60 + 50 * i, 700 - 30 * (i % 5));
    game.missileshot.spawn(game.chance);
    game.missileshot.y = 388;
    game.missileshot.missileFlying = true;
    game.missileshot.missile[0] = 100;
    game.missileshot.missile[1] = 100;
    game.dball.spawn(game.chance);
    game.dball.x = 700;
    game.dball.y = 200;
    game.destroyer.spawn(game.chance);
    game.destroyer.x = 150;
    game.destroyer.y = 300;
    for (int i = 0; i < particleSlots; ++i)
        game.particle[i].start(30 * i, 30 * (i % 9));
    return game;
}

const int passesPerBatch = 16;

// The passes of the won mission that the verify benchmark plays.
int passesVerified = 0;

long fileSize(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return -1;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size;
}

// The update phase, from the full house, in batches short enough that the
// house stays full (an explosion lasts at least 15 passes).
void UpdatePhaseFullHouse(benchmark::State& state)
{
    const Game start = fullHouse();
    Game game = start;
    for (auto _ : state) {
        game = start;
        for (int pass = 0; pass < passesPerBatch; ++pass) {
            updatePhase(game);
            game.frameCount += 1;
        }
        benchmark::DoNotOptimize(game.player.x);
    }
    state.SetItemsProcessed(state.iterations() * passesPerBatch);
    state.counters["per_pass_ns"] =
        benchmark::Counter(static_cast<double>(state.iterations() * passesPerBatch),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void PlayfieldDrawFullHouse(benchmark::State& state)
{
    Game game = fullHouse();
    updatePhase(game);
    for (auto _ : state)
        drawPlayfield(game);
}

void TitleDraw(benchmark::State& state)
{
    Game game(1);
    game.colorPulse = 90;
    for (auto _ : state)
        drawTitleScreen(game);
}

// Presenting a drawn frame scaled into a window (or a screen) of the given
// size, the frame where fitting puts it: the cost a pass pays above a flip.
void PresentScaled(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const bool full = state.range(2) != 0;
    const Presentation where = full ? fitFullscreen(width, height) : fitWindow(width, height + desktopMargin, 0);
    const SDL_PixelFormat* f = screen->format;
    SDL_Surface* target = SDL_CreateRGBSurface(SDL_SWSURFACE, where.width, where.height, 32, f->Rmask, f->Gmask,
                                               f->Bmask, f->Amask);
    Game game = fullHouse();
    drawPlayfield(game);
    for (auto _ : state)
        scaleFrame(screen, target, where.frame);
    SDL_FreeSurface(target);
    state.SetLabel(std::to_string(where.frame.w) + " px frame in " + std::to_string(where.width) + " x " +
                   std::to_string(where.height));
}

// Verifying a won mission from its replay: the rules alone, every checksum checked.
void VerifyWonMission(benchmark::State& state)
{
    Replay replay;
    std::string verdict;
    if (!loadReplay(std::string(ZOZEROZ_SOURCE_DIR) + "/tests/replays/won-seed-4.zzr", replay, verdict)) {
        state.SkipWithError(verdict.c_str());
        return;
    }
    for (auto _ : state)
        if (verifyReplay(replay, verdict) != 0)
            state.SkipWithError(verdict.c_str());
    state.SetItemsProcessed(state.iterations() * replay.end.passes);
    passesVerified = replay.end.passes;
}

// The most a board takes in one upload.
const size_t uploadBytes = 1u << 20;

// Verifying the largest replay a board takes: a careless pilot (the autopilot
// without its field) losing ship after ship and beginning again, with aliens
// about, recorded until its file is as large as an upload may be. Every line
// stands for 60 passes at most, so this is bounded by the bytes.
void VerifyLargestUpload(benchmark::State& state)
{
    static Replay replay;
    if (replay.end.passes == 0) {
        Run run(9);
        Recorder recorder;
        recorder.begin(9);
        run.recorder = &recorder;
        Autopilot pilot;
        pilot.usesField = false;
        while (recorder.text().size() < uploadBytes - 4096)
            run.advance(pilot.play(run.game));
        run.advance(keyInput(Action::quit, true, ShipKeys{}));
        recorder.finish(RunEnding::Escape, run.tally);
        std::string error;
        if (!readReplay(recorder.text(), replay, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    std::string verdict;
    for (auto _ : state)
        if (verifyReplay(replay, verdict) != 0)
            state.SkipWithError(verdict.c_str());
    state.SetItemsProcessed(state.iterations() * replay.end.passes);
    state.SetLabel(std::to_string(replay.end.passes) + " passes in " + std::to_string(uploadBytes >> 20) + " MiB, " +
                   std::to_string(replay.end.deaths) + " ships lost");
}

// A replay folder of 500 players' replays, made once: the four golden runs
// over and over, each copy told apart by when it was played, so that every
// file has a hash of its own and is verified on its own.
const std::string& recordsFolder()
{
    static std::string folder;
    if (!folder.empty())
        return folder;
    char pattern[] = "/tmp/zozeroz-bench-records-XXXXXX";
    folder = mkdtemp(pattern);
    const char* names[] = {"won-seed-4", "won-seed-7", "won-seed-10", "deaths-and-pauses"};
    std::string texts[4];
    for (int i = 0; i < 4; ++i) {
        std::FILE* in = std::fopen((std::string(ZOZEROZ_SOURCE_DIR) + "/tests/replays/" + names[i] + ".zzr").c_str(), "rb");
        char buffer[65536];
        for (size_t got; in && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            texts[i].append(buffer, got);
        if (in)
            std::fclose(in);
        texts[i].erase(texts[i].find("pilot autopilot\n"), 16);
    }
    for (int n = 0; n < 500; ++n) {
        std::string text = texts[n % 4];
        char played[64];
        std::snprintf(played, sizeof played, "played 2026-12-%02dT%02d:%02d:00Z\n", 1 + n % 28, n / 60 % 24, n % 60);
        text.insert(text.find('\n', text.find("\nseed ") + 1) + 1, played);
        std::FILE* out = std::fopen((folder + "/mission-" + std::to_string(n) + ".zzr").c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    return folder;
}

// --records on 500 replays: the first time, every file verified; then with
// the index. Timed by the clock on the wall, as it verifies on every core.
// What lies between the title's R and the records screen's first frame,
// with 500 replays in the folder and their index made: the records read,
// the ten fastest listed and the screen drawn.
void RecordsScreenOf500Replays(benchmark::State& state)
{
    const std::string& folder = recordsFolder();
    readRecords(folder);
    Game game(1);
    size_t listed = 0;
    for (auto _ : state) {
        const RecordBook book = readRecords(folder);
        const std::vector<Record> fastest = fastestRecords(book);
        drawMenu(recordsMenu(fastest, false, "2026-12-16"), game);
        listed = fastest.size();
    }
    state.SetLabel(std::to_string(listed) + " listed");
}

void RecordsOf500Replays(benchmark::State& state)
{
    const bool indexed = state.range(0) == 1;
    const std::string& folder = recordsFolder();
    const std::string index = folder + "/" + recordIndexName;
    std::remove(index.c_str());
    if (indexed)
        readRecords(folder);
    size_t records = 0;
    for (auto _ : state) {
        if (!indexed) {
            state.PauseTiming();
            std::remove(index.c_str());
            state.ResumeTiming();
        }
        records = readRecords(folder).records.size();
    }
    state.SetLabel(std::to_string(records) + " records" + (indexed ? ", from the index" : ", every file verified"));
}

// A replay folder holding one player's won mission on seed 4, made once: the
// autopilot's run held on the title for a while (the first wait from 30
// passes that wins), so that it is a player's record and not the demo.
const std::string& ghostFolder()
{
    static std::string folder;
    if (!folder.empty())
        return folder;
    char pattern[] = "/tmp/zozeroz-bench-ghost-XXXXXX";
    folder = mkdtemp(pattern);
    for (int wait = 30;; ++wait) {
        Run run(4);
        const Game& game = run.game;
        Recorder recorder;
        recorder.begin(4);
        run.recorder = &recorder;
        Autopilot pilot;
        while ((!game.missionComplete || game.frameCount % 400 != 0) && game.frameCount < 100000)
            run.advance(game.frameCount < wait ? PassInput{} : pilot.play(game));
        if (!game.missionComplete)
            continue;
        run.advance(keyInput(Action::quit, true, ShipKeys{}));
        recorder.finish(RunEnding::Escape, run.tally);
        std::FILE* out = std::fopen((folder + "/mission.zzr").c_str(), "wb");
        std::fwrite(recorder.text().data(), 1, recorder.text().size(), out);
        std::fclose(out);
        return folder;
    }
}

// The passes of a ghost benchmark's batch, from the title's Enter on.
const int ghostBatch = 600;

// The player's inputs of a ghost benchmark's batch: the autopilot's own run
// on seed 4, from its Enter on the first pass.
std::vector<PassInput> ghostBatchInputs()
{
    std::vector<PassInput> inputs;
    Run flown(4);
    Autopilot pilot;
    for (int pass = 0; pass < ghostBatch; ++pass) {
        inputs.push_back(pilot.play(flown.game));
        flown.advance(inputs.back());
    }
    return inputs;
}

// A drawn pass of the player's game (the autopilot's own run on seed 4, its
// inputs taken beforehand), without (0) and with (1) the ghost of the record
// on seed 4 following it and drawn over it; batches of 600 passes from the
// Enter, the ghost readied anew between them outside the timing.
void PassBesideGhost(benchmark::State& state)
{
    const bool withGhost = state.range(0) == 1;
    const std::string& folder = ghostFolder();
    const RecordBook book = readRecords(folder);
    const std::vector<PassInput> inputs = ghostBatchInputs();
    Ghost ghost;
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Run run(4);
        if (withGhost && !ghost.ready(book, folder, 4)) {
            state.SkipWithError("no ghost on seed 4");
            return;
        }
        state.ResumeTiming();
        for (const PassInput& input : inputs) {
            playSounds(run.advance(input).sounds);
            if (withGhost)
                ghost.follow(run.game);
            drawScreens(run.game);
            if (withGhost)
                ghost.draw(run.game);
            flipScreen(screen);
        }
        shown += ghost.present();
    }
    state.SetItemsProcessed(state.iterations() * ghostBatch);
    state.SetLabel(withGhost ? (shown == state.iterations() ? "with its ghost" : "the ghost went early")
                             : "alone");
}

// The ghost's own part of a pass, follow and draw, beside a player's game in
// its mission: batches of 600 from the player's Enter, readied anew between
// them outside the timing.
void GhostFollowAndDraw(benchmark::State& state)
{
    const std::string& folder = ghostFolder();
    const RecordBook book = readRecords(folder);
    Game mission(4);
    mission.started = true;
    Ghost ghost;
    for (auto _ : state) {
        state.PauseTiming();
        if (!ghost.ready(book, folder, 4)) {
            state.SkipWithError("no ghost on seed 4");
            return;
        }
        state.ResumeTiming();
        for (int pass = 0; pass < ghostBatch; ++pass) {
            mission.report.missionBegun = pass == 0;
            ghost.follow(mission);
            ghost.draw(mission);
        }
    }
    state.SetItemsProcessed(state.iterations() * ghostBatch);
}

// The raced run of the race benchmarks: the autopilot's own run on seed 4,
// another run than the folder's record, so that two ghosts fly.
std::string racedRun()
{
    std::string bytes;
    readReplayBytes(std::string(ZOZEROZ_SOURCE_DIR) + "/tests/replays/won-seed-4.zzr", bytes);
    return bytes;
}

// A drawn pass of the player's game beside a race: the raced run and the
// player's record on seed 4 following it and drawn over it, with the splits;
// batches of 600 passes from the Enter (the player's inputs taken
// beforehand), the race readied anew between them outside the timing.
void PassBesideTwoGhosts(benchmark::State& state)
{
    const std::string& folder = ghostFolder();
    const RecordBook book = readRecords(folder);
    const std::string raced = racedRun();
    const std::vector<PassInput> inputs = ghostBatchInputs();
    int both = 0, splits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Run run(4);
        Race race;
        race.handIn(run.game, 4, raced, "RIVAL");
        race.flyOwnBest(book, folder, 4);
        while (race.primary.prepare(ghostPassesPerFrame) + race.secondary.prepare(ghostPassesPerFrame) > 0) {
        }
        state.ResumeTiming();
        for (const PassInput& input : inputs) {
            playSounds(run.advance(input).sounds);
            race.follow(run.game);
            drawScreens(run.game);
            race.draw(run.game);
            flipScreen(screen);
            splits += race.splits.showing(run.game);
        }
        both += race.primary.present() && race.secondary.present();
    }
    state.SetItemsProcessed(state.iterations() * ghostBatch);
    state.SetLabel(both == state.iterations() && splits > 0 ? "two ghosts and splits" : "a ghost went early");
}

// One frame's piece of a race's readying on the title: ghostPassesPerFrame
// passes of the ghosts' title waits and missions; a race readied anew,
// outside the timing, whenever it is ready.
void RaceReadyingFrame(benchmark::State& state)
{
    const std::string& folder = ghostFolder();
    const RecordBook book = readRecords(folder);
    const std::string raced = racedRun();
    const Game title(4);
    Race race;
    for (auto _ : state) {
        if (!race.primary.present() || (race.primary.ready() && race.secondary.ready())) {
            state.PauseTiming();
            race.handIn(title, 4, raced, "RIVAL");
            race.flyOwnBest(book, folder, 4);
            state.ResumeTiming();
        }
        race.prepare();
    }
    state.SetLabel(std::to_string(ghostPassesPerFrame) + " passes a frame");
}

void Floor(benchmark::State& state)
{
    for (auto _ : state)
        drawSurface(-420, -420, background, screen);
}

// Prints, after the usual table, each draw as a multiple of the floor.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                const std::string name =
                    run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
                const double toNs = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
                cpuNs[name] = run.GetAdjustedCPUTime() * toNs;
                realNs[name] = run.GetAdjustedRealTime() * toNs;
            }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double floor = cpuNs["Floor"];
        if (floor <= 0)
            return;
        std::printf("\nfloor (one full-screen backdrop copy): %.1f us\n", floor / 1000);
        std::printf("update phase, full house: %.2f us a pass (goal: under 2 us)\n",
                    cpuNs["UpdatePhaseFullHouse"] / passesPerBatch / 1000);
        std::printf("playfield draw, full house: %.2f x the floor (goal: within 2 x)\n",
                    cpuNs["PlayfieldDrawFullHouse"] / floor);
        std::printf("title draw: %.2f x the floor (goal: within 3 x)\n", cpuNs["TitleDraw"] / floor);
        std::printf("presenting a scaled frame (goal: under 1 ms a pass): 0.83 x %.2f ms, 2 x %.2f ms, "
                    "fullscreen 1080p %.2f ms\n",
                    cpuNs["PresentScaled/700/700/0"] / 1e6, cpuNs["PresentScaled/1680/1680/0"] / 1e6,
                    cpuNs["PresentScaled/1920/1080/1"] / 1e6);
        const double verifyNs = cpuNs["VerifyWonMission"];
        if (verifyNs > 0)
            std::printf("verify, a won mission of %d passes: %.1f ms, %.2f million passes a second\n", passesVerified,
                        verifyNs / 1e6, passesVerified / verifyNs * 1e3);
        if (realNs["RecordsOf500Replays/0"] > 0)
            std::printf("--records on 500 replays, %u cores: %.0f ms the first time, %.1f ms with its index\n",
                        std::thread::hardware_concurrency(), realNs["RecordsOf500Replays/0"] / 1e6,
                        realNs["RecordsOf500Replays/1"] / 1e6);
        const double alone = cpuNs["PassBesideGhost/0"], beside = cpuNs["PassBesideGhost/1"];
        if (alone > 0 && beside > 0)
            std::printf("a drawn pass: %.1f us alone, %.1f us with its ghost following and drawn "
                        "(%+.1f us, %+.1f%%)\n",
                        alone / ghostBatch / 1000, beside / ghostBatch / 1000, (beside - alone) / ghostBatch / 1000,
                        (beside - alone) / alone * 100);
        if (cpuNs["PassBesideTwoGhosts"] > 0)
            std::printf("a drawn pass with two ghosts and splits: %.1f us\n",
                        cpuNs["PassBesideTwoGhosts"] / ghostBatch / 1000);
        if (cpuNs["RaceReadyingFrame"] > 0)
            std::printf("a frame's piece of readying a race (%d passes): %.0f us (goal: well under 1 ms)\n",
                        ghostPassesPerFrame, cpuNs["RaceReadyingFrame"] / 1000);
        if (cpuNs["GhostFollowAndDraw"] > 0)
            std::printf("the ghost's own part of a pass, follow and draw: %.2f us\n",
                        cpuNs["GhostFollowAndDraw"] / ghostBatch / 1000);
        for (const char* name : {"won-seed-4", "won-seed-7", "won-seed-10", "deaths-and-pauses"}) {
            Replay replay;
            std::string error;
            const std::string path = std::string(ZOZEROZ_SOURCE_DIR) + "/tests/replays/" + name + ".zzr";
            if (loadReplay(path, replay, error))
                std::printf("golden replay %s: %ld bytes, %d passes, %zu events, %zu checksums\n", name,
                            fileSize(path), replay.end.passes, replay.events.size(), replay.checks.size());
        }
    }

private:
    std::map<std::string, double> cpuNs;
    std::map<std::string, double> realNs;
};

}

// The board the benchmarks of the world ask: ZOZEROZ_BENCH_BOARD names it
// (tools/bench-world starts one); null, the benchmark skipped, without one.
const char* benchBoard(benchmark::State& state)
{
    const char* address = std::getenv("ZOZEROZ_BENCH_BOARD");
    if (!address)
        state.SkipWithError("no board: ZOZEROZ_BENCH_BOARD=http://... (tools/bench-world starts one)");
    return address;
}

// The world's list from a board: from the list asked for to the list read,
// looking for the answer once a millisecond, as a frame would once a frame.
void WorldListFromTheBoard(benchmark::State& state)
{
    const char* address = benchBoard(state);
    if (!address)
        return;
    BoardLink link(address);
    World world;
    world.open(&link, "");
    long long now = 0;
    for (auto _ : state) {
        // A minute on, so that each ask goes to the board.
        now += 60000;
        world.fetchList(false, "2026-12-16", now);
        while (world.list(false).state == WorldList::loading) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            world.update();
        }
        if (world.list(false).state != WorldList::fresh)
            state.SkipWithError(world.list(false).problem.c_str());
    }
}

// What a frame spends on the network while a run's replay comes from the
// board: World::update, once a millisecond until the replay is in; the
// longest of them in the counter, in microseconds.
void WorldUpdateWhileAReplayComes(benchmark::State& state)
{
    const char* address = benchBoard(state);
    if (!address)
        return;
    BoardLink link(address);
    World world;
    world.open(&link, "");
    double longest = 0;
    for (auto _ : state) {
        world.fetchReplay(1);
        while (world.replayState() == World::Fetched::loading) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const auto began = std::chrono::steady_clock::now();
            world.update();
            longest = std::max(longest, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began).count());
        }
        if (world.replayState() != World::Fetched::arrived)
            state.SkipWithError(world.replayProblem().c_str());
        world.forgetReplay();
    }
    state.counters["longest_update_us"] = longest;
}

BENCHMARK(UpdatePhaseFullHouse);
BENCHMARK(PlayfieldDrawFullHouse);
BENCHMARK(TitleDraw);
BENCHMARK(PresentScaled)->Args({700, 700, 0})->Args({1680, 1680, 0})->Args({1920, 1080, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(VerifyWonMission)->Unit(benchmark::kMillisecond);
BENCHMARK(VerifyLargestUpload)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PassBesideGhost)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(GhostFollowAndDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(PassBesideTwoGhosts)->Unit(benchmark::kMillisecond);
BENCHMARK(RaceReadyingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(Floor);
BENCHMARK(WorldListFromTheBoard)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WorldUpdateWhileAReplayComes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RecordsScreenOf500Replays)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RecordsOf500Replays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (chdir(ZOZEROZ_SOURCE_DIR) != 0 || !initSystems() || !loadAssets()) {
        std::fprintf(stderr, "bench: the game could not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    releaseAssets();
    return 0;
}
