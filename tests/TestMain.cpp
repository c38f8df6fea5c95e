#include "Support.h"

#include <cstdlib>
#include <unistd.h>

// Every test runs against the real SDL libraries on their dummy drivers, with
// the game's own media loaded from the repository, as the game itself does.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The replays and settings the game keeps go to a folder of the tests' own.
    const TempDir kept;
    setenv("XDG_DATA_HOME", kept.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", kept.path().c_str(), 1);
    if (chdir(sourceRoot) != 0)
        return 1;
    if (!initSystems() || !loadAssets())
        return 1;
    const int result = RUN_ALL_TESTS();
    releaseAssets();
    return result;
}
