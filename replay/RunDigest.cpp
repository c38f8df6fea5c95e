/*
 * Feeds a SHA-256 through take from a mission's Enter on, then freezes its hex at completion;
 * later passes return at once.
 */
#include "replay/RunDigest.h"

#include "replay/Checksum.h"
#include "replay/ReplayFile.h"

Checksum checksumFromEnter(const Game& game, int enter)
{
    Game seen = game;
    seen.frameCount -= enter;
    // A zero stays zero; shifted, it would vary with enter.
    if (seen.deathStart != 0)
        seen.deathStart -= enter;
    seen.colorPulse = 0;
    seen.pulseUp = true;
    return checksumOf(seen);
}

void RunDigest::take(uint32_t value)
{
    unsigned char bytes[4];
    // Low byte first on any machine: 0x01020304 goes in as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i) & 0xff);
    sum.add(bytes, sizeof bytes);
}

void RunDigest::afterPass(const Game& game, const RunTally& tally)
{
    if (!digest.empty())
        return;
    // Each mission begun starts the digest anew: only the one completed counts.
    if (game.report.missionBegun) {
        // frameCount is already one past the Enter's pass: 101 gives 100.
        enter = game.frameCount - 1;
        sum = Sha256();
        take(seed);
        take(static_cast<uint32_t>(enter % rulesPeriod));
    }
    if (enter < 0)
        return;
    const bool completed = game.report.missionCompleted;
    // With enter 100, the state is taken at frameCount 160, 220 and so on.
    if ((game.frameCount - enter) % checksumPeriod != 0 && !completed)
        return;
    for (uint32_t part : checksumFromEnter(game, enter).part)
        take(part);
    if (completed) {
        take(static_cast<uint32_t>(tally.mission.time));
        digest = sum.hex();
    }
}
