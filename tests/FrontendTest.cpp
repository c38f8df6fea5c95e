#include "Process.h"
#include "Support.h"

#include "app/Frontend.h"
#include "window/Screens.h"

#include <fstream>

namespace {

// A frontend opened on the dummy drivers with its settings in a folder of
// its own; the game's usual window comes back afterwards.
class FrontendTest : public ::testing::Test {
protected:
    TempDir config;
    std::string before;
    Frontend front;

    void SetUp() override
    {
        before = std::getenv("XDG_CONFIG_HOME");
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        releaseAssets();
    }

    void TearDown() override
    {
        front.close();
        muteSound(false);
        setenv("XDG_CONFIG_HOME", before.c_str(), 1);
        reloadMediaFrom(sourceRoot);
    }

    void writeSettingsFile(const std::string& text)
    {
        commandOutput("mkdir -p " + config.path() + "/zozeroz");
        std::ofstream(config.path() + "/zozeroz/settings.ini") << text;
    }

    std::string settingsFile() { return commandOutput("cat " + config.path() + "/zozeroz/settings.ini"); }

    // A key pressed, as the frontend's key map translates it.
    PassInput keyDown(SDLKey key) { return PassInput{true, passEventOf(keyEvent(key), front.keys()), ShipKeys{}}; }
};

TEST_F(FrontendTest, TheCommandLineWinsOverTheFileForThisRunAloneAndFullscreenIsRemembered)
{
    writeSettingsFile("scale = 1.5\nmute = yes\n");
    Options options;
    options.scaleGiven = true;
    options.scale = 0.5;
    ASSERT_TRUE(front.open(options));
    ASSERT_TRUE(loadAssets());
    EXPECT_EQ(420, window->w) << "the command line's scale";
    EXPECT_EQ(840, screen->w) << "the game still draws its own frame";
    EXPECT_NE(screen, window);
    EXPECT_TRUE(soundMuted()) << "the file's mute";
    EXPECT_EQ("scale = 1.5\nmute = yes\n", settingsFile()) << "the command line is not written down";
    // What the player changes in the game is remembered, and the file keeps its own scale.
    EXPECT_TRUE(front.takeAction(keyDown(SDLK_F11)));
    const std::string kept = settingsFile();
    EXPECT_NE(std::string::npos, kept.find("scale = 1.5\n")) << kept;
    EXPECT_NE(std::string::npos, kept.find("mute = yes\n")) << kept;
}

TEST_F(FrontendTest, MSwitchesTheSoundSaysSoInTheCornerForTwoSecondsAndRemembersIt)
{
    ASSERT_TRUE(front.open(Options()));
    ASSERT_TRUE(loadAssets());
    ASSERT_EQ(screen, window) << "the game's own size on a desktop the dummy driver does not measure";
    Game game(1);
    game.colorPulse = 60;
    const SDL_Rect corner = {600, 0, 240, 60};
    auto cornerChanged = [&] {
        drawTitleScreen(game);
        SDL_Surface* plain = newScreenSurface();
        SDL_BlitSurface(screen, nullptr, plain, nullptr);
        front.drawNotice(game);
        int changed = 0;
        for (int y = corner.y; y < corner.y + corner.h; ++y)
            for (int x = corner.x; x < corner.x + corner.w; ++x)
                changed += pixelAt(plain, x, y) != pixelAt(screen, x, y);
        SDL_FreeSurface(plain);
        return changed;
    };
    EXPECT_EQ(0, cornerChanged());
    EXPECT_TRUE(front.takeAction(keyDown(SDLK_m)));
    EXPECT_TRUE(soundMuted());
    const int before = soundPlays(bump);
    playSound(bump);
    EXPECT_EQ(before + 1, soundPlays(bump)) << "asked for, though not heard";
    EXPECT_EQ(0, Mix_Playing(-1));
    EXPECT_GT(cornerChanged(), 100) << "SOUND OFF in the corner";
    for (int pass = 1; pass < 2 * framesPerSecond; ++pass)
        front.drawNotice(game);
    EXPECT_EQ(0, cornerChanged()) << "gone after two seconds";
    EXPECT_NE(std::string::npos, settingsFile().find("mute = yes"));
    EXPECT_TRUE(front.takeAction(keyDown(SDLK_m)));
    EXPECT_FALSE(soundMuted());
    EXPECT_NE(std::string::npos, settingsFile().find("mute = no"));
    EXPECT_FALSE(front.takeAction(keyDown(SDLK_p))) << "the game's own keys are the game's";
}

}
