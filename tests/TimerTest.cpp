/*
 * Checks a timer's start, stop, pause and unpause using real SDL delays. SDL_Delay waits at least
 * the time asked, so those times serve as lower bounds.
 */
#include "window/Timer.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

TEST(Timer, ReadsZeroUntilStartedAndAfterStopping)
{
    Timer timer;
    EXPECT_EQ(0, timer.getTicks());
    EXPECT_FALSE(timer.isStarted());
    timer.start();
    SDL_Delay(5);
    EXPECT_GE(timer.getTicks(), 5);
    timer.stop();
    EXPECT_EQ(0, timer.getTicks());
    EXPECT_FALSE(timer.isStarted());
    EXPECT_FALSE(timer.isPaused());
}

TEST(Timer, PauseFreezesTheFirstReadingAndUnpauseOnlyActsWhenPaused)
{
    Timer timer;
    timer.pause();
    EXPECT_FALSE(timer.isPaused()) << "a timer that never started cannot pause";

    timer.start();
    SDL_Delay(10);
    timer.pause();
    const int frozen = timer.getTicks();
    EXPECT_GE(frozen, 10);
    SDL_Delay(10);
    // A second pause 10 ms later must keep the first reading, not take a new one.
    timer.pause();
    EXPECT_EQ(frozen, timer.getTicks());
    EXPECT_TRUE(timer.isPaused());

    timer.start();
    EXPECT_FALSE(timer.isPaused()) << "starting again ends the pause";
    EXPECT_LT(timer.getTicks(), frozen) << "and counts from 0";

    // Compares the stored start, since getTicks() may advance between two calls.
    const int before = timer.startTicks;
    timer.unpause();
    EXPECT_EQ(before, timer.startTicks) << "unpause on a running timer changes nothing";
}

TEST(Timer, TimeSpentPausedDoesNotCount)
{
    Timer paused, running;
    paused.start();
    running.start();
    const Uint32 before = SDL_GetTicks();
    paused.pause();
    SDL_Delay(40);
    paused.unpause();
    // Measured from before pause() to after unpause(), so it bounds the paused time from above.
    const int pause = static_cast<int>(SDL_GetTicks() - before);
    EXPECT_EQ(0, paused.pausedTicks);
    const int gap = running.getTicks() - paused.getTicks();
    EXPECT_GE(gap, 40);
    // The extra 1 allows for a tick passing between the two getTicks() calls.
    EXPECT_LE(gap, pause + 1) << "the pause is left out, and only the pause";
}

}
