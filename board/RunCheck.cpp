#include "board/RunCheck.h"

#include "replay/Playback.h"

RunCheck checkReplay(const std::string& bytes)
{
    RunCheck check;
    Replay replay;
    if (!readReplay(bytes, replay, check.said))
        return check;
    check.formatVersion = replay.version;
    check.gameVersion = replay.gameVersion;
    check.seed = replay.seed;
    RunTally played;
    bool flown = false;
    check.status = verifyReplay(replay, check.said, &played, &check.digest, &flown);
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
    if (!readReplay(bytes, replay, error))
        return "";
    replay.mission = {check.missionPass, check.missionTime};
    replay.end.missions = check.missionPass >= 0 ? 1 : 0;
    return replayText(replay);
}

nlohmann::json toJson(const RunCheck& check)
{
    return {{"status", check.status},         {"said", check.said},          {"formatVersion", check.formatVersion},
            {"gameVersion", check.gameVersion}, {"seed", check.seed},        {"autopilot", check.autopilot},
            {"missionPass", check.missionPass}, {"missionTime", check.missionTime}, {"deaths", check.deaths},
            {"digest", check.digest}};
}

RunCheck runCheckFrom(const nlohmann::json& json)
{
    RunCheck check;
    check.status = json.at("status").get<int>();
    check.said = json.at("said").get<std::string>();
    check.formatVersion = json.at("formatVersion").get<int>();
    check.gameVersion = json.at("gameVersion").get<std::string>();
    check.seed = json.at("seed").get<unsigned>();
    check.autopilot = json.at("autopilot").get<bool>();
    check.missionPass = json.at("missionPass").get<int>();
    check.missionTime = json.at("missionTime").get<int>();
    check.deaths = json.at("deaths").get<int>();
    check.digest = json.value("digest", std::string());
    if (check.status < 0 || check.status > 2)
        throw nlohmann::json::other_error::create(501, "a status out of range", &json);
    if (!check.digest.empty() && (check.digest.size() != 64 || check.digest.find_first_not_of("0123456789abcdef") != std::string::npos))
        throw nlohmann::json::other_error::create(501, "a digest that is not SHA-256 in hex", &json);
    return check;
}
