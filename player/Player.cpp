#include "player/Player.h"

#include "core/Chance.h"
#include "core/Constants.h"
#include "core/Edge.h"
#include "core/Overlap.h"

namespace {

const double firstHull = 200.0;
const double restartHull = 100.0;

// The hurt window and the spin that follow a blow, in passes and steps.
const int hurtPasses = 60;
const int spinStepsPerSpin = 20;

// A destroyed ship points this way, and its explosion cells follow this heading's cell.
const int wreckHeading = 7;

// A rock appears one pass in 900 and drifts a pixel toward the ship every 20th.
const int rockChance = 900;

// The box that takes the rocks, in the middle of the bottom edge.
const Box collectframe = {403, 765, 32, 32};

// Every tenth delivery strengthens the hull and the energy field.
const int bonusEvery = 10;
const double deliveryRepair = 5.0;
const double bonusGrowth = 5.0;
const double bonusDrainCut = 0.05;
const double bonusRegenGain = 0.25;

bool every(int period, int frameCount)
{
    return frameCount % period == 0;
}

}

Player::Player(double x, double y)
    : width(26), height(26), heading(0), x(x), y(y), speed(0.0), topSpeed(5.0), accel(0.25),
      xVel(0.0), yVel(0.0), targetXVel(0.0), targetYVel(0.0), energy(100.0), health(firstHull),
      maxHealth(firstHull), maxEnergy(100.0), energyDrain(2.0), energyRegen(0.5), deathFrame(0),
      spinSteps(spinStepsPerSpin), animCounter(0), hurtTimer(hurtPasses), rubble(),
      collecting(-1), rubbleWidth(18), rubbleHeight(18), collected(0), up(false), down(false),
      right(false), left(false), shieldActive(false), shieldReady(true), spinning(false), dead(false),
      controlsEnabled(true), hurt(false),
      box(boxAt(static_cast<int>(x), static_cast<int>(y), width, height))
{
}

void Player::reset(double x, double y)
{
    *this = Player(x, y);
    health = restartHull;
    maxHealth = restartHull;
}

void Player::handleInput(const ShipKeys& keys)
{
    if (!controlsEnabled)
        return;
    up = keys.up;
    down = keys.down;
    left = keys.left;
    right = keys.right;
    shieldActive = keys.space && shieldReady;
}

void Player::knockBack(int dx, int dy)
{
    xVel = dx - xVel;
    yVel = dy - yVel;
}

void Player::startSpin()
{
    spinning = true;
    spinSteps = spinStepsPerSpin;
}

void Player::takeDamage(int n)
{
    health -= n;
    hurt = true;
    hurtTimer = hurtPasses;
}

void Player::update(int frameCount, Chance& chance, Cues& cues)
{
    updateRubble(frameCount, chance, cues);
    updateFlight(frameCount, chance, cues);
}

void Player::updateRubble(int frameCount, Chance& chance, Cues& cues)
{
    if (chance.next() % rockChance == 0) {
        for (Rubble& slot : rubble) {
            if (slot.kind != 0)
                continue;
            // A new rock lies just outside an edge and drifts into view.
            const EdgePlace place = edgePlace(rubbleWidth, rubbleHeight, chance);
            slot.x = place.x;
            slot.y = place.y;
            slot.kind = chance.next() % 4 + 1;
            break;
        }
    }

    for (int i = 0; i < rubbleSlots; ++i) {
        Rubble& rock = rubble[i];
        if (rock.kind == 0)
            continue;
        if (i != collecting && every(driftPeriod, frameCount)) {
            // Each test sees the result of the one before, so a rock less than a
            // pixel short of the ship on an axis stays put there.
            if (rock.x > x)
                rock.x -= 1;
            if (rock.x < x)
                rock.x += 1;
            if (rock.y > y)
                rock.y -= 1;
            if (rock.y < y)
                rock.y += 1;
            // The capture zone reaches further right and down than left and up.
            const Box zone = boxAt(rock.x - rubbleWidth, rock.y - rubbleHeight, 4 * rubbleWidth, 4 * rubbleHeight);
            if (collecting == -1 && !dead && boxesOverlap(zone, box))
                collecting = i;
        }
        if (i == collecting) {
            // A third of the way to the point that centres the rock on the ship.
            rock.x = static_cast<int>(rock.x + (x - rock.x + (width - rubbleWidth) / 2) / 3);
            rock.y = static_cast<int>(rock.y + (y - rock.y + (height - rubbleHeight) / 2) / 3);
            if (boxesOverlap(collectframe, boxAt(rock.x, rock.y, rubbleWidth, rubbleHeight)))
                deliverRubble(rock, cues);
        }
    }
}

