// Runs played by the real loop of the game's program on the dummy drivers,
// with a player who presses keys by the frame.
#include "Support.h"

#include "app/Display.h"
#include "app/Ghost.h"
#include "app/Play.h"
#include "app/TitleKeys.h"
#include "window/Screens.h"
#include "app/Scoreboard.h"
#include "app/Watch.h"
#include "replay/Playback.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The player at the window: at each flip the keys of the script for that
// frame are pressed, one frame is kept (and another, where asked for), and
// the pass the game in play stands at is noted.
struct Player {
    static std::vector<std::pair<int, SDLKey>> script;
    static int flips;
    static int keptAt;
    static SDL_Surface* kept;
    static int alsoKeptAt;
    static SDL_Surface* alsoKept;
    static std::vector<int> passes;

    static int see(SDL_Surface*)
    {
        if (flips == keptAt)
            kept = SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE);
        if (flips == alsoKeptAt)
            alsoKept = SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE);
        passes.push_back(gameInPlay() ? gameInPlay()->frameCount : -1);
        for (const auto& press : script)
            if (press.first == flips) {
                pushKeyEvent(press.second);
                pushKeyEvent(press.second, false);
            }
        // A run that overstays the script is closed.
        if (flips > script.back().first + 600)
            pushQuitEvent();
        flips += 1;
        return 0;
    }
};
std::vector<std::pair<int, SDLKey>> Player::script;
int Player::flips = 0;
int Player::keptAt = -1;
SDL_Surface* Player::kept = nullptr;
int Player::alsoKeptAt = -1;
SDL_Surface* Player::alsoKept = nullptr;
std::vector<int> Player::passes;

// The letters of a corner label in the frame: how many of the label's pixels
// show in the texts' red, and how many pixels of that red in its box are not
// the label's.
struct LabelSeen {
    int letters = 0;
    int strays = 0;
};

LabelSeen labelIn(SDL_Surface* frame, const char* text)
{
    LabelSeen seen;
    const SDL_Color red = {255, 0, 0, 0};
    SDL_Surface* label = TTF_RenderText_Solid(font, text, red);
    if (!label)
        return seen;
    SDL_LockSurface(label);
    for (int y = 0; y < label->h; ++y)
        for (int x = 0; x < label->w; ++x) {
            const bool letter = static_cast<const Uint8*>(label->pixels)[y * label->pitch + x] != 0;
            const Rgb c = pixelAt(frame, 10 + x, 10 + y);
            const bool shown = c.r == 255 && c.b == 0 && c.g <= 150;
            seen.letters += letter && shown;
            seen.strays += shown && !letter;
        }
    SDL_UnlockSurface(label);
    SDL_FreeSurface(label);
    return seen;
}

std::string wholeFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A replay without the moment it was played, which two runs never share.
std::string withoutMoment(std::string text)
{
    const size_t at = text.find("\nplayed ");
    if (at != std::string::npos)
        text.erase(at, text.find('\n', at + 1) - at);
    return text;
}

class Runs : public ::testing::Test {
protected:
    TempDir config;
    std::string before;
    const std::string replays = std::string(std::getenv("XDG_DATA_HOME")) + "/zozeroz/replays";

    void SetUp() override
    {
        before = std::getenv("XDG_CONFIG_HOME");
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        std::filesystem::create_directories(config.path() + "/zozeroz");
        std::filesystem::create_directories(replays);
        releaseAssets();
    }

    void TearDown() override
    {
        flipWindow = SDL_Flip;
        for (SDL_Surface** frame : {&Player::kept, &Player::alsoKept}) {
            if (*frame)
                SDL_FreeSurface(*frame);
            *frame = nullptr;
        }
        Player::alsoKeptAt = -1;
        setenv("XDG_CONFIG_HOME", before.c_str(), 1);
        reloadMediaFrom(sourceRoot);
    }

