#include "app/TitleKeys.h"

#include "window/Screens.h"

namespace {

struct TitleKey {
    SDLKey key;
    Next opens;
};

const TitleKey titleKeys[] = {
    {SDLK_d, Next::daily},
    {SDLK_r, Next::records},
    {SDLK_w, Next::watch},
    {SDLK_o, Next::options},
};

}

Next titleKeyScreen(SDLKey key, const KeyMap& map)
{
    const Action action = actionOf(map, key);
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
