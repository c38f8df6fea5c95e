#pragma once

#include "app/Menu.h"
#include "app/Names.h"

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

    // The name as it is being typed, with a mark for the next character,
    // as a key awaited is marked: its last `limit` characters, where that is
    // all a line has room for.
    std::string shown(size_t limit = nameLimit) const
    {
        return (typed.size() > limit ? typed.substr(typed.size() - limit) : typed) + "?";
    }
};
