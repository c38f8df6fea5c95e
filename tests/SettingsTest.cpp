#include "Process.h"
#include "Support.h"

#include "app/Settings.h"
#include "replay/Playback.h"
#include "replay/Recorder.h"

#include <algorithm>
#include <fstream>

namespace {

// Reads settings written as given, and what was said about them.
Settings readWritten(const TempDir& dir, const std::string& text, std::string& said)
{
    const std::string path = dir.path() + "/settings.ini";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // it is read. Opening it also empties the file, so nothing of an earlier case remains.
    std::ofstream(path) << text;
    testing::internal::CaptureStderr();
    const Settings settings = readSettings(path);
    said = testing::internal::GetCapturedStderr();
    return settings;
}

TEST(Settings, GoodMissingAndGarbledFilesGiveWhatTheySayOrTheDefaults)
{
    TempDir dir;
    // A scale of 0 stands for fit, which is also the default. The ghost comes last with a default
    // of its own, so only the cases that hide it need to name it.
    struct Case {
        const char* what;
        std::string text;
        double scale;
        bool fullscreen, muted;
        int warnings;
        const char* said;
        bool ghost = true;
    };
    // A bad line costs only itself: after "scale = 9" the scale stays 0, yet the mute on the next
    // line counts. It also leaves an earlier good value alone, so "ghost = faint" after "ghost =
    // no" keeps the ghost hidden instead of going back to the default.
    const Case cases[] = {
        {"good", "# mine\nscale = 1.5\nfullscreen = yes\nmute = on\n", 1.5, true, true, 0, ""},
        {"fit, spaced oddly", "  scale=fit  \n\nfullscreen= no # not now\n", 0, false, false, 0, ""},
        {"no newline at the end", "mute = yes", 0, false, true, 0, ""},
        {"a scale too large", "scale = 9\nmute = yes\n", 0, false, true, 1, "settings.ini, line 1: \"scale = 9\""},
        {"a word for a switch", "fullscreen = maybe\n", 0, false, false, 1, "line 1: \"fullscreen = maybe\""},
        {"an unknown key and a line without =", "volume = 11\ngarbage\nscale = 2\n", 2, false, false, 2,
         "line 2: \"garbage\""},
        {"binary", std::string("\x89PNG\r\n\x1a\n", 8), 0, false, false, 2, "line 1: \"\\x89PNG\": not a setting"},
        {"a line too long", std::string(300, 'x') + "\nmute = yes\n", 0, false, true, 1, "line 1: too long"},
        {"the ghost hidden", "ghost = no\n", 0, false, false, 0, "", false},
        {"a word for the ghost", "ghost = no\nghost = faint\n", 0, false, false, 1,
         "line 2: \"ghost = faint\": ghost is yes or no; left out", false},
    };
    for (const Case& c : cases) {
        std::string said;
        const Settings s = readWritten(dir, c.text, said);
        EXPECT_EQ(c.scale, s.scale) << c.what;
        EXPECT_EQ(c.fullscreen, s.fullscreen) << c.what;
        EXPECT_EQ(c.muted, s.muted) << c.what;
        EXPECT_EQ(c.ghost, s.ghost) << c.what;
        // A warning takes exactly one line, so counting newlines counts warnings.
        EXPECT_EQ(c.warnings, std::count(said.begin(), said.end(), '\n')) << c.what << ": " << said;
        // An empty expected text is found in any string, so for the cases without a warning the
        // count above does the checking.
        EXPECT_NE(std::string::npos, said.find(c.said)) << c.what << ": " << said;
    }
    const Settings missing = readSettings(dir.path() + "/none.ini");
    EXPECT_EQ(0, missing.scale);
    EXPECT_FALSE(missing.fullscreen);
    EXPECT_FALSE(missing.muted);
    EXPECT_TRUE(missing.ghost);
}

TEST(Settings, WrittenSettingsReadBackAndAnUnwritableFolderOnlyWarns)
{
    TempDir dir;
    const std::string path = dir.path() + "/deeper/zozeroz/settings.ini";
    Settings mine;
    mine.scale = 0.75;
    mine.fullscreen = mine.muted = true;
    mine.ghost = false;
    mine.board = "https://board.example.org:8443/zozeroz";
    mine.online = false;
    mine.name = "Zo\xc3\xa9 #1";
    ASSERT_TRUE(writeSettings(path, mine));
    const Settings back = readSettings(path);
    EXPECT_EQ(0.75, back.scale);
    EXPECT_TRUE(back.fullscreen);
    EXPECT_TRUE(back.muted);
    EXPECT_FALSE(back.ghost);
    EXPECT_EQ(mine.board, back.board);
    EXPECT_FALSE(back.online);
    EXPECT_EQ(mine.name, back.name);

    std::ofstream(dir.path() + "/plain") << "a file where a folder should be";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writeSettings(dir.path() + "/plain/zozeroz/settings.ini", Settings()));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_NE(std::string::npos, said.find("warning: cannot remember the settings in " + dir.path() + "/plain"))
        << said;
}

