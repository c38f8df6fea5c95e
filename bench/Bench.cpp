// What a pass of the game costs: the update phase with every alien in play,
// the playfield and title draws, and the floor they are measured against —
// one full-screen copy of the backdrop, the least that a full redraw costs.
#include "core/Media.h"
#include "game/Game.h"
#include "game/Screens.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// A mission at its busiest: fifteen balls, the gunship with a missile in
// flight, the chaser, the carrier, thirty explosions and a full rubble table
// with one rock on tow. The ship is inside its hurt window, so the contacts
// are tested but do not end the mission.
Game fullHouse()
{
    srand(42);
    Game game;
    started = true;
    paused = false;
    missionComplete = false;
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
    game.missileshot.spawn();
    game.missileshot.y = 388;
    game.missileshot.missileFlying = true;
    game.missileshot.missile[0] = 100;
    game.missileshot.missile[1] = 100;
    game.dball.spawn();
    game.dball.x = 700;
    game.dball.y = 200;
    game.destroyer.spawn();
    game.destroyer.x = 150;
    game.destroyer.y = 300;
    for (int i = 0; i < particleSlots; ++i)
        game.particle[i].start(30 * i, 30 * (i % 9));
    return game;
}

const int passesPerBatch = 16;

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
    Game game;
    game.colorPulse = 90;
    for (auto _ : state)
        drawTitleScreen(game);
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
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                cpuNs[run.run_name.function_name] = run.GetAdjustedCPUTime();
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
    }

private:
    std::map<std::string, double> cpuNs;
};

}

BENCHMARK(UpdatePhaseFullHouse);
BENCHMARK(PlayfieldDrawFullHouse);
BENCHMARK(TitleDraw);
BENCHMARK(Floor);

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
