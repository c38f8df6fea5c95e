#include "app/Options.h"
#include "app/Play.h"
#include "app/Scoreboard.h"
#include "app/Watch.h"
#include "core/Clock.h"
#include "replay/Playback.h"

#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

// What the command line asked for, to its exit status.
int runProgram(int argc, char** argv)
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
        return printRecords(options, clockNow());
    default:
        return playGame(options);
    }
}

}

int main(int argc, char** argv)
{
    const int status = runProgram(argc, argv);
#ifdef __EMSCRIPTEN__
    // The browser's runtime ends a program whose main has returned only once
    // nothing else holds it: the timers it set while loading the sounds held
    // the page's last frame for seconds, and a main that had waited for a
    // frame ended with the status left by its first wait, not its own. The
    // program ends here, with its own status, as it does on the desktop.
    emscripten_force_exit(status);
#endif
    return status;
}
