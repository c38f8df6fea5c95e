/*
 * Reads an upload as a replay and plays it for a verdict, and can write it out afresh with the
 * mission figures that check found.
 */
#include "board/RunCheck.h"

#include "replay/Playback.h"

RunCheck checkReplay(const std::string& bytes)
{
    RunCheck check;
    Replay replay;
    // Bytes that cannot be read leave status at 2, with the reason in said.
    if (!readReplay(bytes, replay, check.said, boardPassLimit))
        return check;
    check.formatVersion = replay.version;
    check.gameVersion = replay.gameVersion;
    check.seed = replay.seed;
    RunTally played;
    bool flown = false;
    check.status = verifyReplay(replay, check.said, &played, &check.digest, &flown);
    // A match with the autopilot's run counts only where the replay plays out as recorded; the
    // file's own claim counts regardless.
    check.autopilot = replay.facts.autopilot || (check.status == 0 && flown);
    if (check.status == 0) {
        check.missionPass = played.mission.pass;
        check.missionTime = played.mission.time;
        check.deaths = played.deaths;
    }
    return check;
}

std::string rewrittenReplay(const std::string& bytes, const RunCheck& check)
{
    Replay replay;
    std::string error;
    if (!readReplay(bytes, replay, error, boardPassLimit))
        return "";
    replay.mission = {check.missionPass, check.missionTime};
    // Pass 0 is a completed mission too; only a negative pass means none.
    replay.end.missions = check.missionPass >= 0 ? 1 : 0;
    return replayText(replay);
}
