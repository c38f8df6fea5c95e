#pragma once

// The explosions: a fixed pool that every alien's death draws from.
const int particleSlots = 30;

// One explosion animation, shown where an alien was destroyed.
class Particle {
public:
    int x;
    int y;
    int cell;
    bool active;

    Particle();

    // Starts the animation at (x, y) on its first cell.
    void start(int x, int y);
    // One step of the animation: a cell every third pass, then gone after the sixth.
    void animate(int frameCount);
    bool isActive() const;

    // An explosion steps to its next cell on passes that are multiples of this.
    static const int cellPeriod = 3;
};

// Starts an explosion in the first free slot of the pool; none when all are busy.
void startExplosion(Particle (&particle)[particleSlots], int x, int y);

// Steps every active explosion of the pool.
void animateExplosions(Particle (&particle)[particleSlots], int frameCount);
