// A soak of the real game: its passes with random keys, pauses, starts and
// changes of focus, random seeds, the charge preset so that every alien comes,
// and the game's promises checked after every update.
//     zozeroz_soak --passes N [--draw] [--seed S]
#include "game/Events.h"
#include "game/Game.h"
#include "window/Keyboard.h"
#include "window/Media.h"
#include "window/Screens.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The driver's own random numbers, apart from the game's chance.
struct DriverRandom {
    unsigned state;
    unsigned next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    bool chance(unsigned n) { return next() % n == 0; }
};

struct Tally {
    long passes = 0, drawn = 0, updates = 0, games = 0, deaths = 0, missions = 0, pauses = 0;
    long ballPasses = 0, gunshipPasses = 0, chaserPasses = 0, carrierPasses = 0, maxBalls = 0, maxParticles = 0;
};

int failures = 0;

void fail(const char* what, long pass, unsigned seed)
{
    std::fprintf(stderr, "soak: %s broken on pass %ld of seed %u\n", what, pass, seed);
    ++failures;
}

bool followsPosition(const Box& box, double x, double y)
{
    return box.x == static_cast<int>(x) && box.y == static_cast<int>(y);
}

bool reasonable(double v)
{
    return std::isfinite(v) && std::fabs(v) < 1e6;
}

// The ship's promises, which hold at the end of each of its updates.
void checkShip(const Player& p, long pass, unsigned seed)
{
    if (p.heading < 0 || p.heading > 7)
        fail("heading 0 to 7", pass, seed);
    if (!(p.health >= 0 && p.health <= p.maxHealth))
        fail("0 <= health <= maxHealth", pass, seed);
    if (!(p.energy <= p.maxEnergy && p.energy > -2))
        fail("energy <= maxEnergy", pass, seed);
    if (p.collecting != -1 &&
        (p.collecting < 0 || p.collecting >= Player::rubbleSlots || p.rubble[p.collecting].kind == 0))
        fail("collecting -1 or a slot in use", pass, seed);
    if (!followsPosition(p.box, p.x, p.y) || p.box.w != 26 || p.box.h != 26)
        fail("ship box = truncated position", pass, seed);
    if (!(p.x >= 0 && p.x <= 814 && p.y >= 0 && p.y <= 814))
        fail("ship inside the walls", pass, seed);
}

// What the aliens' part of a pass found: each ball, each explosion slot, the carrier.
struct AliensBefore {
    struct {
        bool alive;
        float x, y;
    } ball[ballSlots];
    bool exploding[particleSlots];
    bool carrierAlive;

    explicit AliensBefore(const Game& game)
    {
        for (int i = 0; i < ballSlots; ++i)
            ball[i] = {game.ball[i].isAlive(), game.ball[i].x, game.ball[i].y};
        for (int i = 0; i < particleSlots; ++i)
            exploding[i] = game.particle[i].isActive();
        carrierAlive = game.destroyer.isAlive();
    }
};

// The aliens' bounds after their part of a pass. A ball's box follows its
// position from its chase on: a ball that moved by exactly its velocity was
// chased and not placed anew later in the pass (a spawn or a launch moves the
// position without the box until the next chase, before which it is never tested).
// New balls come one at a time into the first free regular slot, or from the
// carrier into the launch slots; new explosions take the first free slots.
void checkAliens(const Game& game, const AliensBefore& before, long pass, unsigned seed, Tally& tally)
{
    long balls = 0;
    int firstFreeRegular = -1, newRegulars = 0;
    for (int i = 0; i < ballSlots; ++i) {
        const Ball& b = game.ball[i];
        if (!reasonable(b.x) || !reasonable(b.y) || !reasonable(b.xVel) || !reasonable(b.yVel))
            fail("finite ball", pass, seed);
        if (i < regularBalls && !before.ball[i].alive && firstFreeRegular == -1)
            firstFreeRegular = i;
        if (b.isAlive()) {
            ++balls;
            const bool chasedOnly = before.ball[i].alive && b.x == before.ball[i].x + b.xVel && b.y == before.ball[i].y + b.yVel;
            if (chasedOnly && !followsPosition(b.box, b.x, b.y))
                fail("ball box follows the ball", pass, seed);
            if (!before.ball[i].alive && i < regularBalls && (++newRegulars > 1 || i != firstFreeRegular))
                fail("a new ball takes the first free regular slot, one a pass", pass, seed);
            if (!before.ball[i].alive && i >= regularBalls && !before.carrierAlive)
                fail("only the carrier launches balls", pass, seed);
        }
    }
    long particles = 0;
    bool gapLeft = false;
    for (int i = 0; i < particleSlots; ++i) {
        const Particle& p = game.particle[i];
        if (p.isActive()) {
            ++particles;
            if (p.cell < 0 || p.cell > 5)
                fail("explosion cell 0 to 5", pass, seed);
        }
        if (before.exploding[i])
            continue;
        // Among the slots free before the pass, the started ones come first.
        if (!p.isActive())
            gapLeft = true;
        else if (gapLeft)
            fail("an explosion starts in the first free slot", pass, seed);
    }
    const MissileShot& m = game.missileshot;
    if (m.isAlive()) {
        if (!reasonable(m.x) || !reasonable(m.y) || !followsPosition(m.box, m.x, m.y))
            fail("gunship box follows the gunship", pass, seed);
        if (!reasonable(m.missile[0]) || !reasonable(m.missile[1]) ||
            !followsPosition(m.missileBox, m.missile[0], m.missile[1]))
            fail("missile box follows the missile", pass, seed);
    }
    const DBall& d = game.dball;
    if (d.isAlive() && (!reasonable(d.x) || !reasonable(d.y) || !followsPosition(d.box, d.x, d.y)))
        fail("chaser box follows the chaser", pass, seed);
    const Destroyer& c = game.destroyer;
    if (c.isAlive() && (!reasonable(c.x) || !reasonable(c.y) || !followsPosition(c.box, c.x, c.y)))
        fail("carrier box follows the carrier", pass, seed);
    tally.maxBalls = balls > tally.maxBalls ? balls : tally.maxBalls;
    tally.maxParticles = particles > tally.maxParticles ? particles : tally.maxParticles;
    tally.ballPasses += balls > 0;
    tally.gunshipPasses += m.isAlive();
    tally.chaserPasses += d.isAlive();
    tally.carrierPasses += c.isAlive();
}

