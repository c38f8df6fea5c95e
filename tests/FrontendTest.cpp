#include "Process.h"
#include "Support.h"

#include "app/Frontend.h"
#include "window/Screens.h"

#include <algorithm>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A frontend opened on the dummy drivers with its settings in a folder of
// its own; the game's usual window comes back afterwards.
class FrontendTest : public ::testing::Test {
protected:
    // Declared before the frontend, so it is destroyed after it and the settings folder outlasts
    // its user.
    TempDir config;
    std::string before;
    Frontend front;

    void SetUp() override
    {
        before = std::getenv("XDG_CONFIG_HOME");
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        releaseAssets();
    }

    // The mute outlives the frontend, so it is lifted here; the old settings folder and the shared
    // media then come back for the tests that follow.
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
    // Half of the frame's 840 pixels; the file's 1.5 would give 1260.
    EXPECT_EQ(420, window->w) << "the command line's scale";
    EXPECT_EQ(840, screen->w) << "the game still draws its own frame";
    EXPECT_NE(screen, window);
    EXPECT_TRUE(soundMuted()) << "the file's mute";
    EXPECT_EQ("scale = 1.5\nmute = yes\n", settingsFile()) << "the command line is not written down";
    // What the player changes in the game is remembered, and the file keeps its own scale.
    EXPECT_TRUE(front.takeAction(keyDown(SDLK_F11)));
    // F11 makes the frontend write its settings, and the scale written must be the file's 1.5, not
    // the 0.5 of this run.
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
    // Counts the pixels the notice changes in the top right corner, against a copy of the bare
    // title. A call also draws the notice once, which uses up one pass of its time.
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
    // The check above was the first drawing; this loop adds 2 * framesPerSecond - 1 more, which
    // makes the full two seconds, so the next drawing must leave the corner bare.
    for (int pass = 1; pass < 2 * framesPerSecond; ++pass)
        front.drawNotice(game);
    EXPECT_EQ(0, cornerChanged()) << "gone after two seconds";
    EXPECT_NE(std::string::npos, settingsFile().find("mute = yes"));
    EXPECT_TRUE(front.takeAction(keyDown(SDLK_m)));
    EXPECT_FALSE(soundMuted());
    EXPECT_NE(std::string::npos, settingsFile().find("mute = no"));
    EXPECT_FALSE(front.takeAction(keyDown(SDLK_p))) << "the game's own keys are the game's";
}

// The tests run as root, whom no file's mode stops: for as long as it
// lives, this makes them an ordinary player (nobody), as far as files go.
struct AsPlayer {
    const bool dropped;
    AsPlayer() : dropped(geteuid() == 0 && seteuid(getpwnam("nobody")->pw_uid) == 0) {}
    ~AsPlayer()
    {
        if (dropped && seteuid(0) != 0)
            std::abort();
    }
};

// A settings file that is there but cannot be read (the player may not read
// it, or it is a folder) is told of once, as the game starts, and the game
// plays on with the defaults and never writes over it, however the player
// changes the settings: what it holds may be the player's own keys.
TEST_F(FrontendTest, ASettingsFileThatCannotBeReadIsToldOfOnceAndNeverWrittenOver)
{
    struct Case {
        const char* what;
        const char* make;
        const char* why;
    };
    const Case cases[] = {
        {"a file the player may not read", "printf 'up = W\\n' > settings.ini && chmod 000 settings.ini",
         "Permission denied"},
        {"a folder", "mkdir settings.ini && touch settings.ini/mine", "Is a directory"},
    };
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nullptr, nobody);
    commandOutput("chmod 755 " + config.path());
    for (const Case& c : cases) {
        const std::string home = config.path() + "/" + std::to_string(&c - cases);
        const std::string folder = home + "/zozeroz", path = folder + "/settings.ini";
        commandOutput("mkdir -p " + folder + " && cd " + folder + " && " + c.make + " && chown -R " +
                      std::to_string(nobody->pw_uid) + " " + home);
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        const std::string before = commandOutput("stat -c '%i %a %Y %s' " + path + " && ls -A " + folder);
        Frontend game;
        std::string said;
        {
            const AsPlayer player;
            testing::internal::CaptureStderr();
            ASSERT_TRUE(game.open(Options())) << c.what;
            EXPECT_EQ(SDLK_UP, game.keys().keys[static_cast<int>(Action::up)][0]) << c.what << ": the defaults";
            EXPECT_TRUE(game.takeAction(keyDown(SDLK_m)));
            EXPECT_TRUE(soundMuted()) << c.what << ": the change holds for this game";
            game.switchGhost();
            EXPECT_TRUE(game.takeAction(keyDown(SDLK_m)));
            said = testing::internal::GetCapturedStderr();
            game.close();
        }
        // Each case opens the display and the sound anew, as the fixture does once.
        releaseAssets();
        muteSound(false);
        EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << c.what << ": " << said;
        EXPECT_NE(std::string::npos, said.find("warning: cannot read the settings " + path + ": " + c.why))
            << c.what << ": " << said;
        EXPECT_NE(std::string::npos, said.find("will not be saved")) << c.what << ": " << said;
        EXPECT_EQ(before, commandOutput("stat -c '%i %a %Y %s' " + path + " && ls -A " + folder))
            << c.what << ": left as it was, with nothing beside it";
    }
    EXPECT_EQ("up = W\n", commandOutput("cat " + config.path() + "/0/zozeroz/settings.ini"));
}

}
