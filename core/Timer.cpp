#include "core/Timer.h"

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
