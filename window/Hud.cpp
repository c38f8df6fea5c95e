#include "window/Hud.h"

#include "core/Constants.h"
#include "window/Media.h"
#include "window/SpriteMap.h"
#include "player/Player.h"

namespace {

// Where the HUD's bars and tow indicator sit.
const int barCentre = screenWidth / 2;
const int healthBarY = screenHeight - 41;
const int energyBarY = screenHeight - 30;
const int chargeBarX = 21;
const int chargeBarY = 822;
const int chargePerRock = 8;
const int towIndicatorX = 361;
const int towIndicatorY = 764;

// A bar's width, truncated toward zero and never below 0.
Uint16 barWidth(double width)
{
    const int w = static_cast<int>(width);
    return static_cast<Uint16>(w < 0 ? 0 : w);
}

}

void drawHud(const Player& player)
{
    drawSurface(0, 0, gui, screen);

    // Health and energy show as two halves of one bar, centred in the HUD.
    SDL_Rect bar = spriteHealthBar;
    bar.w = barWidth(100 / player.maxHealth * player.health);
    drawSurface(barCentre, healthBarY, sprites, screen, &bar);
    drawSurface(barCentre - bar.w, healthBarY, sprites, screen, &bar);

    bar = spriteEnergyBar;
    bar.w = barWidth((player.energy + 1) * (100 / player.maxEnergy));
    drawSurface(barCentre - 1, energyBarY, sprites, screen, &bar);
    drawSurface(barCentre - bar.w, energyBarY, sprites, screen, &bar);

    bar = spriteChargeBar;
    bar.w = barWidth(chargePerRock * player.collected);
    drawSurface(chargeBarX, chargeBarY, sprites, screen, &bar);

    bar = spriteTowIndicator(player.collecting != -1);
    drawSurface(towIndicatorX, towIndicatorY, sprites, screen, &bar);
}
