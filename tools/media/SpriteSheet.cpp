/*
 * Paints the whole sheet by handing one image to each group's drawing function in turn; the tow
 * indicator is drawn twice, once for each value of its flag.
 */
#include "tools/media/SpriteSheet.h"

#include "tools/media/AlienSprites.h"
#include "tools/media/Explosions.h"
#include "tools/media/HudSprites.h"
#include "tools/media/Rubble.h"
#include "tools/media/ShipSprites.h"

void makeSpriteSheet(Image& im) {
    drawShips(im);
    drawShipExplosion(im);
    drawEnergyField(im);
    drawGunship(im);
    drawMissile(im);
    drawChaser(im);
    drawAlienExplosion(im);
    drawCarrier(im);
    drawBars(im);
    drawBall(im);
    drawRocks(im);
    drawTowIndicator(im, false);
    drawTowIndicator(im, true);
    drawLaser(im);
}
