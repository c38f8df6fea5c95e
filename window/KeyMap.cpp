/*
 * Turns raw SDL key and window events into the game's own actions, and key names from text into
 * keys and back. A KeyMap is a table indexed by action number, searched backwards by actionOf for
 * single events and read forwards by shipKeysHeld against the whole keyboard. The two naming
 * functions share one scheme: letters and digits by their character value, function keys by their
 * place in an array, the rest from a table. Nothing here keeps state between calls, and the tables
 * are constant.
 */
#include "window/KeyMap.h"

#include <cctype>

namespace {

// SDL 1.2's names for the keys that are neither a letter, a digit nor F1 to
// F15 (which are named as they read: "a", "7", "f11"). SDL itself knows them
// only once its video is up, and the settings are read before that.
struct NamedKey {
    SDLKey key;
    const char* name;
};
// Names must stay in lower case: keyNamed lowers what it is given before comparing, so an entry
// with a capital would never be found.
const NamedKey namedKeys[] = {
    {SDLK_BACKSPACE, "backspace"},   {SDLK_TAB, "tab"},
    {SDLK_CLEAR, "clear"},           {SDLK_RETURN, "return"},
    {SDLK_PAUSE, "pause"},           {SDLK_ESCAPE, "escape"},
    {SDLK_SPACE, "space"},           {SDLK_EXCLAIM, "!"},
    {SDLK_QUOTEDBL, "\""},           {SDLK_HASH, "#"},
    {SDLK_DOLLAR, "$"},              {SDLK_AMPERSAND, "&"},
    {SDLK_QUOTE, "'"},               {SDLK_LEFTPAREN, "("},
    {SDLK_RIGHTPAREN, ")"},          {SDLK_ASTERISK, "*"},
    {SDLK_PLUS, "+"},                {SDLK_MINUS, "-"},
    {SDLK_PERIOD, "."},              {SDLK_SLASH, "/"},
    {SDLK_COLON, ":"},               {SDLK_SEMICOLON, ";"},
    {SDLK_LESS, "<"},                {SDLK_EQUALS, "="},
    {SDLK_GREATER, ">"},             {SDLK_QUESTION, "?"},
    {SDLK_AT, "@"},                  {SDLK_LEFTBRACKET, "["},
    {SDLK_BACKSLASH, "\\"},          {SDLK_RIGHTBRACKET, "]"},
    {SDLK_CARET, "^"},               {SDLK_UNDERSCORE, "_"},
    {SDLK_BACKQUOTE, "`"},           {SDLK_DELETE, "delete"},
    {SDLK_KP0, "[0]"},               {SDLK_KP1, "[1]"},
    {SDLK_KP2, "[2]"},               {SDLK_KP3, "[3]"},
    {SDLK_KP4, "[4]"},               {SDLK_KP5, "[5]"},
    {SDLK_KP6, "[6]"},               {SDLK_KP7, "[7]"},
    {SDLK_KP8, "[8]"},               {SDLK_KP9, "[9]"},
    {SDLK_KP_PERIOD, "[.]"},         {SDLK_KP_DIVIDE, "[/]"},
    {SDLK_KP_MULTIPLY, "[*]"},       {SDLK_KP_MINUS, "[-]"},
    {SDLK_KP_PLUS, "[+]"},           {SDLK_KP_ENTER, "enter"},
    {SDLK_KP_EQUALS, "equals"},      {SDLK_UP, "up"},
    {SDLK_DOWN, "down"},             {SDLK_RIGHT, "right"},
    {SDLK_LEFT, "left"},             {SDLK_INSERT, "insert"},
    {SDLK_HOME, "home"},             {SDLK_END, "end"},
    {SDLK_PAGEUP, "page up"},        {SDLK_PAGEDOWN, "page down"},
    {SDLK_NUMLOCK, "numlock"},       {SDLK_CAPSLOCK, "caps lock"},
    {SDLK_SCROLLOCK, "scroll lock"}, {SDLK_RSHIFT, "right shift"},
    {SDLK_LSHIFT, "left shift"},     {SDLK_RCTRL, "right ctrl"},
    {SDLK_LCTRL, "left ctrl"},       {SDLK_RALT, "right alt"},
    {SDLK_LALT, "left alt"},         {SDLK_RMETA, "right meta"},
    {SDLK_LMETA, "left meta"},       {SDLK_LSUPER, "left super"},
    {SDLK_RSUPER, "right super"},    {SDLK_MODE, "alt gr"},
    {SDLK_COMPOSE, "compose"},       {SDLK_HELP, "help"},
    {SDLK_PRINT, "print screen"},    {SDLK_SYSREQ, "sys req"},
    {SDLK_BREAK, "break"},           {SDLK_MENU, "menu"},
    {SDLK_POWER, "power"},           {SDLK_EURO, "euro"},
    {SDLK_UNDO, "undo"},
};

// F1 to F15, which SDL numbers in a row on the desktop but not everywhere.
const SDLKey functionKeys[] = {SDLK_F1, SDLK_F2,  SDLK_F3,  SDLK_F4,  SDLK_F5,  SDLK_F6,  SDLK_F7, SDLK_F8,
                               SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12, SDLK_F13, SDLK_F14, SDLK_F15};
const int functionKeyCount = sizeof functionKeys / sizeof functionKeys[0];

std::string lowered(const std::string& text)
{
    std::string low = text;
    // tolower is undefined for a negative char, which a byte above 127 can be, hence the cast
    // through unsigned char.
    for (char& c : low)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return low;
}

}

