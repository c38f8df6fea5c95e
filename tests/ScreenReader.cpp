/*
 * Reads the game's state back from a grabbed frame by counting pixels that equal those of the
 * background picture or the sprite sheet. The constructor copies the background into memory, and
 * only locateShip searches that copy. The corner it finds is what heading and fieldShown take as
 * input, while towing and chargeLength look at fixed places in the window and need no corner. No
 * reading checks the frame's size, so pass only frames whose valid() holds.
 */
#include "ScreenReader.h"

#include <SDL_image.h>

namespace {

// Sheet pixels of this colour count as transparent and are left out of the matching.
const Rgb cyan = {0, 255, 255};

// Where the HUD shows the tow indicator and the charge bar.
const int towIndicatorX = 361, towIndicatorY = 764;
const int chargeBarX = 21, chargeBarMiddleY = 826;

// Pixels of the tow indicator that match the sheet's idle or lit picture.
int towScore(const Frame& frame, bool lit)
{
    const SDL_Rect cell = spriteTowIndicator(lit);
    int score = 0;
    for (int y = 0; y < cell.h; ++y)
        for (int x = 0; x < cell.w; ++x)
            score += frame.at(towIndicatorX + x, towIndicatorY + y) == pixelAt(sprites, cell.x + x, cell.y + y);
    return score;
}

}

ScreenReader::ScreenReader()
{
    SDL_Surface* picture = IMG_Load((std::string(sourceRoot) + "/images/background.png").c_str());
    width = picture->w;
    height = picture->h;
    backdrop.resize(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            backdrop[y * width + x] = pixelAt(picture, x, y);
    SDL_FreeSurface(picture);
}

bool ScreenReader::locateShip(const Frame& frame, int& shipX, int& shipY) const
{
    // The largest probe coordinate plus the largest offset, 810 + 814 = 1624, stays inside the
    // 1680-pixel backdrop.
    static const int probes[][2] = {{60, 60}, {780, 60}, {60, 700}, {780, 700}, {250, 150}, {600, 150},
                                    {150, 330}, {700, 330}, {250, 560}, {600, 560}, {420, 250}, {420, 620},
                                    {30, 420}, {810, 420}, {330, 40}, {510, 720}};
    int best = 0;
    for (int oy = 0; oy <= 840 - 26; ++oy)
        for (int ox = 0; ox <= 840 - 26; ++ox) {
            int matches = 0, misses = 0;
            for (const auto& p : probes) {
                // Sprites or text may cover a few probes, so three misses are tolerated; the
                // fourth drops the offset early, which keeps the search over 815 x 815 offsets
                // quick.
                if (frame.at(p[0], p[1]) == backdrop[(p[1] + oy) * width + p[0] + ox])
                    ++matches;
                else if (++misses > 3)
                    break;
            }
            if (misses <= 3 && matches > best) {
                best = matches;
                shipX = ox;
                shipY = oy;
            }
        }
    // With 16 probes and at most 3 misses, an accepted offset has at least 13 matches. On false,
    // shipX and shipY are left as the caller set them.
    return best >= 13;
}

int ScreenReader::heading(const Frame& frame, int shipX, int shipY)
{
    int bestHeading = 0, bestScore = -1;
    for (int h = 0; h < shipHeadings; ++h) {
        const SDL_Rect cell = spriteShip(h);
        int score = 0;
        for (int y = 0; y < cell.h; ++y)
            for (int x = 0; x < cell.w; ++x) {
                const Rgb sheet = pixelAt(sprites, cell.x + x, cell.y + y);
                if (sheet == cyan || shipX + x >= 840 || shipY + y >= 840)
                    continue;
                score += frame.at(shipX + x, shipY + y) == sheet;
            }
        // Strictly greater, so the lowest heading wins a tie.
        if (score > bestScore) {
            bestScore = score;
            bestHeading = h;
        }
    }
    return bestHeading;
}

bool ScreenReader::towing(const Frame& frame)
{
    // A tie reads as not towing.
    return towScore(frame, true) > towScore(frame, false);
}

int ScreenReader::chargeLength(const Frame& frame)
{
    // Along the bar's middle row.
    const int row = spriteChargeBar.y + spriteChargeBar.h / 2;
    // Counts from the left and stops at the first column that differs.
    int length = 0;
    while (length < spriteChargeBar.w &&
           frame.at(chargeBarX + length, chargeBarMiddleY) == pixelAt(sprites, spriteChargeBar.x + length, row))
        ++length;
    return length;
}

bool ScreenReader::fieldShown(const Frame& frame, int shipX, int shipY)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int cornerX = shipX + dx, cornerY = shipY + dy;
            const SDL_Rect ship = spriteShip(heading(frame, cornerX, cornerY));
            for (int fieldCell : {0, 1}) {
                const SDL_Rect field = spriteField(fieldCell);
                int shown = 0, matching = 0;
                for (int y = 0; y < field.h; ++y)
                    for (int x = 0; x < field.w; ++x) {
                        const Rgb c = pixelAt(sprites, field.x + x, field.y + y);
                        // The field's cell starts two pixels left of and above the ship's corner.
                        const int sx = cornerX - 2 + x, sy = cornerY - 2 + y;
                        const bool underShip = x >= 2 && x < 2 + ship.w && y >= 2 && y < 2 + ship.h &&
                                               pixelAt(sprites, ship.x + x - 2, ship.y + y - 2) != cyan;
                        if (c == cyan || underShip || sx < 0 || sy < 0 || sx >= 840 || sy >= 840)
                            continue;
                        ++shown;
                        matching += frame.at(sx, sy) == c;
                    }
                // Nine tenths must match: of 20 pixels compared, 18 pass and 17 do not. Fewer than
                // 20 are too few to judge by.
                if (shown >= 20 && matching * 10 >= shown * 9)
                    return true;
            }
        }
    return false;
}
