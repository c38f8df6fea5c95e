/*
 * Flies the gunship and its one homing missile. A pass may bring the gunship in, then update moves
 * the body, launches, steers and ages the missile, and places both boxes; the contacts are settled
 * last, against those boxes. The missile has its own flag, apart from the gunship's, but it moves
 * only in update, which a dead gunship's pass never reaches. A missile in the air therefore stops
 * with its gunship, and spawn clears it.
 */
#include "aliens/MissileShot.h"

#include "aliens/Contact.h"

#include "core/Chance.h"
#include "core/Constants.h"
#include "core/Overlap.h"
#include "player/Player.h"

namespace {

const int arrivalCharge = 25;
const int spawnChance = 600;
const int launchChance = 400;
// Counted in passes of flight, not in time.
const int missileLife = 1200;
const int startingHitPoints = 3;
const double climbTop = 4.0;
const double climbStep = 1.0;
const double brakeStep = 0.25;
const int hoverLine = screenHeight / 2;
const int debrisChance = 6;
// Its debris is of kind 5 or 6.
const int debrisKind = 5;
const int debrisKinds = 2;

}

// Members are initialised in the order the class declares them, so the sizes must stay declared
// ahead of the two boxes built from them.
MissileShot::MissileShot()
    : width(50), height(30), x(0), y(screenHeight), riseSpeed(0), missileAge(0),
      missileFlying(false), missile(), missileTopSpeed(5.0f), missileAccel(0.1f), missileWidth(14),
      missileHeight(14), dead(true), hitPoints(startingHitPoints), box(boxAt(0, 0, width, height)),
      missileBox(boxAt(0, 0, missileWidth, missileHeight))
{
}

void MissileShot::waitOffscreen(Chance& chance)
{
    x = chance.next() % screenWidth + 1;
}

void MissileShot::spawn(Chance& chance)
{
    // This is the left edge, from 1 to screenWidth, so the body can stand partly or wholly past
    // the right side.
    x = chance.next() % screenWidth + 1;
    y = screenHeight;
    dead = false;
    hitPoints = startingHitPoints;
    // Neither kill nor die lowers the missile's flag, so without this a new gunship would inherit
    // the old missile.
    clearMissile();
}

void MissileShot::clearMissile()
{
    // The launch does not reset the age, so it has to be zeroed here for the next missile to get
    // its full life.
    missileAge = 0;
    missileFlying = false;
}

void MissileShot::update(const Player& player, Chance& chance)
{
    // Climbs at up to four pixels a pass, then brakes to hover once above the middle.
    if (y > hoverLine && riseSpeed < climbTop)
        riseSpeed += climbStep;
    // From the full 4 the speed falls by 0.25 before each move: 3.75, 3.5 and so on to exactly 0
    // after 16 passes, some 30 pixels above where the braking began.
    if (riseSpeed > 0 && y <= hoverLine)
        riseSpeed -= brakeStep;
    y -= riseSpeed;
    placeBox(box, x, y);

    // The draw is made on every pass, even with a missile in the air.
    if (chance.next() % launchChance == 0 && !missileFlying) {
        missileFlying = true;
        // Centres the missile on the body: 25 - 7 puts it 18 pixels in from the left, and 15 - 7
        // puts it 8 down.
        missile[0] = static_cast<float>(x + width / 2 - missileWidth / 2);
        missile[1] = static_cast<float>(y + height / 2 - missileHeight / 2);
        missile[2] = 0;
        missile[3] = 0;
    }

    if (missileFlying) {
        // Homing with no speed limit: a missile on one side keeps gaining speed.
        const double px = player.getX();
        const double py = player.getY();
        if (px > missile[0])
            missile[2] += missileAccel;
        if (px < missile[0])
            missile[2] -= missileAccel;
        if (py > missile[1])
            missile[3] += missileAccel;
        if (py < missile[1])
            missile[3] -= missileAccel;

        // The walls are tested on the position the last pass left, before this pass's move. At -2
        // with velocity -3, the missile is put at 0, turned to +3, and ends the pass at 3.
        if (missile[0] < 0) {
            missile[2] = -missile[2];
            missile[0] = 0;
        }
        if (missile[0] + missileWidth > screenWidth) {
            missile[2] = -missile[2];
            missile[0] = static_cast<float>(screenWidth - missileWidth);
        }
        if (missile[1] < 0) {
            missile[3] = -missile[3];
            missile[1] = 1;
        }
        if (missile[1] + missileHeight > screenHeight) {
            missile[3] = -missile[3];
            missile[1] = static_cast<float>(screenHeight - missileHeight);
        }

        missileAge += 1;
        if (missileAge == missileLife)
            clearMissile();
    }

    // Runs with no missile in the air too, so the box alone proves nothing: the contact test also
    // asks missileActive, and a launch sets all four values anew.
    missile[0] += missile[2];
    missile[1] += missile[3];
    placeBox(missileBox, missile[0], missile[1]);
}

void MissileShot::hit(Player& player, Chance& chance)
{
    hitPoints -= 1;
    if (hitPoints == 0)
        die(player, chance);
}

void MissileShot::die(Player& player, Chance& chance)
{
    dead = true;
    // The bound is drawn anew before each piece: one piece in three, two in 4/9, three in 2/9.
    for (int pieces = 0; pieces < chance.next() % 3 + 1; ++pieces)
        dropDebris(player, box, debrisKind, debrisKinds, chance);
}

void MissileShot::kill() { dead = true; }

bool MissileShot::missileActive() const { return missileFlying; }

bool MissileShot::isAlive() const { return !dead; }

double MissileShot::getX() const { return x; }

double MissileShot::getY() const { return y; }

void missileShotPass(MissileShot& missileshot, Player& player, Particle (&particle)[particleSlots], Chance& chance,
                     Cues& cues)
{
    if (!missileshot.isAlive() && player.charge() >= arrivalCharge && chance.next() % spawnChance == 0)
        missileshot.spawn(chance);
    if (!missileshot.isAlive())
        return;
    missileshot.update(player, chance);
    if (player.wreckRoars(cues))
        return;

    // Neither the body nor the missile hurts the ship; they push and spin it.
    if (boxesOverlap(missileshot.box, player.box)) {
        if (player.shieldOn()) {
            cues.play(Cue::bump);
            // The third touch scatters the pieces of die, and the one-in-six piece below can still
            // fall on top of them.
            missileshot.hit(player, chance);
            player.knockBack(0, 0);
            if (chance.next() % debrisChance == 0)
                dropDebris(player, missileshot.box, debrisKind, debrisKinds, chance);
            if (!missileshot.isAlive())
                startExplosion(particle, static_cast<int>(missileshot.getX()), static_cast<int>(missileshot.getY()));
        } else {
            shoveShip(player, Cue::bump, chance, cues);
        }
    }
    // Tested even in the pass that destroyed the gunship: its last missile still strikes.
    if (boxesOverlap(missileshot.missileBox, player.box) && missileshot.missileActive()) {
        // Cleared at once, so that one missile strikes only once. The shield is not asked about
        // here: the shove comes with it on or off.
        missileshot.clearMissile();
        shoveShip(player, Cue::hit, chance, cues);
    }
}
