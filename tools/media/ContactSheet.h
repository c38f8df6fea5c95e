#pragma once

#include "tools/media/Canvas.h"
#include "tools/media/Face.h"

// Every region of the sprite map cut from the sheet, enlarged and labelled
// with its name and place, and under them the face's characters at the
// game's size and at twice it, for reviewing both by eye.
Image makeContactSheet(const Image& sheet, const Face& face);
