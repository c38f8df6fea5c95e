#include "window/Timer.h"

#include "core/Constants.h"

#include <SDL.h>
#include <cstdint>

namespace {

// Differences are taken in unsigned 32-bit arithmetic so that a reading stays
// right across the wrap of SDL's counter, then read as a signed value.
int ticksSince(int startTicks)
{
    return static_cast<int>(SDL_GetTicks() - static_cast<uint32_t>(startTicks));
}

}

Timer::Timer() : startTicks(0), pausedTicks(0), timerPaused(false), timerStarted(false) {}

void Timer::start()
{
    timerStarted = true;
    timerPaused = false;
    startTicks = static_cast<int>(SDL_GetTicks());
}

void Timer::stop()
{
    timerStarted = false;
    timerPaused = false;
}

void Timer::pause()
{
    if (timerStarted && !timerPaused) {
        timerPaused = true;
        pausedTicks = ticksSince(startTicks);
    }
}

void Timer::unpause()
{
    if (timerPaused) {
        timerPaused = false;
        startTicks = static_cast<int>(SDL_GetTicks() - static_cast<uint32_t>(pausedTicks));
        pausedTicks = 0;
    }
}

int Timer::getTicks() const
{
    if (!timerStarted)
        return 0;
    if (timerPaused)
        return pausedTicks;
    return ticksSince(startTicks);
}

bool Timer::isStarted() const { return timerStarted; }

bool Timer::isPaused() const { return timerPaused; }

void waitOutFrame(const Timer& fps)
{
    // Read once: a second reading could pass the frame's end and ask for a negative sleep.
    const int frameMs = 1000 / framesPerSecond;
    const int elapsed = fps.getTicks();
    // A pass that took its whole frame still sleeps for no time at all: where
    // the game runs in a browser, that is where the page gets its turn.
    SDL_Delay(static_cast<Uint32>(elapsed < frameMs ? frameMs - elapsed : 0));
}
