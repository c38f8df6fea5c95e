/*
 * Runs the whole game pass by pass and checks how it moves between title, play, pause, ending and
 * quitting. Tests queue events or set the game's flags directly, run some passes, then read the
 * flags and counters back; a queued event has no effect until a pass takes it. The death tests
 * count passes from the one that first sees the ship without health, as the return to the title
 * depends on the frame count. The last test calls the program's own loop with a screen flip that
 * fails.
 */
#include "Support.h"

#include "app/Display.h"
#include "app/Play.h"

#include <vector>

namespace {

using Flow = GameTest;

TEST_F(Flow, EnterStartsAMissionAndItsPassAlreadyRunsTheUpdate)
{
    // A full charge is noticed by the update phase, so it shows whether that phase ran.
    game.player.collected = fullCharge;
    runPasses(3);
    EXPECT_FALSE(game.started);
    EXPECT_FALSE(game.missionComplete) << "nothing is updated on the title screen";

    pushKeyEvent(SDLK_RETURN);
    runPasses(1);
    EXPECT_TRUE(game.started);
    EXPECT_TRUE(game.missionComplete);
}

enum class State { Title, Playing, Paused, Ending };

// Writes all three flags, so nothing of them is left over from the case before. Paused and Ending
// both count as started; quit and the frame count are not touched.
void enter(Game& game, State state)
{
    game.started = state != State::Title;
    game.paused = state == State::Paused;
    game.missionComplete = state == State::Ending;
}

TEST_F(Flow, EnterAndPActOnlyWhereTheyMeanSomething)
{
    struct Case {
        State state;
        SDLKey key;
        bool startedAfter;
        bool pausedAfter;
    };
    const Case cases[] = {
        {State::Title, SDLK_p, false, false},       // nothing to pause on the title
        {State::Playing, SDLK_RETURN, true, false}, // a mission runs already
        {State::Paused, SDLK_RETURN, true, true},
        {State::Ending, SDLK_RETURN, true, false},
        {State::Playing, SDLK_p, true, true},
        {State::Paused, SDLK_p, true, false},
        {State::Ending, SDLK_p, true, true},        // toggles, though nothing shows it
        {State::Title, SDLK_a, false, false},       // other keys do nothing
    };
    for (const Case& c : cases) {
        enter(game, c.state);
        pushKeyEvent(c.key);
        runPasses(1);
        EXPECT_EQ(c.startedAfter, game.started) << int(c.state) << " key " << c.key;
        EXPECT_EQ(c.pausedAfter, game.paused) << int(c.state) << " key " << c.key;
        EXPECT_FALSE(game.quit);
    }
}

// The window losing the input focus, or being minimised, pauses a mission
// being played, and only that; coming back leaves the game as it is.
TEST_F(Flow, LeavingTheWindowPausesAMissionBeingPlayedAndNothingElse)
{
    struct Change {
        const char* what;
        Uint8 gain, state;
        bool pauses;
    };
    // In SDL's focus events a gain of 0 means something was lost, and the state is a set of bits
    // saying what. Losing the input focus or the active bit pauses, alone or together with others;
    // the mouse bit alone does not.
    const Change changes[] = {
        {"input focus lost", 0, SDL_APPINPUTFOCUS, true},
        {"minimised", 0, SDL_APPACTIVE, true},
        {"minimised, focus and all", 0, SDL_APPACTIVE | SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS, true},
        {"only the mouse left", 0, SDL_APPMOUSEFOCUS, false},
        {"focus back", 1, SDL_APPINPUTFOCUS | SDL_APPACTIVE, false},
    };
    for (const Change& change : changes)
        for (State state : {State::Title, State::Playing, State::Paused, State::Ending}) {
            enter(game, state);
            ASSERT_TRUE(runPass(game, eventInput(PassEvent::focus, ShipKeys{}, change.gain, change.state)));
            // A paused game stays paused whatever the event, even when the focus comes back.
            const bool expected = state == State::Paused || (state == State::Playing && change.pauses);
            EXPECT_EQ(expected, game.paused) << change.what << ", state " << int(state);
            EXPECT_EQ(state != State::Title, game.started) << change.what << ", state " << int(state);
        }
}

TEST_F(Flow, EscapeAndWindowCloseQuitFromEveryStateAfterFinishingThePass)
{
    for (State state : {State::Title, State::Playing, State::Paused, State::Ending})
        for (bool escape : {true, false}) {
            // One game serves all eight combinations, and enter leaves quit as the last one set
            // it.
            game.quit = false;
            enter(game, state);
            if (escape)
                pushKeyEvent(SDLK_ESCAPE);
            else
                pushQuitEvent();
            const int before = game.frameCount;
            runPasses(1);
            EXPECT_TRUE(game.quit) << int(state) << (escape ? " escape" : " close");
            EXPECT_EQ(before + 1, game.frameCount) << "the quitting pass is still counted";
        }
}

TEST_F(Flow, EachPassTakesOneEventSoAKeyWaitsBehindTheQueue)
{
    // The first two passes use up the focus events, which change nothing on the title, so Enter is
    // reached on the third.
    pushFocusEvent(true);
    pushFocusEvent(true);
    pushKeyEvent(SDLK_RETURN);
    runPasses(2);
    EXPECT_FALSE(game.started);
    runPasses(1);
    EXPECT_TRUE(game.started);
}

TEST_F(Flow, TextColourPulsesOnEveryPassWithoutPlayAndHoldsDuringPlay)
{
    // A full round takes 99 passes: 49 up from 3 to 147, one that repeats 147 at the turn, and 49
    // down from 144 to 0. The low end is not repeated, so the hundredth value is 3 again.
    std::vector<int> expected;
    for (int k = 1; k <= 49; ++k)
        expected.push_back(3 * k);
    expected.push_back(147);
    for (int k = 1; k <= 49; ++k)
        expected.push_back(147 - 3 * k);
    expected.push_back(3);

    std::vector<int> seen;
    for (size_t i = 0; i < expected.size(); ++i) {
        runPasses(1);
        seen.push_back(game.colorPulse);
    }
    EXPECT_EQ(expected, seen);

    startMission();
    const int held = game.colorPulse;
    runPasses(10);
    EXPECT_EQ(held, game.colorPulse);

    pushKeyEvent(SDLK_p);
    runPasses(1);
    EXPECT_EQ(held + 3, game.colorPulse) << "a paused pass pulses";
}

TEST_F(Flow, FrameCountCountsEveryPassInEveryState)
{
    runPasses(5);
    startMission();
    pushKeyEvent(SDLK_p);
    runPasses(4);
    // Five passes on the title, one inside startMission, and four more of which the first takes
    // the P.
    EXPECT_EQ(10, game.frameCount);
}

// A ship destroyed during play, and the passes up to the return to the title.
class Death : public GameTest {
protected:
    int deathPass = 0;

