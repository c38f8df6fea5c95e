#pragma once

#include "aliens/Particle.h"

#include "core/Box.h"
#include "core/Cues.h"

class Chance;
class Player;

// The alien gunship: it rises from the bottom edge, hovers above the middle
// and fires one homing missile at a time.
class MissileShot {
public:
    int width;
    int height;
    double x;
    double y;
    double riseSpeed;
    int missileAge;
    bool missileFlying;
    float missile[4]; // left edge, top edge, horizontal and vertical velocity
    float missileTopSpeed;
    float missileAccel;
    int missileWidth;
    int missileHeight;
    bool dead;
    int hitPoints;
    Box box;
    Box missileBox;

    // Out of play below the bottom-left corner, until it is given its place.
    MissileShot();

    // Out of play, below a random point of the bottom edge: where it waits before it first comes in.
    void waitOffscreen(Chance& chance);
    // Into play from the bottom edge, with three hit points and no missile.
    void spawn(Chance& chance);
    // One pass of climbing or hovering, and of the missile's flight.
    void update(const Player& player, Chance& chance);
    // One touch of the energy field; the third destroys it.
    void hit(Player& player, Chance& chance);
    // Destroyed: out of play, scattering one to three pieces of debris.
    void die(Player& player, Chance& chance);
    // Out of play without a trace, when a mission restarts.
    void kill();
    // Takes the missile out of the sky.
    void clearMissile();
    bool missileActive() const;
    bool isAlive() const;
    double getX() const;
    double getY() const;
};

// The gunship's part of a pass: its spawn rule, its flight, and its body's and
// its missile's contacts with the ship.
void missileShotPass(MissileShot& missileshot, Player& player, Particle (&particle)[particleSlots], Chance& chance,
                     Cues& cues);
