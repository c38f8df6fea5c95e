// The real game in a real X window under Xvfb, driven by real key presses.
#include "Boards.h"
#include "Process.h"
#include "ScreenReader.h"
#include "Support.h"

#include "app/RecordsScreen.h"
#include "app/Scaler.h"
#include "app/Submissions.h"
#include "app/World.h"
#include "window/Media.h"
#include "replay/Recorder.h"

#include <SDL_image.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// Starts a virtual X server of the given screen on the first display from
// `first` on that no other server holds, so that the window tests of two
// build trees run at once never draw on each other's screen, and names it.
Process startXServer(int first, const char* screen, std::string& display)
{
    for (int number = first; number < first + 50; ++number) {
        if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0)
            continue;
        const std::string name = ":" + std::to_string(number);
        // Without -noreset the server resets as SDL closes and reopens the display.
        Process server = Process::start({"/usr/bin/Xvfb", name, "-noreset", "-screen", "0", screen, "-nolisten", "tcp"}, "/");
        const auto up = [&] {
            return trimmed(commandOutput("DISPLAY=" + name + " sh -c 'xdpyinfo >/dev/null 2>&1 && echo up' 2>/dev/null")) == "up";
        };
        // A server that ends at once lost the display to another started beside it.
        const bool answered = waitUntil([&] { return up() || !server.running(); }, 10000);
        if (!server.running())
            continue;
        if (answered) {
            display = name;
            return server;
        }
        server.terminate();
        server.waitFor(5000);
    }
    ADD_FAILURE() << "no display from :" << first << " on is free for a virtual X server";
    return Process();
}

// The window tests' display, once their server has started.
std::string display;

std::string x11(const std::string& command)
{
    return trimmed(commandOutput(std::string("DISPLAY=") + display + " " + command + " 2>/dev/null"));
}

// The first window that the search finds, waited for as long as a busy machine
// may need; empty when none appears.
std::string waitForWindow(const std::string& search)
{
    std::string id;
    waitUntil([&] { return !(id = x11("xdotool search --limit 1 " + search)).empty(); }, 60000);
    return id;
}

// Where a screen's texts are: the pixels in their red to orange, whichever
// way the colour has pulsed, so that two frames of one screen agree.
bool textColour(const Rgb& c)
{
    return c.r == 255 && c.b == 0 && c.g <= 150;
}

std::vector<bool> textOf(SDL_Surface* surface)
{
    std::vector<bool> mask(840 * 840);
    for (int y = 0; y < 840; ++y)
        for (int x = 0; x < 840; ++x)
            mask[y * 840 + x] = textColour(pixelAt(surface, x, y));
    return mask;
}

std::vector<bool> textOf(const Frame& frame)
{
    std::vector<bool> mask(840 * 840);
    for (int y = 0; frame.valid() && y < 840; ++y)
        for (int x = 0; x < 840; ++x)
            mask[y * 840 + x] = textColour(frame.at(x, y));
    return mask;
}

// How many text pixels two masks disagree on.
int textDiffers(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n;
}

class Window : public ::testing::Test {
protected:
    static Process server;
    Process game;
    std::string window;
    TempDir shots;

    static void SetUpTestSuite()
    {
        server = startXServer(77, "1024x1024x24", display);
    }

    static void TearDownTestSuite()
    {
        server.terminate();
        server.waitFor(5000);
    }

    void TearDown() override
    {
        if (game.running()) {
            game.terminate();
            game.waitFor(5000);
        }
    }

