// Runs played by the real loop of the game's program on the dummy drivers,
// with a player who presses keys by the frame.
#include "Support.h"

#include "app/Display.h"
#include "app/Play.h"
#include "app/TitleKeys.h"
#include "window/Screens.h"
#include "app/Watch.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The player at the window: at each flip the keys of the script for that
// frame are pressed, and one frame is kept.
struct Player {
    static std::vector<std::pair<int, SDLKey>> script;
    static int flips;
    static int keptAt;
    static SDL_Surface* kept;

    static int see(SDL_Surface*)
    {
        if (flips == keptAt)
            kept = SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE);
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
        if (Player::kept)
            SDL_FreeSurface(Player::kept);
        Player::kept = nullptr;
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
    const SDL_Color red = {255, 0, 0, 0};
    SDL_Surface* label = TTF_RenderText_Solid(font, "REPLAY PAUSED", red);
    ASSERT_NE(nullptr, label);
    // In the label's box, a pixel in the texts' colour is one of its letters.
    int strays = 0, letters = 0;
    SDL_LockSurface(label);
    for (int y = 0; y < label->h; ++y)
        for (int x = 0; x < label->w; ++x) {
            const bool letter = static_cast<const Uint8*>(label->pixels)[y * label->pitch + x] != 0;
            const Rgb c = pixelAt(Player::kept, 10 + x, 10 + y);
            const bool shown = c.r == 255 && c.b == 0 && c.g <= 150;
            letters += letter && shown;
            strays += shown && !letter;
        }
    SDL_UnlockSurface(label);
    SDL_FreeSurface(label);
    EXPECT_GT(letters, 300) << "REPLAY PAUSED in the corner";
    EXPECT_EQ(0, strays) << "pixels of the label before it";
}

}
