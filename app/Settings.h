#pragma once

#include "game/KeyMap.h"

#include <cstdio>
#include <string>

// What the game remembers between runs: the window's scale (0 to fit the
// desktop), fullscreen, the sound switched off, and the player's keys. The
// command line wins over them for its run; a change made in the game is
// written back at once.
struct Settings {
    double scale = 0;
    bool fullscreen = false;
    bool muted = false;
    KeyMap keys = defaultKeyMap();
};

// $XDG_CONFIG_HOME/zozeroz/settings.ini, or ~/.config/zozeroz/settings.ini;
// empty when neither names a folder.
std::string settingsPath();

// Reads the settings; a missing file gives the defaults, and a line that
// makes no sense is left out with one warning naming the file and the line.
// A key line names one or two keys for an action, by SDL's names, as
// "up = Up, W"; the keys it names leave the actions that had them by default.
Settings readSettings(const std::string& path);
Settings readSettings(std::FILE* in, const std::string& name);

// Writes the settings, making the folder if need be; false, with one warning,
// when it cannot.
bool writeSettings(const std::string& path, const Settings& settings);
