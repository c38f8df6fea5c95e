#pragma once

#include "game/Game.h"
#include "app/Options.h"
#include "app/Pad.h"
#include "app/Settings.h"

#include <string>

// What surrounds the game for a player: the window or the screen, the pad,
// the sound switch, and the settings that remember them. None of it touches
// the rules; the keys it takes for itself never reach the game.
class Frontend {
public:
    // Reads the settings, lets the command line win over them (remembering
    // what it changed), and opens the display, the media systems and the pad;
    // false when set-up fails.
    bool open(const Options& options);

    // F11 and Alt+Enter switch fullscreen, M the sound: true when the event
    // was one of these.
    bool takeKey(const SDL_Event& event);

    // The pass's input with the pad in it.
    PassInput withPad(const PassInput& input) { return pad.combine(input); }

    // Draws what the player was just told, in the corner, for two seconds.
    void drawNotice(const Game& game);

    void close() { pad.close(); }

private:
    Settings settings;
    std::string settingsFile;
    Pad pad;
    const char* notice = nullptr;
    int noticePasses = 0;
};
