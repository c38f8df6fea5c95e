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
