#pragma once

#include "core/Box.h"
#include "core/Cues.h"

class Chance;
class Player;

// The shove of an alien that meets the unshielded ship: up to two pixels
// taken off each axis of its velocity before it is turned round (drawn x,
// then y), a spin, and the alien's sound.
void shoveShip(Player& player, Cue sound, Chance& chance, Cues& cues);

// A piece of debris at a random point of an alien's box (drawn x, then y),
// of the given kind, or of one of `kinds` kinds from it (drawn last, where
// there is more than one).
void dropDebris(Player& player, const Box& box, int kind, int kinds, Chance& chance);
