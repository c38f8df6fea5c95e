/*
 * Plays one armoured chaser. A pass may bring it in, then steers it, then settles its contact with
 * the ship. Under the shield the contact costs the chaser a hit point; without it, and outside the
 * hurt window, it costs the ship damage and a shove. Either way the chaser rebounds. update has to
 * run before the overlap test, since spawn sets the position but not the box.
 */
#include "aliens/DBall.h"

#include "aliens/Contact.h"

#include "aliens/Steering.h"
#include "core/Chance.h"
#include "core/Edge.h"
#include "core/Overlap.h"
#include "player/Player.h"

namespace {

const int arrivalCharge = 50;
const int spawnChance = 800;
const int startingHitPoints = 5;
const int contactDamage = 10;
const int debrisChance = 7;
// Its debris is of kind 7 alone.
const int debrisKind = 7;
// With a single kind, dropDebris makes no draw for the kind.
const int debrisKinds = 1;

}

DBall::DBall()
    : width(28), height(28), hitPoints(startingHitPoints), x(0), y(0), xVel(0), yVel(0), accel(0.1f),
      topSpeed(5.0f), dead(true), box(boxAt(0, 0, width, height))
{
}

void DBall::waitOffscreen(Chance& chance)
{
    const EdgePlace place = edgePlace(width, height, chance);
    x = static_cast<float>(place.x);
    y = static_cast<float>(place.y);
    box = boxAt(static_cast<int>(x), static_cast<int>(y), width, height);
}

void DBall::spawn(Chance& chance)
{
    const EdgePlace place = edgePlace(width, height, chance);
    x = static_cast<float>(place.x);
    y = static_cast<float>(place.y);
    dead = false;
    // A destroyed chaser is left with no hit points; without the refill the next one would die on
    // its first ram.
    hitPoints = startingHitPoints;
}

void DBall::update(const Player& player)
{
    // Both tests of an axis look at the position before this pass's move.
    steerAxis(xVel, x, player.getX(), accel, topSpeed);
    steerAxis(yVel, y, player.getY(), accel, topSpeed);
    x += xVel;
    y += yVel;
    placeBox(box, x, y);
}

void DBall::hit(Player& player, Chance& chance, Cues& cues)
{
    hitPoints -= 1;
    if (hitPoints <= 0)
        die(player, chance, cues);
}

void DBall::die(Player& player, Chance& chance, Cues& cues)
{
    dead = true;
    cues.play(Cue::explosion);
    // The bound is drawn anew before each piece, so one to five pieces fall.
    for (int pieces = 0; pieces < chance.next() % 5 + 1; ++pieces)
        dropDebris(player, box, debrisKind, debrisKinds, chance);
}

void DBall::kill() { dead = true; }

void DBall::rebound()
{
    // A velocity of 4 comes back as -6, beyond the topSpeed of 5.
    xVel = static_cast<float>(-xVel * 1.5);
    yVel = static_cast<float>(-yVel * 1.5);
}

bool DBall::isAlive() const { return !dead; }

float DBall::getX() const { return x; }

float DBall::getY() const { return y; }

float DBall::getXVel() const { return xVel; }

float DBall::getYVel() const { return yVel; }

void dballPass(DBall& dball, Player& player, Particle (&particle)[particleSlots], Chance& chance, Cues& cues)
{
    // The order of the tests matters to the draws: one is made only while the chaser is out of
    // play and the charge is high enough. A chaser that comes in here also moves in this pass.
    if (!dball.isAlive() && player.charge() >= arrivalCharge && chance.next() % spawnChance == 0)
        dball.spawn(chance);
    if (!dball.isAlive())
        return;
    dball.update(player);
    if (player.wreckRoars(cues) || !boxesOverlap(dball.box, player.box))
        return;
    if (player.shieldOn()) {
        cues.play(Cue::bump);
        dball.hit(player, chance, cues);
        // Done even when the ram destroyed it; spawn keeps the velocity, so the next chaser starts
        // out with this one.
        dball.rebound();
        player.knockBack(0, 0);
        if (chance.next() % debrisChance == 0)
            dropDebris(player, dball.box, debrisKind, debrisKinds, chance);
        // It was alive when the pass reached the contact, so being dead here means that this ram
        // did it.
        if (!dball.isAlive())
            startExplosion(particle, static_cast<int>(dball.getX()), static_cast<int>(dball.getY()));
    } else if (!player.isHurt()) {
        player.takeDamage(contactDamage);
        shoveShip(player, Cue::hit, chance, cues);
        dball.rebound();
    }
}