KeyMap defaultKeyMap()
{
    KeyMap map = {};
    // The order is that of the Action values, since the index is cast to an Action in actionOf;
    // the first five must stay the ship's, as shipKeysHeld reads them by position.
    const SDLKey keys[actionCount] = {SDLK_UP,     SDLK_DOWN, SDLK_LEFT,   SDLK_RIGHT, SDLK_SPACE,
                                      SDLK_RETURN, SDLK_p,    SDLK_ESCAPE, SDLK_m,     SDLK_F11};
    for (int a = 0; a < actionCount; ++a)
        map.keys[a][0] = keys[a];
    return map;
}

Action actionOf(const KeyMap& map, SDLKey key)
{
    // Without this, an unknown key would match the first empty second slot and trigger that
    // action.
    if (key == SDLK_UNKNOWN)
        return Action::none;
    // A key bound to two actions means the one with the lower number.
    for (int a = 0; a < actionCount; ++a)
        for (SDLKey k : map.keys[a])
            if (k == key)
                return static_cast<Action>(a);
    return Action::none;
}

PassEvent passEventOf(const SDL_Event& event, const KeyMap& map)
{
    PassEvent e = {};
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        e.kind = event.type == SDL_KEYDOWN ? PassEvent::press : PassEvent::release;
        e.action = actionOf(map, event.key.keysym.sym);
        // This overrides whatever Return is mapped to, but for the press alone: the release still
        // carries Return's mapped action.
        if (e.kind == PassEvent::press && event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT))
            e.action = Action::fullscreen;
        break;
    case SDL_ACTIVEEVENT:
        e.kind = PassEvent::focus;
        e.gain = event.active.gain;
        e.state = event.active.state;
        break;
    case SDL_QUIT:
        e.kind = PassEvent::close;
        break;
    default:
        e.kind = PassEvent::other;
        break;
    }
    return e;
}

ShipKeys shipKeysHeld(const KeyMap& map, const Uint8* keyboard)
{
    // One entry for each of the first five actions, handed to ShipKeys in the same order. With two
    // keys bound to an action, letting go of one keeps it held while the other is down.
    bool held[5] = {false, false, false, false, false};
    for (int a = 0; a < 5; ++a)
        for (SDLKey k : map.keys[a])
            held[a] = held[a] || (k != SDLK_UNKNOWN && keyboard[k] != 0);
    return ShipKeys{held[0], held[1], held[2], held[3], held[4]};
}

bool keyNamed(const std::string& name, SDLKey& key)
{
    const std::string low = lowered(name);
    // SDL 1.2 numbers letters and digits by their ASCII codes, so the character is the key: "W" is
    // lowered to 'w', which is SDLK_w. "7" is the main row's key, while the keypad's is "[7]" in
    // the table.
    if (low.size() == 1 && ((low[0] >= 'a' && low[0] <= 'z') || (low[0] >= '0' && low[0] <= '9'))) {
        key = static_cast<SDLKey>(low[0]);
        return true;
    }
    // Index 10 gives "f11"; "f0" and "f16" match nothing here or in the table, and so fail.
    for (int f = 0; f < functionKeyCount; ++f)
        if (low == "f" + std::to_string(f + 1)) {
            key = functionKeys[f];
            return true;
        }
    for (const NamedKey& k : namedKeys)
        if (low == k.name) {
            key = k.key;
            return true;
        }
    // The caller's key is left as it was.
    return false;
}

std::string keyName(SDLKey key)
{
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9))
        return std::string(1, static_cast<char>(key));
    for (int f = 0; f < functionKeyCount; ++f)
        if (key == functionKeys[f])
            return "f" + std::to_string(f + 1);
    for (const NamedKey& k : namedKeys)
        if (k.key == key)
            return k.name;
    // No entry has this text, so keyNamed refuses it rather than reading it back as a key.
    return "unknown key";
}
