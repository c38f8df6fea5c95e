#pragma once

// While one lives, ALSA (the sound system SDL opens on Linux) keeps its own
// error messages off standard error: without a sound card it would print
// eight lines of its own before the game's one line saying there is no sound.
// Where ALSA is not there, it does nothing.
class AlsaSilence {
public:
    AlsaSilence();
    ~AlsaSilence();
    AlsaSilence(const AlsaSilence&) = delete;
    AlsaSilence& operator=(const AlsaSilence&) = delete;

private:
    void* library = nullptr;
};
