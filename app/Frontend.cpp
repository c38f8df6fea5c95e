#include "app/Frontend.h"

#include "window/Media.h"
#include "app/Display.h"
#include "window/Keyboard.h"
#include "window/Screens.h"

namespace {

// How long a notice stays in the corner.
const int noticeLasts = 2 * framesPerSecond;

// The keys the screens of lines always know.
struct MenuKey {
    SDLKey key;
    MenuPress::Kind kind;
};
const MenuKey menuKeys[] = {
    {SDLK_UP, MenuPress::up},        {SDLK_DOWN, MenuPress::down},       {SDLK_LEFT, MenuPress::left},
    {SDLK_RIGHT, MenuPress::right},  {SDLK_RETURN, MenuPress::choose},   {SDLK_KP_ENTER, MenuPress::choose},
    {SDLK_SPACE, MenuPress::choose}, {SDLK_ESCAPE, MenuPress::back},
};

// What each action's keys do on them: the ship's turns and speeds move, the
// field and start choose, quit goes back.
const MenuPress::Kind menuKindOfAction[actionCount] = {
    MenuPress::up,     MenuPress::down,  MenuPress::left, MenuPress::right, MenuPress::choose,
    MenuPress::choose, MenuPress::other, MenuPress::back, MenuPress::other, MenuPress::other,
};

}

bool Frontend::open(const Options& options)
{
    settingsFile = settingsPath();
    settings = readSettings(settingsFile, &settingsUnreadable);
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
    if (input.event.action == Action::fullscreen)
        switchFullscreen();
    else if (input.event.action == Action::mute)
        switchSound();
    else
        return false;
    return true;
}

void Frontend::switchFullscreen()
{
    toggleFullscreen();
    settings.fullscreen = isFullscreen();
    remember();
}

void Frontend::switchSound()
{
    settings.muted = !settings.muted;
    muteSound(settings.muted);
    notice = settings.muted ? "SOUND OFF" : "SOUND ON";
    noticePasses = noticeLasts;
    remember();
}

void Frontend::switchGhost()
{
    settings.ghost = !settings.ghost;
    remember();
}

void Frontend::switchBoard()
{
    settings.online = !settings.online;
    remember();
}

void Frontend::useName(const std::string& name)
{
    settings.name = name;
    remember();
}

bool Frontend::rescale(double scale)
{
    if (!rescaleWindow(scale))
        return false;
    settings.scale = scale;
    remember();
    return true;
}

void Frontend::useKeys(const KeyMap& keys)
{
    settings.keys = keys;
    remember();
}

PassInput Frontend::input(const Game& game)
{
    PassInput input = pollInput(settings.keys, event);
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

void Frontend::remember()
{
    if (!settingsUnreadable)
        writeSettings(settingsFile, settings);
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
        if (event.type != SDL_KEYDOWN)
            continue;
        // The arrows, Enter, Space and Escape always, whatever the player
        // gave them to, so that no choice of keys shuts a player in a
        // screen (Alt+Enter stays fullscreen); the player's own keys for
        // them besides.
        const SDLKey key = event.key.keysym.sym;
        MenuPress::Kind kind = MenuPress::other;
        for (const MenuKey& k : menuKeys)
            if (k.key == key && !(key == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT)))
                kind = k.kind;
        if (raw)
            kind = MenuPress::other;
        else if (kind == MenuPress::other && takeAction(input))
            continue;
        else if (kind == MenuPress::other && input.event.action != Action::none)
            kind = menuKindOfAction[static_cast<int>(input.event.action)];
        press.kind = kind;
        press.key = key;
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
