#pragma once

#include "game/Game.h"
#include "app/Menu.h"
#include "app/Options.h"
#include "app/Pad.h"
#include "app/Settings.h"

#include <SDL.h>

#include <string>

// What surrounds the game for a player: the window or the screen, the pad,
// the sound switch, and the settings that remember them. None of it touches
// the rules; the keys it takes for itself never reach the game.
class Frontend {
public:
    // Reads the settings, lets the command line win over them for this run,
    // and opens the display, the media systems and the pad; false when set-up
    // fails. What the player changes in the game (fullscreen, the sound) is
    // remembered; what the command line asked for is not.
    bool open(const Options& options);

    // The fullscreen key (F11, and always Alt+Enter) switches fullscreen, the
    // mute key (M) the sound: true when the input was one of these.
    bool takeAction(const PassInput& input);

    // The player's pass of the game: at most one event from the queue, keys
    // translated by the player's key map and the frontend's own taken out,
    // with the pad in it.
    PassInput input(const Game& game);

    // The window system's event the latest pass of input took from the
    // queue, as it came, before the key map translated it.
    const SDL_Event& lastEvent() const { return event; }

    // What a viewer asked for while a run plays without them (the demo, a
    // replay): every waiting event is taken, the frontend's own keys do their work.
    struct Viewer {
        // The quit key or the window's close; `closed` for the close.
        bool stop = false;
        bool closed = false;
        // Presses of the pause key.
        int pauses = 0;
        // A digit from 1 to 8: the passes a frame it asks for; 0 for none.
        int speed = 0;
    };
    Viewer viewerInput();

    // A press on one of the game's screens of lines; none when nothing more
    // was pressed. Every waiting event is looked at until one is a press.
    // The arrows, Enter, Space and Escape keep their meaning here whatever
    // the player gave them to; the fullscreen and mute keys do their work on
    // the way, except when the screen wants every key as it comes (`raw`,
    // while a key is remapped).
    MenuPress menuPress(bool raw = false);

    // Takes the pad's controls as they are held now as already told, so that
    // the press that opened a screen does not act on it too.
    void settlePad() { pad.read(padTold); }

    // The pad's Back on the title on the latest pass (see Pad).
    bool padAskedForScreens() const { return pad.askedForScreens(); }
    bool padPlugged() const { return pad.plugged(); }

    // The player's keys.
    const KeyMap& keys() const { return settings.keys; }

    // What the player chose, as the settings file keeps it.
    const Settings& chosen() const { return settings; }

    // The player wants the ghost shown in the runs.
    bool ghostShown() const { return settings.ghost; }

    // The options screen's changes below take effect and are written to the
    // settings at once.

    // Switches fullscreen as F11 does.
    void switchFullscreen();
    // Switches the sound as M does, saying so in the corner.
    void switchSound();
    // Shows or hides the ghost in the runs from the next on.
    void switchGhost();
    // Opens the window at this scale (0 to fit); false, nothing changed, when it cannot.
    bool rescale(double scale);
    // The player's keys from now on, the next run's too.
    void useKeys(const KeyMap& keys);
    // Switches the board on or off, keeping its address.
    void switchBoard();
    // The name the player's runs go under on the board.
    void useName(const std::string& name);

    // Draws what the player was just told, in the corner, for two seconds.
    void drawNotice(const Game& game);

    void close() { pad.close(); }

private:
    Settings settings;
    std::string settingsFile;
    // The file is there but could not be read: what the player changes is
    // kept for this game, never written over it.
    bool settingsUnreadable = false;
    Pad pad;
    // What the screens of lines have been told of the pad.
    PadControls padTold = {};
    const char* notice = nullptr;
    int noticePasses = 0;
    SDL_Event event = {};

    // Writes the settings as they are now, unless the file could not be read.
    void remember();
};