// Presses or releases a key as a keyboard does: the held-key array the ship
// samples, and the event that makes the pass sample it.
void pressOrRelease(DriverRandom& random)
{
    static const SDLKey keys[] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_SPACE};
    const SDLKey key = keys[random.next() % 5];
    Uint8* held = SDL_GetKeyState(nullptr);
    held[key] = !held[key];
    pushKeyEvent(key, held[key]);
}

void randomInput(const Game& game, DriverRandom& random, Tally& tally)
{
    if (random.chance(9))
        pressOrRelease(random);
    if (random.chance(40))
        pushFocusEvent(true);
    if (random.chance(60))
        pushKeyEvent(SDLK_RETURN);
    if (random.chance(700)) {
        pushKeyEvent(SDLK_p);
        tally.pauses += 1;
    }
    // A pause is not left on for long.
    if (game.paused && random.chance(50))
        pushKeyEvent(SDLK_p);
}

// Runs one game from the title on a seed until its pass budget, or until the
// ending has played for a while.
void soakOneGame(unsigned seed, long budget, bool draw, DriverRandom& random, Tally& tally)
{
    Game game(seed);
    giveFirstRock(game);
    tally.games += 1;
    long endingPasses = 0;
    for (long pass = 0; pass < budget && endingPasses < 400; ++pass) {
        randomInput(game, random, tally);
        Player& p = game.player;
        // A charge at which every alien comes, now and then, so that all four are about.
        if (game.started && p.collected < 75 && random.chance(3000))
            p.collected = 75 + static_cast<int>(random.next() % 24);
        SDL_Event event;
        const PassInput input = pollInput(defaultKeyMap(), event);
        // The steps of playPass, with the checks between the ship's and the aliens' parts.
        game.report.clear();
        applyInput(game, input);
        if (playing(game)) {
            updateShip(game);
            checkShip(game.player, pass, seed);
            if (!game.started)
                tally.deaths += 1;
            const AliensBefore before(game);
            updateAliens(game);
            checkAliens(game, before, pass, seed, tally);
            tally.updates += 1;
        }
        if (!playing(game))
            advancePulse(game);
        advanceEnding(game);
        game.frameCount += 1;
        if (draw) {
            playSounds(game.report.sounds);
            drawScreens(game);
            if (flipScreen(screen) == -1)
                fail("screen flip", pass, seed);
            tally.drawn += 1;
        }
        if (game.missionComplete)
            ++endingPasses;
        tally.passes += 1;
        if (failures > 20)
            return;
    }
    tally.missions += game.missionComplete;
}

}

int main(int argc, char** argv)
{
    long passes = 100000;
    bool draw = false;
    unsigned seed = 1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--passes") && i + 1 < argc)
            passes = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = static_cast<unsigned>(std::atol(argv[++i]));
        else if (!std::strcmp(argv[i], "--draw"))
            draw = true;
        else {
            std::fprintf(stderr, "usage: zozeroz_soak --passes N [--draw] [--seed S]\n");
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (chdir(ZOZEROZ_SOURCE_DIR) != 0 || !initSystems() || !loadAssets()) {
        std::fprintf(stderr, "soak: the game could not start\n");
        return 1;
    }
    DriverRandom random = {seed * 2654435761u + 1};
    Tally tally;
    // Each game gets its own seed and a budget of up to 60,000 passes.
    for (unsigned game = 0; tally.passes < passes && failures == 0; ++game) {
        const long left = passes - tally.passes;
        const long budget = 20000 + static_cast<long>(random.next() % 40000);
        soakOneGame(seed * 1000 + game, left < budget ? left : budget, draw, random, tally);
    }
    std::memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
    releaseAssets();
    std::printf("soak: %ld passes (%ld drawn, %ld updates) over %ld games from seed %u: %ld deaths, %ld missions "
                "completed, %ld pauses; passes with balls %ld, gunship %ld, chaser %ld, carrier %ld; "
                "at most %ld balls and %ld explosions at once; %s\n",
                tally.passes, tally.drawn, tally.updates, tally.games, seed, tally.deaths, tally.missions,
                tally.pauses, tally.ballPasses, tally.gunshipPasses, tally.chaserPasses, tally.carrierPasses,
                tally.maxBalls, tally.maxParticles, failures ? "BROKEN" : "every check held");
    const bool everyAlien = tally.ballPasses && tally.gunshipPasses && tally.chaserPasses && tally.carrierPasses;
    if (!everyAlien && passes >= 100000) {
        std::fprintf(stderr, "soak: not every alien kind came\n");
        return 1;
    }
    return failures ? 1 : 0;
}
