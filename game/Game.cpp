#include "game/Game.h"

#include "core/Constants.h"
#include "core/Media.h"
#include "core/Unheard.h"
#include "game/Screens.h"

namespace {

// The ship starts, and restarts, in the middle of the playfield.
const double startX = screenWidth / 2;
const double startY = screenHeight / 2;

// The text colour's green rises and falls by this step, turning at the top.
const int pulseStep = 3;
const int pulseTop = 150;

}

Game::Game(unsigned seed)
    : chance(seed), started(false), paused(false), missionComplete(false), quit(false), player(startX, startY),
      ball(), dball(), missileshot(), destroyer(), particle(), deathStart(0), endingStart(0), frameCount(0),
      colorPulse(0), pulseUp(true), fps(), event()
{
    for (Ball& b : ball)
        b.waitOffscreen(chance);
    dball.waitOffscreen(chance);
    missileshot.waitOffscreen(chance);
    destroyer.waitOffscreen(chance);
}

void giveFirstRock(Game& game)
{
    game.player.addRubble(0, 0, game.chance.next() % 4 + 1);
}

int (*flipScreen)(SDL_Surface*) = SDL_Flip;

bool runPass(Game& game)
{
    return runPass(game, pollInput(game, defaultKeyMap()));
}

bool runPass(Game& game, const PassInput& input)
{
    applyInput(game, input);
    stepGame(game);
    drawScreens(game);
    return showFrame(game);
}

void runUndrawnPass(Game& game, const PassInput& input)
{
    const Unheard quiet;
    applyInput(game, input);
    stepGame(game);
    game.frameCount += 1;
}

void stepGame(Game& game)
{
    if (playing(game))
        updatePhase(game);
    // Tested again after the update, so the pass that ends a mission already pulses.
    if (!playing(game))
        advancePulse(game);
}

bool showFrame(Game& game)
{
    if (flipScreen(screen) == -1)
        return false;
    game.frameCount += 1;
    return true;
}

PassInput pollInput(Game& game, const KeyMap& map)
{
    PassInput input = {};
    input.tookEvent = SDL_PollEvent(&game.event) == 1;
    if (input.tookEvent) {
        input.event = passEventOf(game.event, map);
        input.keys = sampleKeyboard(map);
    }
    return input;
}

ShipKeys sampleKeyboard(const KeyMap& map)
{
    return shipKeysHeld(map, SDL_GetKeyState(nullptr));
}

void takeInput(Game& game)
{
    applyInput(game, pollInput(game, defaultKeyMap()));
}

void applyInput(Game& game, const PassInput& input)
{
    if (!input.tookEvent)
        return;
    game.player.handleInput(input.keys);
    const PassEvent& e = input.event;
    if (e.kind == PassEvent::close)
        game.quit = true;
    // A player who leaves the window, or minimises it, mid-mission finds the
    // game paused on coming back, as if P had been pressed.
    if (e.kind == PassEvent::focus && !e.gain && (e.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) && playing(game))
        game.paused = true;
    if (e.kind != PassEvent::press)
        return;
    switch (e.action) {
    case Action::start:
        if (!game.started)
            game.started = true;
        break;
    case Action::quit:
        game.quit = true;
        break;
    case Action::pause:
        if (game.started)
            game.paused = !game.paused;
        break;
    default:
        break;
    }
}

bool playing(const Game& game)
{
    return game.started && !game.paused && !game.missionComplete;
}

void updatePhase(Game& game)
{
    updateShip(game);
    updateAliens(game);
}

void updateShip(Game& game)
{
    game.player.update(game.frameCount, game.chance);
    handleDeath(game);
    // At or above, not only at: two deliveries in one pass can step the charge past it.
    if (game.player.charge() >= fullCharge)
        game.missionComplete = true;
}

void updateAliens(Game& game)
{
    ballPass(game.ball, game.player, game.particle, game.chance);
    spawnBall(game.ball, game.player, game.chance);
    missileShotPass(game.missileshot, game.player, game.particle, game.chance);
    dballPass(game.dball, game.player, game.particle, game.chance);
    destroyerPass(game.destroyer, game.player, game.ball, game.particle, game.frameCount, game.chance);
    animateExplosions(game.particle, game.frameCount);
}

void handleDeath(Game& game)
{
    if (!game.player.isDead())
        return;
    if (game.deathStart == 0) {
        playSound(explosion);
        game.deathStart = game.frameCount;
    } else if (game.frameCount - game.deathStart >= deathWait) {
        // At or after the wait rather than on its very pass: paused passes are
        // counted too, and a pause over that pass must not strand the wreck.
        returnToTitle(game);
    }
}

void returnToTitle(Game& game)
{
    // The carrier, its launched balls and the explosions stay, frozen, for the next mission.
    for (int i = 0; i < regularBalls; ++i)
        game.ball[i].kill();
    game.missileshot.kill();
    game.dball.kill();
    game.player.reset(startX, startY);
    game.started = false;
    game.deathStart = 0;
}

void advancePulse(Game& game)
{
    if (game.pulseUp) {
        game.colorPulse += pulseStep;
        if (game.colorPulse == pulseTop)
            game.pulseUp = false;
    }
    if (!game.pulseUp) {
        game.colorPulse -= pulseStep;
        if (game.colorPulse == 0)
            game.pulseUp = true;
    }
}

void waitOutFrame(const Timer& fps)
{
    // Read once: a second reading could pass the frame's end and ask for a negative sleep.
    const int frameMs = 1000 / framesPerSecond;
    const int elapsed = fps.getTicks();
    // A pass that took its whole frame still sleeps for no time at all: where
    // the game runs in a browser, that is where the page gets its turn.
    SDL_Delay(static_cast<Uint32>(elapsed < frameMs ? frameMs - elapsed : 0));
}
