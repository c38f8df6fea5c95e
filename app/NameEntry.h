#pragma once

#include "app/Menu.h"

#include <string>

// A name typed on one of the screens of lines, key by key, as the font draws
// it: the letters (in capitals), the digits, the space and a few signs, up to
// the board's 24 characters; Backspace takes the last back, Enter keeps the
// name (one with more than spaces), Escape leaves it as it was. It takes the
// screen's presses as they come (Frontend::menuPress(true)).
struct NameEntry {
    enum Result { typing, kept, left };
    std::string typed;

    Result take(const MenuPress& press);

    // The name as it is being typed, with the place of the next character.
    std::string shown() const { return typed + "_"; }
};
