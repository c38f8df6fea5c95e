#pragma once

#include "core/Box.h"
#include "core/Cues.h"

class Chance;

// One rock or piece of alien debris in the ship's rubble table; kind 0 marks a free slot.
struct Rubble {
    int x;
    int y;
    int kind;
};

// The keys the ship reads, as they were held when it sampled them.
struct ShipKeys {
    bool up;
    bool down;
    bool left;
    bool right;
    bool space;
};

// The ship the player flies, with its rubble table, which is also the laser's charge.
class Player {
public:
    static const int rubbleSlots = 32;

    int width;
    int height;
    int heading;
    double x;
    double y;
    double speed;
    double topSpeed;
    double accel;
    double xVel;
    double yVel;
    double targetXVel;
    double targetYVel;
    double energy;
    double health;
    double maxHealth;
    double maxEnergy;
    double energyDrain;
    double energyRegen;
    int deathFrame;
    int spinSteps;
    int animCounter;
    int hurtTimer;
    Rubble rubble[rubbleSlots];
    int collecting;
    int rubbleWidth;
    int rubbleHeight;
    int collected;
    bool up;
    bool down;
    bool right;
    bool left;
    bool shieldActive;
    bool shieldReady;
    bool spinning;
    bool dead;
    bool controlsEnabled;
    bool hurt;
    Box box;

    // A new ship at (x, y) with 200 of 200 hit points and an empty rubble table.
    Player(double x, double y);

    // The ship as new at (x, y), but with 100 of 100 hit points: a mission restarted after a loss.
    void reset(double x, double y);

    // Takes the arrow keys and Space as sampled, on passes that took an input event.
    void handleInput(const ShipKeys& keys);

    // Pushes the ship off: its velocity, less (dx, dy), reversed.
    void knockBack(int dx, int dy);

    // Sends the ship tumbling: twenty eighth-turns, then a random heading.
    void startSpin();

    // Costs the hull n hit points and opens the hurt window.
    void takeDamage(int n);

    // One pass of the ship: its rubble, then its flight, drawing from the
    // game's chance and asking for its sounds.
    void update(int frameCount, Chance& chance, Cues& cues);

    // Puts a rock or a piece of debris into the first free slot; dropped when the table is full.
    void addRubble(int x, int y, int kind);

    // The top-left corner, which the aliens steer at and the backdrop follows.
    double getX() const;
    double getY() const;

    // The energy field is on: contacts hurt the aliens instead of the ship.
    bool shieldOn() const;

    // Inside the hurt window that follows damage, when contacts do no further harm.
    bool isHurt() const;

    // Rocks delivered so far: the laser's charge.
    int charge() const;

    // True when the hull is gone.
    bool isDead() const;

    // The same question as the rules ask it of a ship in play: each time the
    // hull is found gone, the wreck's explosion starts again. The ship asks it
    // once a pass and every alien that meets it asks again, so a lost ship
    // roars on several of the mixer's channels at once.
    bool wreckRoars(Cues& cues) const;

    // The heading the ship is drawn at: a wreck's picture is its explosion,
    // whatever its heading.
    int headingDrawn() const;

    // Turning, speed changes, spin steps and the shimmer come on passes that
    // are multiples of these: the ship's share of the rules' periods.
    static const int steeringPeriod = 7;
    static const int spinPeriod = 3;
    static const int animationPeriod = 5;
    static const int driftPeriod = 20;

private:
    void updateRubble(int frameCount, Chance& chance, Cues& cues);
    void deliverRubble(Rubble& rock, Cues& cues);
    void updateFlight(int frameCount, Chance& chance, Cues& cues);
    void bounceOffWalls(Cues& cues);
};
