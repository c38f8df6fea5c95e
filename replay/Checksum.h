#pragma once

#include <cstdint>

struct Game;

// A fingerprint of everything the rules touch, in parts, so that two runs
// that part ways can say where: the ship, its rubble and charge, the balls,
// the gunship, the chaser, the carrier, the explosions, and the game's flags
// and counters. It is computed from the fields themselves, never from memory
// layout, so it is the same on every build and machine that plays the same
// game. The ending's timeline, which follows from the pass that completed
// the mission, is left out, as it always was.
enum ChecksumPart {
    checksumShip,
    checksumRubble,
    checksumBalls,
    checksumGunship,
    checksumChaser,
    checksumCarrier,
    checksumExplosions,
    checksumFlags,
    checksumParts
};

struct Checksum {
    uint32_t part[checksumParts];
};

// The fingerprint of the game as it stands.
Checksum checksumOf(const Game& game);

// The part's name, as a replay file's reader is told it: "ship", "rubble", ...
const char* checksumPartName(int part);
