#include "Support.h"

#include "window/Screens.h"

#include <SDL_ttf.h>

namespace {

struct Line {
    const char* text;
    int y;
};

const Line titleLines[] = {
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

SDL_Color textColour(int green)
{
    SDL_Color c = {255, static_cast<Uint8>(green), 0, 0};
    return c;
}

// Puts a rendered text on an expected frame, centred across it, at y (or in the middle).
void placeText(SDL_Surface* frame, const char* text, int green, int y, bool middle = false)
{
    SDL_Surface* rendered = TTF_RenderText_Solid(font, text, textColour(green));
    ASSERT_NE(nullptr, rendered);
    // Text 200 pixels wide starts at (840 - 200) / 2 = 320. The zero width and height do not
    // matter, as a blit reads only the position of its target rectangle.
    SDL_Rect at = {static_cast<Sint16>((840 - rendered->w) / 2),
                   static_cast<Sint16>(middle ? (840 - rendered->h) / 2 : y), 0, 0};
    SDL_BlitSurface(rendered, nullptr, frame, &at);
    SDL_FreeSurface(rendered);
}

using Screens = GameTest;

TEST_F(Screens, TitleShowsElevenLinesCentredAtTheirHeightsInThePulseColour)
{
    runPasses(17);
    ASSERT_FALSE(game.started);

    SDL_Surface* expected = newScreenSurface();
    SDL_BlitSurface(titlescreen, nullptr, expected, nullptr);
    for (const Line& line : titleLines)
        placeText(expected, line.text, game.colorPulse, line.y);

    EXPECT_EQ(0, differingPixels(expected, screen));
    SDL_FreeSurface(expected);
}

TEST_F(Screens, PauseShowsItsTextInTheMiddleOverTheFrozenPlayfield)
{
    startMission();
    runPasses(1);
    // Copied while the game still runs: the pass that takes the P press must leave this playfield
    // unmoved under the text.
    SDL_Surface* expected = newScreenSurface();
    SDL_BlitSurface(screen, nullptr, expected, nullptr);

    pushKeyEvent(SDLK_p);
    runPasses(1);
    placeText(expected, "game paused", game.colorPulse, 0, true);
    EXPECT_EQ(0, differingPixels(expected, screen));
    SDL_FreeSurface(expected);
}

TEST_F(Screens, BackdropSlidesAgainstTheShipAndTheEarthStaysInTheMiddle)
{
    // Twice the screen's 840, so the backdrop still covers it at the furthest slide tested, which
    // needs 814 + 840 = 1654 columns.
    ASSERT_EQ(1680, background->w);
    struct Case {
        double shipX, shipY;
        int bx, by;
    };
    // The offset is the ship's position cut to a whole number and negated: 13.7 gives -13 and 0.5
    // gives 0.
    const Case cases[] = {
        {0.0, 0.0, 0, 0},
        {420.0, 420.0, -420, -420},
        {814.0, 13.7, -814, -13},
        {419.9, 0.5, -419, 0},
    };
    startMission();
    for (const Case& c : cases) {
        game.player.x = c.shipX;
        game.player.y = c.shipY;
        drawPlayfield(game);
        // Away from the earth, the screen shows the backdrop moved by (bx, by).
        for (int x : {10, 200, 700})
            EXPECT_EQ(pixelAt(background, x - c.bx, 100 - c.by), pixelAt(screen, x, 100))
                << c.shipX << ", " << c.shipY << " at x " << x;
    }
    // The last case leaves the ship at the top edge, clear of the middle. Drawing the earth again
    // at (840 - 100) / 2 = 370 therefore changes no pixel if it already stands there.
    SDL_Surface* expected = newScreenSurface();
    SDL_BlitSurface(screen, nullptr, expected, nullptr);
    SDL_Rect earthRect = {0, 0, 100, 100};
    SDL_Rect middle = {370, 370, 0, 0};
    SDL_BlitSurface(earth, &earthRect, expected, &middle);
    EXPECT_EQ(0, differingPixels(expected, screen));
    SDL_FreeSurface(expected);
}

// The colour of the laser beam at one of its non-transparent pixels, on the screen.
struct BeamProbe {
    int x, y;
    Rgb colour;
};

// Searches one row of the beam's sprite and returns the hit as a screen position, with the beam's
// corner at (6, 396): sprite column 310 becomes x 316. A hit has an x of at least 306, so x 0
// means nothing was found.
BeamProbe findBeamPixel()
{
    const Rgb cyan = {0, 255, 255};
    for (int x = 300; x < 500; ++x) {
        const Rgb c = pixelAt(sprites, spriteBeam.x + x, spriteBeam.y + 23);
        // White and black are passed over along with the transparent cyan, because the flash and
        // the closing screen show them and the probe must tell the stages apart.
        if (c != cyan && !(c == Rgb{255, 255, 255}) && !(c == Rgb{0, 0, 0}))
            return {6 + x, 396 + 23, c};
    }
    return {0, 0, cyan};
}

TEST_F(Screens, EndingPlaysTheBeamTheWhiteFlashThenTheClosingWords)
{
    const BeamProbe beam = findBeamPixel();
    ASSERT_NE(0, beam.x) << "the beam needs a coloured pixel to look for";
    const Rgb white = {255, 255, 255}, black = {0, 0, 0};

    startMission();
    game.player.collected = fullCharge;
    const int laserBefore = soundPlays(laser);
    const int boomBefore = soundPlays(earthexploding);
    runPasses(1);
    EXPECT_TRUE(game.missionComplete);
    EXPECT_EQ(laserBefore + 1, soundPlays(laser)) << "the laser sounds on the completing pass";
    EXPECT_NE(beam.colour, pixelAt(screen, beam.x, beam.y)) << "but the beam shows from the next one";

    // d counts the passes after the completing one: beam for 1 to 120, white for 121 to 240, then
    // black. The explosion sounds once, on the last beam pass.
    for (int d = 1; d <= 300; ++d) {
        runPasses(1);
        const Rgb probe = pixelAt(screen, beam.x, beam.y);
        if (d <= 120)
            ASSERT_EQ(beam.colour, probe) << "beam at d " << d;
        else if (d <= 240)
            ASSERT_EQ(white, probe) << "white at d " << d;
        else
            ASSERT_EQ(black, probe) << "black at d " << d;
        ASSERT_EQ(boomBefore + (d >= 120 ? 1 : 0), soundPlays(earthexploding)) << "d " << d;
    }
    EXPECT_EQ(laserBefore + 1, soundPlays(laser));

    SDL_Surface* expected = newScreenSurface();
    SDL_FillRect(expected, nullptr, SDL_MapRGB(expected->format, 0, 0, 0));
    placeText(expected, "VEZIZAD SUCCESSFUL", game.colorPulse, 10);
    EXPECT_EQ(0, differingPixels(expected, screen));
    SDL_FreeSurface(expected);
}

TEST_F(Screens, PauseDuringTheEndingShowsNoPauseText)
{
    startMission();
    game.player.collected = fullCharge;
    runPasses(300);
    SDL_Surface* before = newScreenSurface();
    SDL_BlitSurface(screen, nullptr, before, nullptr);
    pushKeyEvent(SDLK_p);
    runPasses(1);
    EXPECT_TRUE(game.paused);
    // Only the pulsing closing words may change between the two passes.
    SDL_Rect words = {0, 0, 840, 80};
    SDL_FillRect(before, &words, 0);
    SDL_FillRect(screen, &words, 0);
    EXPECT_EQ(0, differingPixels(before, screen));
    SDL_FreeSurface(before);
}

}

namespace {

// The pictures drawn whole, keyed plainly again: every blit then takes the
// per-pixel path instead of the run-length one.
void withoutRunLengthEncoding()
{
    for (SDL_Surface* picture : {background, gui, titlescreen, earth}) {
        // Setting the key without SDL_RLEACCEL makes SDL drop the encoding and keep the same
        // transparent colour.
        SDL_SetColorKey(picture, SDL_SRCCOLORKEY, SDL_MapRGB(picture->format, 0, 255, 255));
        ASSERT_EQ(0u, picture->flags & SDL_RLEACCEL);
    }
}

SDL_Surface* copyOfScreen()
{
    SDL_Surface* copy = newScreenSurface();
    SDL_BlitSurface(screen, nullptr, copy, nullptr);
    return copy;
}

using Encoding = GameTest;

TEST_F(Encoding, RunLengthEncodedPicturesDrawExactlyTheSameFrames)
{
    // A busy playfield: every alien about, rocks, explosions, the field up, at
    // the ship's place on the sliding backdrop; and the title.
    startMission();
    // Charge and health are set back before each update, so that neither a death nor a completed
    // mission ends the play while the aliens gather.
    for (int pass = 0; pass < 6000; ++pass) {
        game.player.collected = 80;
        game.player.health = 200.0;
        updatePhase(game);
        game.frameCount += 1;
    }
    game.player.shieldActive = true;
    drawPlayfield(game);
    SDL_Surface* playfield = copyOfScreen();
    drawTitleScreen(game);
    SDL_Surface* title = copyOfScreen();
    // Encoded on their first blit.
    for (SDL_Surface* picture : {background, gui, titlescreen, earth})
        ASSERT_NE(0u, picture->flags & SDL_RLEACCEL) << "the pictures drawn whole are encoded";
    ASSERT_EQ(0u, sprites->flags & SDL_RLEACCEL);

    // No update runs between the two rounds of drawing, so the encoding is the only thing that
    // differs.
    withoutRunLengthEncoding();
    drawPlayfield(game);
    EXPECT_EQ(0, differingPixels(playfield, screen));
    drawTitleScreen(game);
    EXPECT_EQ(0, differingPixels(title, screen));

    SDL_FreeSurface(playfield);
    SDL_FreeSurface(title);
    // The plain keys were set on the shared pictures, so the media are loaded anew for whatever
    // test comes next.
    reloadMediaFrom(sourceRoot);
}

}