    // Plays the game on this seed, the ghost shown or not, pressing the
    // script's keys; the frame shown at `keep` is kept.
    int play(unsigned seed, bool ghost, const std::vector<std::pair<int, SDLKey>>& script, int keep)
    {
        std::ofstream(config.path() + "/zozeroz/settings.ini") << "ghost = " << (ghost ? "yes" : "no") << "\n";
        Player::script = script;
        Player::flips = 0;
        Player::passes.clear();
        Player::keptAt = keep;
        if (Player::kept)
            SDL_FreeSurface(Player::kept);
        Player::kept = nullptr;
        flipWindow = Player::see;
        Options options;
        options.seeded = true;
        options.seed = seed;
        drainEvents();
        return playGame(options);
    }
};

// The program's title is the game's own title, pixel for pixel, with one
// line added at its foot: the keys to the other screens.
TEST_F(Runs, TheTitleIsTheGamesOwnWithItsLineOfKeysUnderIt)
{
    EXPECT_EQ(0, play(3, false, {{5, SDLK_ESCAPE}}, 2));
    ASSERT_NE(nullptr, Player::kept);
    reloadMediaFrom(sourceRoot);
    Game game(3);
    giveFirstRock(game);
    for (int pass = 0; pass <= 2; ++pass) {
        applyInput(game, PassInput{});
        stepGame(game);
        drawScreens(game);
    }
    int above = 0, line = 0;
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            const bool differs = pixelAt(screen, x, y) != pixelAt(Player::kept, x, y);
            (y < titleKeyLineY ? above : line) += differs;
        }
    EXPECT_EQ(0, above) << "the title as it always was above the line";
    EXPECT_GT(line, 1000) << "the line of keys";
}

// The ghost of the best run on a seed flies beside the player's ship on that
// seed and no other, and the player's run is the same with it or without it.
TEST_F(Runs, TheGhostFliesOnASeedWithARecordAndNeverChangesTheRun)
{
    RunFacts facts;
    facts.played = "2026-12-14T09:00:00Z";
    const std::string record = replays + "/mission-20261214-090000.zzr";
    std::ofstream(record) << wonRun(4, facts);
    // Enter on the title, two seconds of the mission, then Escape, and Escape again on the next title.
    const std::vector<std::pair<int, SDLKey>> script = {
        {5, SDLK_RETURN}, {130, SDLK_ESCAPE}, {140, SDLK_ESCAPE}};
    const struct {
        unsigned seed;
        bool ghostSeen;
    } cases[] = {{4, true}, {5, false}};
    for (const auto& c : cases) {
        std::string runs[2];
        SDL_Surface* frames[2] = {};
        for (int on = 0; on < 2; ++on) {
            EXPECT_EQ(0, play(c.seed, on == 1, script, 120)) << c.seed;
            runs[on] = withoutMoment(wholeFile(replays + "/last.zzr"));
            frames[on] = Player::kept;
            Player::kept = nullptr;
            ASSERT_NE(nullptr, frames[on]);
        }
        EXPECT_NE(std::string::npos, runs[0].find("seed " + std::to_string(c.seed) + "\n"));
        EXPECT_EQ(runs[0], runs[1]) << "the seed " << c.seed << ": the same run with the ghost or without";
        EXPECT_EQ(c.ghostSeen, differingPixels(frames[0], frames[1]) > 0) << "the seed " << c.seed;
        for (SDL_Surface* frame : frames)
            SDL_FreeSurface(frame);
    }
    std::remove(record.c_str());
}

// A key given to an action on the options screen, by pressing it, is in the
// settings and does that action in the next run.
TEST_F(Runs, AKeyRemappedOnTheOptionsScreenIsWrittenAndFliesTheNextRun)
{
    // O on the title, Enter on the first action (up), K, Enter to keep one
    // key, Escape back to a new run's title; Enter, K in the mission, Escape
    // to end the run and Escape to quit.
    const std::vector<std::pair<int, SDLKey>> script = {
        {5, SDLK_o},       {10, SDLK_RETURN}, {15, SDLK_k},       {20, SDLK_RETURN}, {25, SDLK_ESCAPE},
        {35, SDLK_RETURN}, {60, SDLK_k},      {80, SDLK_ESCAPE},  {90, SDLK_ESCAPE}};
    EXPECT_EQ(0, play(7, false, script, -1));
    const std::string settings = wholeFile(config.path() + "/zozeroz/settings.ini");
    EXPECT_NE(std::string::npos, settings.find("\nup = k\n")) << settings;
    const std::string run = wholeFile(replays + "/last.zzr");
    EXPECT_NE(std::string::npos, run.find(" down up ")) << run;
}

