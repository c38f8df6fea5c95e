#pragma once

#include "tools/media/Canvas.h"

// Every region of the sprite map cut from the sheet, enlarged and labelled
// with its name and place, for reviewing the sheet by eye.
Image makeContactSheet(const Image& sheet);
