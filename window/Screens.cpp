#include "window/Screens.h"

#include "core/Constants.h"
#include "window/Media.h"
#include "window/SpriteMap.h"
#include "game/Game.h"
#include "window/Pieces.h"

namespace {

struct TitleLine {
    const char* text;
    int y;
};

const TitleLine titleLines[] = {
    {"ZOZEROZ 1", 5},
    {"COLLECT ROCKS TO CHARGE LASER", 85},
    {"AVOID AND KILL ALIEN DEFENSES", 125},
    {"USE UP/DOWN TO SPEED UP/ SLOW DOWN", 165},
    {"USE LEFT/RIGHT TO TURN", 205},
    {"USE SPACE TO ENACT ENERGY", 245},
    {"FIELD THAT KILLS ALIENS", 275},
    {"PRESS P TO HALT VEZIZAD", 315},
    {"PRESS ESCAPE TO ABORT VEZIZAD", 355},
    {"PRESS ENTER TO BEGIN", 395},
    {"GOOD LUCK", 600},
};

const char* const pauseText = "game paused";
const char* const endingText = "VEZIZAD SUCCESSFUL";
const int endingTextY = 10;

// The earth's picture and its fixed place in the middle of the playfield.
const int earthSize = 100;

// Where the ending's beam is drawn.
const int beamX = 6;
const int beamY = 396;

// Screen texts are red, with a green share that pulses toward orange.
SDL_Color pulseColor(int colorPulse)
{
    SDL_Color color;
    color.r = 255;
    color.g = static_cast<Uint8>(colorPulse);
    color.b = 0;
    color.unused = 0;
    return color;
}

// How far a corner notice keeps from the edges.
const int noticeMargin = 10;

// Asks drawText to centre a text across the screen, or vertically.
const int acrossScreen = -1;
const int middleOfScreen = -1;

// Renders a text with its left end at x (or centred across the screen) and
// its top at y (or in the middle of the screen); a text that cannot be
// rendered is skipped.
void drawText(const char* text, SDL_Color color, int x, int y)
{
    if (!font)
        return;
    SDL_Surface* rendered = TTF_RenderText_Solid(font, text, color);
    if (!rendered)
        return;
    if (x == acrossScreen)
        x = (screenWidth - rendered->w) / 2;
    if (y == middleOfScreen)
        y = (screenHeight - rendered->h) / 2;
    drawSurface(x, y, rendered, screen);
    SDL_FreeSurface(rendered);
}

void fillScreen(Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Rect scr = {0, 0, screenWidth, screenHeight};
    SDL_FillRect(screen, &scr, SDL_MapRGB(screen->format, r, g, b));
}

// The backdrop slides the other way as the ship crosses the screen, by as
// much as the picture is larger than the screen.
int backdropOffset(double shipPosition, int screenSize, int pictureSize)
{
    return static_cast<int>(-(shipPosition / screenSize) * static_cast<double>(pictureSize - screenSize));
}

}

void drawTitleScreen(const Game& game)
{
    drawSurface(0, 0, titlescreen, screen);
    const SDL_Color screenColor = pulseColor(game.colorPulse);
    for (const TitleLine& line : titleLines)
        drawText(line.text, screenColor, acrossScreen, line.y);
}

void drawPlayfield(const Game& game)
{
    if (background) {
        const int bx = backdropOffset(game.player.getX(), screenWidth, background->w);
        const int by = backdropOffset(game.player.getY(), screenHeight, background->h);
        drawSurface(bx, by, background, screen);
    }
    SDL_Rect earthclip = {0, 0, earthSize, earthSize};
    drawSurface((screenWidth - earthSize) / 2, (screenHeight - earthSize) / 2, earth, screen, &earthclip);
    drawBalls(game.ball);
    if (game.missileshot.isAlive())
        drawGunship(game.missileshot);
    if (game.dball.isAlive())
        drawChaser(game.dball);
    if (game.destroyer.isAlive())
        drawCarrier(game.destroyer);
    drawExplosions(game.particle);
    drawShip(game.player);
}

void drawEnding(const Game& game)
{
    // The pass that completed the mission shows the playfield as it was.
    const int d = game.endingPasses;
    if (d == 0)
        return;
    if (d <= beamPasses) {
        SDL_Rect endclip = spriteBeam;
        drawSurface(beamX, beamY, sprites, screen, &endclip);
    }
    if (d > beamPasses && d <= whitePasses)
        fillScreen(255, 255, 255);
    if (d > whitePasses) {
        fillScreen(0, 0, 0);
        drawText(endingText, pulseColor(game.colorPulse), acrossScreen, endingTextY);
    }
}

void drawPauseText(const Game& game)
{
    drawText(pauseText, pulseColor(game.colorPulse), acrossScreen, middleOfScreen);
}

void drawScreenLine(const char* text, int y, const Game& game)
{
    drawText(text, pulseColor(game.colorPulse), acrossScreen, y);
}

void drawScreenText(const char* text, int x, int y, const Game& game)
{
    drawText(text, pulseColor(game.colorPulse), x, y);
}

void drawSmallText(const char* text, int x, int y, TextAnchor anchor, const Game& game, bool green)
{
    if (!smallFont || !*text)
        return;
    const SDL_Color goodNews = {0, 255, 0, 0};
    SDL_Surface* rendered = TTF_RenderText_Solid(smallFont, text, green ? goodNews : pulseColor(game.colorPulse));
    if (!rendered)
        return;
    if (anchor == TextAnchor::bottomMiddle)
        drawSurface(x - rendered->w / 2, y - rendered->h, rendered, screen);
    else
        drawSurface(x - rendered->w, y, rendered, screen);
    SDL_FreeSurface(rendered);
}

void drawCornerNotice(const char* text, const Game& game, bool left)
{
    if (!font)
        return;
    SDL_Surface* rendered = TTF_RenderText_Solid(font, text, pulseColor(game.colorPulse));
    if (!rendered)
        return;
    drawSurface(left ? noticeMargin : screenWidth - rendered->w - noticeMargin, noticeMargin, rendered, screen);
    SDL_FreeSurface(rendered);
}

void drawScreens(const Game& game)
{
    if (!game.started)
        drawTitleScreen(game);
    if (game.started)
        drawPlayfield(game);
    if (game.missionComplete)
        drawEnding(game);
    if (game.paused && !game.missionComplete)
        drawPauseText(game);
}