    // Starts the game in the given folder with the given options, counting
    // its passes, and waits for its window.
    // A wrapper (strace and its options) runs the game where one is given.
    void launch(const std::string& folder, const std::vector<std::string>& options = {},
                const std::vector<std::string>& wrapper = {})
    {
        std::vector<std::string> env = {std::string("DISPLAY=") + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
        for (const std::string& setting : passCounting(passFile()))
            env.push_back(setting);
        // LeakSanitizer cannot look at a process another traces; the pass
        // counter goes ahead of the sanitizers' runtime as ever.
        if (!wrapper.empty())
            env.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0");
        std::vector<std::string> command = wrapper;
        command.push_back(ZOZEROZ_BINARY);
        command.insert(command.end(), options.begin(), options.end());
        game = Process::start(command, folder, env, shots.path() + "/errors.txt", outputFile());
        window = waitForWindow("--name '^ZOZEROZ 1$'");
        ASSERT_FALSE(window.empty()) << "the window appears";
        x11("xdotool mousemove --window " + window + " 420 420");
        settle();
    }

    std::string passFile() const { return shots.path() + "/passes"; }

    // Where the game's standard output goes.
    std::string outputFile() const { return shots.path() + "/output.txt"; }

    // The passes the game has flipped so far.
    long passes() const { return passesCounted(passFile()); }

    // Presses and releases a key, then lets the game take it and draw the result.
    void press(const char* key)
    {
        x11("xdotool key --window " + window + " " + key);
        settle();
    }

    // Presses Escape on the title (or while a replay plays) and waits for
    // the game to end; its exit status.
    int quitWithEscape()
    {
        x11("xdotool key --window " + window + " Escape");
        return game.waitFor(60000);
    }

    // Ends the run with Escape, which brings back the title, then quits there.
    int endRunAndQuit()
    {
        press("Escape");
        return quitWithEscape();
    }

    // Waits for the game to run a few passes more, however long a busy machine takes.
    void settle(int more = 12) const
    {
        const long now = passes();
        EXPECT_TRUE(waitUntil([&] { return passes() >= now + more; }, 60000)) << "the game goes on";
    }

    // What a command printed, and its exit status.
    static int run(const std::string& command, std::string& said)
    {
        said = commandOutput(command + " 2>&1; echo \"status $?\"");
        const size_t at = said.rfind("status ");
        const int status = std::atoi(said.c_str() + at + 7);
        said.erase(at);
        return status;
    }

    // Holds a key down, as a player does, until release.
    void hold(const char* key) { x11(std::string("xdotool keydown ") + key); }
    void release(const char* key) { x11(std::string("xdotool keyup ") + key); }

    // The window as it shows now, quickly.
    Frame grab()
    {
        Frame frame;
        const std::string path = shots.path() + "/frame.rgb";
        x11("import -window " + window + " -depth 8 rgb:" + path);
        if (FILE* in = std::fopen(path.c_str(), "rb")) {
            frame.rgb.resize(840u * 840u * 3u);
            frame.rgb.resize(std::fread(frame.rgb.data(), 1, frame.rgb.size(), in));
            std::fclose(in);
        }
        return frame;
    }

    // A picture of the window as it shows now.
    SDL_Surface* screenshot(const std::string& name)
    {
        const std::string path = shots.path() + "/" + name + ".png";
        x11("import -window " + window + " " + path);
        return IMG_Load(path.c_str());
    }
};

Process Window::server;

TEST_F(Window, PlaysFromTitleToPauseEndsTheRunWithEscapeAndQuitsFromTheTitle)
{
    launch(sourceRoot);
    EXPECT_EQ("ZOZEROZ 1", x11("xdotool getwindowname " + window));
    const std::string geometry = x11("xdotool getwindowgeometry " + window);
    EXPECT_NE(std::string::npos, geometry.find("Geometry: 840x840")) << geometry;

    SDL_Surface* title = screenshot("title");
    ASSERT_NE(nullptr, title);
    ASSERT_EQ(840, title->w);
    EXPECT_NE(pixelAt(earth, 50, 50), pixelAt(title, 420, 420)) << "no earth on the title screen";

    press("Return");
    SDL_Surface* playfield = screenshot("playfield");
    ASSERT_NE(nullptr, playfield);
    EXPECT_EQ(pixelAt(earth, 50, 50), pixelAt(playfield, 420, 420)) << "the earth in the middle";
    EXPECT_EQ(pixelAt(earth, 20, 80), pixelAt(playfield, 390, 450));
    EXPECT_GT(differingPixels(title, playfield), 840 * 840 / 2) << "the title has given way to the playfield";

    press("p");
    SDL_Surface* pause = screenshot("pause");
    ASSERT_NE(nullptr, pause);
    settle();
    SDL_Surface* later = screenshot("later");
    ASSERT_NE(nullptr, later);
    // The pause text is red to orange, in a band across the middle; only its
    // colour pulses, and the playfield around it stands still.
    int textPixels = 0, moved = 0;
    for (int y = 0; y < 840; ++y)
        for (int x = 0; x < 840; ++x) {
            const bool band = y > 380 && y < 460 && x > 250 && x < 590;
            const Rgb c = pixelAt(pause, x, y);
            if (band && c != pixelAt(playfield, x, y) && c.r == 255 && c.b == 0)
                ++textPixels;
            if (!band && c != pixelAt(later, x, y))
                ++moved;
        }
    EXPECT_GT(textPixels, 300) << "game paused shows in the middle";
    EXPECT_EQ(0, moved) << "nothing moves while paused";

    // Escape ends the run and brings back the title, which Escape leaves.
    press("Escape");
    SDL_Surface* again = screenshot("again");
    ASSERT_NE(nullptr, again);
    EXPECT_NE(pixelAt(earth, 50, 50), pixelAt(again, 420, 420)) << "the title again, with no earth";
    EXPECT_EQ(0, textDiffers(textOf(title), textOf(again))) << "the same title, its texts and their places";
    SDL_FreeSurface(again);
    EXPECT_EQ(0, quitWithEscape());
    SDL_FreeSurface(title);
    SDL_FreeSurface(playfield);
    SDL_FreeSurface(pause);
    SDL_FreeSurface(later);
}

// Pixels at which two frames differ.
int differingPixelsOf(const Frame& a, const Frame& b)
{
    if (!a.valid() || !b.valid())
        return -1;
    int differing = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        differing += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return differing;
}

// The eighth of a turn that points from one place toward another: 0 up, clockwise.
int headingToward(int fromX, int fromY, int toX, int toY)
{
    const double angle = std::atan2(toX - fromX, -(toY - fromY)) * 180.0 / M_PI;
    return (static_cast<int>(std::lround(angle / 45.0)) + 8) % 8;
}

TEST_F(Window, ThePlayerFliesTheShipRaisesTheFieldAndDeliversARock)
{
    const ScreenReader reader;
    launch(sourceRoot);
    press("Return");

    int x = 0, y = 0;
    Frame frame = grab();
    ASSERT_TRUE(reader.locateShip(frame, x, y));
    EXPECT_EQ(420, x);
    EXPECT_EQ(420, y);

    // Holding Up speeds the ship along its heading: up the screen.
    hold("Up");
    const bool climbed = waitUntil([&] {
        frame = grab();
        return frame.valid() && reader.locateShip(frame, x, y) && y < 400;
    }, 60000);
    release("Up");
    EXPECT_TRUE(climbed) << "the ship never rose above y 400";
    EXPECT_EQ(420, x);

    // Space raises the energy field around the ship while the reserve lasts,
    // about 50 passes; a machine too slow to see it in time tries again once
    // the reserve has filled up.
    bool fieldSeen = false;
    for (int attempt = 0; attempt < 5 && !fieldSeen; ++attempt) {
        hold("space");
        for (int look = 0; look < 3 && !fieldSeen; ++look) {
            frame = grab();
            fieldSeen = frame.valid() && reader.locateShip(frame, x, y) && ScreenReader::fieldShown(frame, x, y);
        }
        release("space");
        if (!fieldSeen) {
            const long now = passes();
            waitUntil([&] { return passes() >= now + 220; }, 60000);
        }
    }
    EXPECT_TRUE(fieldSeen);
    settle();
    frame = grab();
    ASSERT_TRUE(reader.locateShip(frame, x, y));
    EXPECT_FALSE(ScreenReader::fieldShown(frame, x, y)) << "released, the field goes off";
    EXPECT_EQ(0, ScreenReader::chargeLength(frame));

    // Steer as a player would, by what the screen shows: to the rock that
    // waits in the top-left corner, then with it in tow to the collector.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    bool delivered = false;
    while (!delivered && std::chrono::steady_clock::now() < deadline) {
        frame = grab();
        if (!frame.valid() || !reader.locateShip(frame, x, y))
            continue;
        delivered = ScreenReader::chargeLength(frame) >= 8;
        const bool towing = ScreenReader::towing(frame);
        const int wanted = towing ? headingToward(x, y, 405, 767) : headingToward(x, y, 0, 0);
        const int heading = ScreenReader::heading(frame, x, y);
        if (heading == wanted)
            continue;
        const char* turn = (wanted - heading + 8) % 8 <= 4 ? "Right" : "Left";
        // Long enough for one eighth of a turn, which comes every seventh pass.
        hold(turn);
        const long now = passes();
        waitUntil([&] { return passes() >= now + 7; }, 30000);
        release(turn);
    }
    EXPECT_TRUE(delivered) << "a rock reached the collector and lengthened the charge bar";
    EXPECT_EQ(8, ScreenReader::chargeLength(frame)) << "one rock, eight pixels";
    EXPECT_FALSE(ScreenReader::towing(frame));

    EXPECT_EQ(0, endRunAndQuit());
}

// The game built in a folder that is gone since: the sources it was built
// from cannot stand in for the media left out of its folder.
TEST_F(Window, WithoutItsFontAnywhereTheGameOpensTheWindowThenEndsWithStatusOneAndSaysWhy)
{
    TempDir dir;
    dir.copyMedia(fontFile);
    const std::string errors = dir.path() + "/errors.txt";
    game = Process::start({ZOZEROZ_BUILT_ELSEWHERE}, dir.path(),
                          {std::string("DISPLAY=") + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"}, errors);
    EXPECT_EQ(1, game.waitFor(60000));
    const std::string said = commandOutput("cat " + errors);
    EXPECT_NE(std::string::npos, said.find("cannot find the font UpheavalPro.ttf: looked in the working folder " + dir.path()))
        << said;
}

// The thirteen files the game reads.
std::vector<const char*> mediaFiles()
{
    std::vector<const char*> files = {fontFile};
    for (const PictureFile& picture : pictureFiles)
        files.push_back(picture.path);
    for (const SoundFile& sound : soundFiles)
        files.push_back(sound.path);
    return files;
}
enum class Damage { Missing, Empty, CutInHalf, RandomBytes };
const char* const damageNames[] = {"missing", "empty", "cut in half", "random bytes"};

// Breaks one file of a media copy in the given way.
void damage(const std::string& folder, const char* file, Damage how)
{
    const std::string path = folder + "/" + file;
    std::string bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            bytes.append(buffer, n);
        std::fclose(in);
    }
    std::remove(path.c_str());
    if (how == Damage::Missing)
        return;
    if (how == Damage::Empty)
        bytes.clear();
    if (how == Damage::CutInHalf)
        bytes.resize(bytes.size() / 2);
    if (how == Damage::RandomBytes) {
        unsigned state = 2463534242u;
        for (char& c : bytes) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            c = static_cast<char>(state);
        }
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

// One game on broken media: its folder, its process and what it wrote to its error output.
struct BrokenGame {
    std::string name;
    const char* file;
    Damage how;
    TempDir folder;
    std::string errors;
    Process game;
};

// The lines of a text.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST_F(Window, EveryMediaFileMissingEmptyCutOrGarbledLeavesTheGameStandingOrEndsItCleanly)
{
    // Several games at a time, each found by its own window. Every game that
    // stands starts a mission, so that every picture is drawn, and is quit with
    // Escape once it has played 300 passes. Whatever it says names the file.
    const size_t batch = 6;
    std::vector<std::pair<const char*, Damage>> cases;
    for (const char* file : mediaFiles())
        for (Damage how : {Damage::Missing, Damage::Empty, Damage::CutInHalf, Damage::RandomBytes})
            cases.push_back({file, how});
    int tried = 0;
    for (size_t first = 0; first < cases.size(); first += batch) {
        std::vector<std::unique_ptr<BrokenGame>> games;
        for (size_t i = first; i < cases.size() && i < first + batch; ++i) {
            auto broken = std::make_unique<BrokenGame>();
            broken->file = cases[i].first;
            broken->how = cases[i].second;
            broken->name = std::string(broken->file) + " " + damageNames[int(broken->how)];
            broken->folder.copyMedia();
            damage(broken->folder.path(), broken->file, broken->how);
            broken->errors = broken->folder.path() + "/errors.txt";
            std::vector<std::string> env = {std::string("DISPLAY=") + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
            for (const std::string& setting : passCounting(broken->folder.path() + "/passes"))
                env.push_back(setting);
            // Built elsewhere, so that a file left out is not found in the sources instead.
            broken->game = Process::start({ZOZEROZ_BUILT_ELSEWHERE}, broken->folder.path(), env, broken->errors);
            games.push_back(std::move(broken));
        }
        for (auto& broken : games) {
            ++tried;
            const bool font = broken->file == fontFile;
            if (font) {
                EXPECT_EQ(1, broken->game.waitFor(60000)) << broken->name;
            } else {
                const std::string id = waitForWindow("--pid " + std::to_string(broken->game.pid));
                EXPECT_FALSE(id.empty()) << broken->name << ": its window is open";
                x11("xdotool key --window " + id + " Return");
                const std::string passes = broken->folder.path() + "/passes";
                EXPECT_TRUE(waitUntil([&] { return passesCounted(passes) >= 300; }, 120000)) << broken->name;
                // Escape ends the run, and Escape on the title that follows quits.
                x11("xdotool key --window " + id + " Escape");
                const long ended = passesCounted(passes);
                waitUntil([&] { return passesCounted(passes) >= ended + 12; }, 60000);
                x11("xdotool key --window " + id + " Escape");
                EXPECT_EQ(0, broken->game.waitFor(60000)) << broken->name;
            }
            const std::string errors = commandOutput("cat " + broken->errors);
            EXPECT_EQ(std::string::npos, errors.find("Sanitizer")) << broken->name << "\n" << errors;
            EXPECT_EQ(std::string::npos, errors.find("runtime error")) << broken->name << "\n" << errors;
            // The game's own lines name the file. Others come from the libraries:
            // libpng's own word on a damaged picture, and in a sanitized build
            // the leak checker's table of the system leaks it was told to ignore.
            int ownLines = 0;
            for (const std::string& line : linesOf(errors)) {
                if (line.rfind("zozeroz: ", 0) != 0)
                    continue;
                ++ownLines;
                EXPECT_NE(std::string::npos, line.find(broken->file)) << broken->name << "\n" << errors;
            }
            if (font || broken->how == Damage::Missing) {
                EXPECT_EQ(1, ownLines) << broken->name << "\n" << errors;
            }
            if (broken->game.running()) {
                broken->game.terminate();
                broken->game.waitFor(5000);
            }
        }
    }
    EXPECT_EQ(52, tried);
    RecordProperty("cases", tried);
}

TEST_F(Window, AGameRecordedFromRealKeysVerifiesAndAnEditedEventFailsAtTheNextChecksum)
{
    const std::string replay = shots.path() + "/real.zzr";
    launch(sourceRoot, {"--record", replay});
    press("Return");
    hold("Up");
    hold("Left");
    settle(40);
    release("Left");
    hold("space");
    settle(20);
    release("space");
    release("Up");
    press("p");
    settle(90);
    press("p");
    settle(60);
    ASSERT_EQ(0, endRunAndQuit());

    std::string said;
    EXPECT_EQ(0, run(std::string(ZOZEROZ_BINARY) + " --verify " + replay, said)) << said;
    EXPECT_NE(std::string::npos, said.find("ended by escape")) << said;
    const std::string text = commandOutput("cat " + replay);
    EXPECT_NE(std::string::npos, text.find(" down up U")) << "the held keys as the ship sampled them";

    // Without its pause the game is no longer the one recorded, from the first checksum after it.
    const size_t pause = text.find(" down pause ");
    ASSERT_NE(std::string::npos, pause);
    const size_t lineStart = text.rfind('\n', pause) + 1;
    const int pass = std::atoi(text.c_str() + lineStart);
    std::string edited = text;
    edited.replace(pause, 12, " down other ");
    std::ofstream(shots.path() + "/edited.zzr") << edited;
    EXPECT_EQ(1, run(std::string(ZOZEROZ_BINARY) + " --verify " + shots.path() + "/edited.zzr", said)) << said;
    const int nextCheck = (pass / 60 + 1) * 60;
    EXPECT_NE(std::string::npos, said.find("at pass " + std::to_string(nextCheck) + ": ")) << pass << ": " << said;
    EXPECT_NE(std::string::npos, said.find("flags")) << said;
}

TEST_F(Window, AReplayPlaysInTheWindowPausesWithPAndStopsWithEscape)
{
    launch(sourceRoot, {"--replay", std::string(sourceRoot) + "/tests/replays/won-seed-4.zzr", "--speed", "8"});
    settle(60);
    const Frame moving = grab();
    settle(10);
    EXPECT_GT(differingPixelsOf(moving, grab()), 0) << "the recorded game plays";
    press("p");
    const Frame held = grab();
    settle(30);
    EXPECT_EQ(0, differingPixelsOf(held, grab())) << "P holds the replay";
    // The corner says so: "REPLAY x8", then "REPLAY PAUSED", in red to orange.
    int label = 0, changed = 0;
    for (int y = 8; y < 52; ++y)
        for (int x = 8; x < 330; ++x) {
            const Rgb a = moving.at(x, y), b = held.at(x, y);
            label += b.r == 255 && b.b == 0;
            changed += a != b && (a.r == 255 || b.r == 255);
        }
    EXPECT_GT(label, 200) << "a label in the top left corner";
    EXPECT_GT(changed, 100) << "that changes when the replay is paused";
    press("p");
    settle(30);
    EXPECT_GT(differingPixelsOf(held, grab()), 0) << "P again lets it go on";
    EXPECT_EQ(0, quitWithEscape());
}

TEST_F(Window, TheDemoFliesTheShipByItselfAndKeepsTheRunAsAReplay)
{
    const ScreenReader reader;
    launch(sourceRoot, {"--demo"});
    settle(300);
    int x = 0, y = 0;
    const Frame frame = grab();
    ASSERT_TRUE(frame.valid());
    ASSERT_TRUE(reader.locateShip(frame, x, y)) << "the demo is in a mission";
    EXPECT_TRUE(x != 420 || y != 420) << "the autopilot has flown the ship away from its start";
    EXPECT_EQ(0, quitWithEscape());
    std::string said;
    const std::string kept = std::string(std::getenv("XDG_DATA_HOME")) + "/zozeroz/replays/demo.zzr";
    EXPECT_EQ(0, run(std::string(ZOZEROZ_BINARY) + " --verify " + kept, said)) << said;
}

// Escape on the title ends a game in which no mission began: the replay of
// the last game played stays as it was.
TEST_F(Window, EscapeOnTheTitleLeavesTheLastGamesReplayAsItWas)
{
    const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/zozeroz/replays";
    commandOutput("mkdir -p " + folder);
    const std::string before = "a game played before\n";
    std::ofstream(folder + "/last.zzr") << before;
    launch(sourceRoot);
    EXPECT_EQ(0, quitWithEscape());
    EXPECT_EQ(before, commandOutput("cat " + folder + "/last.zzr"));
    EXPECT_EQ("last.zzr\n", commandOutput("ls " + folder + " | grep -v '^demo.zzr$\\|^mission-\\|records.index'"))
        << "no run file left behind";
    std::remove((folder + "/last.zzr").c_str());
}

// The pointer of a player who never lets go of the mouse: it moves over the
// window hundreds of times a second, until the test ends.
class RestlessMouse {
public:
    explicit RestlessMouse(const std::string& window)
    {
        std::string moves;
        for (int i = 0; i < 40; ++i)
            moves += " mousemove --window " + window + " " + std::to_string(100 + 15 * i) + " " + std::to_string(700 - 13 * i);
        mover = Process::start({"/bin/sh", "-c", "while :; do xdotool" + moves + "; done"}, "/",
                               {std::string("DISPLAY=") + display});
    }
    ~RestlessMouse()
    {
        mover.terminate();
        mover.waitFor(5000);
    }

private:
    Process mover;
};

// The title leads to the game's other screens: each opens with its letter
// and Escape comes back to the title as it was.
TEST_F(Window, EachOfTheTitlesKeysOpensItsScreenAndEscapeComesBackToTheTitle)
{
    launch(sourceRoot);
    const std::vector<bool> title = textOf(grab());
    for (const char* key : {"d", "r", "w", "o"}) {
        press(key);
        EXPECT_GT(textDiffers(title, textOf(grab())), 500) << key << " opens a screen of its own";
        press("Escape");
        EXPECT_EQ(0, textDiffers(title, textOf(grab()))) << "Escape after " << key << " comes back to the title";
    }
    EXPECT_EQ(0, quitWithEscape());
}

// A run ended with Escape brings back the title, where Enter plays another
// run on a seed of its own, kept in a replay of its own.
TEST_F(Window, ASecondRunAfterTheFirstHasANewSeedAndAReplayOfItsOwnThatVerifies)
{
    const std::string last = std::string(std::getenv("XDG_DATA_HOME")) + "/zozeroz/replays/last.zzr";
    launch(sourceRoot);
    std::string runs[2];
    for (std::string& run : runs) {
        press("Return");
        settle(70);
        press("Escape");
        run = commandOutput("cat " + last);
    }
    EXPECT_EQ(0, quitWithEscape());
    std::string seeds[2];
    for (int i = 0; i < 2; ++i) {
        const std::string path = shots.path() + "/run" + std::to_string(i) + ".zzr";
        std::ofstream(path) << runs[i];
        std::string said;
        EXPECT_EQ(0, run(std::string(ZOZEROZ_BINARY) + " --verify " + path, said)) << said;
        const size_t at = runs[i].find("\nseed ");
        ASSERT_NE(std::string::npos, at);
        seeds[i] = runs[i].substr(at + 6, runs[i].find('\n', at + 1) - at - 6);
    }
    EXPECT_NE(seeds[0], seeds[1]);
}

// The records screen lists a won mission; Enter plays it in the window, and
// Escape comes back to the list.
TEST_F(Window, ARecordChosenOnTheRecordsScreenPlaysAndComesBackToIt)
{
    const std::string mission = std::string(std::getenv("XDG_DATA_HOME")) + "/zozeroz/replays/mission-20261216-120000.zzr";
    RunFacts facts;
    facts.played = "2026-12-16T12:00:00Z";
    commandOutput("mkdir -p " + mission.substr(0, mission.rfind('/')));
    std::ofstream(mission) << wonRun(4, facts);
    launch(sourceRoot);
    press("r");
    const std::vector<bool> records = textOf(grab());
    press("Return");
    settle(90);
    const ScreenReader reader;
    int x = 0, y = 0;
    EXPECT_TRUE(reader.locateShip(grab(), x, y)) << "the record plays its mission";
    press("Escape");
    EXPECT_EQ(0, textDiffers(records, textOf(grab()))) << "back to the records";
    press("Escape");
    EXPECT_EQ(0, quitWithEscape());
    std::remove(mission.c_str());
}

#ifdef ZOZEROZ_BOARD_BINARY
// The board's list as the records screen draws it, in the screens' text.
std::vector<bool> worldText(const WorldList& list)
{
    Game pulse(1);
    drawMenu(worldMenu(list, false, ""), pulse);
    return textOf(screen);
}

// Waits for the window to show this text, for as long as a busy machine may need.
bool showsText(const std::function<Frame()>& grab, const std::vector<bool>& text)
{
    return waitUntil([&] { return textDiffers(text, textOf(grab())) == 0; }, 60000);
}

// The records screen of the game lists the runs of the real board it was
// pointed at, as the board ranks them, and Enter plays one in the window.
TEST_F(Window, TheBoardsRunsAreOnTheRecordsScreenAndOnePlaysInTheWindow)
{
    TempDir boardFolder;
    RealBoard board;
    ASSERT_TRUE(board.start(boardFolder.path()));
    BoardLink link(board.address);
    Submissions sent;
    sent.open(&link, boardFolder.path());
    for (const std::string& file : keepWonMissions(boardFolder.path(), 2))
        sent.submit(file, file.substr(file.size() - 5, 1) == "1" ? "ADA" : "Zo\xc3\xab");
    World asked;
    asked.open(&link, "");
    ASSERT_TRUE(waitUntil([&] {
        sent.update();
        asked.update();
        if (waitingSubmissions(boardFolder.path()).empty() && asked.list(false).state == WorldList::none)
            asked.fetchList(false, "2026-12-16", 0);
        return asked.list(false).state == WorldList::fresh;
    }, 60000));
    ASSERT_EQ(2u, asked.list(false).runs.size());

    launch(sourceRoot, {"--board", board.address});
    press("r");
    press("Right");
    press("Right");
    const std::vector<bool> listed = worldText(asked.list(false));
    EXPECT_TRUE(showsText([&] { return grab(); }, listed)) << "WORLD: the board's two runs, fastest first";
    press("Return");
    const ScreenReader reader;
    int x = 0, y = 0;
    EXPECT_TRUE(waitUntil([&] { return reader.locateShip(grab(), x, y); }, 60000)) << "the fastest run plays";
    press("Escape");
    EXPECT_TRUE(showsText([&] { return grab(); }, listed)) << "back to the list";
    press("Escape");
    EXPECT_EQ(0, quitWithEscape());
    std::remove((std::string(std::getenv("XDG_DATA_HOME")) + "/zozeroz/replays/world-all.txt").c_str());
}

// A board that holds its answer, floods it or talks nonsense costs the
// player a message on the screen, and the frames go on all the while.
TEST_F(Window, ABoardThatHoldsItsAnswerFloodsItOrTalksNonsenseLeavesTheFramesGoing)
{
    struct Case {
        StrangeBoard::Way way;
        WorldList::State state;
        const char* problem;
    };
    const Case cases[] = {
        {StrangeBoard::silent, WorldList::loading, ""},
        {StrangeBoard::huge, WorldList::failed, "THE BOARD'S ANSWER IS TOO LARGE"},
        {StrangeBoard::garbled, WorldList::failed, "THE BOARD'S ANSWER MAKES NO SENSE"},
    };
    for (const Case& c : cases) {
        StrangeBoard strange(c.way);
        launch(sourceRoot, {"--board", strange.address()});
        press("r");
        press("Right");
        press("Right");
        WorldList shown;
        shown.state = c.state;
        shown.problem = c.problem;
        EXPECT_TRUE(showsText([&] { return grab(); }, worldText(shown))) << c.problem;
        settle(120);
        EXPECT_EQ(1, strange.connections());
        press("Escape");
        EXPECT_EQ(0, quitWithEscape()) << "the game ends at once, whatever the board holds: " << c.problem;
    }
}

// With no board set the game makes no connection to anywhere, whatever
// screens the player goes through; with one, the first goes out only once
// the world's list is shown.
TEST_F(Window, WithNoBoardTheGameMakesNoConnectionAndWithOneOnlyForTheWorldsList)
{
    StrangeBoard strange(StrangeBoard::garbled);
    const std::string trace = shots.path() + "/connect.txt";
    auto connected = [&] { return commandOutput("grep -c 'AF_INET' " + trace); };
    const std::vector<std::string> strace = {"/usr/bin/strace", "-f", "-qq", "-e", "trace=connect", "-o", trace};
    launch(sourceRoot, {}, strace);
    for (const char* key : {"r", "Right", "Right", "Right", "Escape", "o", "Escape", "w", "Escape"})
        press(key);
    EXPECT_EQ(0, quitWithEscape());
    EXPECT_EQ("0\n", connected()) << commandOutput("cat " + trace);

    launch(sourceRoot, {"--board", strange.address()}, strace);
    for (const char* key : {"o", "Escape", "r", "Right"})
        press(key);
    EXPECT_EQ("0\n", connected()) << "nothing until the world's list is shown";
    press("Right");
    EXPECT_TRUE(waitUntil([&] { return strange.connections() == 1; }, 60000));
    press("Escape");
    EXPECT_EQ(0, quitWithEscape());
    const std::string port = strange.address().substr(strange.address().rfind(':') + 1);
    EXPECT_NE(std::string::npos, commandOutput("cat " + trace).find("sin_port=htons(" + port + ")"));
    EXPECT_EQ("1\n", connected()) << commandOutput("cat " + trace);
}
#endif

// A replay watched to its end leaves its verdict on the screen until a key is
// pressed: that it played as recorded, or where it did not; then standard
// output says the same in one line. A copy whose lines end in CR LF is the
// same replay.
TEST_F(Window, AWatchedReplaysVerdictStaysUntilAKeyIsPressedAndIsPrintedOnItsEnd)
{
    // A short run: 150 passes on the title and in a mission, then Escape.
    ::Run played(9);
    Recorder recorder;
    recorder.begin(9);
    played.recorder = &recorder;
    for (int pass = 0; pass < 150; ++pass)
        played.advance(pass == 10 ? keyInput(Action::start, true, ShipKeys{})
                       : pass == 149 ? keyInput(Action::quit, true, ShipKeys{})
                                     : PassInput{});
    recorder.finish(RunEnding::Escape, played.tally);
    std::string edited = recorder.text();
    edited.replace(edited.find(" down start "), 12, " down other ");
    const std::string path = shots.path() + "/short.zzr";
    const struct {
        const char* name;
        std::string text;
        int status;
        std::string printed;
    } cases[] = {
        {"as recorded", recorder.text(), 0, "watched " + path + ": played as recorded to its end, 150 passes\n"},
        {"in CR LF", withCrLf(recorder.text()), 0, "watched " + path + ": played as recorded to its end, 150 passes\n"},
        {"edited", edited, 1, "watched " + path + ": not as recorded from pass 60 to its end, 150 passes\n"},
    };
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::binary) << c.text;
        launch(sourceRoot, {"--replay", path, "--speed", "8"});
        settle(120);
        EXPECT_TRUE(game.running()) << c.name << ": the window stays at the end";
        const Frame end = grab();
        int verdict = 0;
        for (int y = 600; y < 690; ++y)
            for (int x = 100; x < 740; ++x)
                verdict += textColour(end.at(x, y));
        EXPECT_GT(verdict, 500) << c.name << ": the verdict is on the screen";
        x11("xdotool key --window " + window + " space");
        EXPECT_EQ(c.status, game.waitFor(60000)) << c.name;
        EXPECT_EQ(c.printed, commandOutput("cat " + outputFile())) << c.name;
    }
}

TEST_F(Window, AMouseMovingAllTheTimeNeitherDelaysNorLosesAKey)
{
    launch(sourceRoot);
    press("Return");
    const Frame playing = grab();
    ASSERT_TRUE(playing.valid());
    RestlessMouse mouse(window);
    // Long enough for the moves to have filled any queue that took them.
    const long now = passes();
    waitUntil([&] { return passes() >= now + 120; }, 60000);

    // The pause text is red to orange, across the middle of the screen.
    const long beforePause = passes();
    x11("xdotool key --window " + window + " p");
    long pausedBy = 0;
    const bool pauseShown = waitUntil([&] {
        const Frame frame = grab();
        pausedBy = passes();
        int text = 0;
        for (int y = 380; frame.valid() && y < 460; ++y)
            for (int x = 250; x < 590; ++x) {
                const Rgb c = frame.at(x, y);
                text += c.r == 255 && c.b == 0 && c != playing.at(x, y);
            }
        return text > 300;
    }, 30000);
    EXPECT_TRUE(pauseShown) << "P was lost";
    // The pass count is read after the screen is, so this bounds the delay from above.
    EXPECT_LT(pausedBy - beforePause, 60) << "P waited behind the mouse";

    // Escape ends the run: the title comes back, with no earth in the middle.
    const long beforeEscape = passes();
    x11("xdotool key --window " + window + " Escape");
    long endedBy = 0;
    const bool titleShown = waitUntil([&] {
        const Frame frame = grab();
        endedBy = passes();
        return frame.valid() && frame.at(420, 420) != playing.at(420, 420);
    }, 30000);
    EXPECT_TRUE(titleShown) << "Escape was lost";
    EXPECT_LT(endedBy - beforeEscape, 60) << "Escape waited behind the mouse";
    const long beforeQuit = passes();
    EXPECT_EQ(0, quitWithEscape()) << "Escape on the title was lost";
    EXPECT_LT(passes() - beforeQuit, 30) << "Escape on the title waited behind the mouse";
}

TEST_F(Window, AScriptedRunUnderValgrindHasNoErrorsAndLosesNothing)
{
#ifdef ZOZEROZ_SANITIZED
    GTEST_SKIP() << "valgrind runs the plain build; this one carries the sanitizers";
#endif
    if (system("command -v valgrind >/dev/null") != 0)
        GTEST_SKIP() << "valgrind is not installed";
    const std::string log = shots.path() + "/memcheck.txt";
    game = Process::start({"/usr/bin/valgrind", "--error-exitcode=99", "--leak-check=full", "--errors-for-leak-kinds=definite",
                           "--suppressions=" + std::string(sourceRoot) + "/tests/valgrind.supp", "--log-file=" + log,
                           ZOZEROZ_BINARY},
                          sourceRoot, {std::string("DISPLAY=") + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
    window = waitForWindow("--name '^ZOZEROZ 1$'");
    ASSERT_FALSE(window.empty());
    // The title, a mission, a pause and its end, then quitting from the title; slowly, as the game runs slowly here.
    for (const char* key : {"Return", "p", "p", "Escape", "Escape"}) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        x11(std::string("xdotool key --window ") + window + " " + key);
    }
    const int status = game.waitFor(120000);
    const std::string report = commandOutput("grep -E 'ERROR SUMMARY|definitely lost' " + log);
    EXPECT_EQ(0, status) << report;
    EXPECT_NE(std::string::npos, report.find("ERROR SUMMARY: 0 errors")) << report;
    RecordProperty("memcheck", report);
}


// The game on a 1280 × 800 screen, a Steam Deck's, on the classic SDL 1.2 or
// on the compatibility library that newer distributions ship in its place.
class SmallScreen : public ::testing::TestWithParam<bool> {
protected:
    static Process server;
    Process game;
    std::string window;

    static std::string screenDisplay;

    static std::string run(const std::string& command)
    {
        return trimmed(commandOutput(std::string("DISPLAY=") + screenDisplay + " " + command + " 2>/dev/null"));
    }

    static void SetUpTestSuite()
    {
        server = startXServer(78, "1280x800x24", screenDisplay);
    }

    static void TearDownTestSuite()
    {
        server.terminate();
        server.waitFor(5000);
    }

    std::vector<std::string> env;

    void SetUp() override
    {
        env = {std::string("DISPLAY=") + screenDisplay, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
        if (GetParam()) {
            const std::string folder = commandOutput("sh -c 'dirname /usr/lib/*/sdl12-compat/libSDL-1.2.so.0 2>/dev/null | head -n 1'");
            if (trimmed(folder).empty() || trimmed(folder).find('*') != std::string::npos)
                GTEST_SKIP() << "the SDL 1.2 compatibility library (Debian's libsdl1.2-compat) is not installed";
            env.push_back("LD_LIBRARY_PATH=" + trimmed(folder));
            // SDL 2 leaves some of its own allocations at exit, and, built
            // without frame pointers, they come with stacks too short for a
            // suppression to name it: on the compatibility library the
            // sanitized game is checked for every memory error but leaks.
            env.push_back("ASAN_OPTIONS=detect_leaks=0");
        }
        start({});
    }

    // Starts the game with these options and settings of its own, and waits for its window.
    void start(const std::vector<std::string>& options, const std::string& config = "", const std::string& errors = "")
    {
        std::vector<std::string> command = {ZOZEROZ_BINARY}, environment = env;
        command.insert(command.end(), options.begin(), options.end());
        if (!config.empty())
            environment.push_back("XDG_CONFIG_HOME=" + config);
        game = Process::start(command, sourceRoot, environment, errors);
        window = waitForWindowOn("--name '^ZOZEROZ 1$'");
        ASSERT_FALSE(window.empty()) << "the window appears";
    }

    void quit()
    {
        run("xdotool key --window " + window + " Escape");
        EXPECT_EQ(0, game.waitFor(60000));
    }

    void TearDown() override
    {
        if (game.running()) {
            run("xdotool key --window " + window + " Escape");
            EXPECT_EQ(0, game.waitFor(60000));
        }
    }

    std::string waitForWindowOn(const std::string& search)
    {
        std::string id;
        waitUntil([&] { return !(id = run("xdotool search --limit 1 " + search)).empty(); }, 60000);
        return id;
    }

    std::string geometry() { return run("xdotool getwindowgeometry " + window); }

    // Waits for the window to take the size.
    bool becomes(const std::string& size)
    {
        return waitUntil([&] { return geometry().find("Geometry: " + size) != std::string::npos; }, 30000);
    }
};

Process SmallScreen::server;
std::string SmallScreen::screenDisplay;

// The title picture shows through between its texts; there the window must
// show exactly the game's own frame, scaled down as the game scales it.
TEST_P(SmallScreen, TheWindowFitsUnderAPanelAndShowsTheFrameScaledDown)
{
    EXPECT_TRUE(becomes("740x740")) << geometry();
    TempDir shots;
    const std::string path = shots.path() + "/fitted.png";
    // Once the game has drawn into it: the bottom row shows the earth, not black.
    waitUntil([&] {
        run("import -window " + window + " " + path);
        SDL_Surface* shot = IMG_Load(path.c_str());
        const bool drawn = shot && shot->w == 740 && pixelAt(shot, 370, 735) != Rgb{0, 0, 0};
        SDL_FreeSurface(shot);
        return drawn;
    }, 30000);
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(nullptr, shot);
    ASSERT_EQ(740, shot->w);

    drawSurface(0, 0, titlescreen, screen);
    SDL_Surface* expected = SDL_CreateRGBSurface(SDL_SWSURFACE, 740, 740, 32, screen->format->Rmask,
                                                 screen->format->Gmask, screen->format->Bmask, 0);
    scaleFrame(screen, expected, {0, 0, 740, 740});
    // Between the last line of the instructions and GOOD LUCK, and below it,
    // around the line of the title's keys.
    int compared = 0, off = 0;
    for (int y = 400; y < 740; ++y) {
        if ((y >= 520 && y < 575) || (y >= 670 && y < 725))
            continue;
        for (int x = 0; x < 740; x += 2) {
            const Rgb a = pixelAt(shot, x, y), b = pixelAt(expected, x, y);
            ++compared;
            off += std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2;
        }
    }
    EXPECT_EQ(0, off) << off << " of " << compared << " pixels differ";
    SDL_FreeSurface(expected);
    SDL_FreeSurface(shot);
}

TEST_P(SmallScreen, F11FillsTheScreenAndBringsTheWindowBack)
{
    EXPECT_TRUE(becomes("740x740")) << geometry();
    run("xdotool key --window " + window + " F11");
    EXPECT_TRUE(becomes("1280x800")) << geometry();
    run("xdotool key --window " + window + " F11");
    EXPECT_TRUE(becomes("740x740")) << geometry();
}

// A scale remembered in the settings that would not fit this desktop is
// brought down to the fit, with one warning; asked for on the command line,
// it is the player's to have.
TEST_P(SmallScreen, ARememberedScaleTooLargeForTheDesktopIsFittedUnlessTheCommandLineAsksForIt)
{
    EXPECT_TRUE(becomes("740x740")) << geometry();
    quit();
    TempDir config;
    commandOutput("mkdir -p " + config.path() + "/zozeroz && echo 'scale = 2' > " + config.path() + "/zozeroz/settings.ini");
    const std::string errors = config.path() + "/errors.txt";
    start({}, config.path(), errors);
    EXPECT_TRUE(becomes("740x740")) << geometry();
    const std::string said = commandOutput("cat " + errors);
    EXPECT_EQ("zozeroz: warning: a window at the scale 2 (1680 pixels) does not fit this 1280 x 800 desktop; fitting "
              "the window to it\n",
              said);
    quit();
    start({"--scale", "2"}, config.path(), errors);
    EXPECT_TRUE(becomes("1680x1680")) << geometry();
    EXPECT_EQ("", commandOutput("cat " + errors));
    EXPECT_EQ("scale = 2\n", commandOutput("cat " + config.path() + "/zozeroz/settings.ini")) << "as the player wrote it";
}

INSTANTIATE_TEST_SUITE_P(Libraries, SmallScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "CompatibilityLibrary" : "ClassicSdl";
                         });
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The test reads its screenshots with SDL_image on the dummy driver; only the game opens a window.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The games these tests start keep their replays and settings in a folder of the tests' own.
    const TempDir kept;
    setenv("XDG_DATA_HOME", kept.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", kept.path().c_str(), 1);
    if (!initSystems() || chdir(sourceRoot) != 0 || !loadAssets())
        return 1;
    return RUN_ALL_TESTS();
}
