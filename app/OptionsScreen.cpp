#include "app/OptionsScreen.h"

#include "app/Display.h"
#include "app/Menu.h"
#include "app/NameEntry.h"
#include "app/Names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace {

// The lines after the actions' own, which come first, one an action in the
// game's order. Those beside the title picture's ship, the default keys to
// the ghost, hold short values that keep clear of it; the board and the
// player's name there, long ones, come below it, and the scale, which may be
// any fraction, last; the browser's screen goes without it.
enum Line { defaultKeysLine = actionCount, fullscreenLine, soundLine, ghostLine, boardLine, nameLine, scaleLine, lineCount };
static_assert(lineCount <= menuColumnsLineLimit, "the options fit on one screen");

// How much of the board's address and the name the line shows: what fits
// beside the names of the lines, the widest characters' 24 pixels each.
const int boardShown = 21;

// What the player is asked at the foot while an action's keys are pressed anew.
const char* const firstKeyFoot = "PRESS A KEY   ESCAPE CANCELS";
const char* const secondKeyFoot = "A SECOND KEY, OR ENTER TO KEEP ONE";
const char* const namelessKeyFoot = "THAT KEY HAS NO NAME, TRY ANOTHER";
const char* const nameFoot = "TYPE A NAME   ENTER KEEPS IT";

std::string upperCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// An action's keys pressed anew: the keys so far, the actions whose keys
// were the player's own as it began, and what the player was last told.
struct Remap {
    bool on = false;
    Action action = Action::none;
    SDLKey keys[KeyMap::keysPerAction] = {SDLK_UNKNOWN, SDLK_UNKNOWN};
    int taken = 0;
    bool own[actionCount] = {};
    std::string told;
};

void beginRemap(Remap& remap, const KeyMap& map, Action action)
{
    remap = Remap();
    remap.on = true;
    remap.action = action;
    for (int a = 0; a < actionCount; ++a)
        remap.own[a] = keysOwn(map, static_cast<Action>(a));
}

// Gives the action the keys pressed so far, under the settings file's rule.
void finishRemap(Remap& remap, Frontend& front)
{
    KeyMap map = front.keys();
    if (giveKeys(map, remap.action, remap.keys, remap.own, remap.told))
        front.useKeys(map);
    remap.on = false;
}

// A key pressed while an action's keys are pressed anew: its first key or
// its second, refused by name when it is already the player's for another
// action, and refused when the settings file could not name it; the first
// again, or Enter, keeps the first alone.
void takeRemapKey(Remap& remap, Frontend& front, SDLKey key)
{
    if (remap.taken == 1 && (key == SDLK_RETURN || key == remap.keys[0])) {
        finishRemap(remap, front);
        return;
    }
    SDLKey named = SDLK_UNKNOWN;
    if (!keyNamed(keyName(key), named) || named != key) {
        remap.told = namelessKeyFoot;
        return;
    }
    KeyMap trial = front.keys();
    const SDLKey alone[KeyMap::keysPerAction] = {key, SDLK_UNKNOWN};
    if (!giveKeys(trial, remap.action, alone, remap.own, remap.told)) {
        remap.told = upperCase(remap.told);
        return;
    }
    remap.told.clear();
    remap.keys[remap.taken++] = key;
    if (remap.taken == KeyMap::keysPerAction)
        finishRemap(remap, front);
}

// "UP, W", or what has been pressed so far and a mark for the key awaited.
std::string keysText(const SDLKey* keys, int count, bool awaiting)
{
    std::string text;
    for (int k = 0; k < count; ++k)
        if (keys[k] != SDLK_UNKNOWN)
            text += (text.empty() ? "" : ", ") + upperCase(keyName(keys[k]));
    if (awaiting)
        return text + (text.empty() ? "?" : ", ?");
    return text.empty() ? "NO KEY" : text;
}

// The scale as the player reads it: FIT, or the multiple with the times sign
// (0xd7 in the font's Latin-1).
std::string scaleText(double scale)
{
    if (scale <= 0)
        return "FIT";
    char number[32];
    std::snprintf(number, sizeof number, "%g\xd7", scale);
    return number;
}

const char* switchText(bool on)
{
    return on ? "ON" : "OFF";
}

// The board as the line shows it: its address without its scheme, OFF
// while switched off, NONE where the settings name none.
std::string boardText(const Settings& settings)
{
    if (settings.board.empty())
        return "NONE";
    if (!settings.online)
        return "OFF";
    const std::string& address = settings.board;
    return upperCase(shownName(address.substr(address.find("://") + 3), boardShown));
}

