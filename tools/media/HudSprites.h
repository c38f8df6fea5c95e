#pragma once

#include "tools/media/Canvas.h"

// The pieces the game lays over the play field rather than flying in it.

// The strips the HUD cuts its health, energy and charge bars from.
void drawBars(Image& im);

// The tow indicator over the collector, idle or lit while a rock is on tow.
void drawTowIndicator(Image& im, bool on);

// The laser beam of the ending, which crosses the whole screen.
void drawLaser(Image& im);
