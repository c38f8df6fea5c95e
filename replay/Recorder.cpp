#include "replay/Recorder.h"

#include "core/Clock.h"
#include "core/Report.h"
#include "core/UserFolders.h"
#include "core/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void RunTally::afterPass(const Game& game, int pass)
{
    const PassReport& report = game.report;
    if (report.shipLost)
        deaths += 1;
    deliveries += report.deliveries;
    // Enter begins a mission and its first pass is played on the same pass.
    if (report.missionBegun) {
        missionsBegun += 1;
        missionBegan = pass;
        missionPasses = 0;
    }
    const bool completedNow = report.missionCompleted;
    if (playing(game) || completedNow)
        missionPasses += 1;
    if (completedNow) {
        mission = {pass, pass - missionBegan + 1};
        missionPlayed = missionPasses;
    }
}

void RunFile::fail()
{
    if (!failed)
        reportWarning("cannot write the replay %s: %s%s", name.c_str(), std::strerror(errno),
                      writing != where ? "; the file is left as it was" : "");
    failed = true;
}

RunFile::~RunFile()
{
    if (fd < 0)
        return;
    if (!failed)
        writeAll(fd, pending.data(), pending.size());
    ::close(fd);
}

bool RunFile::open(const std::string& path, const std::string& shown)
{
    where = path;
    writing = path;
    name = shown.empty() ? path : shown;
    pending.clear();
    failed = false;
    closedWhole = false;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    struct stat there;
    if (fd < 0 && errno == EEXIST && lstat(path.c_str(), &there) == 0 && S_ISREG(there.st_mode)) {
        writing = partialPath(path);
        fd = ::open(writing.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } else if (fd < 0 && errno == EEXIST) {
        // What is no plain file (a link, a device such as /dev/stdout) is written through, as named.
        fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    }
    if (fd < 0)
        fail();
    return fd >= 0;
}

void RunFile::append(const std::string& text)
{
    if (fd >= 0 && !failed)
        pending += text;
}

void RunFile::flush()
{
    if (fd >= 0 && !failed && !writeAll(fd, pending.data(), pending.size()))
        fail();
    pending.clear();
    userFilesChanged();
}

bool RunFile::close()
{
    if (fd < 0)
        return false;
    if (!failed && !(writeAll(fd, pending.data(), pending.size()) && syncToDisk(fd)))
        fail();
    pending.clear();
    if (::close(fd) != 0)
        fail();
    fd = -1;
    if (!failed && writing != where && !renameWhole(writing, where))
        fail();
    // A file that stood under the name stays as it was.
    if (failed && writing != where)
        unlink(writing.c_str());
    closedWhole = !failed;
    userFilesChanged();
    return closedWhole;
}

void Recorder::begin(unsigned seed, const RunFacts& facts)
{
    lines.clear();
    recorded = 0;
    add(replayHeader(seed, facts));
}

bool Recorder::writeTo(const std::string& path, const std::string& shown)
{
    if (fileCount == fileLimit)
        return false;
    // The slot is taken even when opening fails, so file(i) keeps the order asked for and finish
    // returns false.
    RunFile& file = files[fileCount++];
    if (!file.open(path, shown))
        return false;
    file.append(lines);
    return true;
}

void Recorder::add(const std::string& line)
{
    lines += line;
    for (int i = 0; i < fileCount; ++i)
        files[i].append(line);
}

void Recorder::afterPass(const Game& game, int pass, const PassInput& input, const RunTally& tally)
{
    if (input.tookEvent)
        add(replayEventLine(pass, input));
    if (tally.mission.pass == pass)
        add(replayMissionLine(tally.mission));
    recorded = pass + 1;
    if (recorded % checksumPeriod == 0) {
        add(replayCheckLine(recorded, checksumOf(game)));
        for (int i = 0; i < fileCount; ++i)
            files[i].flush();
    }
}

bool Recorder::finish(RunEnding how, const RunTally& tally)
{
    add(replayEndLine({recorded, how, tally.mission.pass >= 0 ? 1 : 0, tally.deaths, tally.deliveries}));
    bool written = true;
    for (int i = 0; i < fileCount; ++i)
        if (files[i].isOpen())
            written = files[i].close() && written;
        else
            written = false;
    return written;
}

RunEnding endingOf(const PassInput& lastInput)
{
    return lastInput.tookEvent && lastInput.event.kind == PassEvent::close ? RunEnding::Close : RunEnding::Escape;
}

bool saveReplay(const std::string& text, const std::string& path)
{
    const bool saved = writeWholeFile(path, text);
    if (!saved)
        reportFileWarning(path, "cannot write the replay %s: %s; the file is left as it was", path.c_str(),
                          std::strerror(errno));
    userFilesChanged();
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

std::string runFileName(const std::string& folder, std::time_t began)
{
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&began));
    // Two runs may begin in the same second of local time: with the clock
    // set back, in the hour the clocks go back, or one left by a crash. A
    // later one never takes an earlier one's name, which it would write over.
    auto taken = [&](const std::string& name) {
        struct stat info;
        return lstat((folder + "/run-" + name).c_str(), &info) == 0 ||
               lstat((folder + "/mission-" + name).c_str(), &info) == 0;
    };
    std::string name = std::string(stamp) + ".zzr";
    for (int n = 2; taken(name) && n <= runNameLimit; ++n)
        name = std::string(stamp) + "-" + std::to_string(n) + ".zzr";
    return "run-" + name;
}

namespace {

// Moves the run's file to its name for keeps, or, where the run could not be
// written whole to it, writes the name from the text.
bool place(const RunFile& runFile, const std::string& text, const std::string& path)
{
    if (runFile.whole() && renameWhole(runFile.path(), path)) {
        userFilesChanged();
        return true;
    }
    if (!saveReplay(text, path))
        return false;
    // What the run's file holds is now kept whole under the new name.
    if (!runFile.path().empty())
        std::remove(runFile.path().c_str());
    return true;
}

}

std::string keepRun(const std::string& folder, const RunFile& runFile, const Recorder& recorder, const RunTally& tally,
                    bool demo)
{
    if (folder.empty())
        return "";
    const std::string& text = recorder.text();
    if (demo)
        return place(runFile, text, folder + "/demo.zzr") ? folder + "/demo.zzr" : "";
    if (tally.missionsBegun == 0) {
        if (!runFile.path().empty())
            std::remove(runFile.path().c_str());
        userFilesChanged();
        return "";
    }
    if (tally.mission.pass < 0)
        return place(runFile, text, folder + "/last.zzr") ? folder + "/last.zzr" : "";
    // The mission's own file is the one that matters: it is placed first,
    // and the copy as last.zzr cannot cost it.
    const std::string name = runFile.path().empty() ? runFileName(folder, clockNow())
                                                    : runFile.path().substr(runFile.path().rfind('/') + 1);
    const std::string mission = folder + "/mission-" + name.substr(4);
    const bool placed = place(runFile, text, mission);
    const bool copied = saveReplay(text, folder + "/last.zzr");
    return placed ? mission : copied ? folder + "/last.zzr" : "";
}
