#pragma once

#include <string>

// The game's folder among the player's own, as the XDG base directories
// name them: $VARIABLE/zozeroz, or ~/UNDER_HOME/zozeroz when the variable
// names no folder; empty when neither does.
std::string userFolder(const char* variable, const char* underHome);

// Tells the platform that the player's files (settings, replays) changed.
// On the desktop they are on disk already and this does nothing; in the
// browser the page writes them through to its lasting storage.
void userFilesChanged();

// Makes a folder and the folders above it; false, with errno saying why, when
// one cannot be made.
bool makeFolders(const std::string& folder);
