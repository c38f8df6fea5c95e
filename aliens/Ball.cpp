/*
 * Runs the pool of small chasers. spawnBall wakes a dead regular slot, and ballPass steers each
 * live ball and then settles its contact with the ship. The chase has to come before the contact,
 * because it moves the box that the overlap test reads, and neither spawn nor placeAt does. Death
 * is only a flag: a ball's position and velocity stay in its slot and carry into its next life.
 */
#include "aliens/Ball.h"

#include "aliens/Steering.h"
#include "core/Chance.h"
#include "core/Constants.h"
#include "core/Edge.h"
#include "core/Overlap.h"
#include "player/Player.h"

namespace {

const int ballDamage = 3;
// One in N: it comes up when a draw is divisible by N, so about one shield kill in five leaves
// debris.
const int debrisChance = 5;
const int debrisKind = 5;
const int spawnChance = 400;

}

Ball::Ball()
    : width(14), height(14), x(0), y(0), xVel(0), yVel(0), accel(0.25f), topSpeed(4.0f), dead(true),
      box(boxAt(0, 0, width, height))
{
}

void Ball::waitOffscreen(Chance& chance)
{
    const EdgePlace place = edgePlace(width, height, chance);
    x = static_cast<float>(place.x);
    y = static_cast<float>(place.y);
    box = boxAt(static_cast<int>(x), static_cast<int>(y), width, height);
}

void Ball::spawn(Chance& chance)
{
    const EdgePlace place = edgePlace(width, height, chance);
    x = static_cast<float>(place.x);
    y = static_cast<float>(place.y);
    // The remainder is 0 or 1, so accel comes out as 0.16 or 0.17; the next draw makes topSpeed 3,
    // 4 or 5.
    accel = static_cast<float>(0.15 + (chance.next() % 2 + 1) / 100.0);
    topSpeed = static_cast<float>(chance.next() % 3 + 3);
    dead = false;
}

void Ball::placeAt(int x, int y)
{
    // Velocity, accel and topSpeed are left as the slot last had them.
    this->x = static_cast<float>(x);
    this->y = static_cast<float>(y);
    dead = false;
}

void Ball::chase(const Player& player)
{
    // A ball thrown faster than its limit keeps that speed toward the ship.
    steerAxis(xVel, x, player.getX(), accel, topSpeed);
    steerAxis(yVel, y, player.getY(), accel, topSpeed);
    x += xVel;
    y += yVel;
    placeBox(box, x, y);
}

void Ball::rebound()
{
    xVel = static_cast<float>(xVel * -1.5);
    yVel = static_cast<float>(yVel * -1.5);
}

void Ball::kill() { dead = true; }

bool Ball::isAlive() const { return !dead; }

float Ball::getX() const { return x; }

float Ball::getY() const { return y; }

float Ball::getXVel() const { return xVel; }

float Ball::getYVel() const { return yVel; }

void ballPass(Ball (&ball)[ballSlots], Player& player, Particle (&particle)[particleSlots], Chance& chance,
              Cues& cues)
{
    for (Ball& b : ball) {
        if (!b.isAlive())
            continue;
        b.chase(player);
        // Asked after the chase, so the ball still moves in a pass where this holds and only its
        // contact is skipped.
        if (player.wreckRoars(cues))
            continue;
        if (!boxesOverlap(player.box, b.box))
            continue;
        if (player.shieldOn()) {
            cues.play(Cue::explosion);
            startExplosion(particle, static_cast<int>(b.getX()), static_cast<int>(b.getY()));
            b.kill();
            if (chance.next() % debrisChance == 0)
                player.addRubble(static_cast<int>(b.getX()), static_cast<int>(b.getY()), debrisKind);
        } else if (!player.isHurt()) {
            // Inside the hurt window the ball passes through the ship.
            cues.play(Cue::hit);
            player.takeDamage(ballDamage);
            // The push must be read before rebound, which would hand over the reversed velocity,
            // half as large again. The casts cut toward zero, so 3.9 pushes as 3.
            player.knockBack(static_cast<int>(b.getXVel()), static_cast<int>(b.getYVel()));
            player.startSpin();
            b.rebound();
        }
    }
}

void spawnBall(Ball (&ball)[ballSlots], const Player& player, Chance& chance)
{
    // The chance is drawn on every pass, before the charge is looked at.
    if (chance.next() % spawnChance != 0 || player.charge() < 1)
        return;
    // Takes the lowest dead regular slot; with all of them alive nothing comes in.
    for (int i = 0; i < regularBalls; ++i) {
        if (!ball[i].isAlive()) {
            ball[i].spawn(chance);
            return;
        }
    }
}