// The board's address and the player's name, as the settings and --board
// read them: what a player types, and what a hostile file holds.
TEST(Settings, ABoardIsAnHttpAddressAndANameIsShortPrintableUtf8)
{
    TempDir dir;
    struct Case {
        std::string text;
        const char* board;
        const char* name;
        const char* said;
    };
    const Case cases[] = {
        {"board = https://board.example.org/\nname = Ada\n", "https://board.example.org", "Ada", ""},
        {"board = http://127.0.0.1:8850\n", "http://127.0.0.1:8850", "", ""},
        {"board = http://[::1]:8850/runs//\n", "http://[::1]:8850/runs", "", ""},
        {"board =\nname =\n", "", "", ""},
        {"board = ftp://board.example.org\n", "", "", "begins with https:// or http://"},
        {"board = https://me:secret@board.example.org\n", "", "", "names no user"},
        {"board = https://board.example.org?x=1\n", "", "", "no query or fragment"},
        {"board = https://board.example.org/a?x=1\n", "", "", "no query or fragment"},
        {"board = https://board.example.org:0\n", "", "", "port is a whole number from 1 to 65535"},
        {"board = https://board.example.org:99999\n", "", "", "port is a whole number"},
        {"board = https://b\xc3\xb6rd.example.org\n", "", "", "plain ASCII, with no spaces"},
        {"board = https://" + std::string(200, 'b') + ".org\n", "", "", "at most 200 characters"},
        {"name = " + std::string(25, 'x') + "\n", "", "", "at most 24 characters"},
        {"name = \xe2\x80\x8b\xc3\xa9\xc3\xa9\n", "", "\xe2\x80\x8b\xc3\xa9\xc3\xa9", ""},
        {"name = a\x1b[31mb\n", "", "", "a control character"},
        {"name = \xc0\xaf\n", "", "", "not UTF-8"},
    };
    for (const Case& c : cases) {
        std::string said;
        const Settings s = readWritten(dir, c.text, said);
        EXPECT_EQ(c.board, s.board) << c.text;
        EXPECT_EQ(c.name, s.name) << c.text;
        EXPECT_NE(std::string::npos, said.find(c.said)) << c.text << ": " << said;
        EXPECT_EQ(*c.said ? 1 : 0, std::count(said.begin(), said.end(), '\n')) << c.text << ": " << said;
    }
}

}

namespace {

// The action a key means under a settings file's keys.
Action actionUnder(const Settings& settings, SDLKey key)
{
    return actionOf(settings.keys, key);
}

TEST(Settings, KeyLinesGiveTheirActionsOneOrTwoKeysAndABadLineKeepsTheDefault)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<SDLKey, Action>> keys;
        const char* said;
    };
    // A good line replaces its action's default keys, so after "left=a" the left arrow means
    // nothing. It may take another action's default key: "pause = space" takes the field's, and a
    // later "pause = q" gives it back. A key named by an earlier line cannot be taken, and a bad
    // line is dropped whole: of "s, x, Down" not even s is bound.
    const Case cases[] = {
        {"the defaults", "",
         {{SDLK_UP, Action::up}, {SDLK_SPACE, Action::field}, {SDLK_RETURN, Action::start}, {SDLK_p, Action::pause},
          {SDLK_ESCAPE, Action::quit}, {SDLK_m, Action::mute}, {SDLK_F11, Action::fullscreen}, {SDLK_w, Action::none}},
         ""},
        {"two keys, any case", "up = Up, W\nleft=a\n",
         {{SDLK_UP, Action::up}, {SDLK_w, Action::up}, {SDLK_a, Action::left}, {SDLK_LEFT, Action::none}}, ""},
        {"names with spaces", "field = Left Shift\npause = page down, [5]\n",
         {{SDLK_LSHIFT, Action::field}, {SDLK_SPACE, Action::none}, {SDLK_PAGEDOWN, Action::pause},
          {SDLK_KP5, Action::pause}, {SDLK_p, Action::none}},
         ""},
        {"a default key taken by another action", "pause = space\n", {{SDLK_SPACE, Action::pause}}, ""},
        {"a default key given up again goes back to its action", "pause = space\npause = q\n",
         {{SDLK_SPACE, Action::field}, {SDLK_q, Action::pause}, {SDLK_p, Action::none}}, ""},
        {"a switch's word is the switch", "mute = yes\nmute = N\nfullscreen = off\n",
         {{SDLK_n, Action::mute}, {SDLK_m, Action::none}, {SDLK_F11, Action::fullscreen}}, ""},
        {"an unknown key name", "up = Upp\n", {{SDLK_UP, Action::up}},
         "line 1: \"up = Upp\": \"Upp\" is not a key's name"},
        {"three keys", "down = s, x, Down\n", {{SDLK_DOWN, Action::down}, {SDLK_s, Action::none}},
         "line 1: \"down = s, x, Down\": one or two keys, not more"},
        {"a key two lines give", "up = w\ndown = w\n", {{SDLK_w, Action::up}, {SDLK_DOWN, Action::down}},
         "line 2: \"down = w\": w is already up's key"},
        {"nothing named", "quit =\n", {{SDLK_ESCAPE, Action::quit}}, "line 1: \"quit =\": \"\" is not a key's name"},
        {"a bad value for a switch", "mute = loud\n", {{SDLK_m, Action::mute}},
         "\"mute = loud\": mute is yes or no, or one or two keys: \"loud\" is not a key's name"},
        {"a bad scale", "scale = banana\n", {}, "line 1: \"scale = banana\": scale is fit or a number from 0.5 to 4; left out"},
    };
    for (const Case& c : cases) {
        std::string said;
        const Settings s = readWritten(dir, c.text, said);
        for (const auto& [key, action] : c.keys)
            EXPECT_EQ(action, actionUnder(s, key)) << c.what << ": " << keyName(key);
        // A case that names a text expects exactly one warning, the others none.
        EXPECT_EQ(c.said[0] ? 1 : 0, std::count(said.begin(), said.end(), '\n')) << c.what << ": " << said;
        EXPECT_NE(std::string::npos, said.find(c.said)) << c.what << ": " << said;
    }
}

