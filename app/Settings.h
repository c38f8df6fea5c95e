#pragma once

#include "window/KeyMap.h"

#include <cstdio>
#include <string>

// What the game remembers between runs: the window's scale (0 to fit the
// desktop), fullscreen, the sound switched off, the ghost shown in the runs,
// the player's keys, and the board of the world's runs with the name the
// player's runs go under there. The command line wins over them for its run; a
// change made in the game or on the options screen is written back at once.
struct Settings {
    double scale = 0;
    bool fullscreen = false;
    bool muted = false;
    KeyMap keys = defaultKeyMap();
    bool ghost = true;
    // The board's address (readBoardAddress), empty for none; switched off,
    // it is kept but never asked. With no board, the game makes no
    // connection at all.
    std::string board;
    bool online = true;
    // The player's name on the board (readPlayerName), empty for none yet.
    std::string name;
};

// $XDG_CONFIG_HOME/zozeroz/settings.ini, or ~/.config/zozeroz/settings.ini;
// empty when neither names a folder.
std::string settingsPath();

// Reads the settings; a missing file gives the defaults, and a line that
// makes no sense is left out with one warning naming the file and the line.
// A key line names one or two keys for an action, by SDL's names, as
// "up = Up, W"; the keys it names leave the actions that had them by default
// (giveKeys, a line counting as the player's own keys for the lines after it).
// A file that is there but cannot be read (a folder, one the player may not
// read) gives the defaults, with one warning naming it and why, and sets
// `unreadable`: such a file must never be written over.
Settings readSettings(const std::string& path, bool* unreadable = nullptr);
Settings readSettings(std::FILE* in, const std::string& name);

// The action's keys are the player's own: they differ from the game's.
bool keysOwn(const KeyMap& map, Action action);

// Gives the action one or two keys (SDLK_UNKNOWN for none), taking each from
// any action that had it only by default; false, with nothing changed, when
// one of them is already the key of another action whose keys are the
// player's own (`own`), `wrong` then saying whose: "w is already up's key".
// An action left without a key takes its own back once no action holds it.
// The settings file and the options screen keep this one rule.
bool giveKeys(KeyMap& map, Action action, const SDLKey (&keys)[KeyMap::keysPerAction],
              const bool (&own)[actionCount], std::string& wrong);

// Writes the settings whole or not at all, making the folder if need be;
// false when it cannot, with a warning the first time in the session.
bool writeSettings(const std::string& path, const Settings& settings);
