// A race: the ghost of any run readied from its replay's bytes a piece a
// frame on the title, flying labelled beside the player's own best, and the
// split against it at each delivery; the player's game and replay exactly as
// they would be without it.
#include "Support.h"

#include "app/Race.h"
#include "app/RecordsScreen.h"
#include "app/Splits.h"
#include "game/Autopilot.h"
#include "replay/Playback.h"
#include "replay/Records.h"
#include "window/Screens.h"

#include <climits>
#include <fstream>
#include <sstream>

namespace {

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A golden replay of the tests' folder.
std::string golden(const char* name)
{
    return fileText(std::string(sourceRoot) + "/tests/replays/" + name);
}

RunFacts playedOn(const std::string& moment)
{
    RunFacts facts;
    facts.played = moment;
    return facts;
}

// The frame the screens draw, as a surface of its own.
SDL_Surface* frameOf(const Game& game)
{
    drawScreens(game);
    SDL_Surface* copy = newScreenSurface();
    SDL_BlitSurface(screen, nullptr, copy, nullptr);
    return copy;
}

TEST(Splits, ADifferenceShowsSignedInSecondsAndHundredthsGreenWhenAhead)
{
    struct Case {
        int difference;
        const char* text;
        bool ahead;
    };
    const Case cases[] = {
        {77, "+1.23", false},   // behind: 1.232 s
        {-25, "-0.40", true},   // ahead
        {0, "+0.00", false},    // level
        {1, "+0.02", false},    // a pass is 16 ms, to the nearest hundredth
        {-3750, "-60.00", true}, // a minute ahead
    };
    for (const Case& c : cases) {
        const SplitText shown = splitText(c.difference);
        EXPECT_STREQ(c.text, shown.text) << c.difference;
        EXPECT_EQ(c.ahead, shown.ahead) << c.difference;
    }
}

// A run raced against a copy of itself, from the golden replay: level at
// every delivery and at the end, each split shown for two seconds.
TEST(Splits, ARunRacedAgainstItsOwnCopyIsLevelAtEveryDelivery)
{
    const std::string bytes = golden("won-seed-4.zzr");
    Replay replay;
    std::string error;
    ASSERT_TRUE(readReplay(bytes, replay, error)) << error;
    ::Run run(replay.seed);
    const Game& game = run.game;
    Race race;
    ASSERT_TRUE(race.handIn(game, replay.seed, bytes, "COPY"));
    // Its Enter was its first pass: one frame readies it, and its study goes
    // on a piece a frame ahead of its flight.
    race.prepare();
    ASSERT_TRUE(race.primary.ready());
    EXPECT_EQ(-1, race.primary.missionTime()) << "its mission is studied over several frames";
    Playback playback(replay);
    int splits = 0, lastDelivery = -1;
    std::string error2;
    while (!playback.done(game) && game.frameCount <= replay.mission.pass + 10) {
        race.prepare();
        ASSERT_TRUE(playback.playPass(run, error2)) << error2;
        race.follow(game);
        if (game.report.deliveries > 0) {
            ++splits;
            lastDelivery = game.frameCount;
            EXPECT_TRUE(race.splits.showing(game) || game.missionComplete) << "pass " << game.frameCount;
            EXPECT_EQ(0, race.splits.latest()) << "delivery at charge " << game.player.charge();
        }
        if (!game.missionComplete && lastDelivery >= 0) {
            EXPECT_EQ(game.frameCount < lastDelivery + splitPasses, race.splits.showing(game)) << game.frameCount;
        }
    }
    EXPECT_EQ(replay.mission.time, race.primary.missionTime());
    // Charges no mission reaches have no time: a split there shows nothing.
    EXPECT_EQ(-1, race.primary.timeToCharge(0));
    EXPECT_EQ(-1, race.primary.timeToCharge(fullCharge + 1));
    EXPECT_GE(splits, 10);
    ASSERT_TRUE(race.splits.finished());
    EXPECT_EQ(0, race.splits.finalDifference());
}

// Several replays of seed 4, and a folder whose best record on it is `late`.
class Races : public GameTest {
protected:
    static TempDir* folder;
    static RecordBook* book;
    static std::string soon, late, patient;

    static void SetUpTestSuite()
    {
        soon = wonRun(4, playedOn("2026-12-10T10:00:00Z"), 30);
        late = wonRun(4, playedOn("2026-12-11T11:00:00Z"), 400);
        patient = wonRun(4, playedOn("2026-12-12T12:00:00Z"), 20 * ghostPassesPerFrame);
        folder = new TempDir;
        std::ofstream(folder->path() + "/late.zzr", std::ios::binary) << late;
        book = new RecordBook(readRecords(folder->path()));
    }

    static void TearDownTestSuite()
    {
        delete book;
        delete folder;
    }

