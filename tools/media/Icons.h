#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The desktop icons: the ship climbing away from the earth, drawn afresh for
// each size.

// A square RGBA picture, size pixels a side.
struct Rgba {
    int size;
    std::vector<uint8_t> px;
    explicit Rgba(int s) : size(s), px(static_cast<size_t>(s) * s * 4, 0) {}
};

// The icon at size x size pixels, keeping only what reads at that size.
Rgba makeIcon(int size);

// The icon for a launcher that cuts it to its own shape (a circle, a rounded
// square): the whole square filled, the ship well inside any of them.
Rgba makeMaskableIcon(int size);
