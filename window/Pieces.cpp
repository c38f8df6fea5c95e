/*
 * Copies cells of the shared sprite sheet into the shared frame, where later pieces cover earlier
 * ones. Balls and explosions are checked slot by slot here. The gunship, chaser and carrier are
 * drawn unconditionally, so the caller checks that they are alive.
 */
#include "window/Pieces.h"

#include "window/Hud.h"
#include "window/Media.h"
#include "window/SpriteMap.h"

namespace {

// Draws one cell of the sprite sheet with its top-left corner at (x, y).
void drawSprite(double x, double y, SDL_Rect cell)
{
    // The casts drop the fraction toward zero: 12.9 lands on pixel 12, and -0.5 on 0.
    drawSurface(static_cast<int>(x), static_cast<int>(y), sprites, screen, &cell);
}

}

void drawShip(const Player& player)
{
    const int shipX = static_cast<int>(player.x);
    const int shipY = static_cast<int>(player.y);
    // Drawn before the hull, which therefore covers it; the counter's parity alternates fields 0
    // and 1, so a count of 7 picks 1.
    if (player.shieldActive)
        drawSprite(shipX - 2, shipY - 2, spriteField(player.animCounter % 2));
    drawSprite(shipX, shipY, spriteShip(player.headingDrawn() + player.deathFrame));
    for (const Rubble& rock : player.rubble)
        if (rock.kind != 0)
            drawSprite(rock.x, rock.y, spriteRock(rock.kind));
    drawHud(player);
}

void drawShipHull(const Player& player, Uint8 opacity)
{
    // The same sum as in drawShip, so both pick the same cell for a player.
    SDL_Rect frame = spriteShip(player.headingDrawn() + player.deathFrame);
    drawSurfaceSeeThrough(static_cast<int>(player.x), static_cast<int>(player.y), sprites, screen, &frame, opacity);
}

void drawBalls(const Ball (&ball)[ballSlots])
{
    for (const Ball& b : ball)
        if (b.isAlive())
            drawSprite(b.x, b.y, spriteBall);
}

void drawGunship(const MissileShot& gunship)
{
    drawSprite(gunship.x, gunship.y, spriteGunship);
    if (gunship.missileFlying)
        drawSprite(gunship.missile[0], gunship.missile[1], spriteMissile);
}

void drawChaser(const DBall& chaser)
{
    drawSprite(chaser.x, chaser.y, spriteChaser);
}

void drawCarrier(const Destroyer& carrier)
{
    drawSprite(carrier.x, carrier.y, spriteCarrier);
}

void drawExplosions(const Particle (&particle)[particleSlots])
{
    for (const Particle& p : particle)
        if (p.isActive())
            drawSprite(p.x, p.y, spriteExplosion(p.cell));
}
