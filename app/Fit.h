#pragma once

#include <SDL.h>

#include <string>
#include <vector>

// Where the game's 840-pixel frame goes: a window sized to the desktop, or
// the whole screen. The frame is drawn at the game's own size and presented
// at this one.
struct Presentation {
    int width;
    int height;
    SDL_Rect frame;
};

// Room left on the desktop for a title bar and a panel.
const int desktopMargin = 60;

// The scales a player may ask for with --scale.
const double smallestScale = 0.5;
const double largestScale = 4.0;

// The window for a desktop of the given size (0 when unknown): at the scale
// asked for, or else the largest whole multiple of the frame that fits under
// the margin, or, where not even the frame itself fits, the largest square
// that does, never below half the frame.
Presentation fitWindow(int desktopWidth, int desktopHeight, double scale);

// The window fits a desktop of that size under the margin; any does where
// the size is unknown.
bool fitsDesktop(const Presentation& window, int desktopWidth, int desktopHeight);

// The scales a player may choose among on a desktop of that size: the fit
// (0) first, then the whole multiples of the frame, up to the largest scale,
// whose window fits the desktop, with the scale chosen before among them
// where its window fits too.
std::vector<double> scaleChoices(int desktopWidth, int desktopHeight, double chosen);

// The whole screen, with the frame as tall as it (or as wide, on a screen
// standing upright), centred between black bars.
Presentation fitFullscreen(int screenWidth, int screenHeight);

// Reads a scale as a player writes it: "fit" (0, to fit the desktop) or a
// number from 0.5 to 4, fractions allowed; false for anything else.
bool readScale(const std::string& text, double& scale);

// The presentation is the frame itself, drawn straight into the window.
bool atGameSize(const Presentation& presentation);
