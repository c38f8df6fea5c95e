/*
 * Edits a name one press at a time, holding it in `typed` between calls, and says after each press
 * whether typing goes on, the name is kept or the entry is left. Length and a leading space are
 * checked as characters arrive, the rest by readPlayerName() on Enter.
 */
#include "app/NameEntry.h"

#include "app/Names.h"

namespace {

// The character a key types into a name, or 0 for none.
char typedBy(SDLKey key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<char>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<char>('0' + (key - SDLK_0));
    if (key >= SDLK_KP0 && key <= SDLK_KP9)
        return static_cast<char>('0' + (key - SDLK_KP0));
    // SDL gives these keys their ASCII codes, so the key is the character.
    switch (key) {
    case SDLK_SPACE:
    case SDLK_MINUS:
    case SDLK_PERIOD:
        return static_cast<char>(key);
    default:
        return 0;
    }
}

}

NameEntry::Result NameEntry::take(const MenuPress& press)
{
    if (press.kind == MenuPress::close || press.key == SDLK_ESCAPE)
        return left;
    if (press.key == SDLK_RETURN || press.key == SDLK_KP_ENTER) {
        std::string name, wrong;
        // A refused name keeps the entry open, with what was typed still in it.
        return readPlayerName(typed, name, wrong) ? kept : typing;
    }
    if (press.key == SDLK_BACKSPACE && !typed.empty())
        typed.pop_back();
    const char c = typedBy(press.key);
    // A name begins with something other than a space.
    if (c != 0 && static_cast<int>(typed.size()) < nameLimit && !(c == ' ' && typed.empty()))
        typed += c;
    return typing;
}