Menu optionsMenu(const Frontend& front, const Remap& remap, const NameEntry* naming, int chosen)
{
    Menu menu;
    menu.heading = "OPTIONS";
    menu.chosen = chosen;
    const Settings& settings = front.chosen();
    for (int a = 0; a < actionCount; ++a) {
        const Action action = static_cast<Action>(a);
        const bool pressing = remap.on && remap.action == action;
        menu.lines.push_back(upperCase(actionName(action)));
        menu.values.push_back(pressing ? keysText(remap.keys, remap.taken, true)
                                       : keysText(settings.keys.keys[a], KeyMap::keysPerAction, false));
    }
    menu.lines.insert(menu.lines.end(), {"DEFAULT KEYS", "FULLSCREEN", "SOUND", "GHOST"});
    menu.values.insert(menu.values.end(),
                       {"", switchText(isFullscreen()), switchText(!settings.muted), switchText(settings.ghost)});
    menu.lines.insert(menu.lines.end(), {"BOARD", "NAME"});
    menu.values.push_back(boardText(settings));
    menu.values.push_back(naming                  ? naming->shown(boardShown)
                          : settings.name.empty() ? "NONE"
                                                  : upperCase(shownName(settings.name, boardShown)));
    if (windowScales) {
        menu.lines.push_back("SCALE");
        menu.values.push_back(scaleText(windowScale()));
    }
    if (naming)
        menu.foot = nameFoot;
    else if (!remap.on)
        menu.foot = menuFoot({"ENTER CHANGE", menuBackKey});
    else if (!remap.told.empty())
        menu.foot = remap.told;
    else
        menu.foot = remap.taken == 0 ? firstKeyFoot : secondKeyFoot;
    return menu;
}

// The next scale of those offered, a step up or down, round from the last
// to the first; from a scale not offered (one too large for this desktop),
// as from the fit.
double nextScale(const std::vector<double>& scales, double now, int step)
{
    const int count = static_cast<int>(scales.size());
    const int at = static_cast<int>(std::find(scales.begin(), scales.end(), now) - scales.begin());
    return scales[((at < count ? at : 0) + step + count) % count];
}

}

Next showOptions(Session& session)
{
    Frontend& front = session.front;
    const std::vector<double> scales = desktopScaleChoices(windowScale());
    Remap remap;
    // The name being typed, while it is.
    bool naming = false;
    NameEntry entry;
    int chosen = 0;
    front.settlePad();
    for (;;) {
        for (MenuPress press; (press = front.menuPress(remap.on || naming)).kind != MenuPress::none;) {
            if (press.kind == MenuPress::close)
                return Next::quit;
            if (naming) {
                const NameEntry::Result result = entry.take(press);
                if (result == NameEntry::kept)
                    front.useName(entry.typed);
                naming = result == NameEntry::typing;
                continue;
            }
            if (remap.on) {
                // Escape always cancels, whatever key quits; the pad's Back
                // too, and its A or Start keeps the one key pressed.
                if (press.kind == MenuPress::back || press.key == SDLK_ESCAPE)
                    remap.on = false;
                else if (press.key != SDLK_UNKNOWN)
                    takeRemapKey(remap, front, press.key);
                else if (press.kind == MenuPress::choose && remap.taken == 1)
                    finishRemap(remap, front);
                continue;
            }
            if (press.kind == MenuPress::back)
                return Next::title;
            Menu menu = optionsMenu(front, remap, nullptr, chosen);
            if (menu.move(press)) {
                chosen = menu.chosen;
                continue;
            }
            const bool change = press.kind == MenuPress::choose || press.kind == MenuPress::left ||
                                press.kind == MenuPress::right;
            if (!change)
                continue;
            if (chosen < actionCount && press.kind == MenuPress::choose)
                beginRemap(remap, front.keys(), static_cast<Action>(chosen));
            else if (chosen == defaultKeysLine && press.kind == MenuPress::choose)
                front.useKeys(defaultKeyMap());
            else if (chosen == scaleLine)
                front.rescale(nextScale(scales, windowScale(), press.kind == MenuPress::left ? -1 : 1));
            else if (chosen == fullscreenLine)
                front.switchFullscreen();
            else if (chosen == soundLine)
                front.switchSound();
            else if (chosen == ghostLine)
                front.switchGhost();
            else if (chosen == boardLine && !front.chosen().board.empty()) {
                front.switchBoard();
                session.linkBoard();
            } else if (chosen == nameLine && press.kind == MenuPress::choose) {
                // A name of the font's own characters is typed on from where it stands.
                entry.typed = shownName(front.chosen().name) == front.chosen().name ? upperCase(front.chosen().name) : "";
                naming = true;
            }
        }
        drawMenu(optionsMenu(front, remap, naming ? &entry : nullptr, chosen), session.pulse);
        if (!session.showFrame())
            return Next::failed;
    }
}
