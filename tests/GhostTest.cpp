// The ghost of the player's best run: readied from the records of the seed,
// flying its recorded mission pass for pass beside the player's, drawn
// see-through, and leaving the player's game exactly as it would be without it.
#include "Support.h"

#include "app/Ghost.h"
#include "game/Autopilot.h"
#include "window/Screens.h"
#include "replay/Checksum.h"
#include "replay/Playback.h"
#include "replay/Recorder.h"
#include "replay/Records.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

void writeWhole(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

RunFacts playedOn(const std::string& moment)
{
    RunFacts facts;
    facts.played = moment;
    return facts;
}

// A replay's completed mission, from its mission line.
MissionMark missionOf(const std::string& text)
{
    Replay replay;
    std::string error;
    EXPECT_TRUE(readReplay(text, replay, error)) << error;
    return replay.mission;
}

// The pass that took the Enter of a replay's completed mission.
int enterOf(const std::string& text)
{
    const MissionMark mission = missionOf(text);
    return mission.pass - mission.time + 1;
}

// A player's run that loses its first mission and wins a later one: a pilot
// who never raises the field flies until the ship is lost, then the careful
// one takes over from the title, a while later, until the ending has shown.
std::string lostThenWon(unsigned seed)
{
    Recording kept(seed, playedOn("2026-12-13T13:00:00Z"));
    const Game& game = kept.game();
    Autopilot careless, careful;
    careless.usesField = false;
    bool lost = false;
    int lostAt = 0;
    for (int pass = 0; (!game.missionComplete || pass % 400 != 0) && pass < 200000; ++pass) {
        PassInput input = {};
        if (!lost)
            input = careless.play(game);
        else if (pass - lostAt >= 45)
            input = careful.play(game);
        kept.run.advance(input);
        if (game.report.backToTitle && !lost) {
            lost = true;
            lostAt = pass;
        }
    }
    EXPECT_TRUE(lost && game.missionComplete);
    return kept.finishWithEscape();
}

// Where a ship is, as the ghost must show it.
struct ShipPlace {
    double x, y;
    int heading;
    bool operator==(const ShipPlace& o) const { return x == o.x && y == o.y && heading == o.heading; }
};

ShipPlace placeOf(const Player& p)
{
    return {p.x, p.y, p.heading};
}

// The recorded ship of a replay, after each pass of its completed mission
// from the one that took its Enter.
std::vector<ShipPlace> missionTrack(const std::string& text)
{
    Replay replay;
    std::string error;
    EXPECT_TRUE(readReplay(text, replay, error)) << error;
    Playback playback(replay);
    Run run(replay.seed);
    const Game& game = run.game;
    std::vector<ShipPlace> track;
    const int enter = replay.mission.pass - replay.mission.time + 1;
    while (game.frameCount <= replay.mission.pass) {
        run.advance(playback.input(game));
        if (game.frameCount > enter)
            track.push_back(placeOf(game.player));
    }
    return track;
}

// A folder with two records on seed 4 (the player waited on the title a
// different while before each) and one on seed 7 won after a lost mission,
// made and read once.
class Ghosts : public ::testing::Test {
protected:
    static TempDir* folder;
    static RecordBook* book;
    static std::string soon, late, comeback;

    static void SetUpTestSuite()
    {
        folder = new TempDir;
        soon = wonRun(4, playedOn("2026-12-10T10:00:00Z"), 30);
        late = wonRun(4, playedOn("2026-12-11T11:00:00Z"), 400);
        comeback = lostThenWon(7);
        writeWhole(folder->path() + "/soon.zzr", soon);
        writeWhole(folder->path() + "/late.zzr", late);
        writeWhole(folder->path() + "/comeback.zzr", comeback);
        book = new RecordBook(readRecords(folder->path()));
    }

    static void TearDownTestSuite()
    {
        delete book;
        delete folder;
    }

    // The faster of the two runs on seed 4.
    static const std::string& fastest()
    {
        return missionOf(late).time < missionOf(soon).time ? late : soon;
    }
};

TempDir* Ghosts::folder = nullptr;
RecordBook* Ghosts::book = nullptr;
std::string Ghosts::soon, Ghosts::late, Ghosts::comeback;

TEST_F(Ghosts, AGhostIsReadiedOnASeedWithARecordAtItsFastestRunsEnter)
{
    ASSERT_EQ(3u, book->records.size());
    struct Case {
        const char* what;
        unsigned seed;
        const std::string* run;
    };
    const Case cases[] = {
        {"the faster of two records", 4, &fastest()},
        {"a record won after a lost mission", 7, &comeback},
        {"no record on the seed", 5, nullptr},
    };
    for (const Case& c : cases) {
        Ghost ghost;
        EXPECT_EQ(c.run != nullptr, ghost.ready(*book, folder->path(), c.seed)) << c.what;
        EXPECT_EQ(c.run != nullptr, ghost.present()) << c.what;
        if (!c.run)
            continue;
        // Its title wait is played, up to the pass that takes its Enter.
        EXPECT_EQ(enterOf(*c.run), ghost.ownGame().frameCount) << c.what;
        EXPECT_FALSE(ghost.ownGame().started) << c.what;
    }
    EXPECT_GT(enterOf(comeback), 1000) << "the comeback's first mission was lost, not won";
    EXPECT_NE(enterOf(soon), enterOf(late));
}

TEST_F(Ghosts, NoGhostWhereTheRecordsReplayIsGoneOrNoLongerHoldsIt)
{
    Ghost ghost;
    TempDir empty;
    EXPECT_FALSE(ghost.ready(readRecords(empty.path()), empty.path(), 4));
    EXPECT_FALSE(ghost.ready(*book, "", 4));

    TempDir changing;
    writeWhole(changing.path() + "/run.zzr", fastest());
    const RecordBook known = readRecords(changing.path());
    ASSERT_TRUE(ghost.ready(known, changing.path(), 4));
    // Another run on the same seed in the record's file: not the run the book knows.
    writeWhole(changing.path() + "/run.zzr", &fastest() == &soon ? late : soon);
    EXPECT_FALSE(ghost.ready(known, changing.path(), 4));
    EXPECT_FALSE(ghost.present());
    std::remove((changing.path() + "/run.zzr").c_str());
    EXPECT_FALSE(ghost.ready(known, changing.path(), 4));
}

// The ghost's ship at the k-th pass of the player's mission is where the
// recorded ship was at the k-th pass of its own, whenever each began.
TEST_F(Ghosts, TheGhostFliesWhereItsRunFlewAtTheSamePassOfItsMission)
{
    struct Case {
        const char* what;
        unsigned seed;
        const std::string* record;
        // The player's run: the record itself replayed, or the autopilot, Enter at once.
        const std::string* replayed;
    };
    const Case cases[] = {
        {"the record's own run replayed", 4, &fastest(), &fastest()},
        {"another run, begun at another pass", 4, &fastest(), nullptr},
        {"a record won after a lost mission", 7, &comeback, nullptr},
    };
    for (const Case& c : cases) {
        const std::vector<ShipPlace> track = missionTrack(*c.record);
        Ghost ghost;
        ASSERT_TRUE(ghost.ready(*book, folder->path(), c.seed)) << c.what;
        Replay replay;
        std::string error;
        if (c.replayed) {
            ASSERT_TRUE(readReplay(*c.replayed, replay, error)) << error;
        }
        Playback playback(replay);
        ::Run run(c.seed);
        Game& game = run.game;
        Autopilot pilot;
        int enteredAt = -1, compared = 0, differing = 0;
        while (ghost.present() && game.frameCount < 100000) {
            const int pass = game.frameCount;
            run.advance(c.replayed ? playback.input(game) : pilot.play(game));
            ghost.follow(game);
            if (game.started && enteredAt < 0)
                enteredAt = pass;
            if (!ghost.present() || enteredAt < 0)
                continue;
            const size_t k = static_cast<size_t>(pass - enteredAt);
            ASSERT_LT(k, track.size()) << c.what;
            const ShipPlace ghostShip = placeOf(ghost.ownGame().player);
            if (!(ghostShip == track[k]) && differing++ == 0)
                ADD_FAILURE() << c.what << ": at pass " << k << " of the mission the ghost is at " << ghostShip.x
                              << ", " << ghostShip.y << " heading " << ghostShip.heading << ", its run was at "
                              << track[k].x << ", " << track[k].y << " heading " << track[k].heading;
            if (c.replayed) {
                EXPECT_TRUE(ghostShip == placeOf(game.player)) << c.what << ": pass " << pass;
            }
            ++compared;
        }
        EXPECT_EQ(0, differing) << c.what;
        EXPECT_GT(compared, 2000) << c.what;
        if (c.replayed) {
            // Side by side to the pass before the one that completes both missions.
            EXPECT_EQ(static_cast<int>(track.size()) - 1, compared) << c.what;
            EXPECT_TRUE(game.missionComplete) << c.what;
        } else {
            EXPECT_NE(enterOf(*c.record), enteredAt) << c.what;
        }
    }
}

TEST_F(Ghosts, TheGhostGoesWhenThePlayersMissionIsLostAndDoesNotComeBack)
{
    Ghost ghost;
    ASSERT_TRUE(ghost.ready(*book, folder->path(), 4));
    Game game(4);
    giveFirstRock(game);
    Autopilot careless;
    careless.usesField = false;
    bool lost = false;
    int ghostPassAtLoss = 0;
    while (!lost && game.frameCount < 100000) {
        const bool wasStarted = game.started;
        playPass(game, careless.play(game));
        ghost.follow(game);
        lost = wasStarted && !game.started;
        ASSERT_EQ(!lost, ghost.present()) << "pass " << game.frameCount;
        ghostPassAtLoss = ghost.ownGame().frameCount;
    }
    ASSERT_TRUE(lost);
    // The next mission begins and runs without it.
    for (int pass = 0; pass < 300; ++pass) {
        playPass(game, careless.play(game));
        ghost.follow(game);
    }
    ASSERT_TRUE(game.started);
    EXPECT_FALSE(ghost.present());
    EXPECT_EQ(ghostPassAtLoss, ghost.ownGame().frameCount);
    drawScreens(game);
    SDL_Surface* without = newScreenSurface();
    SDL_BlitSurface(screen, nullptr, without, nullptr);
    ghost.draw(game);
    EXPECT_EQ(0, differingPixels(without, screen));
    SDL_FreeSurface(without);
}

const Rgb cyan = {0, 255, 255};

// The pixels of a ship's cell, its colour key left out, that the frame does not show as they are on the sheet.
int opaqueMismatches(SDL_Surface* frame, const Player& ship)
{
    const SDL_Rect cell = spriteShip(ship.heading);
    int wrong = 0;
    for (int row = 0; row < cell.h; ++row)
        for (int col = 0; col < cell.w; ++col) {
            const Rgb sheet = pixelAt(sprites, cell.x + col, cell.y + row);
            const Rgb shown = pixelAt(frame, static_cast<int>(ship.x) + col, static_cast<int>(ship.y) + row);
            wrong += sheet != cyan && sheet != shown;
        }
    return wrong;
}

// The player's game with the autopilot at the keys, Enter at once, beside a
// ghost of the fastest run on seed 4.
class GhostDrawing : public Ghosts {
protected:
    Game game{4};
    Autopilot pilot;
    Ghost ghost;

    void SetUp() override
    {
        giveFirstRock(game);
        ASSERT_TRUE(ghost.ready(*book, folder->path(), 4));
    }

    void pass()
    {
        playPass(game, pilot.play(game));
        ghost.follow(game);
    }

    // The frame the screens draw, as a surface of its own.
    static SDL_Surface* frameOf(Game& game)
    {
        drawScreens(game);
        SDL_Surface* copy = newScreenSurface();
        SDL_BlitSurface(screen, nullptr, copy, nullptr);
        return copy;
    }
};

// Over the frame, the ghost's hull: each of its pixels between the playfield
// under it and the opaque ship, its colour key still clear, nothing else
// touched, and the sheet opaque again for the next frame.
TEST_F(GhostDrawing, TheGhostsShipIsBlendedHalfwayOverThePlayfield)
{
    const Player& ghostShip = ghost.ownGame().player;
    // Two ships clear of each other and of the HUD round the playfield's edges.
    auto clear = [](const Player& ship) { return ship.x > 100 && ship.x < 700 && ship.y > 100 && ship.y < 700; };
    auto apart = [&] {
        return (std::abs(ghostShip.x - game.player.x) > 60 || std::abs(ghostShip.y - game.player.y) > 60) &&
               clear(ghostShip) && clear(game.player);
    };
    while (ghost.present() && !(game.started && ghost.ownGame().started && apart()))
        pass();
    ASSERT_TRUE(ghost.present());
    SDL_Surface* under = frameOf(game);
    EXPECT_EQ(0, opaqueMismatches(under, game.player)) << "the player's ship is drawn opaque";
    ghost.draw(game);

    const SDL_Rect cell = spriteShip(ghostShip.heading);
    const int left = static_cast<int>(ghostShip.x), top = static_cast<int>(ghostShip.y);
    int blended = 0, outOfBetween = 0, keyDrawn = 0;
    for (int row = 0; row < cell.h; ++row)
        for (int col = 0; col < cell.w; ++col) {
            const Rgb ship = pixelAt(sprites, cell.x + col, cell.y + row);
            const Rgb below = pixelAt(under, left + col, top + row);
            const Rgb shown = pixelAt(screen, left + col, top + row);
            if (ship == cyan) {
                keyDrawn += shown != below;
                continue;
            }
            auto between = [](int a, int b, int v) { return v >= std::min(a, b) - 1 && v <= std::max(a, b) + 1; };
            if (!between(below.r, ship.r, shown.r) || !between(below.g, ship.g, shown.g) ||
                !between(below.b, ship.b, shown.b))
                ++outOfBetween;
            blended += shown != below && shown != ship;
        }
    EXPECT_EQ(0, outOfBetween);
    EXPECT_EQ(0, keyDrawn);
    EXPECT_GT(blended, 100) << "of the hull's " << cell.w * cell.h << " pixels";
    // Outside its hull the ghost draws its label alone: just above the ship, across its middle.
    const BesideShip beside = differingBesideShip(under, screen, ghostShip);
    EXPECT_EQ(0, beside.elsewhere) << "the ghost draws its hull and its label alone";
    EXPECT_GT(beside.above, 20) << "its label, " << ownBestLabel;

    SDL_Surface* after = frameOf(game);
    EXPECT_EQ(0, differingPixels(under, after)) << "the player's frame is drawn as before";
    SDL_FreeSurface(after);
    SDL_FreeSurface(under);
}

TEST_F(GhostDrawing, NothingIsDrawnOnTheTitleOrWithoutAGhost)
{
    // On the title the ghost waits for the player's Enter.
    SDL_Surface* title = frameOf(game);
    ghost.draw(game);
    EXPECT_EQ(0, differingPixels(title, screen)) << "on the title";
    SDL_FreeSurface(title);

    // A mission on a seed without a record: no ghost, however far it flies.
    Game unrecorded(5);
    giveFirstRock(unrecorded);
    Ghost none;
    EXPECT_FALSE(none.ready(*book, folder->path(), 5));
    for (int p = 0; p < 300; ++p) {
        playPass(unrecorded, pilot.play(unrecorded));
        none.follow(unrecorded);
    }
    ASSERT_TRUE(unrecorded.started);
    SDL_Surface* mission = frameOf(unrecorded);
    none.draw(unrecorded);
    EXPECT_EQ(0, differingPixels(mission, screen)) << "in a mission without a ghost";
    SDL_FreeSurface(mission);
}

// A drawn pass of the player's game, with or without the ghost.
struct PassesSeen {
    std::vector<Checksum> sums;
    std::string replay;
    std::vector<int> sounds;
    int ghostShown = 0;
};

PassesSeen playDrawn(const RecordBook* book, const std::string& folder, int passes)
{
    PassesSeen seen;
    Recording kept(4);
    const Game& game = kept.game();
    Ghost ghost;
    if (book) {
        EXPECT_TRUE(ghost.ready(*book, folder, 4));
    }
    const Recorder& recorder = kept.recorder;
    Autopilot pilot;
    std::vector<int> before;
    for (const SoundFile& s : soundFiles)
        before.push_back(soundPlays(*s.chunk));
    for (int pass = 0; pass < passes; ++pass) {
        playSounds(kept.run.advance(pilot.play(game)).sounds);
        ghost.follow(game);
        drawScreens(game);
        ghost.draw(game);
        seen.ghostShown += ghost.present() && game.started;
        EXPECT_NE(-1, flipScreen(screen));
        seen.sums.push_back(checksumOf(game));
    }
    for (int i = 0; i < soundFileCount; ++i)
        seen.sounds.push_back(soundPlays(*soundFiles[i].chunk) - before[i]);
    seen.replay = recorder.text();
    return seen;
}

TEST_F(Ghosts, ThePlayersGameAndItsReplayAreTheSameWithAGhostOrWithout)
{
    const int passes = 1500;
    const PassesSeen alone = playDrawn(nullptr, "", passes);
    const PassesSeen beside = playDrawn(book, folder->path(), passes);
    EXPECT_EQ(0, alone.ghostShown);
    EXPECT_GT(beside.ghostShown, passes - 100);
    ASSERT_EQ(alone.sums.size(), beside.sums.size());
    for (size_t i = 0; i < alone.sums.size(); ++i)
        for (int part = 0; part < checksumParts; ++part)
            ASSERT_EQ(alone.sums[i].part[part], beside.sums[i].part[part]) << checksumPartName(part) << ", pass " << i;
    EXPECT_EQ(alone.sounds, beside.sounds) << "the ghost is not heard";
    EXPECT_EQ(alone.replay, beside.replay);
}

}
