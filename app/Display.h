#pragma once

#include "app/Fit.h"

#include <SDL.h>

#include <vector>

// The window the player sees, fitted to the desktop or filling the screen,
// and how each drawn frame reaches it. At the game's own size the frame is
// the window and presenting it is a plain flip; at any other the frame is
// scaled into it first.

// Starts SDL and the game's media systems with the window at the scale asked
// for (0 to fit the desktop), or fullscreen, and makes presentFrame the
// loop's flip; false when set-up fails. A scale whose window would not fit
// the desktop is brought down to the fit, with one warning, unless the
// player insists on it (asked for it on this run's command line). Where no
// driver was asked for by name, a terminal's text-mode driver is refused as
// no display at all.
bool openDisplay(double scale, bool fullscreen, bool insist);

// Between the window and fullscreen at the screen's own resolution; false
// when SDL cannot, the game then carrying on as it was where it can.
bool toggleFullscreen();

bool isFullscreen();

// Opens the window anew at this scale (0 to fit the desktop) at once; in
// fullscreen, only the window to come back to changes. False, the window
// left as it was, when SDL cannot.
bool rescaleWindow(double scale);

// The scales a player may choose among on this desktop (see scaleChoices).
std::vector<double> desktopScaleChoices(double chosen);

// The scale the window is at, or comes back to from fullscreen, as the
// command line, the settings or the options screen asked for it (0 where it
// fits the desktop): what the options screen names.
double windowScale();

// The player can scale the window: true on the desktop, false in the
// browser, whose page sizes the game to the tab whatever the window's size.
// A test of the browser's screens sets it too.
extern bool windowScales;

// Where the frame goes now.
const Presentation& currentPresentation();

// Presents the drawn frame: the loop's flip. -1 when the flip fails.
int presentFrame(SDL_Surface* frame);

// How the window reaches the screen: SDL_Flip, unless a test makes it fail.
extern int (*flipWindow)(SDL_Surface*);