TEST(Settings, APlayersKeysAreWrittenBackAndReadTheSame)
{
    TempDir dir;
    std::string said;
    // P given to quit leaves pause without a key.
    const Settings mine = readWritten(dir, "up = Up, W\nfield = left shift\nquit = p\nmute = yes\n", said);
    // Not the name readWritten uses, so what is read below can only come from writeSettings.
    const std::string path = dir.path() + "/again.ini";
    ASSERT_TRUE(writeSettings(path, mine));
    const std::string text = commandOutput("cat " + path);
    EXPECT_NE(std::string::npos, text.find("\nup = up, w\nfield = left shift\n")) << text;
    EXPECT_EQ(std::string::npos, text.find("\ndown =")) << "only the player's own keys: " << text;
    testing::internal::CaptureStderr();
    const Settings back = readSettings(path);
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ("", said) << "what the game wrote reads back without a word: " << text;
    // Compares every slot, empty ones too, so pause must still be without a key after the round
    // trip.
    for (int a = 0; a < actionCount; ++a)
        for (int k = 0; k < KeyMap::keysPerAction; ++k)
            EXPECT_EQ(mine.keys.keys[a][k], back.keys.keys[a][k]) << actionName(static_cast<Action>(a));
    EXPECT_TRUE(back.muted);
}

// Keys are translated where they come in: a run flown with W for up and
// Left Shift for the field is recorded as what those keys meant, so it
// verifies with the game's own keys, and a W under them means nothing.
TEST(Settings, ARunFlownWithRemappedKeysIsRecordedAsTheirActionsAndVerifiesAnywhere)
{
    TempDir dir;
    std::string said;
    const KeyMap mine = readWritten(dir, "up = w\nfield = left shift\nstart = s\n", said).keys;
    Uint8 keyboard[SDLK_LAST] = {};
    ::Run run(30);
    const Game& game = run.game;
    Recorder recorder;
    recorder.begin(30);
    run.recorder = &recorder;
    auto press = [&](SDLKey key, bool down) {
        keyboard[key] = down;
        return PassInput{true, passEventOf(keyEvent(key, down), mine), shipKeysHeld(mine, keyboard)};
    };
    for (int pass = 0; pass < 600; ++pass) {
        PassInput input = {};
        if (pass == 10)
            input = press(SDLK_s, true);
        if (pass == 20)
            input = press(SDLK_w, true);
        if (pass == 200)
            input = press(SDLK_LSHIFT, true);
        if (pass == 400)
            input = press(SDLK_w, false);
        if (pass == 599)
            input = press(SDLK_ESCAPE, true);
        run.advance(input);
        if (pass == 205) {
            EXPECT_TRUE(game.player.shieldActive) << "Left Shift raised the field";
        }
    }
    EXPECT_LT(game.player.getY(), 400) << "W flew the ship up";
    recorder.finish(RunEnding::Escape, run.tally);
    const std::string& text = recorder.text();
    EXPECT_NE(std::string::npos, text.find("\n10 down start -----\n20 down up U----\n")) << text.substr(0, 300);
    EXPECT_NE(std::string::npos, text.find("\n200 down field U---S\n"));
    std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    Replay replay;
    ASSERT_TRUE(readReplay(in, replay, said)) << said;
    std::fclose(in);
    EXPECT_EQ(0, verifyReplay(replay, said)) << said;
    EXPECT_EQ(Action::none, passEventOf(keyEvent(SDLK_w), defaultKeyMap()).action);
}

}
