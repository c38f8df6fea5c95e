#pragma once

#include "app/Ghost.h"
#include "game/Game.h"

// How long a split shows after the delivery that made it: two seconds.
const int splitPasses = 2 * framesPerSecond;

// A difference in passes as a split shows it, at the game's pace of 16 ms a
// pass to the nearest hundredth: "+1.23" behind, "-0.40" ahead, "+0.00" level.
struct SplitText {
    char text[16];
    // The player is ahead: good news, shown green.
    bool ahead;
};
SplitText splitText(int difference);

// The race against the raced run, delivery by delivery: each rock the ship
// delivers is a split, the player's time to that charge against the ghost's
// time to the same charge, both counted from their own Enter as the
// mission's time counts. The ghost's times are its own game's, studied as it
// was readied. While the ghost flies this mission, each delivery's split
// shows for two seconds in the HUD; a charge the ghost never reached shows
// nothing; and the ending shows the whole mission's difference under its time.
class Splits {
public:
    // After each pass of the player's game, once the ghost has followed it.
    void follow(const Game& game, const Ghost& ghost);

    // Draws the split of the latest delivery while it shows, and in the
    // ending the mission's difference; nothing when no ghost races.
    void draw(const Game& game) const;

    // The split of the latest delivery is showing.
    bool showing(const Game& game) const;

    // The player's time minus the ghost's at the latest split, in passes.
    int latest() const { return difference; }

    // The mission was completed against the ghost: its difference is known.
    bool finished() const { return finishedAhead != noFinish; }
    int finalDifference() const { return finishedAhead; }

private:
    static const int noFinish = -0x7fffffff;
    // The pass that took the player's Enter; the ghost flies this mission.
    int enter = -1;
    bool racing = false;
    int difference = 0;
    // The pass up to which the latest split shows, that pass left out.
    int shownUntil = -1;
    int finishedAhead = noFinish;
};
