#pragma once

#include "aliens/Particle.h"

#include "core/Box.h"
#include "core/Cues.h"

class Chance;
class Player;

// The armoured chaser: it hunts the ship, costs it 10 hit points on contact,
// and takes five rams of the energy field to destroy.
class DBall {
public:
    int width;
    int height;
    int hitPoints;
    float x;
    float y;
    float xVel;
    float yVel;
    float accel;
    float topSpeed;
    bool dead;
    Box box;

    // Out of play at the top-left corner, until it is given its place.
    DBall();

    // Out of play, just outside a random edge: where it waits before it first comes in.
    void waitOffscreen(Chance& chance);
    // Into play at a random edge with five hit points; its velocity stays.
    void spawn(Chance& chance);
    // One pass of chasing the ship's corner.
    void update(const Player& player);
    // One ram of the energy field; the fifth destroys it.
    void hit(Player& player, Chance& chance, Cues& cues);
    // Destroyed: out of play with a bang, scattering one to five pieces of debris.
    void die(Player& player, Chance& chance, Cues& cues);
    // Out of play without a trace, when a mission restarts.
    void kill();
    // Thrown back off the ship, half as fast again.
    void rebound();
    bool isAlive() const;
    float getX() const;
    float getY() const;
    float getXVel() const;
    float getYVel() const;
};

// The chaser's part of a pass: its spawn rule, its chase and its contact with the ship.
void dballPass(DBall& dball, Player& player, Particle (&particle)[particleSlots], Chance& chance, Cues& cues);
