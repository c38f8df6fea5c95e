#pragma once

#include "tools/media/Canvas.h"

// The title picture: the ship heading out from the home planet under the stars.
void makeTitle(Image& im);
