#include "player/Player.h"

#include "shell/Media.h"

namespace {

const double firstHull = 200.0;
const double restartHull = 100.0;

}

Player::Player(double x, double y)
    : width(26), height(26), heading(0), x(x), y(y), speed(0.0), topSpeed(5.0), accel(0.25),
      xVel(0.0), yVel(0.0), targetXVel(0.0), targetYVel(0.0), energy(100.0), health(firstHull),
      maxHealth(firstHull), maxEnergy(100.0), energyDrain(2.0), energyRegen(0.5), deathFrame(0),
      drawHeading(0), spinSteps(20), animCounter(0), hurtTimer(60), rubble(), collecting(-1),
      rubbleWidth(18), rubbleHeight(18), collected(0), up(false), down(false), right(false),
      left(false), shieldActive(false), shieldReady(true), spinning(false), dead(false),
      controlsEnabled(true), hurt(false), box()
{
    box.x = static_cast<Sint16>(static_cast<int>(x));
    box.y = static_cast<Sint16>(static_cast<int>(y));
    box.w = static_cast<Uint16>(width);
    box.h = static_cast<Uint16>(height);
}

void Player::reset(double x, double y)
{
    *this = Player(x, y);
    health = restartHull;
    maxHealth = restartHull;
}

void Player::handleInput() {}

void Player::update(int) {}

void Player::draw() {}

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
    if (health > 0)
        return false;
    playSound(explosion);
    return true;
}
