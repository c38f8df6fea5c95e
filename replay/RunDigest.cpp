/*
 * Appends the seed and then the checksums of chosen passes to one byte string, which is hashed
 * once, when the mission completes.
 */
#include "replay/RunDigest.h"

#include "core/Sha256.h"
#include "replay/Checksum.h"
#include "replay/ReplayFile.h"

RunDigest::RunDigest(unsigned seed)
{
    take(seed);
}

void RunDigest::take(Uint32 value)
{
    // Low byte first, whatever the host's byte order: 258 gives 2, 1, 0, 0.
    for (int shift = 0; shift < 32; shift += 8)
        taken += static_cast<char>(value >> shift & 0xff);
}

void RunDigest::afterPass(const Game& game, const RunTally& tally)
{
    if (!digest.empty())
        return;
    const bool completed = tally.mission.pass >= 0;
    if (game.frameCount % checksumPeriod != 0 && !completed)
        return;
    for (Uint32 part : checksumOf(game).part)
        take(part);
    if (completed) {
        take(static_cast<Uint32>(tally.mission.pass));
        digest = sha256Hex(taken);
    }
}
