#pragma once

#include "tools/media/Canvas.h"

// The aliens, each in its own cell of the sheet.

// The gunship, which fires the homing missiles.
void drawGunship(Image& im);

// The gunship's homing missile.
void drawMissile(Image& im);

// The armoured chaser, a spiked sphere with one eye.
void drawChaser(Image& im);

// The carrier, which launches balls around itself.
void drawCarrier(Image& im);

// The ball, the smallest alien.
void drawBall(Image& im);
