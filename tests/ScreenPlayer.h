#pragma once

#include "Support.h"

#include "app/Menu.h"
#include "app/Session.h"

#include <functional>
#include <string>
#include <vector>

// The player at one of the program's screens of lines: each frame it shows
// is kept, with the pulse it was drawn in and the window's width, and after
// it the next keys of the script are pressed. Past the script, Escape is
// pressed until the screen goes back (twice, as keys being pressed anew are
// cancelled first), and a screen that never goes back is closed.
struct ScreenPlayer {
    static std::vector<std::vector<SDLKey>> script;
    static std::vector<SDL_Surface*> frames;
    static std::vector<int> pulses;
    static std::vector<int> windowWidths;
    static const Game* pulse;

    // Stands in for the window's flip.
    static int see(SDL_Surface*);
    // Lets the kept frames go, for the next screen shown.
    static void forget();
};

// A session opened on the dummy drivers, its settings in a folder of their
// own, and its screens shown to the player; the game's usual window, on the
// desktop's terms, comes back afterwards.
class ScreenTest : public ::testing::Test {
protected:
    TempDir config;
    std::string before;
    Options options;
    Session session{options};
    Game painter{1};

    void SetUp() override;
    void TearDown() override;

    // Shows the screen to the player, who follows the script frame by frame.
    Next showToPlayer(const std::function<Next(Session&)>& show, const std::vector<std::vector<SDLKey>>& script);

    // The kept frame is the menu, drawn as the screen draws it, and nothing else.
    bool frameShows(size_t frame, const Menu& menu);
};
