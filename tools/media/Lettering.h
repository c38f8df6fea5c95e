#pragma once

#include "tools/media/Canvas.h"

#include <string>

// Writes s with its top-left corner at (x0, y0) in a small built-in font,
// enlarged scale times: the HUD's labels and the contact sheet's names.
void drawText(Image& im, int x0, int y0, const std::string& s, int scale, Col c);

// How wide drawText writes s at that scale, for lining lettering up.
int textWidth(const std::string& s, int scale);
