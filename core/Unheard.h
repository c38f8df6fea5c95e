#pragma once

// While an Unheard lives, the sounds asked for on its thread are neither
// played nor counted. A game played on the side (a replay verified, the
// autopilot trying a seed, a game run beside the player's) makes no noise
// over the player's and touches nothing of the mixer's, whichever thread it
// runs on and however many run at once.
class Unheard {
public:
    Unheard();
    ~Unheard();
    Unheard(const Unheard&) = delete;
    Unheard& operator=(const Unheard&) = delete;

private:
    bool wasUnheard;
};

// True on a thread where an Unheard lives.
bool soundsUnheard();
