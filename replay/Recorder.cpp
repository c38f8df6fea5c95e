#include "replay/Recorder.h"

#include "core/Report.h"
#include "core/UserFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

void RunTally::afterPass(const Game& game)
{
    const bool nowDying = game.deathStart != 0;
    if (nowDying && !dying)
        deaths += 1;
    dying = nowDying;
    // The charge goes back to 0 when the ship is lost; only rises are deliveries.
    const int now = game.player.charge();
    if (now > charge)
        deliveries += now - charge;
    charge = now;
}

void Recorder::begin(unsigned seed)
{
    lines = replayHeader(seed);
    tally = RunTally();
}

void Recorder::afterPass(const Game& game, int pass, const PassInput& input)
{
    if (input.tookEvent)
        lines += replayEventLine(pass, input);
    tally.afterPass(game);
    if (game.frameCount % checksumPeriod == 0)
        lines += replayCheckLine(game.frameCount, checksumOf(game));
}

void Recorder::finish(const Game& game, RunEnding how)
{
    lines += replayEndLine({game.frameCount, how, missionComplete ? 1 : 0, tally.deaths, tally.deliveries});
}

RunEnding endingOf(const PassInput& lastInput)
{
    return lastInput.tookEvent && lastInput.event.type == SDL_QUIT ? RunEnding::Close : RunEnding::Escape;
}

bool saveReplay(const std::string& text, const std::string& path)
{
    const std::string partial = path + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    bool saved = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out)
        saved = std::fclose(out) == 0 && saved;
    saved = saved && std::rename(partial.c_str(), path.c_str()) == 0;
    if (!saved) {
        reportWarning("cannot write the replay %s: %s", path.c_str(), std::strerror(errno));
        std::remove(partial.c_str());
    }
    return saved;
}

std::string replayFolder()
{
    std::string folder = userFolder("XDG_DATA_HOME", ".local/share");
    if (folder.empty()) {
        reportWarning("cannot keep the replay: neither XDG_DATA_HOME nor HOME names a folder");
        return "";
    }
    folder += "/replays";
    if (!makeFolders(folder)) {
        reportWarning("cannot keep the replay: cannot make the folder %s: %s", folder.c_str(), std::strerror(errno));
        return "";
    }
    return folder;
}

void keepRun(const std::string& text, bool missionCompleted)
{
    const std::string folder = replayFolder();
    if (folder.empty())
        return;
    if (!saveReplay(text, folder + "/last.zzr") || !missionCompleted)
        return;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    saveReplay(text, folder + "/mission-" + stamp + ".zzr");
}
