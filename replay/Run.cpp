/*
 * Steps a game by passes, telling the tally before the digest, which reads its mission time.
 */
#include "replay/Run.h"

Run::Run(unsigned seed) : game(seed), digest(seed)
{
    giveFirstRock(game);
}

const PassReport& Run::advance(const PassInput& input)
{
    // Taken before playPass moves the count on.
    const int pass = game.frameCount;
    playPass(game, input);
    tally.afterPass(game, pass);
    digest.afterPass(game, tally);
    if (recorder)
        recorder->afterPass(game, pass, input, tally);
    return game.report;
}
