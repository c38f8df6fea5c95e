// Every save the game makes, with each call that puts it on the disk failing
// in turn (FailingWrites.cpp, linked into these tests): the first, the
// second, ... the last, as a full disk, a failing disk, a short write and a
// killed process. After each, what was saved before is as it was or the
// save is there whole, the player was told of a save that did not happen,
// and the next save works.
#include "Process.h"
#include "Support.h"

#include "app/Settings.h"
#include "replay/Recorder.h"
#include "replay/Records.h"

#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file's bytes, or nothing where there is no file.
std::optional<std::string> contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

// The failing calls, aimed at the files under one folder and armed through
// a control file outside it.
class FailingDisk {
public:
    explicit FailingDisk(const std::string& folder)
    {
        setenv("FAILWRITES_UNDER", folder.c_str(), 1);
        setenv("FAILWRITES_CONTROL", (outside.path() + "/control").c_str(), 1);
        setenv("FAILWRITES_TALLY", (outside.path() + "/tally").c_str(), 1);
    }
    ~FailingDisk()
    {
        disarm();
        unsetenv("FAILWRITES_UNDER");
        unsetenv("FAILWRITES_CONTROL");
        unsetenv("FAILWRITES_TALLY");
    }

    // From now on the call numbered `at` fails as `how` says.
    void arm(long at, const std::string& how)
    {
        std::remove((outside.path() + "/tally").c_str());
        writeWhole(outside.path() + "/control", std::to_string(++serial) + " " + std::to_string(at) + " " + how + "\n");
    }
    void disarm() { std::remove((outside.path() + "/control").c_str()); }

    // The calls counted since the latest arming.
    long calls() const
    {
        const std::optional<std::string> tally = contentOf(outside.path() + "/tally");
        return tally ? std::stol(*tally) : 0;
    }

private:
    TempDir outside;
    int serial = 0;
};

// A save of the game's: what its files hold before it and after it, and the save itself.
struct Save {
    const char* what;
    // File names in the save's folder, each with its bytes before the save
    // and after it; nothing for no file.
    std::map<std::string, std::optional<std::string>> before, after;
    // Files the save may leave beside them when it is killed: a run's file, written as it goes.
    std::vector<std::string> leftovers;
    // Saves in the folder, and gives the status the program that saved
    // ended with: 0 in these tests' own process, the game's own where it
    // runs the game (-2 once it is killed).
    std::function<int(const std::string& folder)> save;
    // The save is made by a program of its own, which a kill ends.
    bool byProgram = false;
    // Where the files are within the folder the save is given.
    std::string within;
};

// The folder the save's files are in.
std::string filesFolder(const Save& s, const std::string& top)
{
    return s.within.empty() ? top : top + "/" + s.within;
}

void prepare(const Save& s, const std::string& top)
{
    const std::string folder = filesFolder(s, top);
    commandOutput("mkdir -p " + folder);
    for (const auto& [name, bytes] : s.before)
        if (bytes)
            writeWhole(folder + "/" + name, *bytes);
}

// Nothing but the save's files is in the folder; where a save was killed,
// the neighbouring file it was writing may be left too (a later save is
// another process, and writes its own), and, while no save has been made
// since, the run's file as far as it went.
void checkNothingBeside(const Save& s, const std::string& folder, const std::string& point, bool killed,
                        bool savedSince)
{
    for (const std::string& name : namesIn(folder)) {
        const bool partial = name.size() > 8 && name.compare(name.size() - 8, 8, ".partial") == 0;
        const bool runFile = std::find(s.leftovers.begin(), s.leftovers.end(), name) != s.leftovers.end();
        const bool leftBehind = killed && (partial || (runFile && !savedSince));
        const bool known = s.after.count(name) || s.before.count(name) || leftBehind;
        EXPECT_TRUE(known) << point << ": " << name << " left beside the files";
    }
}

