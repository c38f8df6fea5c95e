#include "app/Options.h"
#include "app/Play.h"
#include "app/Scoreboard.h"
#include "app/Watch.h"
#include "replay/Playback.h"

#include <cstdio>

int main(int argc, char** argv)
{
    Options options = parseOptions(argc, argv);
    filesFromPlayerFolder(options);
    switch (options.mode) {
    case Options::Help:
        printUsage(stdout);
        return 0;
    case Options::Version:
        std::printf("zozeroz " ZOZEROZ_VERSION "\n");
        return 0;
    case Options::Wrong:
        printWrong(options, stderr);
        return 2;
    case Options::Verify:
        return verifyReplay(options.replayPath, options.replayFile);
    case Options::Watch:
        return watchReplay(options);
    case Options::Records:
        return printRecords(options);
    default:
        return playGame(options);
    }
}
