#pragma once

#include "aliens/Particle.h"

#include "core/Box.h"
#include "core/Cues.h"

class Chance;
class Player;

// Slots 0 to 9 are the regular balls, 10 to 14 the carrier's launches.
const int ballSlots = 15;

// The small alien that steers straight at the ship, overshoots and comes back.
class Ball {
public:
    int width;
    int height;
    float x;
    float y;
    float xVel;
    float yVel;
    float accel;
    float topSpeed;
    bool dead;
    Box box;

    // A dead ball at the top-left corner, until it is given its place.
    Ball();

    // Dead, just outside a random edge: where a ball waits before it first comes in.
    void waitOffscreen(Chance& chance);
    // Brings a regular ball in from a random edge with new steering; its velocity stays.
    void spawn(Chance& chance);
    // Puts a launched ball at (x, y) and brings it to life.
    void placeAt(int x, int y);
    // One pass of steering toward the ship's corner, and of motion.
    void chase(const Player& player);
    // Thrown back off the ship, half as fast again.
    void rebound();
    void kill();
    bool isAlive() const;
    float getX() const;
    float getY() const;
    float getXVel() const;
    float getYVel() const;
};

// Every live ball chases the ship, then meets it: destroyed on the energy
// field, or hurting, pushing and spinning an unshielded ship.
void ballPass(Ball (&ball)[ballSlots], Player& player, Particle (&particle)[particleSlots], Chance& chance,
              Cues& cues);

// Now and then, once the charge has begun, a regular ball comes in.
void spawnBall(Ball (&ball)[ballSlots], const Player& player, Chance& chance);
