#pragma once

// What the game tells the player on standard error: one line a message, each
// starting with the game's name, so that a failure never passes in silence.

// Something the game cannot do without; the caller then ends the game.
void reportError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Something the game does without, playing on.
void reportWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The folder the game runs in, where it looks for its media; "." if unknown.
const char* workingFolder();
