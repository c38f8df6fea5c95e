#include "app/Splits.h"

#include "window/Screens.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The split sits at the right end of the HUD's panel, in the strip above the
// charge bar and right of the field bar's name: the panel is drawn over the
// ship wherever the ship goes, so the words hide nothing of the ship there,
// and they are clear of the bars and of the collector in the middle.
const int splitRight = 820;
const int splitTop = 797;

// The ending's difference goes under its time and the "NEW BEST" below it.
const int endingSplitY = 170;

}

SplitText splitText(int difference)
{
    SplitText shown;
    const long long hundredths = (static_cast<long long>(std::abs(difference)) * (1000 / framesPerSecond) + 5) / 10;
    std::snprintf(shown.text, sizeof shown.text, "%c%lld.%02lld", difference < 0 ? '-' : '+', hundredths / 100,
                  hundredths % 100);
    shown.ahead = difference < 0;
    return shown;
}

void Splits::follow(const Game& game, const Ghost& ghost)
{
    if (game.report.missionBegun) {
        enter = game.frameCount - 1;
        racing = ghost.ready();
        shownUntil = -1;
        finishedAhead = noFinish;
    }
    if (!game.started)
        racing = false;
    if (!racing || game.report.deliveries == 0)
        return;
    // Two rocks landing on the pass that completes the mission take the
    // charge past full; that pass is the mission's last split.
    const int charge = game.player.charge();
    const int ghostTime = ghost.timeToCharge(charge < fullCharge ? charge : fullCharge);
    if (ghostTime < 0) {
        shownUntil = -1;
        return;
    }
    difference = game.frameCount - enter - ghostTime;
    shownUntil = game.frameCount + splitPasses;
    if (game.report.missionCompleted)
        finishedAhead = difference;
}

bool Splits::showing(const Game& game) const
{
    return racing && game.started && !game.missionComplete && game.frameCount < shownUntil;
}

void Splits::draw(const Game& game) const
{
    if (showing(game)) {
        const SplitText shown = splitText(difference);
        drawSmallText(shown.text, splitRight, splitTop, TextAnchor::topRight, game, shown.ahead);
    }
    if (racing && finished() && closingWordsShown(game)) {
        const SplitText shown = splitText(finishedAhead);
        drawScreenLine((std::string("RACE ") + shown.text).c_str(), endingSplitY, game);
    }
}
