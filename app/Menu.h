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
// colour: a heading, the lines to choose among with the chosen one marked,
// and a line of keys at the foot. The lines are centred, or, where they have
// values, stand in two columns: each line's name, and what it is set to.
struct Menu {
    std::string heading;
    std::vector<std::string> lines;
    // What each line is set to (an action's keys, a switch's state, empty
    // for none), in a column of its own; empty for a menu of centred lines.
    std::vector<std::string> values;
    int chosen = 0;
    std::string foot;

    // Up and Down move the choice, round from the last line to the first;
    // true when the press was one of them.
    bool move(const MenuPress& press);
};

// The most lines a menu shows between its heading and its foot: centred,
// and in two columns, which stand closer.
const int menuLineLimit = 15;
const int menuColumnsLineLimit = 17;

// Where a menu's lines and its foot go: the title's first line, its
// instructions' spacing, and the foot near the bottom, clear of them.
const int menuHeadingY = 5;
const int menuFirstLineY = 85;
const int menuLineSpacing = 42;
const int menuFootY = 770;

// A menu in two columns holds more lines, from higher up and closer: ten
// stand above the title picture's ship, whose nose is at 473, and the lines
// beside it keep their short values left of its wings, at 383. The chosen
// line's mark stands before the names' column.
const int menuColumnsFirstLineY = 60;
const int menuColumnsLineSpacing = 41;
const int menuMarkX = 24;
const int menuNameX = 56;
const int menuValueX = 280;

// What every screen's foot says of Escape, and, where its keys are many, in short.
const char* const menuBackKey = "ESCAPE BACK";
const char* const menuBackKeyShort = "ESC BACK";

// A foot of keys, each with what it does ("ENTER WATCH"), three spaces
// apart, as every screen of lines writes them; a foot of many keys, two.
std::string menuFoot(const std::vector<std::string>& keys, const char* gap = "   ");

// Draws the menu into the frame, coloured by the game's pulse.
void drawMenu(const Menu& menu, const Game& pulse);
