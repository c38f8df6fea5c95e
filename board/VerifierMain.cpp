// zozeroz-board-verifier: the board's verifier, the program that plays a
// stranger's replay through the game's rules. The board starts it from
// beside itself, one for each verification worker, and it answers replay
// after replay on its standard input and output (see VerifierSide.h),
// confined from before it reads the first (see Confine.h). It is a program
// of its own, linking the rules and the replays and nothing of the board's
// server, so that it starts quickly, holds little, and a replay that took
// it over would find nothing of the server's in it.
#include "board/RunCheck.h"
#include "board/VerifierSide.h"

#include <cstdio>

int main(int argc, char**)
{
    if (argc > 1) {
        std::fputs("usage: zozeroz-board-verifier\n"
                   "The board's verifier, started by zozeroz-board: it takes no options, and\n"
                   "verifies the replays the board writes on its standard input.\n",
                   stderr);
        return 2;
    }
    return serveVerifications(checkReplay);
}
