#pragma once

#include "game/Game.h"

// A player at the keyboard who reads the screen: it picks a place to go,
// turns and throttles toward it, and raises the energy field before a contact.
// It plays only through the keys, as a player does.
class Autopilot {
public:
    // Decides the keys for the coming pass and presses or releases them.
    void play(const Game& game);

    // Lets go of every key, so that nothing stays held into the next game.
    static void releaseAll();
};
