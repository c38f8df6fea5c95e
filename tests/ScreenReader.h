#pragma once

#include "Support.h"

#include <vector>

// A frame of the game's window as raw RGB, grabbed quickly enough to steer by.
struct Frame {
    std::vector<unsigned char> rgb;
    bool valid() const { return rgb.size() == 840u * 840u * 3u; }
    Rgb at(int x, int y) const
    {
        const unsigned char* p = &rgb[3 * (y * 840 + x)];
        return Rgb{p[0], p[1], p[2]};
    }
};

// Everything a player reads off the screen: where the ship is, where it points,
// whether a rock is on tow and how long the charge bar is. It compares the
// frame with the game's own pictures, so the media must be loaded.
class ScreenReader {
public:
    ScreenReader();

    // The ship's corner, read from the backdrop, which slides by exactly the
    // ship's position on this 1680-pixel picture; false if no offset fits.
    bool locateShip(const Frame& frame, int& shipX, int& shipY) const;

    // The heading whose ship cell fits best at the ship's corner; a towed
    // rock covers the middle of the ship, so only matching pixels count.
    static int heading(const Frame& frame, int shipX, int shipY);

    // The tow indicator shows its lit row.
    static bool towing(const Frame& frame);

    // Columns of the charge bar that show the bar's strip.
    static int chargeLength(const Frame& frame);

    // The energy field shows around the ship: every pixel of its cell that the
    // ship's own cell leaves transparent. The backdrop's offset may be a pixel
    // short of the ship's corner, so the neighbouring corners count too.
    static bool fieldShown(const Frame& frame, int shipX, int shipY);

private:
    int width = 0, height = 0;
    std::vector<Rgb> backdrop;
};
