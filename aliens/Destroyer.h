#pragma once

#include "aliens/Ball.h"
#include "aliens/Particle.h"

#include "core/Box.h"
#include "core/Cues.h"

class Chance;
class Player;

// The alien carrier: it creeps toward the ship a pixel at a time, launches
// balls around itself every ten seconds, and takes ten rams to destroy.
class Destroyer {
public:
    float x;
    float y;
    int width;
    int height;
    int hitPoints;
    int launchTimer;
    bool dead;
    Box box;

    // Out of play at the top-left corner, until it is given its place.
    Destroyer();

    // Out of play, just outside a random edge: where it waits before it first comes in.
    void waitOffscreen(Chance& chance);
    // Into play at a random edge, with full hit points and a fresh launch timer.
    void spawn(Chance& chance);
    // One pass of creeping and of the launch countdown.
    void update(const Player& player, Ball (&ball)[ballSlots], int frameCount, Chance& chance);
    // One ram of the energy field; the tenth destroys it.
    void hit();
    void kill();
    bool isAlive() const;
    float getX() const;
    float getY() const;

    // The carrier creeps a pixel on passes that are multiples of this.
    static const int creepPeriod = 7;
};

// The carrier's part of a pass: its spawn rule, its creep and launches, and
// its contact with the ship.
void destroyerPass(Destroyer& destroyer, Player& player, Ball (&ball)[ballSlots],
                   Particle (&particle)[particleSlots], int frameCount, Chance& chance, Cues& cues);
