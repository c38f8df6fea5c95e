/*
 * Plays explosions from a fixed pool: startExplosion claims the first idle slot, and
 * animateExplosions steps the busy ones until each frees itself after its last cell.
 */
#include "aliens/Particle.h"

namespace {

const int lastCell = 5;

}

Particle::Particle() : x(0), y(0), cell(0), active(false) {}

void Particle::start(int x, int y)
{
    this->x = x;
    this->y = y;
    cell = 0;
    active = true;
}

void Particle::animate(int frameCount)
{
    // The frame count is not the explosion's own, so its first cell may be cut short.
    if (frameCount % cellPeriod == 0)
        cell += 1;
    if (cell > lastCell)
        active = false;
}

bool Particle::isActive() const { return active; }

void startExplosion(Particle (&particle)[particleSlots], int x, int y)
{
    for (Particle& slot : particle) {
        if (!slot.isActive()) {
            slot.start(x, y);
            return;
        }
    }
}

void animateExplosions(Particle (&particle)[particleSlots], int frameCount)
{
    for (Particle& slot : particle)
        if (slot.isActive())
            slot.animate(frameCount);
}

