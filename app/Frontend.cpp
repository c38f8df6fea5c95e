#include "app/Frontend.h"

#include "core/Media.h"
#include "app/Display.h"
#include "game/Screens.h"

namespace {

// How long a notice stays in the corner.
const int noticeLasts = 2 * framesPerSecond;

}

bool Frontend::open(const Options& options)
{
    settingsFile = settingsPath();
    settings = readSettings(settingsFile);
    // The command line holds for this run alone; the file keeps what the
    // player chose in the game or wrote in it.
    const double scale = options.scaleGiven ? options.scale : settings.scale;
    const bool fullscreen = options.screenGiven ? options.fullscreen : settings.fullscreen;
    muteSound(settings.muted);
    if (!openDisplay(scale, fullscreen, options.scaleGiven))
        return false;
    pad.open();
    return true;
}

bool Frontend::takeAction(const PassInput& input)
{
    if (!input.tookEvent || input.event.kind != PassEvent::press)
        return false;
    if (input.event.action == Action::fullscreen) {
        toggleFullscreen();
        settings.fullscreen = isFullscreen();
    } else if (input.event.action == Action::mute) {
        settings.muted = !settings.muted;
        muteSound(settings.muted);
        notice = settings.muted ? "SOUND OFF" : "SOUND ON";
        noticePasses = noticeLasts;
    } else {
        return false;
    }
    writeSettings(settingsFile, settings);
    return true;
}

PassInput Frontend::input(Game& game)
{
    PassInput input = pollInput(game, settings.keys);
    if (takeAction(input))
        input = PassInput{};
    return pad.combine(input, game, settings.keys);
}

Frontend::Viewer Frontend::viewerInput()
{
    Viewer viewer;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        const PassInput input = {true, passEventOf(event, settings.keys), ShipKeys{}};
        if (takeAction(input))
            continue;
        // The digits 1 to 8 set a replay's pace.
        const SDLKey key = event.key.keysym.sym;
        if (event.type == SDL_KEYDOWN && key >= SDLK_1 && key <= SDLK_8)
            viewer.speed = key - SDLK_0;
        const PassEvent& e = input.event;
        if (e.kind == PassEvent::close || (e.kind == PassEvent::press && e.action == Action::quit)) {
            viewer.stop = true;
            viewer.closed = e.kind == PassEvent::close;
        }
        if (e.kind == PassEvent::press && e.action == Action::pause)
            viewer.pauses += 1;
    }
    return viewer;
}

MenuPress Frontend::menuPress(bool raw)
{
    MenuPress press;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        const PassInput input = {true, passEventOf(event, settings.keys), ShipKeys{}};
        if (input.event.kind == PassEvent::close) {
            press.kind = MenuPress::close;
            return press;
        }
        if (event.type != SDL_KEYDOWN || (!raw && takeAction(input)))
            continue;
        // The arrows, Enter and Escape always, and the player's own keys for them.
        const SDLKey key = event.key.keysym.sym;
        const Action action = input.event.action;
        press.key = key;
        if (raw)
            press.kind = MenuPress::other;
        else if (key == SDLK_UP || action == Action::up)
            press.kind = MenuPress::up;
        else if (key == SDLK_DOWN || action == Action::down)
            press.kind = MenuPress::down;
        else if (key == SDLK_LEFT || action == Action::left)
            press.kind = MenuPress::left;
        else if (key == SDLK_RIGHT || action == Action::right)
            press.kind = MenuPress::right;
        else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || action == Action::start ||
                 action == Action::field)
            press.kind = MenuPress::choose;
        else if (key == SDLK_ESCAPE || action == Action::quit)
            press.kind = MenuPress::back;
        else
            press.kind = MenuPress::other;
        return press;
    }
    // The pad: a control counts as it goes down.
    PadControls now;
    pad.read(now);
    const PadControls was = padTold;
    padTold = now;
    if (now.up && !was.up)
        press.kind = MenuPress::up;
    else if (now.down && !was.down)
        press.kind = MenuPress::down;
    else if (now.left && !was.left)
        press.kind = MenuPress::left;
    else if (now.right && !was.right)
        press.kind = MenuPress::right;
    else if ((now.field && !was.field) || (now.start && !was.start))
        press.kind = MenuPress::choose;
    else if (now.back && !was.back)
        press.kind = MenuPress::back;
    return press;
}

void Frontend::drawNotice(const Game& game)
{
    if (noticePasses <= 0)
        return;
    noticePasses -= 1;
    drawCornerNotice(notice, game);
}