// The corner label of a replay is drawn whole on every frame: held after
// playing fast, it says so and nothing of the label before shows through.
TEST_F(Runs, AReplaysCornerLabelIsDrawnWholeWhenItIsHeld)
{
    const std::string replay = std::string(sourceRoot) + "/tests/replays/won-seed-4.zzr";
    Options options;
    options.mode = Options::Watch;
    options.replayFile = options.replayPath = replay;
    Player::script = {{10, SDLK_8}, {20, SDLK_p}, {40, SDLK_ESCAPE}};
    Player::flips = 0;
    Player::keptAt = 30;
    flipWindow = Player::see;
    drainEvents();
    EXPECT_EQ(0, watchReplay(options));
    ASSERT_NE(nullptr, Player::kept);
    reloadMediaFrom(sourceRoot);
    // In the label's box, a pixel in the texts' colour is one of its letters.
    const LabelSeen seen = labelIn(Player::kept, "REPLAY PAUSED");
    EXPECT_GT(seen.letters, 300) << "REPLAY PAUSED in the corner";
    EXPECT_EQ(0, seen.strays) << "pixels of the label before it";
}

// The demo chosen on the watch screen plays as any replay plays: 1 to 8 set
// its pace, P holds it, and its corner says so.
TEST_F(Runs, TheDemoWatchedFromTheTitleTakesItsPaceFromTheDigitsAndIsHeldByP)
{
    // W on the title, Enter on the demo; 8, then P; Escape ends the demo,
    // Escape leaves the watch screen, Escape on the title quits.
    Player::alsoKeptAt = 160;
    EXPECT_EQ(0, play(3, false, {{5, SDLK_w}, {10, SDLK_RETURN}, {40, SDLK_8}, {80, SDLK_p}, {200, SDLK_ESCAPE},
                                 {210, SDLK_ESCAPE}, {220, SDLK_ESCAPE}},
                      100));
    ASSERT_NE(nullptr, Player::kept);
    ASSERT_NE(nullptr, Player::alsoKept);
    const std::vector<int>& passes = Player::passes;
    ASSERT_GT(passes.size(), 200u);
    EXPECT_EQ(1, passes[30] - passes[29]) << "a pass a frame at first";
    EXPECT_EQ(8, passes[60] - passes[59]) << "eight after 8";
    EXPECT_EQ(passes[100], passes[160]) << "none while held";
    EXPECT_EQ(0, differingPixels(Player::kept, Player::alsoKept)) << "a held demo stands still";
    reloadMediaFrom(sourceRoot);
    EXPECT_GT(labelIn(Player::kept, "DEMO PAUSED").letters, 200);
}

// A mission watched to its end shows its time under the closing words, as
// the same mission played shows it.
TEST_F(Runs, AWatchedMissionsEndingShowsItsTimeAsAPlayedOneDoes)
{
    Replay replay;
    std::string error;
    ASSERT_TRUE(loadReplay(std::string(sourceRoot) + "/tests/replays/won-seed-7.zzr", replay, error)) << error;
    reloadMediaFrom(sourceRoot);
    Playback playback(replay);
    ::Run run(replay.seed);
    while (!closingWordsShown(run.game))
        ASSERT_TRUE(playback.playPass(run, error)) << error;
    drawScreens(run.game);
    SDL_Surface* screens = newScreenSurface();
    SDL_BlitSurface(screen, nullptr, screens, nullptr);
    showRun(run);
    SDL_Surface* watched = newScreenSurface();
    SDL_BlitSurface(screen, nullptr, watched, nullptr);
    Scoreboard played;
    played.open(RecordBook(), "");
    drawScreens(run.game);
    played.draw(run.game, run.tally);
    int timeLine = 0, elsewhere = 0, unlikePlayed = 0;
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x) {
            const bool added = pixelAt(watched, x, y) != pixelAt(screens, x, y);
            (y >= 70 && y < 110 ? timeLine : elsewhere) += added;
            // Under the time a played mission may add NEW BEST; the time itself is the same.
            unlikePlayed += y < 110 && pixelAt(screen, x, y) != pixelAt(watched, x, y);
        }
    EXPECT_GT(timeLine, 500) << "TIME " << missionTime(run.tally.mission.time);
    EXPECT_EQ(0, elsewhere);
    EXPECT_EQ(0, unlikePlayed);
    SDL_FreeSurface(screens);
    SDL_FreeSurface(watched);
}


