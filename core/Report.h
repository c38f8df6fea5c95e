#pragma once

#include <string>

// What the game tells the player on standard error: one line a message, each
// starting with the game's name, so that a failure never passes in silence.

// Something the game cannot do without; the caller then ends the game.
void reportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Something the game does without, playing on.
void reportWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same about one of the player's files, said only the first time in the
// session: a file the game keeps failing to save is not told of at every save.
void reportFileWarning(const std::string& file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Text from outside the game (an option, a line of a file) as a message shows
// it: in double quotes, every byte that is not printable ASCII written as
// \xNN, and cut after 60 characters, so that no message can move the
// terminal's cursor, change its colours or run over several lines.
std::string quoted(const std::string& text);

// The folder the game runs in, where it looks for its media; "." if unknown.
const char* workingFolder();
