#include "game/Autopilot.h"

#include "core/Constants.h"

#include <algorithm>
#include <cmath>

namespace {

// The keys the autopilot plays with, in the order of its wishes.
enum BotKey { keyUp, keyDown, keyLeft, keyRight, keySpace, botKeyCount };
static_assert(botKeyCount == Autopilot::keyCount, "one wish a key");

const Action botKeys[botKeyCount] = {Action::up, Action::down, Action::left, Action::right, Action::field};

// Where the ship's middle has to be for a towed rock to land in the collector.
const double collectorX = 419.0;
const double collectorY = 781.0;

// Where the ship waits while there is nothing to fetch or fight.
const double restX = 420.0;
const double restY = 600.0;

// The speed the ship cruises at: slow enough to turn tightly, fast enough to fetch.
const double cruiseSpeed = 2.5;

// How far ahead, in passes, the autopilot looks for a contact, and the slack it allows.
const int lookAhead = 4;
const int contactSlack = 3;

// Below this reserve the field is kept for the aliens that really hurt.
const double reserveForChaser = 30.0;

struct Point {
    double x;
    double y;
};

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A box in flight: where it is, how big, and how fast it goes.
struct Mover {
    double x, y;
    int w, h;
    double vx, vy;
};

// True when the two boxes, carried along at their speeds, touch within the
// given passes, each box grown by the slack on every side.
bool touchesSoon(const Mover& a, const Mover& b, int passes, int slack)
{
    for (int t = 1; t <= passes; ++t) {
        const double ax = a.x + a.vx * t, ay = a.y + a.vy * t;
        const double bx = b.x + b.vx * t, by = b.y + b.vy * t;
        if (ax - slack <= bx + b.w + slack && bx - slack <= ax + a.w + slack && ay - slack <= by + b.h + slack &&
            by - slack <= ay + a.h + slack)
            return true;
    }
    return false;
}

// The heading (0 up, then clockwise by eighths) closest to the direction (dx, dy).
int headingToward(double dx, double dy)
{
    const double eighth = std::atan(1.0);
    const double eighths = std::atan2(dx, -dy) / eighth;
    return (static_cast<int>(std::lround(eighths)) % 8 + 8) % 8;
}

Point middleOf(double x, double y, int w, int h)
{
    return {x + w / 2.0, y + h / 2.0};
}

Mover shipMover(const Player& p)
{
    return {p.x, p.y, p.width, p.height, p.xVel, p.yVel};
}

// Where the ship's middle should go next.
Point chooseGoal(const Game& game)
{
    const Player& p = game.player;
    const Point ship = middleOf(p.x, p.y, p.width, p.height);
    if (p.collecting != -1)
        return {collectorX, collectorY};
    // The carrier keeps launching balls, and the gunship keeps firing: both are rammed first.
    if (game.destroyer.isAlive())
        return middleOf(game.destroyer.x, game.destroyer.y, game.destroyer.width, game.destroyer.height);
    if (game.missileshot.isAlive() && game.missileshot.y < screenHeight - game.missileshot.height)
        return middleOf(game.missileshot.x, game.missileshot.y, game.missileshot.width, game.missileshot.height);
    // Otherwise the nearest rock: the middle of its capture zone, kept on the playfield.
    bool found = false;
    Point best = {restX, restY};
    double bestCost = 0;
    for (const Rubble& rock : p.rubble) {
        if (rock.kind == 0)
            continue;
        const Point zone = {std::clamp(rock.x + 18.0, 13.0, screenWidth - 13.0),
                            std::clamp(rock.y + 18.0, 13.0, screenHeight - 13.0)};
        const double cost = distance(ship, zone);
        if (!found || cost < bestCost) {
            found = true;
            best = zone;
            bestCost = cost;
        }
    }
    return best;
}

// Turns toward the goal and holds the cruising speed.
void steer(const Player& p, Point goal, bool (&want)[botKeyCount])
{
    const Point ship = middleOf(p.x, p.y, p.width, p.height);
    const int wanted = headingToward(goal.x - ship.x, goal.y - ship.y);
    const int turn = (wanted - p.heading + 8) % 8;
    want[keyRight] = turn >= 1 && turn <= 4;
    want[keyLeft] = turn >= 5;
    const double speed = distance(ship, goal) < 40 ? cruiseSpeed * 0.6 : cruiseSpeed;
    want[keyUp] = p.speed < speed - 0.06;
    want[keyDown] = p.speed > speed + 0.06;
}

// True when an alien that the field stops is about to touch the ship. A low
// reserve is kept for the chaser, the one alien whose touch costs ten points.
bool fieldWanted(const Game& game)
{
    const Player& p = game.player;
    if (!p.shieldReady)
        return false;
    const Mover ship = shipMover(p);
    const bool plenty = p.energy > reserveForChaser;
    if (game.dball.isAlive()) {
        const DBall& d = game.dball;
        if (touchesSoon(ship, {d.x, d.y, d.width, d.height, d.xVel, d.yVel}, lookAhead, contactSlack))
            return true;
    }
    if (!plenty)
        return false;
    for (const Ball& b : game.ball) {
        if (b.isAlive() && touchesSoon(ship, {b.x, b.y, b.width, b.height, b.xVel, b.yVel}, lookAhead, contactSlack))
            return true;
    }
    const MissileShot& m = game.missileshot;
    if (m.isAlive() && touchesSoon(ship, {m.x, m.y, m.width, m.height, 0, -m.riseSpeed}, lookAhead, contactSlack))
        return true;
    const Destroyer& c = game.destroyer;
    if (c.isAlive() && touchesSoon(ship, {c.x, c.y, c.width, c.height, 0, 0}, lookAhead, contactSlack))
        return true;
    return false;
}

// The keys held, as the ship samples them.
ShipKeys shipKeys(const bool (&held)[botKeyCount])
{
    return ShipKeys{held[keyUp], held[keyDown], held[keyLeft], held[keyRight], held[keySpace]};
}

}

// Holds the wanted keys. The ship only reads the keyboard on a pass that
// took an event, so a change of keys comes with the event of one of them.
// A field that went down while Space is held (a spin drops it) is raised
// again by letting go of Space for a pass and pressing it anew.
PassInput Autopilot::press(bool (&want)[botKeyCount], const Player& p)
{
    if (want[keySpace] && held[keySpace] && !p.shieldActive)
        want[keySpace] = false;
    int changed = -1;
    for (int k = 0; k < botKeyCount; ++k) {
        if (held[k] != want[k]) {
            held[k] = want[k];
            if (changed == -1)
                changed = k;
        }
    }
    if (changed == -1)
        return PassInput{};
    return keyInput(botKeys[changed], want[changed], shipKeys(held));
}

PassInput Autopilot::play(const Game& game)
{
    if (!game.started) {
        // The title, at the start or after a loss: Enter begins the mission.
        releaseAll();
        return keyInput(Action::start, true, shipKeys(held));
    }
    const Player& p = game.player;
    bool want[botKeyCount] = {false, false, false, false, false};
    if (!p.dead) {
        steer(p, chooseGoal(game), want);
        want[keySpace] = usesField && fieldWanted(game);
    }
    return press(want, p);
}

void Autopilot::releaseAll()
{
    for (bool& key : held)
        key = false;
}
