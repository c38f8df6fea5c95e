#pragma once

#include "game/Game.h"

// A player at the keyboard who reads the screen: it picks a place to go,
// turns and throttles toward it, and raises the energy field before a contact.
// It plays only through a player's inputs: the keys it holds, and the event
// of a key it presses or lets go.
class Autopilot {
public:
    // A pilot who never raises the field loses ships; the golden replays want one.
    bool usesField = true;

    // The input for the coming pass.
    PassInput play(const Game& game);

    // Lets go of every key, so that nothing stays held into the next game.
    void releaseAll();

    // The arrow keys and Space.
    static const int keyCount = 5;

private:
    bool held[keyCount] = {false, false, false, false, false};

    PassInput press(bool (&want)[keyCount], const Player& p);
};
