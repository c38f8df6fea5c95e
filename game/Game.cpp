#include "game/Game.h"

#include "core/Constants.h"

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
      ball(), dball(), missileshot(), destroyer(), particle(), deathStart(0), endingPasses(0), frameCount(0),
      colorPulse(0), pulseUp(true), report()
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

const PassReport& playPass(Game& game, const PassInput& input)
{
    game.report.clear();
    applyInput(game, input);
    stepGame(game);
    advanceEnding(game);
    game.frameCount += 1;
    return game.report;
}

void stepGame(Game& game)
{
    if (playing(game))
        updatePhase(game);
    // Tested again after the update, so the pass that ends a mission already pulses.
    if (!playing(game))
        advancePulse(game);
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
    if (e.kind == PassEvent::focus && !e.gain && (e.state & (inputFocus | windowShown)) && playing(game))
        game.paused = true;
    if (e.kind != PassEvent::press)
        return;
    switch (e.action) {
    case Action::start:
        if (!game.started) {
            game.started = true;
            game.report.missionBegun = true;
        }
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
    const int charge = game.player.charge();
    game.player.update(game.frameCount, game.chance, game.report.sounds);
    game.report.deliveries += game.player.charge() - charge;
    handleDeath(game);
    // At or above, not only at: two deliveries in one pass can step the charge past it.
    if (game.player.charge() >= fullCharge && !game.missionComplete) {
        game.missionComplete = true;
        game.report.missionCompleted = true;
    }
}

void updateAliens(Game& game)
{
    Cues& cues = game.report.sounds;
    ballPass(game.ball, game.player, game.particle, game.chance, cues);
    spawnBall(game.ball, game.player, game.chance);
    missileShotPass(game.missileshot, game.player, game.particle, game.chance, cues);
    dballPass(game.dball, game.player, game.particle, game.chance, cues);
    destroyerPass(game.destroyer, game.player, game.ball, game.particle, game.frameCount, game.chance, cues);
    animateExplosions(game.particle, game.frameCount);
}

void handleDeath(Game& game)
{
    if (!game.player.wreckRoars(game.report.sounds))
        return;
    if (game.deathStart == 0) {
        game.report.sounds.play(Cue::explosion);
        game.report.shipLost = true;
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
    game.report.backToTitle = true;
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

void advanceEnding(Game& game)
{
    if (!game.missionComplete)
        return;
    if (game.report.missionCompleted) {
        game.endingPasses = 0;
        game.report.sounds.play(Cue::laser);
        return;
    }
    if (game.endingPasses > whitePasses)
        return;
    game.endingPasses += 1;
    if (game.endingPasses == beamPasses) {
        game.report.sounds.play(Cue::earthexploding);
        game.report.earthExploded = true;
    }
    game.report.closingWords = game.endingPasses > whitePasses;
}

bool closingWordsShown(const Game& game)
{
    return game.missionComplete && game.endingPasses > whitePasses;
}
