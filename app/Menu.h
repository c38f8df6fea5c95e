#pragma once

#include "game/Game.h"

#include <SDL.h>

#include <string>
#include <vector>

// What a player asks of one of the game's screens of lines (the records, the
// replays to watch, the options): one press at a time, from the keyboard (the
// arrows or the player's own keys for them, Enter or Space, Escape) or the pad
// (the d-pad or the stick, A or Start, Back).
struct MenuPress {
    enum Kind { none, up, down, left, right, choose, back, close, other };
    Kind kind = none;
    // The key pressed, whatever it meant (a key that means none of the
    // others is `other`), for the options that remap by it;
    // SDLK_UNKNOWN for the pad and the window's close.
    SDLKey key = SDLK_UNKNOWN;
};

// A screen of lines over the title picture, in the title's font and pulsing
// colour, each centred: a heading, the lines to choose among with the chosen
// one marked, and a line of keys at the foot.
struct Menu {
    std::string heading;
    std::vector<std::string> lines;
    int chosen = 0;
    std::string foot;

    // Up and Down move the choice, round from the last line to the first;
    // true when the press was one of them.
    bool move(const MenuPress& press);
};

// The most lines a menu shows between its heading and its foot.
const int menuLineLimit = 15;

// Where a menu's lines and its foot go: the title's first line, its
// instructions' spacing, and the foot near the bottom, clear of them.
const int menuHeadingY = 5;
const int menuFirstLineY = 85;
const int menuLineSpacing = 42;
const int menuFootY = 770;

// Draws the menu into the frame, coloured by the game's pulse.
void drawMenu(const Menu& menu, const Game& pulse);