    // Readies the race's ghosts frame by frame on a title as long as need be.
    static void readyAll(Race& race)
    {
        for (int frame = 0; frame < 1000 && ((race.primary.present() && !race.primary.ready()) ||
                                             (race.secondary.present() && !race.secondary.ready()));
             ++frame)
            race.prepare();
    }
};

TempDir* Races::folder = nullptr;
RecordBook* Races::book = nullptr;
std::string Races::soon, Races::late, Races::patient;

TEST_F(Races, AGhostIsReadiedAPieceAFrameAndFliesOnlyWhenReadyBeforeTheEnter)
{
    Game title(4);
    Race race;
    ASSERT_TRUE(race.handIn(title, 4, patient, "PATIENT"));
    race.prepare();
    EXPECT_TRUE(race.primary.present());
    EXPECT_FALSE(race.primary.ready()) << "a long title wait takes more than a frame";
    EXPECT_LE(race.primary.ownGame().frameCount, ghostPassesPerFrame);
    readyAll(race);
    EXPECT_TRUE(race.primary.ready()) << "and is played out over enough frames";

    // Not what the bytes hold a ghost of: no replay, no completed mission, another seed.
    Replay cut;
    std::string error;
    ASSERT_TRUE(readReplay(soon, cut, error));
    cut.mission = MissionMark{};
    cut.end.missions = 0;
    struct Case {
        const char* what;
        std::string bytes;
        unsigned seed;
    };
    const Case refused[] = {
        {"no replay", "hello", 4},
        {"no completed mission", replayText(cut), 4},
        {"another seed's run", soon, 5},
    };
    for (const Case& c : refused) {
        Race none;
        EXPECT_FALSE(none.handIn(title, c.seed, c.bytes, "X")) << c.what;
        EXPECT_FALSE(none.primary.present()) << c.what;
    }

    // Handed in while the player's mission runs, or not ready at its Enter: it does not fly.
    Game playing(4);
    giveFirstRock(playing);
    Autopilot pilot;
    Race early, late;
    ASSERT_TRUE(early.handIn(playing, 4, patient, "EARLY"));
    early.prepare();
    while (!playing.started) {
        playPass(playing, pilot.play(playing));
        early.follow(playing);
    }
    EXPECT_FALSE(early.handIn(playing, 4, soon, "LATE")) << "the mission has begun";
    EXPECT_FALSE(early.primary.present()) << "it was not ready at the Enter";
    for (int pass = 0; pass < 300; ++pass) {
        playPass(playing, pilot.play(playing));
        early.prepare();
        early.follow(playing);
    }
    SDL_Surface* frame = frameOf(playing);
    early.draw(playing);
    EXPECT_EQ(0, differingPixels(frame, screen)) << "nothing is drawn of a ghost that does not fly";
    SDL_FreeSurface(frame);
}

TEST_F(Races, TheOwnBestFliesBesideTheRacedRunUnlessItIsThatRun)
{
    Game title(4);
    Race race;
    ASSERT_TRUE(race.handIn(title, 4, soon, "SOON"));
    EXPECT_TRUE(race.flyOwnBest(*book, folder->path(), 4));
    readyAll(race);
    EXPECT_TRUE(race.primary.ready() && race.secondary.ready());

    // The same run raced: its own best is not flown twice, whichever came first.
    Race same;
    ASSERT_TRUE(same.handIn(title, 4, late, "LATE"));
    EXPECT_FALSE(same.flyOwnBest(*book, folder->path(), 4));
    Race after;
    ASSERT_TRUE(after.flyOwnBest(*book, folder->path(), 4));
    ASSERT_TRUE(after.handIn(title, 4, late, "LATE"));
    EXPECT_TRUE(after.primary.present());
    EXPECT_FALSE(after.secondary.present());
}

// A race flown beside the autopilot's game on seed 4, each frame drawn.
struct Flown {
    std::string replay;
    // Frames in which the race drew anything over the screens.
    int framesDrawnOver = 0;
    // Of those, with pixels outside either ghost's hull and the HUD's panel: labels.
    int framesLabelled = 0;
    int splitsShown = 0;
};

// Where the HUD's panel begins, and the splits in it.
const int hudPanelTop = 797;

// The pixels that differ outside these ships' cells, above the HUD's panel.
int differingBesideShips(SDL_Surface* a, SDL_Surface* b, const Player* ships[], int count)
{
    int differing = 0;
    for (int y = 0; y < hudPanelTop; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            bool inShip = false;
            for (int i = 0; i < count; ++i)
                inShip = inShip || (x >= ships[i]->x && x < ships[i]->x + ships[i]->width && y >= ships[i]->y &&
                                    y < ships[i]->y + ships[i]->height);
            differing += !inShip && pixelAt(a, x, y) != pixelAt(b, x, y);
        }
    return differing;
}

Flown flyRace(const std::string* raced, const RecordBook* book, const std::string& folder, int passes)
{
    Flown flown;
    Recording kept(4);
    const Game& game = kept.game();
    Race race;
    if (raced) {
        EXPECT_TRUE(race.handIn(game, 4, *raced, "RIVAL"));
    }
    if (book) {
        EXPECT_TRUE(race.flyOwnBest(*book, folder, 4));
    }
    // The ghosts are readied before the autopilot's Enter, as a player's
    // title wait would let them be.
    for (int frame = 0; frame < 1000; ++frame)
        race.prepare();
    Autopilot pilot;
    for (int pass = 0; pass < passes; ++pass) {
        kept.run.advance(pilot.play(game));
        race.follow(game);
        if (pass % 50 != 0)
            continue;
        SDL_Surface* under = frameOf(game);
        race.draw(game);
        if (differingPixels(under, screen) > 0) {
            ++flown.framesDrawnOver;
            const Player* ships[] = {&race.primary.ownGame().player, &race.secondary.ownGame().player};
            flown.framesLabelled += differingBesideShips(under, screen, ships, 2) > 0;
        }
        flown.splitsShown += race.splits.showing(game);
        SDL_FreeSurface(under);
    }
    flown.replay = kept.recorder.text();
    return flown;
}

TEST_F(Races, ThePlayersReplayIsTheSameWhicheverGhostsFly)
{
    const int passes = 2000;
    const Flown alone = flyRace(nullptr, nullptr, "", passes);
    const Flown one = flyRace(&soon, nullptr, "", passes);
    const Flown two = flyRace(&soon, book, folder->path(), passes);
    const Flown own = flyRace(nullptr, book, folder->path(), passes);
    EXPECT_EQ(0, alone.framesDrawnOver) << "nothing is drawn without a ghost";
    EXPECT_GT(own.framesDrawnOver, 30);
    EXPECT_EQ(0, own.framesLabelled) << "the player's own best alone is drawn with no label, as it always was";
    EXPECT_GT(own.splitsShown, 0) << "the splits race the own best where no run is raced";
    EXPECT_EQ(alone.replay, own.replay);
    EXPECT_GT(one.framesDrawnOver, 30);
    EXPECT_GT(one.framesLabelled, 30) << "each ghost's label is drawn";
    EXPECT_GT(one.splitsShown, 0);
    EXPECT_GT(two.framesDrawnOver, 30);
    EXPECT_EQ(alone.replay, one.replay);
    EXPECT_EQ(alone.replay, two.replay);
}

TEST_F(Races, TwoGhostsAreDrawnEachWithItsLabelAboveIt)
{
    Race race;
    ASSERT_TRUE(race.handIn(game, 1, wonRun(1, playedOn("2026-12-12T12:00:00Z"), 30), "RIVAL"));
    readyAll(race);
    ASSERT_TRUE(race.primary.ready());
    Autopilot pilot;
    auto clear = [](const Player& ship) { return ship.x > 100 && ship.x < 700 && ship.y > 100 && ship.y < 700; };
    const Player& ghostShip = race.primary.ownGame().player;
    while (race.primary.present() &&
           !(game.started && clear(ghostShip) && std::abs(ghostShip.x - game.player.x) > 120 &&
             std::abs(ghostShip.y - game.player.y) > 120)) {
        playPass(game, pilot.play(game));
        race.follow(game);
    }
    ASSERT_TRUE(race.primary.present());
    SDL_Surface* under = frameOf(game);
    race.draw(game);
    // Its label: above the hull, and nowhere else outside it but the HUD's panel, where the splits go.
    const BesideShip beside = differingBesideShip(under, screen, ghostShip, hudPanelTop);
    EXPECT_GT(beside.above, 20);
    EXPECT_EQ(0, beside.elsewhere);
    SDL_FreeSurface(under);
}

TEST_F(Races, TheRecordsFootNamesTheRaceWithinTheScreenWhereARecordIsListed)
{
    Record one;
    one.file = "a.zzr";
    one.time = 9000;
    one.date = "2026-12-16";
    for (bool daily : {false, true}) {
        const Menu listed = recordsMenu({one}, daily, "2026-12-16");
        EXPECT_NE(std::string::npos, listed.foot.find("R RACE")) << daily;
        int w = 0, h = 0;
        ASSERT_EQ(0, TTF_SizeText(font, listed.foot.c_str(), &w, &h));
        EXPECT_LE(w, screenWidth) << listed.foot;
        EXPECT_EQ(std::string::npos, recordsMenu({}, daily, "2026-12-16").foot.find("RACE")) << daily;
    }
}

}
