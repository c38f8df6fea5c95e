#include "Process.h"
#include "Support.h"

#include "game/Autopilot.h"
#include "replay/Playback.h"
#include "replay/Recorder.h"
#include "replay/Records.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

// A replay written to a temporary file, as the game would find it.
std::string writeFile(const TempDir& dir, const std::string& name, const std::string& text)
{
    const std::string path = dir.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A key pressed on a pass.
struct Press {
    int pass;
    Action action;
};

// A short run recorded as the game's loop records one: the autopilot flies
// from the title for the given passes, with the given keys pressed on their
// passes, and the last pass takes Escape.
std::string recordedRun(unsigned seed, int passes, std::vector<Press> presses = {})
{
    Recording kept(seed);
    Autopilot pilot;
    for (int pass = 0; pass < passes - 1; ++pass) {
        PassInput input = pilot.play(kept.game());
        for (const Press& press : presses)
            if (press.pass == pass)
                input = keyInput(press.action, true, ShipKeys{});
        kept.run.advance(input);
    }
    return kept.finishWithEscape();
}

int verifyText(const std::string& text, std::string& verdict)
{
    std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    Replay replay;
    const bool read = readReplay(in, replay, verdict);
    std::fclose(in);
    const int status = read ? verifyReplay(replay, verdict) : 2;
    return status;
}

TEST(Replay, ARecordedRunVerifiesAndAnEditedEventFailsAtTheNextChecksum)
{
    const std::string text = recordedRun(11, 3000, {{1500, Action::pause}, {1800, Action::pause}});
    std::string verdict;
    ASSERT_EQ(0, verifyText(text, verdict)) << verdict;
    EXPECT_EQ(0u, verdict.find("3000 passes, ended by escape, 0 missions completed, 0 deaths, ")) << verdict;

    // The pause is taken away: from the first checksum after it, the game differs.
    std::string edited = text;
    const size_t pause = edited.find("\n1500 down pause ");
    ASSERT_NE(std::string::npos, pause);
    edited.replace(pause + 6, 10, "down other");
    EXPECT_EQ(1, verifyText(edited, verdict));
    EXPECT_NE(std::string::npos, verdict.find("differs from the recording at pass 1560: ")) << verdict;
    EXPECT_NE(std::string::npos, verdict.find("flags")) << verdict;
}

// What a verification says of a replay, and whether it finds the autopilot's own run in it.
struct Verification {
    int status = -1;
    std::string verdict;
    std::string digest;
    bool byAutopilot = false;

    bool operator==(const Verification& o) const
    {
        return status == o.status && verdict == o.verdict && digest == o.digest && byAutopilot == o.byAutopilot;
    }
};

Verification verification(const Replay& replay)
{
    Verification v;
    v.status = verifyReplay(replay, v.verdict, nullptr, &v.digest, &v.byAutopilot);
    return v;
}

// Each verification plays a game of its own and touches nothing else: every
// golden replay of every version, and each of them again on another seed
// (which parts ways at the first checksum), verified alone, then over again
// in the same process, then on several threads at once, each in an order of
// its own, always with the verdict it has alone.
TEST(Replay, TheGoldenReplaysVerifyOverAgainAndOnSeveralThreadsAtOnceEachWithItsOwnVerdict)
{
    struct Case {
        std::string name;
        Replay replay;
        bool reseeded;
        Verification alone;
    };
    std::vector<Case> cases;
    const std::filesystem::path golden = std::filesystem::path(sourceRoot) / "tests" / "replays";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(golden)) {
        if (entry.path().extension() != ".zzr")
            continue;
        Case c;
        c.name = entry.path().lexically_relative(golden).string();
        std::string error;
        ASSERT_TRUE(loadReplay(entry.path().string(), c.replay, error)) << error;
        c.reseeded = false;
        cases.push_back(c);
        c.name += " on the next seed";
        c.replay.seed += 1;
        c.reseeded = true;
        cases.push_back(c);
    }
    std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    ASSERT_GE(cases.size(), 24u) << "four runs in each of three versions, and each on the next seed";

    for (Case& c : cases) {
        c.alone = verification(c.replay);
        const Verification& v = c.alone;
        if (c.reseeded) {
            EXPECT_EQ(1, v.status) << c.name << ": " << v.verdict;
            EXPECT_EQ(0u, v.verdict.find("the game differs from the recording at pass 60: ")) << c.name << ": " << v.verdict;
        } else {
            EXPECT_EQ(0, v.status) << c.name << ": " << v.verdict;
            EXPECT_EQ(0u, v.verdict.find(std::to_string(c.replay.end.passes) + " passes, ended by escape, "))
                << c.name << ": " << v.verdict;
        }
        const bool won = c.name.find("won-seed-") != std::string::npos && !c.reseeded;
        EXPECT_EQ(won, !v.digest.empty()) << c.name;
        EXPECT_EQ(won, v.byAutopilot) << c.name << ": the autopilot won them all";
    }

    // Again in the same process: nothing of one run is left over for the next.
    for (const Case& c : cases)
        EXPECT_TRUE(verification(c.replay) == c.alone) << c.name;

    // Four threads at once, each through every case twice, from a place of its own.
    const int threadCount = 4;
    std::mutex lock;
    std::vector<std::string> wrong;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            for (size_t k = 0; k < 2 * cases.size(); ++k) {
                const Case& c = cases[(k + t * cases.size() / threadCount) % cases.size()];
                if (!(verification(c.replay) == c.alone)) {
                    const std::lock_guard<std::mutex> held(lock);
                    wrong.push_back(c.name + " on thread " + std::to_string(t));
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(std::vector<std::string>(), wrong);
}

// A player's run as the recorder keeps it, in the folder it is given: begun
// on the title, with a mission begun and, if asked, completed (the charge
// set just short of full and one more delivery's worth given on a pass),
// and written as it goes to a run file of its own.
struct KeptRun : Recording {
    KeptRun(const std::string& folder, unsigned seed, bool beginMission, bool completeMission,
            const std::string& name = "run-20261216-120000.zzr")
        : Recording(seed)
    {
        recorder.writeTo(folder + "/" + name);
        for (int pass = 0; pass < 200; ++pass) {
            PassInput input = {};
            if (pass == 10 && beginMission)
                input = keyInput(Action::start, true, ShipKeys{});
            if (pass == 150 && completeMission)
                run.game.player.collected = fullCharge;
            run.advance(input);
        }
        recorder.finish(RunEnding::Escape, run.tally);
    }

    std::string keep(const std::string& folder, bool demo) const
    {
        return keepRun(folder, recorder.file(0), recorder, run.tally, demo);
    }
};

// Each finished run takes its place: a completed mission under a name of its
// own with a copy as last.zzr, a run with a mission begun as last.zzr, the
// autopilot's as demo.zzr, and one that never left the title leaves
// last.zzr as it was.
TEST(Replay, EachFinishedRunTakesItsPlaceAndOneThatNeverLeftTheTitleLeavesLastAlone)
{
    TempDir dir;
    const std::string& folder = dir.path();
    auto listing = [&] { return commandOutput("cd " + folder + " && ls | tr '\\n' ' '"); };

    KeptRun begun(folder, 3, true, false);
    begun.keep(folder, false);
    EXPECT_EQ("last.zzr ", listing());
    EXPECT_EQ(begun.recorder.text(), readWhole(folder + "/last.zzr"));

    KeptRun title(folder, 4, false, false);
    title.keep(folder, false);
    EXPECT_EQ("last.zzr ", listing()) << "the run file is gone, last.zzr untouched";
    EXPECT_EQ(begun.recorder.text(), readWhole(folder + "/last.zzr"));

    KeptRun won(folder, 5, true, true);
    ASSERT_GE(won.run.tally.mission.pass, 150);
    won.keep(folder, false);
    EXPECT_EQ("last.zzr mission-20261216-120000.zzr ", listing());
    EXPECT_EQ(won.recorder.text(), readWhole(folder + "/mission-20261216-120000.zzr"));
    EXPECT_EQ(won.recorder.text(), readWhole(folder + "/last.zzr"));

    KeptRun demo(folder, 6, true, false);
    demo.keep(folder, true);
    EXPECT_EQ("demo.zzr last.zzr mission-20261216-120000.zzr ", listing());
    EXPECT_EQ(won.recorder.text(), readWhole(folder + "/last.zzr"));
}

// The mission's own file does not depend on last.zzr: where last.zzr cannot
// be written (a folder stands in its way), the mission is kept all the same,
// with one warning.
TEST(Replay, AMissionIsKeptWhenItsCopyAsLastCannotBeWritten)
{
    TempDir dir;
    commandOutput("mkdir " + dir.path() + "/last.zzr && touch " + dir.path() + "/last.zzr/in-the-way");
    KeptRun won(dir.path(), 5, true, true);
    testing::internal::CaptureStderr();
    won.keep(dir.path(), false);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(won.recorder.text(), readWhole(dir.path() + "/mission-20261216-120000.zzr"));
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_NE(std::string::npos, said.find("cannot write the replay " + dir.path() + "/last.zzr")) << said;
}

// Runs begun in the same second of local time (the clock set back, the hour
// the clocks go back) each keep a file of their own: a later run never
// takes the name of an earlier one's mission, nor of a run a crash left.
TEST(Replay, ARunBegunInTheSameSecondAsAnEarlierOneNeverTakesItsName)
{
    TempDir dir;
    const std::string& folder = dir.path();
    const std::time_t began = 1797422400;
    const std::string first = runFileName(folder, began);
    ASSERT_EQ(23u, first.size()) << first;
    const std::string stamp = first.substr(4, 15);
    KeptRun won(folder, 5, true, true, first);
    ASSERT_EQ(folder + "/mission-" + stamp + ".zzr", won.keep(folder, false));

    const std::string second = runFileName(folder, began);
    EXPECT_EQ("run-" + stamp + "-2.zzr", second);
    KeptRun again(folder, 7, true, true, second);
    EXPECT_EQ(folder + "/mission-" + stamp + "-2.zzr", again.keep(folder, false));
    EXPECT_EQ(won.recorder.text(), readWhole(folder + "/mission-" + stamp + ".zzr")) << "the first is kept";
    EXPECT_EQ(again.recorder.text(), readWhole(folder + "/mission-" + stamp + "-2.zzr"));

    writeFile(dir, "run-" + stamp + "-3.zzr", "a run a crash cut short\n");
    EXPECT_EQ("run-" + stamp + "-4.zzr", runFileName(folder, began));
}

// What --record names may be no plain file: a device such as /dev/null or
// /dev/stdout is written through as it is named, and its run counts as whole.
TEST(Replay, ARunRecordedToADeviceIsWrittenThroughIt)
{
    TempDir dir;
    commandOutput("mkfifo " + dir.path() + "/pipe");
    Process reader = Process::start({"/bin/sh", "-c", "cat pipe > read.zzr"}, dir.path());
    for (const std::string& device : {std::string("/dev/null"), dir.path() + "/pipe"}) {
        Recording kept(3);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(kept.recorder.writeTo(device)) << device;
        kept.finishWithEscape();
        EXPECT_EQ("", testing::internal::GetCapturedStderr()) << device;
        EXPECT_TRUE(kept.recorder.file(0).whole()) << device;
        if (device != "/dev/null") {
            EXPECT_EQ(0, reader.waitFor(60000));
            EXPECT_EQ(kept.recorder.text(), readWhole(dir.path() + "/read.zzr"));
        }
    }
    EXPECT_EQ("pipe read.zzr ", commandOutput("cd " + dir.path() + " && ls | tr '\\n' ' '")) << "nothing beside them";
}

TEST(Replay, AnUnmakeableReplayFolderOnlyWarns)
{
    const std::string before = std::getenv("XDG_DATA_HOME");
    TempDir data;
    writeFile(data, "plain", "not a folder");
    setenv("XDG_DATA_HOME", (data.path() + "/plain").c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ("", replayFolder());
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("XDG_DATA_HOME", before.c_str(), 1);
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_NE(std::string::npos, said.find("warning: cannot keep the replay")) << said;
}

// A mission's time counts every pass from the Enter that began it to the pass
// its charge was full, paused ones too (a pause buys no time), but nothing of
// an earlier mission that was lost.
TEST(Replay, AMissionsTimeCountsItsPausesButNotTheMissionsLostBeforeIt)
{
    Recording kept(12);
    Game& game = kept.run.game;
    const RunTally& tally = kept.run.tally;
    const Recorder& recorder = kept.recorder;
    int pass = 0;
    auto run = [&](int passes, PassInput input = PassInput{}) {
        for (int i = 0; i < passes; ++i, input = PassInput{}, ++pass)
            kept.run.advance(input);
    };
    const PassInput enter = keyInput(Action::start, true, ShipKeys{}), p = keyInput(Action::pause, true, ShipKeys{});
    run(20);
    run(300, enter);
    game.player.takeDamage(1000);
    run(deathWait + 60);
    ASSERT_FALSE(game.started) << "the first ship is lost and the game is back on the title";
    run(40);
    const int begun = pass;
    run(500, enter);
    run(90, p);
    run(400, p);
    game.player.collected = fullCharge;
    run(1);
    const int completed = pass - 1;
    ASSERT_TRUE(game.missionComplete);
    run(300);
    EXPECT_EQ(1, tally.deaths);
    EXPECT_EQ(2, tally.missionsBegun);
    EXPECT_EQ(completed, tally.mission.pass);
    EXPECT_EQ(completed - begun + 1, tally.mission.time) << "from the Enter to the full charge, both counted";
    EXPECT_EQ(completed - begun + 1 - 90, tally.missionPlayed) << "as version 2 counted it: 90 passes paused";
    EXPECT_EQ("0:14.02", missionTime(876)) << "16 ms a pass: 14.016 s";
    EXPECT_EQ("8:47.17", missionTime(32948)) << "527.168 s";
    EXPECT_EQ("61:00.00", missionTime(228750)) << "an hour and a minute";
    kept.recorder.finish(RunEnding::Escape, tally);
    EXPECT_NE(std::string::npos, recorder.text().find("\nmission " + std::to_string(completed) + " " +
                                                         std::to_string(tally.mission.time) + "\n"));
    EXPECT_NE(std::string::npos, recorder.text().find("\nend " + std::to_string(pass) + " escape 1 1 "));

    // A real mission, flown by the autopilot from the title: its time is the
    // passes it flew, and the replay verifies with it.
    std::string verdict;
    ASSERT_EQ(0, verifyText(readWhole(std::string(sourceRoot) + "/tests/replays/won-seed-4.zzr"), verdict)) << verdict;
    EXPECT_NE(std::string::npos, verdict.find("1 mission completed in " + missionTime(32647))) << verdict;
}

// A pause of 4,200 passes (a multiple of every period the rules count by)
// put into a won mission leaves the run as it was, so it completes the
// mission 4,200 passes later: that is exactly what its time grows by.
TEST(Replay, APauseInsertedIntoAWonMissionCostsItsPassesInTheMissionsTime)
{
    const int pause = 4200;
    auto play = [&](const std::vector<PassInput>& inputs, std::vector<PassInput>* taken) {
        Recording kept(4);
        const Game& game = kept.game();
        Autopilot pilot;
        for (int pass = 0; !game.missionComplete || pass % 600 != 0; ++pass) {
            const PassInput input = taken ? pilot.play(game) : inputs[pass];
            if (taken)
                taken->push_back(input);
            kept.run.advance(input);
        }
        const std::string text = kept.finishWithEscape();
        return std::make_pair(text, kept.run.tally.mission);
    };
    std::vector<PassInput> flown;
    const MissionMark mission = play({}, &flown).second;
    ASSERT_GE(mission.pass, 0);
    // P on a pass that took no event, and P again 4,200 passes later, with the keys the ship holds.
    size_t at = 5000;
    while (flown[at].tookEvent)
        ++at;
    ShipKeys held = {};
    for (size_t i = 0; i < at; ++i)
        if (flown[i].tookEvent)
            held = flown[i].keys;
    std::vector<PassInput> withPause(flown.begin(), flown.begin() + static_cast<long>(at));
    withPause.push_back(keyInput(Action::pause, true, held));
    withPause.resize(withPause.size() + pause - 1);
    withPause.push_back(keyInput(Action::pause, true, held));
    withPause.insert(withPause.end(), flown.begin() + static_cast<long>(at) + 1, flown.end());
    withPause.resize(withPause.size() + 2000);
    const auto [pausedText, pausedMission] = play(withPause, nullptr);
    EXPECT_EQ(mission.pass + pause, pausedMission.pass) << "the same run, 4,200 passes later";
    EXPECT_EQ(mission.time + pause, pausedMission.time);
    std::string verdict;
    EXPECT_EQ(0, verifyText(pausedText, verdict)) << verdict;
    EXPECT_NE(std::string::npos, verdict.find("1 mission completed in " + missionTime(mission.time + pause))) << verdict;
}

// What a verified run is: its digest follows what was played, not the bytes
// of its file, and the file written anew is the one the game would write.
TEST(Replay, ARunIsKnownByWhatItPlaysWhateverItsBytesAndIsWrittenAnewAsTheGameWritesIt)
{
    struct Played {
        int status;
        std::string verdict, digest;
        Replay replay;
        RunTally tally;
    };
    auto play = [](const std::string& text) {
        Played p;
        p.status = readReplay(text, p.replay, p.verdict) ? verifyReplay(p.replay, p.verdict, &p.tally, &p.digest) : 2;
        return p;
    };
    const std::string won = wonRun(7, RunFacts());
    const Played original = play(won);
    ASSERT_EQ(0, original.status) << original.verdict;
    ASSERT_EQ(64u, original.digest.size());
    EXPECT_EQ(won, replayText(original.replay)) << "a file of this version comes out byte for byte";

    std::string spaced = won;
    spaced.replace(spaced.find("\nseed "), 6, "\nseed   ");
    const size_t event = spaced.find("\n61 ");
    if (event != std::string::npos)
        spaced.replace(event, 4, "\n0061 ");
    const size_t missionLine = won.find("\nmission ");
    const int completed = std::stoi(won.substr(missionLine + 9));
    const std::string cutAt = std::to_string((completed / checksumPeriod + 2) * checksumPeriod);
    const std::string cut = won.substr(0, won.find('\n', won.find("\nc " + cutAt + " ") + 1) + 1);
    // Lines ending in CR LF, as a mail or a Windows editor leaves them.
    const std::string crlf = withCrLf(won);
    for (const std::string& same : {spaced, cut, crlf, withCrLf(cut)}) {
        const Played copy = play(same);
        EXPECT_EQ(0, copy.status) << copy.verdict;
        EXPECT_EQ(original.digest, copy.digest) << "the same run in other bytes";
    }
    EXPECT_EQ(won, replayText(play(crlf).replay)) << "written anew with the game's own line ends";
    const Played other = play(wonRun(7, RunFacts(), 100));
    EXPECT_EQ(0, other.status) << other.verdict;
    EXPECT_NE(original.digest, other.digest) << "Enter pressed later on the same seed: another run";
    EXPECT_EQ("", play(readWhole(std::string(sourceRoot) + "/tests/replays/deaths-and-pauses.zzr")).digest)
        << "no mission, no digest";

    // Files of the older versions written anew: this version's words and
    // mission line, with the time this version counts, and verifying as such.
    for (const char* older : {"version-1/won-seed-10.zzr", "version-2/deaths-and-pauses.zzr", "version-2/won-seed-7.zzr"}) {
        Played read = play(readWhole(std::string(sourceRoot) + "/tests/replays/" + older));
        ASSERT_EQ(0, read.status) << older << ": " << read.verdict;
        read.replay.mission = read.tally.mission;
        const std::string text = replayText(read.replay);
        EXPECT_EQ(0u, text.find("ZOZEROZ-REPLAY 3\n")) << older;
        const Played again = play(text);
        EXPECT_EQ(0, again.status) << older << ": " << again.verdict;
        EXPECT_EQ(read.digest, again.digest) << older;
    }
}

// The autopilot's own run is known by what it plays, whether its file says
// so or not; a player's run on the same seed is not taken for it.
TEST(Replay, TheAutopilotsOwnRunIsKnownWithOrWithoutItsPilotLine)
{
    auto flown = [](std::string text) {
        Replay replay;
        std::string verdict;
        bool byAutopilot = false;
        EXPECT_TRUE(readReplay(text, replay, verdict)) << verdict;
        EXPECT_EQ(0, verifyReplay(replay, verdict, nullptr, nullptr, &byAutopilot)) << verdict;
        return byAutopilot;
    };
    const std::string demo = readWhole(std::string(sourceRoot) + "/tests/replays/won-seed-4.zzr");
    std::string unmarked = demo;
    unmarked.erase(unmarked.find("pilot autopilot\n"), 16);
    EXPECT_TRUE(flown(demo));
    EXPECT_TRUE(flown(unmarked));
    EXPECT_FALSE(flown(wonRun(4, RunFacts())));
}

// The run reaches the disk once a second as it is played, so a process
// killed in the middle leaves a replay cut short: it verifies as far as it
// goes, and a mission completed before the cut still counts.
TEST(Replay, ARunStoppedInTheMiddleKeepsItsReplayToTheLastSecondAndAMissionCompletedBeforeIt)
{
    TempDir dir;
    const std::string path = dir.path() + "/run-20261216-120000.zzr";
    {
        Recording kept(21);
        const Recorder& recorder = kept.recorder;
        ASSERT_TRUE(kept.recorder.writeTo(path));
        Autopilot pilot;
        std::string flushed;
        for (int pass = 0; pass < 1000; ++pass) {
            kept.run.advance(pilot.play(kept.game()));
            if ((pass + 1) % checksumPeriod == 0) {
                flushed = recorder.text();
                ASSERT_EQ(flushed, readWhole(path)) << "on disk at pass " << pass;
            }
        }
        // Killed here: no end line, and the pass under way written in part.
        std::ofstream(path, std::ios::binary | std::ios::app) << readWhole(path).substr(flushed.size()) << "985 down le";
    }
    std::string verdict;
    EXPECT_EQ(0, verifyText(readWhole(path), verdict)) << verdict;
    EXPECT_EQ(0u, verdict.find("cut short after 9")) << verdict;
    EXPECT_NE(std::string::npos, verdict.find("0 missions completed")) << verdict;

    // A player's won mission, stopped a second after the charge was full.
    const std::string won = wonRun(4, RunFacts());
    const size_t missionLine = won.find("\nmission ");
    const int completed = std::stoi(won.substr(missionLine + 9));
    const int time = std::stoi(won.substr(won.find(' ', missionLine + 9) + 1));
    const std::string cut = std::to_string((completed / checksumPeriod + 2) * checksumPeriod);
    std::ofstream(path, std::ios::binary) << won.substr(0, won.find('\n', won.find("\nc " + cut + " ") + 1) + 1);
    EXPECT_EQ(0, verifyText(readWhole(path), verdict)) << verdict;
    EXPECT_EQ(0u, verdict.find("cut short after " + cut + " passes (the game was stopped before the run's end), "
                               "1 mission completed in " + missionTime(time) + ", "))
        << verdict;
    const RecordBook book = readRecords(dir.path());
    ASSERT_EQ(1u, book.records.size());
    EXPECT_EQ(time, book.records[0].time);
}

// Every way a file can fail to be a replay ends in status 2 and a message with
// the line and what was expected there.
TEST(Replay, AReaderBoundToSomePassesReadsARunOfThatManyAndRefusesTheFirstLinePastThem)
{
    const std::string header = "ZOZEROZ-REPLAY 3\ngame 1.0.0\nseed 1\n";
    const std::string sum = " 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000\n";
    const std::string twoSeconds = "c 60" + sum + "c 120" + sum;
    struct Case {
        const char* what;
        std::string body;
        const char* said;
    };
    const Case cases[] = {
        {"an event on the last pass", "c 60" + sum + "119 other - -----\n", ""},
        {"a run of exactly the passes", twoSeconds + "end 120 escape 0 0 0\n", ""},
        {"an event on the pass after them", twoSeconds + "120 other - -----\n",
         "line 6: expected a run of at most 120 passes, not one that lasts 121"},
        {"a checksum after them", twoSeconds + "c 180" + sum, "line 6: expected a run of at most 120 passes, not one that lasts 180"},
        {"a mission on the pass after them", twoSeconds + "mission 120 100\n",
         "line 6: expected a run of at most 120 passes, not one that lasts 121"},
        {"an end line past them", twoSeconds + "end 121 escape 0 0 0\n",
         "line 6: expected a run of at most 120 passes, not one that lasts 121"},
    };
    for (const Case& c : cases) {
        Replay replay;
        std::string error;
        EXPECT_EQ(*c.said == '\0', readReplay(header + c.body, replay, error, 120)) << c.what << ": " << error;
        EXPECT_EQ(c.said, error) << c.what;
        EXPECT_TRUE(readReplay(header + c.body, replay, error) || error.find("at most") == std::string::npos)
            << c.what << ": unbound, " << error;
    }
}

TEST(Replay, BrokenFilesAreRefusedWithTheLineAndWhatWasExpected)
{
    const std::string good = recordedRun(5, 200);
    const size_t afterHeader = good.find("seed");
    const std::string header = good.substr(0, good.find('\n', afterHeader) + 1);
    const std::string body = good.substr(header.size());
    struct Case {
        const char* name;
        std::string text;
        const char* said;
    };
    std::string backwards = good;
    {
        // The second event line takes the first one's pass.
        const size_t first = header.size();
        const size_t second = good.find('\n', first) + 1;
        const std::string firstPass = good.substr(first, good.find(' ', first) - first);
        const size_t secondSpace = good.find(' ', second);
        backwards.replace(second, secondSpace - second, firstPass);
    }
    std::string unknownKey = good;
    unknownKey.replace(unknownKey.find(" down quit "), 11, " down enter ");
    // Version 1 has no cut-short files: its replays were written whole at the end.
    const std::string older = readWhole(std::string(sourceRoot) + "/tests/replays/version-1/deaths-and-pauses.zzr");
    std::string olderKey = older;
    olderKey.replace(olderKey.find(" down return "), 13, " down start ");
    const std::string noEnd = older.substr(0, older.rfind("end "));
    const std::string mission = "mission 30 20\n";
    // The file with another word where the game names its version.
    const auto recordedBy = [&good](const std::string& version) {
        std::string text = good;
        const size_t game = text.find("\ngame ") + 6;
        return text.replace(game, text.find('\n', game) - game, version);
    };
    // As an old Mac editor writes text.
    std::string carriageReturns = good;
    std::replace(carriageReturns.begin(), carriageReturns.end(), '\n', '\r');
    const std::string olderCrLf = withCrLf(older);
    const char* const versionExpected = "line 2: expected \"game VERSION\", the version of the game that recorded it";
    const Case cases[] = {
        {"empty", "", "line 1: expected the first line"},
        {"wrong magic", "ZOZEROZ-SAVE 1\ngame 1.0.0\nseed 1\nend 0 escape 0 0 0\n", "this is not a replay file"},
        {"newer version", "ZOZEROZ-REPLAY 4\ngame 9.0.0\nseed 1\nend 0 escape 0 0 0\n",
         "format version 4, newer than the version 3 this game reads"},
        {"version 1 cut in the middle of a line", older.substr(0, older.size() / 2 + 3), "is cut short"},
        {"passes going backwards", backwards, "expected an event of a pass after pass"},
        {"an action no key has", unknownKey, "expected what the key meant: up, down"},
        {"version 1 naming an action", olderKey, "expected a key: up, down"},
        {"cut in the header", header.substr(0, header.size() - 3), "is cut short"},
        {"a daily run on another seed", header + "daily 2026-12-16\n" + body, "the seed 20261216, not 5"},
        {"the date where the body has begun", header + body.substr(0, body.find("c 60")) + "played 2026-12-16T13:28:06Z\n",
         "belongs before them"},
        {"a mission line in version 1", "ZOZEROZ-REPLAY 1\ngame 1.0.0\nseed 1\nmission 5 5\n", "\"mission PASS TIME\""},
        {"two mission lines", header + mission + mission, "one completed mission at most"},
        {"a mission longer than its passes", header + "mission 30 32\n", "\"mission PASS TIME\""},
        {"an end line without the mission", header + mission + "end 40 escape 0 0 0\n", "1 mission, as the mission line"},
        {"number too large for an int", header + "4294967296 down up U----\n" + body, "line 4: expected an event"},
        {"seed too large", "ZOZEROZ-REPLAY 2\ngame 1.0.0\nseed 4294967296\n", "line 3: expected \"seed NUMBER\""},
        {"version 1 without its end line", noEnd, "the file ends (is it cut short?)"},
        {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "line 1 holds the byte 0x89"},
        {"every line ended by a carriage return alone", carriageReturns,
         "line 1 holds a carriage return (0x0d) that no line feed follows: a replay's lines end in a line feed, or in CR LF"},
        {"version 1 in CR LF cut between a CR and its LF", olderCrLf.substr(0, olderCrLf.size() - 1), "is cut short"},
        {"a checksum missing", header + body.substr(body.find("c 120")), "expected the checksum of pass 60"},
        {"something after the end", good + "0 down up U----\n", "expected nothing after the end line"},
        {"blank lines after the end", good + "\n\n", "expected nothing after the end line"},
        {"an event past the next checksum", header + "90 down up U----\n", "line 4: expected the checksum of pass 60 before"},
        {"two billion passes in one line", "ZOZEROZ-REPLAY 2\ngame 1.0.0\nseed 1\n2147483646 other - -----\n",
         "line 4: expected an event"},
        {"a mission past the next checksum", header + "mission 500 400\n", "expected the checksum of pass 60 before"},
        {"an end past every pass a run may have", header + "end 1073741825 escape 0 0 0\n", "\"end PASSES HOW"},
        {"an advert for a version", recordedBy("https://evil.example/free-coins?" + std::string(140, 'x')), versionExpected},
        {"a version of four numbers", recordedBy("1.0.0.0"), versionExpected},
        {"a number of five digits", recordedBy("10000.0"), versionExpected},
        {"a number missing between dots", recordedBy("1..0"), versionExpected},
        {"a dot at the end", recordedBy("1.0."), versionExpected},
        {"a dot at the start", recordedBy(".1"), versionExpected},
        {"a letter before the numbers", recordedBy("v1.0.0"), versionExpected},
        {"two words", recordedBy("1.0.0 beta"), versionExpected},
    };
    for (const Case& c : cases) {
        std::string verdict;
        EXPECT_EQ(2, verifyText(c.text, verdict)) << c.name;
        EXPECT_NE(std::string::npos, verdict.find(c.said)) << c.name << ": " << verdict;
    }
}

TEST(Replay, AFileRecordedByAnyVersionOfUpToThreeNumbersOfUpToFourDigitsIsRead)
{
    const std::string good = recordedRun(5, 200);
    for (const char* version : {ZOZEROZ_VERSION, "1", "0.9", "2026.12.31", "9999.9999.9999", "01.0.0"}) {
        std::string text = good;
        const size_t game = text.find("\ngame ") + 6;
        text.replace(game, text.find('\n', game) - game, version);
        std::string verdict;
        EXPECT_EQ(0, verifyText(text, verdict)) << version << ": " << verdict;
    }
}

TEST(Replay, AHundredMegabyteLineIsRefusedAtItsStartFromTheCommandLine)
{
    TempDir dir;
    const std::string path = dir.path() + "/huge.zzr";
    {
        std::ofstream out(path, std::ios::binary);
        out << "ZOZEROZ-REPLAY 1\ngame 1.0.0\nseed 1\n";
        const std::string block(1 << 20, '7');
        for (int i = 0; i < 100; ++i)
            out << block;
        out << "\n";
    }
    const std::string errors = dir.path() + "/errors.txt";
    Process verify = Process::start({ZOZEROZ_BINARY, "--verify", path}, dir.path(), {}, errors);
    EXPECT_EQ(2, verify.waitFor(60000));
    EXPECT_NE(std::string::npos, readWhole(errors).find("huge.zzr: line 4 is longer than 200 characters"))
        << readWhole(errors);
}

TEST(Replay, TheCommandLineSaysVerifiedDiffersOrNotAReplayWithStatusZeroOneOrTwo)
{
    TempDir dir;
    const std::string good = recordedRun(9, 400);
    std::string differing = good;
    const size_t check = differing.find("c 120 ") + 6;
    differing[check] = differing[check] == '0' ? '1' : '0';
    struct Case {
        std::string file;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {writeFile(dir, "good.zzr", good), 0, "verified "},
        {writeFile(dir, "crlf.zzr", withCrLf(good)), 0, "verified "},
        {dir.path() + "/replays", 2, dir.path() + "/replays is a folder, not a replay file"},
        {writeFile(dir, "differing.zzr", differing), 1, "differs from the recording at pass 120: ship"},
        {writeFile(dir, "notes.txt", "shopping list\n"), 2, "notes.txt: line 1: expected the first line"},
        {dir.path() + "/missing.zzr", 2, "missing.zzr: No such file"},
    };
    std::filesystem::create_directory(dir.path() + "/replays");
    for (const Case& c : cases) {
        const std::string out = dir.path() + "/out.txt";
        Process verify = Process::start({"/bin/sh", "-c", std::string(ZOZEROZ_BINARY) + " --verify '" + c.file + "' >" + out + " 2>&1"},
                                        dir.path());
        EXPECT_EQ(c.status, verify.waitFor(60000)) << c.file;
        const std::string said = readWhole(out);
        EXPECT_NE(std::string::npos, said.find(c.said)) << c.file << ": " << said;
        EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    }
}

// The maker of the golden replays asked for its usage prints it and makes
// nothing; a word like an option it does not know is refused, not taken
// for the folder to write the replays in.
TEST(Replay, TheReplayMakerPrintsItsUsageOnHelpAndTakesNoOptionForItsFolder)
{
    TempDir dir;
    const std::string work = dir.path() + "/work", out = dir.path() + "/out.txt", errors = dir.path() + "/errors.txt";
    std::filesystem::create_directory(work);
    // Where the usage goes: standard output when asked for, error output otherwise.
    const struct {
        const char* word;
        int status;
        bool asked;
    } cases[] = {{"--help", 0, true}, {"-h", 0, true}, {"--fast", 2, false}};
    for (const auto& c : cases) {
        Process maker = Process::start({ZOZEROZ_MAKEREPLAYS, c.word}, work, {}, errors, out);
        EXPECT_EQ(c.status, maker.waitFor(60000)) << c.word;
        const std::string printed = readWhole(out), said = readWhole(errors);
        EXPECT_EQ(0u, (c.asked ? printed : said).find("usage: makereplays FOLDER\n")) << c.word << ": " << printed << said;
        EXPECT_EQ("", c.asked ? said : printed) << c.word;
        EXPECT_TRUE(std::filesystem::is_empty(work)) << c.word << ": nothing made";
    }
}

// Bytes of a golden replay flipped, cut out and repeated, thousands of times
// over: every file is read and verified to its end or its first fault without
// a crash, a hang or (in the sanitized build) a sanitizer's report.
TEST(Replay, TenThousandMutatedGoldenReplaysNeverCrashOrHang)
{
    const std::string golden = readWhole(std::string(sourceRoot) + "/tests/replays/deaths-and-pauses.zzr");
    ASSERT_FALSE(golden.empty());
    unsigned state = 20261216;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    int counts[3] = {0, 0, 0};
    const auto began = std::chrono::steady_clock::now();
    for (int file = 0; file < 10000; ++file) {
        std::string text = golden;
        for (int change = 0, changes = 1 + next() % 3; change < changes && !text.empty(); ++change) {
            const size_t at = next() % text.size();
            const size_t span = std::min<size_t>(1 + next() % 64, text.size() - at);
            switch (next() % 3) {
            case 0:
                text[at] = static_cast<char>(text[at] ^ (1 << (next() % 8)));
                break;
            case 1:
                text.erase(at, span);
                break;
            default:
                text.insert(at, text.substr(at, span));
                break;
            }
        }
        std::string verdict;
        const int status = verifyText(text, verdict);
        ASSERT_TRUE(status >= 0 && status <= 2);
        ++counts[status];
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("mutated replays: %d verified, %d differing, %d refused, in %.1f s\n", counts[0], counts[1], counts[2],
                seconds);
    RecordProperty("seconds", static_cast<int>(seconds));
    EXPECT_GT(counts[2], 0);
    EXPECT_GT(counts[1], 0);
}


// The same inputs played again with the title held back for `by` passes
// more before them, and what a verification makes of the copy.
struct HeldBack {
    int status = -1;
    std::string text, verdict, digest;
    bool byAutopilot = false;
    MissionMark mission;
};

HeldBack heldBack(unsigned seed, const std::vector<PassInput>& inputs, int by)
{
    Recording kept(seed);
    for (int pass = 0; pass < by; ++pass)
        kept.run.advance(PassInput{});
    for (const PassInput& input : inputs)
        kept.run.advance(input);
    HeldBack copy;
    copy.text = kept.finishWithEscape();
    Replay replay;
    RunTally tally;
    EXPECT_TRUE(readReplay(copy.text, replay, copy.verdict)) << copy.verdict;
    copy.status = verifyReplay(replay, copy.verdict, &tally, &copy.digest, &copy.byAutopilot);
    copy.mission = tally.mission;
    return copy;
}

// The rules read the pass's number only modulo their periods, so a run whose
// Enter is held back by their least common multiple plays its mission pass
// for pass the same: it is the same run, the autopilot's own included, and
// two files of it are one record. Held back by any less (by one pass, or by
// the period over any of its prime factors), the same keys play another
// game that no longer completes as the first did.
TEST(Replay, ARunHeldBackOnTheTitleByTheRulesPeriodIsTheSameRunAndByAnyLessAnother)
{
    EXPECT_EQ(420, rulesPeriod) << "the least common multiple of 7, 3, 5 and 20";
    ::Run flown(4);
    Autopilot pilot;
    std::vector<PassInput> demo;
    while (!flown.game.missionComplete || flown.game.frameCount % 400 != 0) {
        demo.push_back(pilot.play(flown.game));
        flown.advance(demo.back());
        ASSERT_LT(flown.game.frameCount, 100000);
    }
    const HeldBack own = heldBack(4, demo, 0);
    ASSERT_EQ(0, own.status) << own.verdict;
    ASSERT_EQ(64u, own.digest.size());
    EXPECT_TRUE(own.byAutopilot);
    for (int by : {rulesPeriod, 2 * rulesPeriod}) {
        const HeldBack copy = heldBack(4, demo, by);
        EXPECT_EQ(0, copy.status) << by << ": " << copy.verdict;
        EXPECT_EQ(own.digest, copy.digest) << "held back " << by;
        EXPECT_EQ(own.mission.time, copy.mission.time) << by;
        EXPECT_EQ(own.mission.pass + by, copy.mission.pass) << by;
        EXPECT_TRUE(copy.byAutopilot) << "the autopilot's demo held back " << by;
    }
    for (int by : {1, rulesPeriod / 2, rulesPeriod / 3, rulesPeriod / 5, rulesPeriod / 7}) {
        const HeldBack other = heldBack(4, demo, by);
        EXPECT_EQ(0, other.status) << by << ": " << other.verdict;
        EXPECT_NE(own.digest, other.digest) << "held back " << by;
        EXPECT_FALSE(other.byAutopilot) << by;
        EXPECT_TRUE(other.mission.pass < 0 || other.mission.time != own.mission.time)
            << "held back " << by << ", the same keys complete the mission as before";
    }

    // A player's run and its copy held back a period: one record.
    TempDir folder;
    const std::string players = wonRun(4, RunFacts());
    Replay replay;
    std::string error;
    ASSERT_TRUE(readReplay(players, replay, error)) << error;
    std::vector<PassInput> inputs(static_cast<size_t>(replay.end.passes - 1));
    for (const ReplayEvent& event : replay.events)
        if (event.pass < replay.end.passes - 1)
            inputs[static_cast<size_t>(event.pass)] = event.input;
    const HeldBack copy = heldBack(4, inputs, rulesPeriod);
    ASSERT_FALSE(copy.byAutopilot);
    writeFile(folder, "mission-20261210-100000.zzr", players);
    writeFile(folder, "mission-20261211-110000.zzr", copy.text);
    const RecordBook book = readRecords(folder.path());
    ASSERT_EQ(1u, book.records.size()) << "one run in two files";
    EXPECT_EQ("mission-20261210-100000.zzr", book.records[0].file);
}

}