// The save made, whole, where nothing fails.
void checkSaved(const Save& s, const std::string& top, const std::string& point, bool killedBefore = false)
{
    const std::string folder = filesFolder(s, top);
    for (const auto& [name, bytes] : s.after)
        EXPECT_EQ(bytes, contentOf(folder + "/" + name)) << point << ": " << name;
    checkNothingBeside(s, folder, point, killedBefore, true);
}

// Makes the save with the call numbered `at` failing as `how` says, and
// checks what it left; in a child of its own where the failure kills it.
void failOnce(const Save& s, FailingDisk& disk, const std::string& top, long at, const std::string& how)
{
    const std::string point = std::string(s.what) + ", call " + std::to_string(at) + " of the save, " + how;
    const std::string folder = filesFolder(s, top);
    prepare(s, top);
    std::string said;
    if (how == "kill" && s.byProgram) {
        disk.arm(at, how);
        EXPECT_EQ(-2, s.save(top)) << point << ": killed";
        disk.disarm();
    } else if (how == "kill") {
        disk.arm(at, how);
        const pid_t child = fork();
        if (child == 0) {
            s.save(top);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        disk.disarm();
        EXPECT_TRUE(WIFSIGNALED(status)) << point << ": killed";
    } else {
        testing::internal::CaptureStderr();
        disk.arm(at, how);
        const int status = s.save(top);
        disk.disarm();
        said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(0, status) << point << ": the game goes on";
    }
    for (const auto& [name, bytes] : s.after) {
        const std::optional<std::string> now = contentOf(folder + "/" + name);
        const std::optional<std::string> was = s.before.count(name) ? s.before.at(name) : std::nullopt;
        EXPECT_TRUE(now == was || now == bytes) << point << ": " << name << " is as it was or whole";
        if (how == "kill")
            continue;
        // A save that did not happen is told once, naming its file.
        const std::string path = folder + "/" + name;
        size_t told = 0;
        for (size_t at = said.find(path); at != std::string::npos; at = said.find(path, at + 1))
            ++told;
        EXPECT_LE(told, 1u) << point << ": " << said;
        if (now != bytes) {
            EXPECT_EQ(1u, told) << point << ": " << name << " not saved: " << said;
        }
    }
    checkNothingBeside(s, folder, point, how == "kill", false);
    // The game goes on: the same save, with nothing failing, is made whole.
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, s.save(top)) << point << ", then saved again";
    testing::internal::GetCapturedStderr();
    checkSaved(s, top, point + ", then saved again", how == "kill");
}

// Counts the calls the save makes, then fails each in turn, each way; the
// failure points tried.
long failEachCall(const Save& s)
{
    TempDir root;
    FailingDisk disk(root.path());
    const std::string counting = root.path() + "/counting";
    prepare(s, counting);
    disk.arm(-1, "count");
    EXPECT_EQ(0, s.save(counting)) << s.what;
    const long calls = disk.calls();
    disk.disarm();
    checkSaved(s, counting, std::string(s.what) + ", counted");
    EXPECT_GT(calls, 3) << s.what;
    long tried = 0;
    for (const char* how : {"enospc", "eio", "short", "kill"})
        for (long at = 1; at <= calls; ++at, ++tried)
            failOnce(s, disk, root.path() + "/" + how + "-" + std::to_string(at), at, how);
    return tried;
}

// The settings, changed as the M key changes them.
Save settingsSave()
{
    TempDir scratch;
    const std::string path = scratch.path() + "/settings.ini";
    Settings mine = readSettings("");
    mine.keys.keys[static_cast<int>(Action::up)][0] = SDLK_w;
    writeSettings(path, mine);
    const std::optional<std::string> before = contentOf(path);
    mine.muted = true;
    writeSettings(path, mine);
    Save s{"settings.ini", {{"settings.ini", before}}, {{"settings.ini", contentOf(path)}}, {}, {}, false, ""};
    s.save = [mine](const std::string& folder) {
        writeSettings(folder + "/settings.ini", mine);
        return 0;
    };
    return s;
}

