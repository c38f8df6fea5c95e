/*
 * Turns a gamepad's raw state into the game's input, in two stages. Pad::read polls the opened
 * joystick and has readControls translate the driver's numbering through the layout chosen by
 * padLayoutFor. Pad::combine then passes those controls to withPadControls, which compares them
 * with what the game was last told and makes an event only out of a difference. That remembered
 * state lasts from pass to pass, so a control held steady raises no further events.
 */
#include "app/Pad.h"

#include "window/Keyboard.h"

// A d-pad button of -1 means none, which readControls reads as not pressed. padLayoutFor picks
// entries by position, so their order matters.
const PadLayout padLayouts[3] = {
    {"classic SDL 1.2", 0, 6, 7, true, -1, -1, -1, -1},
    {"SDL 1.2 on SDL 2 with game controllers", 0, 4, 6, false, 11, 12, 13, 14},
    {"a browser's standard layout", 0, 8, 9, false, 12, 13, 14, 15},
};

const PadLayout* padLayoutFor(int hats, int buttons)
{
    // The button count must cover the layout's highest number: Start is 7 here, so at least 8
    // buttons are needed.
    if (hats > 0 && buttons > 7)
        return &padLayouts[0];
    if (hats == 0 && buttons == 15)
        return &padLayouts[1];
    if (hats == 0 && buttons >= 16)
        return &padLayouts[2];
    return nullptr;
}

PadControls readControls(const PadLayout& layout, const PadReading& reading)
{
    // The range check comes before the array is read, so -1 gives false instead of an index out of
    // bounds.
    auto pressed = [&](int button) { return button >= 0 && button < PadReading::buttonLimit && reading.button[button]; };
    PadControls controls = {};
    if (layout.dpadOnHat) {
        controls.up = reading.hat & SDL_HAT_UP;
        controls.down = reading.hat & SDL_HAT_DOWN;
        controls.left = reading.hat & SDL_HAT_LEFT;
        controls.right = reading.hat & SDL_HAT_RIGHT;
    } else {
        controls.up = pressed(layout.dpadUp);
        controls.down = pressed(layout.dpadDown);
        controls.left = pressed(layout.dpadLeft);
        controls.right = pressed(layout.dpadRight);
    }
    // The stick adds to the d-pad and never cancels it. The dead zone is 10922, so a stickY of
    // -10923 steers up and -10922 does not.
    controls.up = controls.up || reading.stickY < -stickDeadZone;
    controls.down = controls.down || reading.stickY > stickDeadZone;
    controls.left = controls.left || reading.stickX < -stickDeadZone;
    controls.right = controls.right || reading.stickX > stickDeadZone;
    controls.field = pressed(layout.field);
    controls.start = pressed(layout.start);
    controls.back = pressed(layout.back);
    return controls;
}

namespace {

// A change of the pad's steering or field, which the game takes as an event
// of its own kind.
PassInput padChange()
{
    return eventInput(PassEvent::other, ShipKeys{});
}

bool steeringDiffers(const PadControls& a, const PadControls& b)
{
    // Start and Back are left out because withPadControls acts on their press alone, not on their
    // release.
    return a.up != b.up || a.down != b.down || a.left != b.left || a.right != b.right || a.field != b.field;
}

}

PassInput withPadControls(const PassInput& keyboard, const PadControls& now, PadControls& told, bool started,
                          bool paused, const KeyMap& map)
{
    PassInput input = keyboard;
    // A pass carries one event, so a queued one goes first. told.start and told.back then stay as
    // they were, and a button still held counts as newly pressed on the next free pass.
    if (!input.tookEvent) {
        if (now.start && !told.start)
            input = keyInput(started ? Action::pause : Action::start, true, ShipKeys{});
        else if (now.back && !told.back && paused)
            input = keyInput(Action::quit, true, ShipKeys{});
        else if (steeringDiffers(now, told))
            input = padChange();
        // The ship samples the keyboard with the pad's event, as with a key's.
        if (input.tookEvent)
            input.keys = sampleKeyboard(map);
        told.start = now.start;
        told.back = now.back;
    }
    // With left newly held, this pass carries keys.left and sets told.left; the next finds no
    // difference and makes no event.
    if (input.tookEvent) {
        input.keys.up = input.keys.up || now.up;
        input.keys.down = input.keys.down || now.down;
        input.keys.left = input.keys.left || now.left;
        input.keys.right = input.keys.right || now.right;
        input.keys.space = input.keys.space || now.field;
        told.up = now.up;
        told.down = now.down;
        told.left = now.left;
        told.right = now.right;
        told.field = now.field;
    }
    return input;
}

bool Pad::open()
{
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        SDL_Joystick* candidate = SDL_JoystickOpen(i);
        if (!candidate)
            continue;
        layout = padLayoutFor(SDL_JoystickNumHats(candidate), SDL_JoystickNumButtons(candidate));
        if (layout) {
            joystick = candidate;
            // Read once a pass; a stick's moves stay out of the event queue.
            SDL_JoystickEventState(SDL_IGNORE);
            return true;
        }
        SDL_JoystickClose(candidate);
    }
    return false;
}

void Pad::close()
{
    if (joystick)
        SDL_JoystickClose(joystick);
    joystick = nullptr;
}

PassInput Pad::combine(const PassInput& keyboard, const Game& game, const KeyMap& map)
{
    PadControls now;
    backOnTitle = false;
    if (!read(now))
        return keyboard;
    // Compared before backHeld is updated, so holding Back asks only once.
    backOnTitle = now.back && !backHeld && !game.started;
    backHeld = now.back;
    return withPadControls(keyboard, now, told, game.started, game.paused, map);
}

bool Pad::read(PadControls& now)
{
    now = PadControls{};
    if (!joystick) {
        // Once a second.
        if (++passesSinceLook >= 60) {
            passesSinceLook = 0;
            open();
        }
        // Even when open has just found a pad, its first reading waits for the next pass.
        return false;
    }
    // Joystick events are switched off in open, so the state must be refreshed by hand before it
    // is read.
    SDL_JoystickUpdate();
    PadReading reading = {};
    const int buttons = SDL_JoystickNumButtons(joystick);
    for (int i = 0; i < buttons && i < PadReading::buttonLimit; ++i)
        reading.button[i] = SDL_JoystickGetButton(joystick, i) != 0;
    reading.hat = SDL_JoystickNumHats(joystick) > 0 ? SDL_JoystickGetHat(joystick, 0) : 0;
    reading.stickX = SDL_JoystickNumAxes(joystick) > 0 ? SDL_JoystickGetAxis(joystick, 0) : 0;
    reading.stickY = SDL_JoystickNumAxes(joystick) > 1 ? SDL_JoystickGetAxis(joystick, 1) : 0;
    now = readControls(*layout, reading);
    return true;
}
