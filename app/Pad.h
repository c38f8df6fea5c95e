#pragma once

#include "game/Game.h"
#include "window/KeyMap.h"

#include <SDL.h>

// A gamepad, read once a pass through SDL 1.2's joystick functions: its
// events never enter the queue, so a stick's stream of moves cannot hold the
// keys back. The d-pad and the left stick steer like the arrow keys, A raises
// the energy field, Start is Enter on the title screen and P in a mission,
// and Back quits, but only while the game is paused.

// What the pad's controls mean to the game.
struct PadControls {
    bool up;
    bool down;
    bool left;
    bool right;
    bool field;
    bool start;
    bool back;
};

// How a driver numbers an Xbox-style pad. Drivers differ, so the layout is
// chosen by what the pad reports.
struct PadLayout {
    const char* name;
    int field;
    int back;
    int start;
    // The d-pad: hat 0 where the driver gives one, or else four buttons.
    bool dpadOnHat;
    int dpadUp, dpadDown, dpadLeft, dpadRight;
};

// Classic SDL 1.2 on Linux; SDL 1.2 on SDL 2 (sdl12-compat) with
// SDL12COMPAT_USE_GAME_CONTROLLERS=1; a browser's standard layout.
extern const PadLayout padLayouts[3];

// The layout of a pad with so many hats and buttons; null when none fits.
const PadLayout* padLayoutFor(int hats, int buttons);

// A pad's raw state, as its driver numbers it.
struct PadReading {
    static const int buttonLimit = 32;
    bool button[buttonLimit];
    Uint8 hat;
    Sint16 stickX;
    Sint16 stickY;
};

// The stick steers once it is pushed past about a third of its travel.
const int stickDeadZone = 32767 / 3;

PadControls readControls(const PadLayout& layout, const PadReading& reading);

// The pass's input with the pad in it. The ship's keys are the keyboard's and
// the pad's together. A change of the pad's controls on a pass that took no
// event from the queue becomes that pass's event, so that it reaches the ship
// on the same pass a key would: Start as Enter or P, Back (while paused) as
// Escape, a change of steering or of A as an event of its own. `told` is what
// the game has been told of the pad so far; Start and Back wait for a pass
// of their own when the queue had an event. The keyboard is sampled under the
// player's key map.
PassInput withPadControls(const PassInput& keyboard, const PadControls& now, PadControls& told, bool started,
                          bool paused, const KeyMap& map);

// The first pad, opened at start-up. SDL 1.2 sees no pad plugged in later,
// but a browser shows its pads only once one of their buttons is pressed, so
// without a pad the game looks again now and then.
class Pad {
public:
    // Opens the first pad whose layout is known; false when there is none.
    bool open();
    void close();

    // The pass's input with the pad in it, or the input as it was without a
    // pad; what Start and Back mean follows where the game stands.
    PassInput combine(const PassInput& keyboard, const Game& game, const KeyMap& map);

    // Back pressed on the title on the latest pass: the pad's way to the
    // game's other screens, which the keyboard reaches by letters.
    bool askedForScreens() const { return backOnTitle; }

    // The pad's controls now, for the game's screens of lines; false, with
    // none held, when no pad is plugged in.
    bool read(PadControls& now);

    bool plugged() const { return joystick != nullptr; }

private:
    SDL_Joystick* joystick = nullptr;
    const PadLayout* layout = nullptr;
    PadControls told = {};
    int passesSinceLook = 0;
    bool backHeld = false;
    bool backOnTitle = false;
};