    // Leaves the game one pass into the death. The frame count is read before that pass runs, so
    // deathPass is the number of the pass that notices the loss.
    void destroyShip()
    {
        startMission();
        runPasses(30);
        game.player.health = 0.0;
        deathPass = game.frameCount;
        runPasses(1);
    }
};

TEST_F(Death, TheLoopPlaysTheExplosionOnceAndReturnsToTheTitleTwoSecondsLater)
{
    startMission();
    runPasses(30);
    game.player.health = 0.0;
    deathPass = game.frameCount;

    // The steps of destroyShip are written out here so that the sounds of the first pass can be
    // counted apart. Comparing it with the next pass cancels whatever else plays the explosion in
    // both.
    int before = soundPlays(explosion);
    runPasses(1);
    const int firstPassPlays = soundPlays(explosion) - before;
    EXPECT_EQ(deathPass, game.deathStart);

    before = soundPlays(explosion);
    runPasses(1);
    const int laterPassPlays = soundPlays(explosion) - before;
    EXPECT_EQ(laterPassPlays + 1, firstPassPlays) << "the loop adds one explosion of its own, once";

    // Two passes of the death have run, so this makes deathWait in all; the return comes on the
    // pass numbered deathPass + deathWait, one later.
    runPasses(deathWait - 2);
    EXPECT_TRUE(game.started) << "still on the playfield one pass before the wait is over";
    runPasses(1);
    EXPECT_FALSE(game.started);
    EXPECT_EQ(0, game.deathStart);
    EXPECT_EQ(100.0, game.player.health);
    EXPECT_EQ(100.0, game.player.maxHealth);
    EXPECT_EQ(0, game.player.charge());
    EXPECT_EQ(pixelAt(titlescreen, 420, 500), pixelAt(screen, 420, 500)) << "the same pass draws the title";
}

TEST_F(Death, APauseOverTheLastPassDelaysTheReturnInsteadOfStrandingTheWreck)
{
    destroyShip();
    // The return is now 20 passes away, and the 60 paused passes carry the frame count well beyond
    // it. A check for that exact pass number would miss it and leave the wreck on the playfield
    // for good.
    runPasses(deathWait - 20);
    pushKeyEvent(SDLK_p);
    runPasses(60);
    EXPECT_TRUE(game.started);
    pushKeyEvent(SDLK_p);
    runPasses(1);
    EXPECT_FALSE(game.started) << "the first update pass after the pause returns to the title";
}

TEST_F(Death, EveryLaterDeathReturnsToTheTitleAsWell)
{
    for (int life = 0; life < 3; ++life) {
        destroyShip();
        // With the pass inside destroyShip this ends exactly on the pass that returns to the
        // title.
        runPasses(deathWait);
        EXPECT_FALSE(game.started) << "death " << life;
    }
}

TEST_F(Death, AFullChargeWhileDyingStillStartsTheEnding)
{
    destroyShip();
    game.player.collected = fullCharge;
    runPasses(1);
    EXPECT_TRUE(game.missionComplete);
}

TEST_F(Flow, TwoDeliveriesThatStepPastAFullChargeStillCompleteTheMission)
{
    startMission();
    // One above the full charge, so a test for equality would fail here.
    game.player.collected = fullCharge + 1;
    runPasses(1);
    EXPECT_TRUE(game.missionComplete);
}

}

namespace {

int flipsTried = 0;

// Has the signature of SDL_Flip and sets SDL's error text, which the loop's message must then
// repeat.
int failingFlip(SDL_Surface*)
{
    ++flipsTried;
    SDL_SetError("the display went away");
    return -1;
}

TEST(Loop, AScreenFlipThatFailsEndsTheGameWithStatusOne)
{
    releaseAssets();
    // The pointer is shared by the whole test program and must be set back to SDL_Flip, or later
    // flips would fail too.
    flipWindow = failingFlip;
    testing::internal::CaptureStderr();
    const int status = playGame(Options());
    const std::string said = testing::internal::GetCapturedStderr();
    flipWindow = SDL_Flip;
    EXPECT_EQ(1, status);
    EXPECT_EQ("zozeroz: cannot show the frame: SDL_Flip: the display went away\n", said);
    EXPECT_EQ(1, flipsTried) << "at once, on the first pass";
    reloadMediaFrom(sourceRoot);
}

}
