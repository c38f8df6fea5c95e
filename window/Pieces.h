#pragma once

#include "aliens/Ball.h"
#include "aliens/DBall.h"
#include "aliens/Destroyer.h"
#include "aliens/MissileShot.h"
#include "aliens/Particle.h"
#include "player/Player.h"

#include <SDL.h>

// The pieces of the playfield drawn into the frame from the sprite sheet, as
// they stand; drawing reads them and changes nothing of them.

// The ship, its energy field, the rubble and the HUD.
void drawShip(const Player& player);

// The ship's hull alone, at the heading it is drawn with, blended at this
// opacity: no energy field, rubble or HUD.
void drawShipHull(const Player& player, Uint8 opacity);

// Every live ball.
void drawBalls(const Ball (&ball)[ballSlots]);

// The gunship and its missile while one flies.
void drawGunship(const MissileShot& gunship);

void drawChaser(const DBall& chaser);

void drawCarrier(const Destroyer& carrier);

// Every active explosion of the pool, at its current cell.
void drawExplosions(const Particle (&particle)[particleSlots]);
