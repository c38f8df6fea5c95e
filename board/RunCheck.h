#pragma once

#include "replay/ReplayFile.h"

#include <cstddef>
#include <string>

// What an uploaded replay proves, found by the game's own rules the way
// --verify finds it: these keys, on this seed, complete the mission in this
// time. A check runs in a verifier process (see Verifiers.h), so a replay
// that crashes or overruns the rules costs that process only, and its upload.
struct RunCheck {
    // 0: it plays out as recorded; 1: it differs; 2: it is no replay this game reads.
    int status = 2;
    // The verifier's own words: its verdict, or what is wrong with the file.
    std::string said;
    int formatVersion = 0;
    std::string gameVersion;
    unsigned seed = 0;
    // The autopilot flew it: its file says so, or it plays as the autopilot's own run on its seed.
    bool autopilot = false;
    // The completed mission: the pass it was completed on (-1 for none) and its time in passes.
    int missionPass = -1;
    int missionTime = 0;
    int deaths = 0;
    // The completed mission as played (see replay/RunDigest.h), in hex: the
    // same run whatever its file's bytes. Empty without a mission.
    std::string digest;
};

// The longest run the board verifies: two hours of play at 60 passes a
// second, the title's passes counted. What a verification costs follows the
// passes played, so this bounds it; a replay is refused at its first line past it.
constexpr int boardPassLimit = 2 * 60 * 60 * 60;

// The longest lines the game writes in a run of boardPassLimit passes: an
// event ("431999 focus 1:255 UDLRS") and a checksum ("c 432000" and eight
// words of eight hex digits), each with its newline.
constexpr size_t longestEventLine = 25;
constexpr size_t longestCheckLine = 81;

// The largest upload the board takes, in bytes: a replay of boardPassLimit
// passes with an event on every pass, each the longest the game writes, a
// checksum every second and a few header lines, rounded up to whole MiB.
// Bodies past it are refused before they are read, or as soon as their
// decompressed bytes pass it.
constexpr size_t uploadLimit =
    (boardPassLimit * longestEventLine + boardPassLimit / checksumPeriod * longestCheckLine + 8 * replayLineLimit +
     (1u << 20) - 1) >> 20 << 20;

// Reads and verifies the replay's bytes.
RunCheck checkReplay(const std::string& bytes);

// The replay as the game writes it, from the bytes of one that was checked
// and completed a mission: read again and written anew in this game's
// format, with its mission's time as this game counts it. Spacing, padding
// and anything else a reader forgives are gone, so what is kept follows the
// run, not the upload. Empty where the bytes are not a replay.
std::string rewrittenReplay(const std::string& bytes, const RunCheck& check);
