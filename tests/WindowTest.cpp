// The real game in a real X window under Xvfb, driven by real key presses.
#include "Process.h"
#include "Support.h"

#include <SDL_image.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

const char* const display = ":77";

std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

std::string x11(const std::string& command)
{
    return trimmed(commandOutput(std::string("DISPLAY=") + display + " " + command + " 2>/dev/null"));
}

class Window : public ::testing::Test {
protected:
    static Process server;
    Process game;
    std::string window;
    TempDir shots;

    static void SetUpTestSuite()
    {
        // Without -noreset the server resets as SDL closes and reopens the display.
        server = Process::start({"/usr/bin/Xvfb", display, "-noreset", "-screen", "0", "1024x1024x24", "-nolisten", "tcp"}, "/");
        for (int i = 0; i < 100 && x11("xdpyinfo >/dev/null && echo up") != "up"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    static void TearDownTestSuite()
    {
        server.terminate();
        server.waitFor(5000);
    }

    void TearDown() override
    {
        if (game.running()) {
            game.terminate();
            game.waitFor(5000);
        }
    }

    // Starts the game in the given folder and waits for its window.
    void launch(const std::string& folder)
    {
        game = Process::start({ZOZEROZ_BINARY}, folder,
                              {std::string("DISPLAY=") + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
        window = x11("xdotool search --sync --limit 1 --name '^ZOZEROZ 1$'");
        ASSERT_FALSE(window.empty()) << "the window appears";
        x11("xdotool mousemove --window " + window + " 420 420");
        settle();
    }

    void press(const char* key)
    {
        x11("xdotool key --window " + window + " " + key);
        settle();
    }

    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }

    // A picture of the window as it shows now.
    SDL_Surface* screenshot(const std::string& name)
    {
        const std::string path = shots.path() + "/" + name + ".png";
        x11("import -window " + window + " " + path);
        return IMG_Load(path.c_str());
    }
};

Process Window::server;

TEST_F(Window, PlaysFromTitleToPauseAndQuitsWithEscape)
{
    launch(sourceRoot);
    EXPECT_EQ("ZOZEROZ 1", x11("xdotool getwindowname " + window));
    const std::string geometry = x11("xdotool getwindowgeometry " + window);
    EXPECT_NE(std::string::npos, geometry.find("Geometry: 840x840")) << geometry;

    SDL_Surface* title = screenshot("title");
    ASSERT_NE(nullptr, title);
    ASSERT_EQ(840, title->w);
    EXPECT_NE(pixelAt(earth, 50, 50), pixelAt(title, 420, 420)) << "no earth on the title screen";

    press("Return");
    SDL_Surface* playfield = screenshot("playfield");
    ASSERT_NE(nullptr, playfield);
    EXPECT_EQ(pixelAt(earth, 50, 50), pixelAt(playfield, 420, 420)) << "the earth in the middle";
    EXPECT_EQ(pixelAt(earth, 20, 80), pixelAt(playfield, 390, 450));
    EXPECT_GT(differingPixels(title, playfield), 840 * 840 / 2) << "the title has given way to the playfield";

    press("p");
    SDL_Surface* pause = screenshot("pause");
    ASSERT_NE(nullptr, pause);
    // The pause text is red to orange, in a band across the middle of the screen.
    int textPixels = 0, elsewhere = 0;
    for (int y = 0; y < 840; ++y)
        for (int x = 0; x < 840; ++x)
            if (pixelAt(pause, x, y) != pixelAt(playfield, x, y)) {
                const Rgb c = pixelAt(pause, x, y);
                const bool middle = y > 380 && y < 460 && x > 250 && x < 590;
                if (middle && c.r == 255 && c.b == 0)
                    ++textPixels;
                else
                    ++elsewhere;
            }
    EXPECT_GT(textPixels, 300) << "game paused shows in the middle";
    EXPECT_EQ(0, elsewhere) << "and nothing else changes while paused";

    press("Escape");
    EXPECT_EQ(0, game.waitFor(10000));
    SDL_FreeSurface(title);
    SDL_FreeSurface(playfield);
    SDL_FreeSurface(pause);
}

TEST_F(Window, WithoutItsFontTheGameOpensTheWindowThenEndsWithStatusOne)
{
    TempDir dir;
    dir.copyMedia("UpheavalPro.ttf");
    game = Process::start({ZOZEROZ_BINARY}, dir.path(), {std::string("DISPLAY=") + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(1, game.waitFor(10000));
}

}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The test reads its screenshots with SDL_image on the dummy driver; only the game opens a window.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!initSystems() || chdir(sourceRoot) != 0 || !loadAssets())
        return 1;
    return RUN_ALL_TESTS();
}
