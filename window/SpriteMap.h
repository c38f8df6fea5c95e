#pragma once

#include <SDL.h>

// Where every picture lies on the sprite sheet. The game cuts its sprites
// here, the media generator paints them here, and the media tests check them
// here: the sheet's layout is written nowhere else.

// The sheet holds the ship's 33 cells side by side in its top row.
const int spriteSheetWidth = 858;
const int spriteSheetHeight = 186;

// The ship, 26 pixels square: cells 0 to 7 are its headings (0 up, then
// clockwise by eighths), and the explosion of a destroyed ship follows them,
// one cell further every fifth pass, up to cell 32.
const int shipHeadings = 8;
const int shipCells = 33;
constexpr SDL_Rect spriteShip(int cell)
{
    return {static_cast<Sint16>(26 * cell), 0, 26, 26};
}

// The energy field round the ship, in two cells that it shimmers between.
constexpr SDL_Rect spriteField(int cell)
{
    return {static_cast<Sint16>(29 * cell), 27, 29, 29};
}

// The aliens.
constexpr SDL_Rect spriteGunship = {59, 27, 50, 30};
constexpr SDL_Rect spriteMissile = {109, 27, 14, 14};
constexpr SDL_Rect spriteChaser = {123, 27, 28, 28};
constexpr SDL_Rect spriteCarrier = {200, 51, 40, 40};
constexpr SDL_Rect spriteBall = {0, 73, 14, 14};

// An alien's explosion, cells 0 to 5.
const int explosionCells = 6;
constexpr SDL_Rect spriteExplosion(int cell)
{
    return {static_cast<Sint16>(151 + 20 * cell), 27, 20, 20};
}

// Rocks of kinds 1 to 4 and alien debris of kinds 5 to 7.
const int rubbleKinds = 7;
constexpr SDL_Rect spriteRock(int kind)
{
    return {static_cast<Sint16>(14 + 18 * (kind - 1)), 73, 18, 18};
}

// The HUD's bar strips, each as long as its bar can grow; a bar is cut from
// the strip's left end at its current width.
constexpr SDL_Rect spriteHealthBar = {0, 57, 100, 8};
constexpr SDL_Rect spriteEnergyBar = {0, 65, 101, 8};
constexpr SDL_Rect spriteChargeBar = {0, 91, 800, 8};

// The tow indicator over the collector: idle, or lit while a rock is on tow.
constexpr SDL_Rect spriteTowIndicator(bool towing)
{
    return {0, static_cast<Sint16>(towing ? 119 : 99), 119, 20};
}

// The laser beam of the ending.
constexpr SDL_Rect spriteBeam = {0, 140, 828, 46};

// Calls visit(name, number, rectangle) for every region of the sheet, the
// numbered ones once a number (-1 for the others): for the generator's
// contact sheet and the tests that check every region.
template <typename Visit>
void forEachSpriteRegion(Visit visit)
{
    for (int cell = 0; cell < shipCells; ++cell)
        visit(cell < shipHeadings ? "ship heading" : "ship explosion", cell, spriteShip(cell));
    for (int cell = 0; cell < 2; ++cell)
        visit("energy field", cell, spriteField(cell));
    visit("gunship", -1, spriteGunship);
    visit("missile", -1, spriteMissile);
    visit("armoured chaser", -1, spriteChaser);
    for (int cell = 0; cell < explosionCells; ++cell)
        visit("explosion", cell, spriteExplosion(cell));
    visit("carrier", -1, spriteCarrier);
    visit("health bar", -1, spriteHealthBar);
    visit("energy bar", -1, spriteEnergyBar);
    visit("ball", -1, spriteBall);
    for (int kind = 1; kind <= rubbleKinds; ++kind)
        visit(kind <= 4 ? "rock kind" : "debris kind", kind, spriteRock(kind));
    visit("charge bar", -1, spriteChargeBar);
    visit("tow indicator idle", -1, spriteTowIndicator(false));
    visit("tow indicator towing", -1, spriteTowIndicator(true));
    visit("laser beam", -1, spriteBeam);
}