void Player::deliverRubble(Rubble& rock, Cues& cues)
{
    cues.play(Cue::collect);
    rock.kind = 0;
    collected += 1;
    health += deliveryRepair;
    collecting = -1;
    if (collected % bonusEvery == 0) {
        cues.play(Cue::powerup);
        maxHealth += bonusGrowth;
        health += bonusGrowth;
        maxEnergy += bonusGrowth;
        energy += bonusGrowth;
        energyDrain -= bonusDrainCut;
        energyRegen += bonusRegenGain;
    }
}

void Player::updateFlight(int frameCount, Chance& chance, Cues& cues)
{
    if (hurt) {
        hurtTimer -= 1;
        if (hurtTimer <= 0)
            hurt = false;
    }

    dead = wreckRoars(cues);
    if (dead) {
        controlsEnabled = false;
        heading = wreckHeading;
        if (every(animationPeriod, frameCount))
            deathFrame += 1;
    }

    if (shieldActive)
        energy -= energyDrain;
    else if (energy < maxEnergy)
        energy += energyRegen;
    if (energy >= maxEnergy) {
        shieldReady = true;
        energy = maxEnergy;
    }
    // The reserve may dip below 0 by less than a drain step; the recharge lifts it.
    if (energy <= 0) {
        shieldActive = false;
        shieldReady = false;
    }

    if (health > maxHealth)
        health = maxHealth;
    if (health < 0)
        health = 0;

    if (every(steeringPeriod, frameCount) && !spinning) {
        if (up && speed < topSpeed)
            speed += accel / 2;
        if (down && speed > -topSpeed)
            speed -= accel / 2;
        if (left)
            heading -= 1;
        if (right)
            heading += 1;
    }

    if (spinning && every(spinPeriod, frameCount)) {
        spinSteps -= 1;
        shieldActive = false;
        heading += 1;
        if (spinSteps == 0) {
            heading = chance.next() % 8;
            spinning = false;
        }
    }

    if (heading > 7)
        heading = 0;
    if (heading < 0)
        heading = 7;

    if (every(animationPeriod, frameCount))
        animCounter += 1;

    // Heading 0 is up, then clockwise by eighths; diagonals carry the full speed on both axes.
    static const int headingX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int headingY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    targetXVel = headingX[heading] * speed;
    targetYVel = headingY[heading] * speed;

    // The second test sees the first's result, so a target between two
    // quarter-pixel steps leaves the velocity on the lower one.
    if (targetXVel > xVel)
        xVel += accel;
    if (targetXVel < xVel)
        xVel -= accel;
    if (targetYVel > yVel)
        yVel += accel;
    if (targetYVel < yVel)
        yVel -= accel;

    if (!dead) {
        x += xVel;
        y += yVel;
    }
    bounceOffWalls(cues);

    placeBox(box, x, y);
}

void Player::bounceOffWalls(Cues& cues)
{
    if (x < 0) {
        x = 0;
        xVel = -xVel;
        cues.play(Cue::bump);
    }
    if (x + width > screenWidth) {
        x = screenWidth - width;
        xVel = -xVel;
        cues.play(Cue::bump);
    }
    if (y < 0) {
        y = 0;
        yVel = -yVel;
        cues.play(Cue::bump);
    }
    if (y + height > screenHeight) {
        y = screenHeight - height;
        yVel = -yVel;
        cues.play(Cue::bump);
    }
}

int Player::headingDrawn() const
{
    // A spin or a turn key still moves a wreck's heading, but its picture is
    // the explosion, which follows the last heading's cell whatever the heading.
    return dead ? wreckHeading : heading;
}

void Player::addRubble(int x, int y, int kind)
{
    for (Rubble& slot : rubble) {
        if (slot.kind == 0) {
            slot.x = x;
            slot.y = y;
            slot.kind = kind;
            return;
        }
    }
}

double Player::getX() const { return x; }

double Player::getY() const { return y; }

bool Player::shieldOn() const { return shieldActive; }

bool Player::isHurt() const { return hurt; }

int Player::charge() const { return collected; }

bool Player::isDead() const
{
    // Written as the opposite of a hull left, so that a hull that is no
    // number at all counts as gone.
    return !(health > 0);
}

bool Player::wreckRoars(Cues& cues) const
{
    if (!isDead())
        return false;
    cues.play(Cue::explosion);
    return true;
}
