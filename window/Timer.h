#pragma once

// A millisecond stopwatch over SDL's tick counter; the loop uses one to pace its passes.
class Timer {
public:
    int startTicks;
    int pausedTicks;
    bool timerPaused;
    bool timerStarted;

    Timer();

    // Starts counting from 0, ending any pause.
    void start();
    // Stops the watch; it then reads 0.
    void stop();
    // Freezes the reading until unpause.
    void pause();
    // Goes on counting, leaving out the time spent paused.
    void unpause();
    // Milliseconds counted: 0 when stopped, the frozen value while paused.
    int getTicks() const;
    bool isStarted() const;
    bool isPaused() const;
};

// Sleeps out the rest of the pass's frame, timed from the watch's start.
void waitOutFrame(const Timer& fps);
