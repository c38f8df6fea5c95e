/*
 * Turns the title's letters, and taps on the line that names them, into the screens they open. A
 * key goes straight through titleKeyScreen, while a tap is packed into a user event by
 * titleTapEvent and unpacked by titleTapScreen. Both look in one table, whose order must match the
 * words of the keyboard line.
 */
#include "app/TitleKeys.h"

#include "core/Constants.h"
#include "window/Media.h"
#include "window/Screens.h"

#include <SDL_ttf.h>

#include <string>

namespace {

struct TitleKey {
    SDLKey key;
    Next opens;
};

// In the order the line names them.
const TitleKey titleKeys[] = {
    {SDLK_d, Next::daily},
    {SDLK_r, Next::records},
    {SDLK_w, Next::watch},
    {SDLK_o, Next::options},
};

// The gap between two of the line's keys.
const char keyGap[] = "   ";

// A tap's point, packed into its event's code: the screen is far narrower
// than 65536 pixels.
const int tapRow = 65536;

// How wide the line's first `length` characters are drawn.
int widthOf(const std::string& line, std::size_t length)
{
    int w = 0;
    TTF_SizeText(font, line.substr(0, length).c_str(), &w, nullptr);
    return w;
}

}

Next titleKeyScreen(SDLKey key, const KeyMap& map)
{
    const Action action = actionOf(map, key);
    // The player's own bindings come first: with D bound to mute, D leaves the title where it is
    // instead of opening the daily run.
    if (action == Action::start || action == Action::quit || action == Action::mute || action == Action::fullscreen)
        return Next::title;
    for (const TitleKey& k : titleKeys)
        if (k.key == key)
            return k.opens;
    return Next::title;
}

const char* titleKeyLine(bool pad)
{
    return pad ? "BACK FOR DAILY RECORDS WATCH OPTIONS" : "D DAILY   R RECORDS   W WATCH   O OPTIONS";
}

void drawTitleKeys(const Game& game, bool pad)
{
    drawScreenLine(titleKeyLine(pad), titleKeyLineY, game);
}

SDL_Event titleTapEvent(int x, int y)
{
    SDL_Event e = {};
    e.type = SDL_USEREVENT;
    e.user.code = y * tapRow + x;
    return e;
}

Next titleTapScreen(const SDL_Event& event, bool pad)
{
    if (event.type != SDL_USEREVENT || !font)
        return Next::title;
    const int x = event.user.code % tapRow;
    const int y = event.user.code / tapRow;
    if (x < 0 || x >= screenWidth || y < titleKeyLineY - titleTapReach || y >= screenHeight)
        return Next::title;
    if (pad)
        return Next::screens;
    const std::string line = titleKeyLine(false);
    const int left = (screenWidth - widthOf(line, line.size())) / 2;
    std::size_t from = 0;
    // The border between two words is the middle of their gap. After D DAILY the gap starts at
    // character 7 and R RECORDS at 10, so the border is the mean of the widths of the first 7 and
    // the first 10 characters. The last word finds no gap and takes the rest.
    for (const TitleKey& k : titleKeys) {
        const std::size_t gap = line.find(keyGap, from);
        if (gap == std::string::npos)
            return k.opens;
        const std::size_t next = line.find_first_not_of(' ', gap);
        if (x < left + (widthOf(line, gap) + widthOf(line, next)) / 2)
            return k.opens;
        from = next;
    }
    return Next::title;
}
