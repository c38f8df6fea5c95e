#pragma once

// The playfield and the window are the same 840 × 840 square.
const int screenWidth = 840;
const int screenHeight = 840;
const int screenBpp = 32;

// Every rule of the game counts passes of the loop, paced at this rate.
const int framesPerSecond = 60;

// Ball slots 0 to 9 are the regular balls; slots 10 to 14 are the carrier's launches.
const int regularBalls = 10;