// The records' index, made anew as a replay joins the folder.
Save recordsSave()
{
    static const std::string first = wonRun(21, RunFacts()), second = wonRun(22, RunFacts());
    TempDir scratch;
    writeWhole(scratch.path() + "/mission-20261210-100000.zzr", first);
    readRecords(scratch.path());
    const std::optional<std::string> before = contentOf(scratch.path() + "/" + recordIndexName);
    writeWhole(scratch.path() + "/mission-20261211-100000.zzr", second);
    readRecords(scratch.path());
    Save s{"records.index",
           {{recordIndexName, before}, {"mission-20261210-100000.zzr", first}, {"mission-20261211-100000.zzr", second}},
           {{recordIndexName, contentOf(scratch.path() + "/" + recordIndexName)},
            {"mission-20261210-100000.zzr", first},
            {"mission-20261211-100000.zzr", second}},
           {},
           {},
           false,
           ""};
    s.save = [](const std::string& folder) {
        const RecordBook book = readRecords(folder);
        EXPECT_EQ(2u, book.records.size()) << "the records, whatever became of the index";
        return 0;
    };
    return s;
}

// The same index, made anew by the real game as it lists the records
// (zozeroz --records), with the failing calls preloaded into it.
Save gameRecordsSave()
{
    Save s = recordsSave();
    s.what = "records.index, by zozeroz --records";
    s.byProgram = true;
    s.within = "zozeroz/replays";
    s.save = [](const std::string& top) {
        Process game = Process::start({"/bin/sh", "-c", "exec \"$0\" --records >/dev/null", ZOZEROZ_BINARY}, top,
                                      {"XDG_DATA_HOME=" + top, "XDG_CONFIG_HOME=" + top + "/config",
                                       "LD_PRELOAD=" ZOZEROZ_FAILING_WRITES, "ASAN_OPTIONS=verify_asan_link_order=0"});
        return game.waitFor(60000);
    };
    return s;
}

// A won run as it is played: written as it goes to its own file in the
// replay folder and to the file --record names, which holds an older run;
// then kept as its mission's file, with a copy as last.zzr over an older one.
int playAndKeep(const std::string& folder)
{
    Recording kept(5);
    kept.recorder.writeTo(folder + "/run-20261216-120000.zzr");
    kept.recorder.writeTo(folder + "/record.zzr");
    for (int pass = 0; pass < 200; ++pass) {
        PassInput input = {};
        if (pass == 10)
            input = keyInput(Action::start, true, ShipKeys{});
        if (pass == 150)
            kept.run.game.player.collected = fullCharge;
        kept.run.advance(input);
    }
    kept.recorder.finish(RunEnding::Escape, kept.run.tally);
    keepRun(folder, kept.recorder.file(0), kept.recorder, kept.run.tally, false);
    return 0;
}

Save runSave()
{
    TempDir scratch;
    playAndKeep(scratch.path());
    const std::optional<std::string> played = contentOf(scratch.path() + "/last.zzr");
    const std::string older = wonRun(23, RunFacts());
    Save s{"a won run",
           {{"last.zzr", older}, {"record.zzr", older}},
           {{"last.zzr", played}, {"record.zzr", played}, {"mission-20261216-120000.zzr", played}},
           {"run-20261216-120000.zzr"},
           playAndKeep,
           false,
           ""};
    return s;
}

TEST(Saves, EachCallOfEverySaveFailingInTurnLeavesWhatWasSavedBeforeAndTheNextSaveWorks)
{
    long tried = 0;
    for (const Save& s : {settingsSave(), recordsSave(), gameRecordsSave(), runSave()}) {
        const long points = failEachCall(s);
        std::printf("%s: %ld failure points tried\n", s.what, points);
        tried += points;
    }
    std::printf("%ld failure points tried in all\n", tried);
    RecordProperty("failure_points", static_cast<int>(tried));
}

}
