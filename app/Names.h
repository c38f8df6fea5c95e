#pragma once

#include <string>

// The most characters a name on the board holds, as the board counts them.
const int nameLimit = 24;

// A player's name as the settings give it: UTF-8 of 1 to 24 characters,
// none of them a control character. False, with `wrong` saying why, for
// anything else (the board judges the rest, and says so).
bool readPlayerName(const std::string& typed, std::string& name, std::string& wrong);

// A name from outside (a board's answer, the settings) as the screens can
// draw it: each character the game's font has (plain ASCII's printable
// ones, and the times sign), in the screens' Latin-1, and "?" for any
// other, malformed UTF-8 included; at most `limit` characters, the last of
// a longer one then a full stop.
std::string shownName(const std::string& utf8, int limit = nameLimit);
