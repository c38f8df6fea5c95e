#include "Support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The keys the autopilot plays with, in the order of its wishes.
enum BotKey { keyUp, keyDown, keyLeft, keyRight, keySpace, botKeyCount };
const SDLKey botKeys[botKeyCount] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE};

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

// A player at the keyboard who reads the screen: it picks a place to go,
// turns and throttles toward it, and raises the energy field before a contact.
class Autopilot {
public:
    // Decides the keys for the coming pass and presses or releases them.
    void play(const Game& game)
    {
        if (!started) {
            // The title, at the start or after a loss: Enter begins the mission.
            releaseAll();
            pushEvent(SDL_KEYDOWN, SDLK_RETURN);
            return;
        }
        const Player& p = game.player;
        bool want[botKeyCount] = {false, false, false, false, false};
        if (!p.dead) {
            steer(p, chooseGoal(game), want);
            want[keySpace] = fieldWanted(game);
        }
        press(want, p);
    }

    // Lets go of every key, so that nothing stays held into the next game.
    static void releaseAll()
    {
        std::memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
    }

private:
    static Point middleOf(double x, double y, int w, int h)
    {
        return {x + w / 2.0, y + h / 2.0};
    }

    static Mover shipMover(const Player& p)
    {
        return {p.x, p.y, p.width, p.height, p.xVel, p.yVel};
    }

    // Where the ship's middle should go next.
    static Point chooseGoal(const Game& game)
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
    static void steer(const Player& p, Point goal, bool (&want)[botKeyCount])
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
    static bool fieldWanted(const Game& game)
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

    static void pushEvent(Uint8 type, SDLKey key)
    {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }

    // Holds the wanted keys. The ship only reads the keyboard on a pass that
    // took an event, so a change of keys comes with the event of one of them.
    // A field that went down while Space is held (a spin drops it) is raised
    // again by letting go of Space for a pass and pressing it anew.
    static void press(bool (&want)[botKeyCount], const Player& p)
    {
        Uint8* keys = SDL_GetKeyState(nullptr);
        if (want[keySpace] && keys[SDLK_SPACE] && !p.shieldActive)
            want[keySpace] = false;
        int changed = -1;
        for (int k = 0; k < botKeyCount; ++k) {
            const Uint8 held = want[k] ? 1 : 0;
            if (keys[botKeys[k]] != held) {
                keys[botKeys[k]] = held;
                if (changed == -1)
                    changed = k;
            }
        }
        if (changed != -1)
            pushEvent(want[changed] ? SDL_KEYDOWN : SDL_KEYUP, botKeys[changed]);
    }
};

// How one mission went.
struct Flight {
    bool won = false;
    long passes = 0;
    int deaths = 0;
    bool seen[4] = {false, false, false, false}; // ball, gunship, chaser, carrier
    bool closingWords = false;
};

// The ending's closing words come this many passes after its first drawn pass.
const int closingWordsAfter = 241;

// One pass of the game as the loop runs it, but without drawing the frame.
void undrawnPass(Game& game)
{
    takeInput(game);
    stepGame(game);
    game.frameCount += 1;
}

// The closing words on a black screen: red-to-orange text along the top, and
// nothing of the playfield in the middle.
bool closingWordsShown()
{
    if (pixelAt(screen, screenWidth / 2, screenHeight / 2) != Rgb{0, 0, 0})
        return false;
    for (int y = 10; y < 60; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            const Rgb c = pixelAt(screen, x, y);
            if (c.r == 255 && c.b == 0)
                return true;
        }
    return false;
}

// Plays a whole game on a seed, from the title until the mission is complete
// or the budget of passes runs out, then lets the ending play to its closing
// words. A pass is the game's own input and update, without the drawing, which
// the autopilot does not need; the ending draws its first and its last pass.
Flight flyMission(unsigned seed, long budget)
{
    srand(seed);
    Game game;
    giveFirstRock(game);
    started = false;
    paused = false;
    missionComplete = false;
    drainEvents();
    Autopilot::releaseAll();

    Autopilot pilot;
    Flight flight;
    bool wasDead = false;
    for (; flight.passes < budget && !missionComplete; ++flight.passes) {
        pilot.play(game);
        undrawnPass(game);

        const bool dead = game.player.dead;
        if (dead && !wasDead)
            flight.deaths += 1;
        wasDead = dead;
        for (const Ball& b : game.ball)
            flight.seen[0] |= b.isAlive();
        flight.seen[1] |= game.missileshot.isAlive();
        flight.seen[2] |= game.dball.isAlive();
        flight.seen[3] |= game.destroyer.isAlive();
    }
    flight.won = missionComplete;
    if (flight.won) {
        Autopilot::releaseAll();
        runPass(game);
        for (int i = 1; i < closingWordsAfter; ++i)
            undrawnPass(game);
        runPass(game);
        flight.closingWords = closingWordsShown();
    }

    Autopilot::releaseAll();
    drainEvents();
    started = false;
    paused = false;
    missionComplete = false;
    return flight;
}

// The autopilot plays the game through on ten seeds, with nothing but the
// keyboard, and must complete the mission on at least nine: the rocks can be
// fetched and delivered, the aliens can be fought with the energy field, and
// the charge reaches the full hundred on the way past every alien kind.
TEST(Autopilot, CompletesTheMissionOnNineSeedsInTen)
{
    const long budget = 1500000;
    int wins = 0;
    std::vector<long> winningPasses;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        const Flight flight = flyMission(seed, budget);
        const std::string key = "seed" + std::to_string(seed);
        RecordProperty(key + "_won", flight.won ? 1 : 0);
        RecordProperty(key + "_passes", static_cast<int>(flight.passes));
        RecordProperty(key + "_deaths", flight.deaths);
        std::printf("autopilot seed %u: %s after %ld passes, %d deaths\n", seed, flight.won ? "won" : "lost",
                    flight.passes, flight.deaths);
        if (!flight.won)
            continue;
        ++wins;
        winningPasses.push_back(flight.passes);
        EXPECT_TRUE(flight.seen[0]) << "balls came, seed " << seed;
        EXPECT_TRUE(flight.seen[1]) << "the gunship came, seed " << seed;
        EXPECT_TRUE(flight.seen[2]) << "the chaser came, seed " << seed;
        EXPECT_TRUE(flight.seen[3]) << "the carrier came, seed " << seed;
        EXPECT_TRUE(flight.closingWords) << "the ending reached its closing words, seed " << seed;
    }
    EXPECT_GE(wins, 9);
    if (!winningPasses.empty()) {
        std::sort(winningPasses.begin(), winningPasses.end());
        // Of an even count, the later of the two middle runs.
        const long median = winningPasses[winningPasses.size() / 2];
        RecordProperty("median_passes", static_cast<int>(median));
        std::printf("autopilot: %d of 10 won, median %ld passes to victory\n", wins, median);
    }
}

}