// How many times each sound was started since `before`.
std::vector<int> soundsSince(const std::vector<int>& before)
{
    std::vector<int> started;
    for (int i = 0; i < soundFileCount; ++i)
        started.push_back(soundPlays(static_cast<Cue>(i)) - (before.empty() ? 0 : before[i]));
    return started;
}

// Every way of playing a run goes through the same pass: the demo played in
// the window, the same run watched from its replay and verified from it, all
// keep to every checksum the played run wrote and start the same sounds as
// many times; the ghost of a won run flies it to its end as recorded.
TEST_F(Runs, APlayedRunWatchedVerifiedAndFlownAsAGhostPlaysTheSamePassesAndSounds)
{
    std::remove((replays + "/demo.zzr").c_str());
    std::vector<int> before = soundsSince({});
    Player::script = {{600, SDLK_ESCAPE}};
    Player::flips = 0;
    flipWindow = Player::see;
    Options demo;
    demo.mode = Options::Demo;
    demo.seeded = true;
    demo.seed = 8;
    drainEvents();
    ASSERT_EQ(0, playGame(demo));
    const std::vector<int> played = soundsSince(before);
    EXPECT_GT(played[static_cast<int>(Cue::collect)], 0) << "the demo delivered rocks";
    const std::string path = replays + "/demo.zzr";
    Replay replay;
    std::string error;
    ASSERT_TRUE(loadReplay(path, replay, error)) << error;
    ASSERT_GT(replay.checks.size(), 8u);

    // Watched at eight passes a frame, to its verdict.
    before = soundsSince({});
    Player::script = {{120, SDLK_ESCAPE}};
    Player::flips = 0;
    Options watch;
    watch.mode = Options::Watch;
    watch.replayFile = watch.replayPath = path;
    watch.speed = 8;
    drainEvents();
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, watchReplay(watch));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("played as recorded to its end"));
    EXPECT_EQ(played, soundsSince(before)) << "watched";

    // Verified, pass for pass, with the sounds its passes asked for.
    std::vector<int> asked(soundFileCount, 0);
    Playback playback(replay);
    ::Run verified(replay.seed);
    while (!playback.done(verified.game)) {
        ASSERT_TRUE(playback.playPass(verified, error)) << error;
        for (int i = 0; i < verified.game.report.sounds.count; ++i)
            asked[static_cast<int>(verified.game.report.sounds.cue[i])] += 1;
    }
    EXPECT_EQ(played, asked) << "verified";
    std::string verdict;
    EXPECT_EQ(0, verifyReplay(replay, verdict)) << verdict;

    // The ghost of a won run, followed by a mission that never ends, flies
    // its own mission to the pass that completed it, every checksum as recorded.
    RunFacts facts;
    facts.played = "2026-12-15T10:00:00Z";
    std::ofstream(replays + "/mission-20261215-100000.zzr") << wonRun(4, facts);
    const RecordBook book = readRecords(replays);
    const Record* best = bestRecordOn(book, 4);
    ASSERT_NE(nullptr, best);
    Ghost ghost;
    ASSERT_TRUE(ghost.ready(book, replays, 4));
    Game idle(4);
    playPass(idle, keyInput(Action::start, true, ShipKeys{}));
    ghost.follow(idle);
    while (ghost.present()) {
        playPass(idle, PassInput{});
        ghost.follow(idle);
    }
    EXPECT_TRUE(ghost.ownGame().missionComplete);
    EXPECT_EQ(best->pass + 1, ghost.ownGame().frameCount);
    std::remove((replays + "/mission-20261215-100000.zzr").c_str());
}

}
