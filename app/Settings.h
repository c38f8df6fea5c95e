#pragma once

#include <cstdio>
#include <string>

// What the game remembers between runs: the window's scale (0 to fit the
// desktop), fullscreen, and the sound switched off. The command line wins
// over them; a change made in the game is written back at once.
struct Settings {
    double scale = 0;
    bool fullscreen = false;
    bool muted = false;
};

// $XDG_CONFIG_HOME/zozeroz/settings.ini, or ~/.config/zozeroz/settings.ini;
// empty when neither names a folder.
std::string settingsPath();

// Reads the settings; a missing file gives the defaults, and a line that
// makes no sense is left out with one warning naming the file and the line.
Settings readSettings(const std::string& path);
Settings readSettings(std::FILE* in, const std::string& name);

// Writes the settings, making the folder if need be; false, with one warning,
// when it cannot.
bool writeSettings(const std::string& path, const Settings& settings);
