#pragma once

class Chance;

// A place just outside a random edge of the screen, touching it, where an
// alien of the given size comes in: left, top, right or bottom, then a random
// point along that edge, in that order of draws from the game's chance.
struct EdgePlace {
    int x;
    int y;
};

EdgePlace edgePlace(int width, int height, Chance& chance);
