#pragma once

#include "tools/media/Canvas.h"

// The HUD frame laid over the whole screen: a thin edge, the bottom panel
// with the bars' slots and their labels, and the collector's bracket.
void makeGui(Image& im);
