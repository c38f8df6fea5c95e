#pragma once

// The game's sounds, as the rules ask for them (their cues); the window
// plays each one from its own file.
enum class Cue { powerup, collect, bump, explosion, hit, laser, earthexploding };
const int cueKinds = 7;

// The sounds one pass asks for, in the order it asks for them. A sound asked
// for again in the same pass is asked for again, not merged: the mixer starts
// each on a channel of its own, so a pass full of contacts sounds fuller.
struct Cues {
    // Far more than a pass can ask for: the most is every rock of the table
    // delivered at once (its chime, and the bonus every tenth), every ball
    // meeting the ship, and each look the aliens take at a wreck.
    static const int capacity = 96;
    Cue cue[capacity];
    int count = 0;

    // Asks for the sound; one past the capacity is dropped, as the mixer
    // drops a sound when all its channels are busy.
    void play(Cue c)
    {
        if (count < capacity)
            cue[count++] = c;
    }

    void clear() { count = 0; }
};
