#include "aliens/Destroyer.h"

#include "aliens/Contact.h"

#include "core/Chance.h"
#include "core/Constants.h"
#include "core/Edge.h"
#include "core/Overlap.h"
#include "player/Player.h"

namespace {

const int arrivalCharge = 75;
const int spawnChance = 1000;
const int startingHitPoints = 10;
const int launchPeriod = 600;
const int debrisChance = 6;
// Its debris is of kind 5 or 6.
const int debrisKind = 5;
const int debrisKinds = 2;

}

Destroyer::Destroyer()
    : x(0), y(0), width(40), height(40), hitPoints(startingHitPoints), launchTimer(launchPeriod), dead(true),
      box(boxAt(0, 0, width, height))
{
}

void Destroyer::waitOffscreen(Chance& chance)
{
    const EdgePlace place = edgePlace(width, height, chance);
    x = static_cast<float>(place.x);
    y = static_cast<float>(place.y);
    box = boxAt(static_cast<int>(x), static_cast<int>(y), width, height);
}

void Destroyer::spawn(Chance& chance)
{
    *this = Destroyer();
    waitOffscreen(chance);
    dead = false;
}

void Destroyer::update(const Player& player, Ball (&ball)[ballSlots], int frameCount, Chance& chance)
{
    if (frameCount % creepPeriod == 0) {
        // The second test sees the first's move, so the carrier settles on the
        // whole pixel at or just left of (or above) the ship's corner.
        const double px = player.getX();
        const double py = player.getY();
        if (px > x)
            x += 1;
        if (px < x)
            x -= 1;
        if (py > y)
            y += 1;
        if (py < y)
            y -= 1;
    }
    placeBox(box, x, y);

    launchTimer -= 1;
    if (launchTimer != 0)
        return;
    launchTimer = launchPeriod;
    // Each dead launch slot gets a ball somewhere in a square centred on the carrier's corner.
    for (int i = regularBalls; i < ballSlots; ++i) {
        if (ball[i].isAlive())
            continue;
        const int launchX = static_cast<int>(x - width / 2 + chance.next() % width);
        const int launchY = static_cast<int>(y - height / 2 + chance.next() % height);
        ball[i].placeAt(launchX, launchY);
    }
}

void Destroyer::hit()
{
    hitPoints -= 1;
    if (hitPoints <= 0)
        kill();
}

void Destroyer::kill() { dead = true; }

bool Destroyer::isAlive() const { return !dead; }

float Destroyer::getX() const { return x; }

float Destroyer::getY() const { return y; }

void destroyerPass(Destroyer& destroyer, Player& player, Ball (&ball)[ballSlots],
                   Particle (&particle)[particleSlots], int frameCount, Chance& chance, Cues& cues)
{
    if (!destroyer.isAlive() && player.charge() >= arrivalCharge && chance.next() % spawnChance == 0)
        destroyer.spawn(chance);
    if (!destroyer.isAlive())
        return;
    destroyer.update(player, ball, frameCount, chance);
    if (player.wreckRoars(cues) || !boxesOverlap(destroyer.box, player.box))
        return;
    if (player.shieldOn()) {
        cues.play(Cue::bump);
        destroyer.hit();
        player.knockBack(0, 0);
        // The carrier moves a whole pixel at a time, so its box is its position.
        if (chance.next() % debrisChance == 0)
            dropDebris(player, destroyer.box, debrisKind, debrisKinds, chance);
        if (!destroyer.isAlive())
            startExplosion(particle, static_cast<int>(destroyer.getX()), static_cast<int>(destroyer.getY()));
    } else {
        // It never hurts the ship: it shoves it aside and sets it spinning.
        shoveShip(player, Cue::bump, chance, cues);
    }
}
