#pragma once

#include <string>

// A run to race in the next run: played on the raced run's seed, its replay
// flying as the ghost the player races, with the label shown above it.
struct RaceSetup {
    unsigned seed = 0;
    // The raced run's replay, as read or downloaded.
    std::string replay;
    // What the ghost's label says, made safe for the font by whoever gives it.
    std::string label;
};
