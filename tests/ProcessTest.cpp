#include "Process.h"
#include "Support.h"

namespace {

const std::vector<std::string> headless = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

TEST(Process, AMissingFontEndsTheGameWithStatusOne)
{
    TempDir dir;
    dir.copyMedia("UpheavalPro.ttf");
    Process game = Process::start({ZOZEROZ_BINARY}, dir.path(), headless);
    EXPECT_EQ(1, game.waitFor(10000));
}

TEST(Process, AGameWithoutAPictureOrASoundRunsAndQuitsWithStatusZero)
{
    for (const char* leftOut : {"images/titlescreen.png", "sounds/bump.wav"}) {
        TempDir dir;
        dir.copyMedia(leftOut);
        Process game = Process::start({ZOZEROZ_BINARY}, dir.path(), headless);
        EXPECT_EQ(-1, game.waitFor(1500)) << leftOut << ": still running";
        // SDL turns the termination signal into a window-close request.
        game.terminate();
        EXPECT_EQ(0, game.waitFor(10000)) << leftOut;
    }
}

TEST(Process, AGameThatCannotOpenItsWindowEndsWithStatusOne)
{
    Process game = Process::start({ZOZEROZ_BINARY}, sourceRoot,
                                  {"SDL_VIDEODRIVER=nosuchdriver", "SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(1, game.waitFor(10000));
}

}
