/*
 * Drives the options screen as a player would and checks what it draws, which keys and settings
 * result, and what it writes to the settings file. The screen runs its own loop inside one call,
 * so the tests replace the window flip with a function that copies each frame and queues the next
 * scripted keys. Frame 0 is therefore the screen as it opens, and frame n + 1 shows the effect of
 * script entry n. Expected frames are drawn from a menu built by hand and compared pixel by pixel.
 * Each test must open the session before showing the screen, and the teardown puts back the flip,
 * the sound, the environment and the media.
 */
#include "Support.h"

#include "app/Display.h"
#include "app/Menu.h"
#include "app/OptionsScreen.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// The lines of the screen, from the top: the ten actions, then these.
const int quitLine = 7;
const int defaultKeysLine = 10;
const int scaleLine = 11;

// The player at the screen: each frame it shows is kept, with the pulse it
// was drawn in and the window's width, and after it the next keys of the
// script are pressed. Past the script, Escape is pressed until the screen
// goes back (twice, as keys being pressed anew are cancelled first), and a
// screen that never goes back is closed.
struct Player {
    // Everything here is static because the flip is replaced through a plain function pointer,
    // which can carry no object with it.
    static std::vector<std::vector<SDLKey>> script;
    // These copies are owned here and have to be freed by forgetFrames.
    static std::vector<SDL_Surface*> frames;
    static std::vector<int> pulses;
    static std::vector<int> windowWidths;
    static const Game* pulse;

    // Takes the place of SDL_Flip, so it runs once for each frame shown and returns 0, SDL's sign
    // of success.
    static int see(SDL_Surface*)
    {
        // The screen surface is drawn over for the next frame, so a copy is needed.
        frames.push_back(SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE));
        pulses.push_back(pulse->colorPulse);
        windowWidths.push_back(window->w);
        // The index of the frame just kept is also that of the script entry to press now.
        const size_t next = frames.size() - 1;
        if (next < script.size()) {
            for (SDLKey key : script[next])
                pushKeyEvent(key);
        } else if (frames.size() < 60) {
            pushKeyEvent(SDLK_ESCAPE);
            pushKeyEvent(SDLK_ESCAPE);
        } else {
            SDL_Event quit = {};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        return 0;
    }
};
std::vector<std::vector<SDLKey>> Player::script;
std::vector<SDL_Surface*> Player::frames;
std::vector<int> Player::pulses;
std::vector<int> Player::windowWidths;
const Game* Player::pulse = nullptr;

// The options screen of a session opened on the dummy drivers, its settings
// in a folder of their own; the game's usual window comes back afterwards.
class OptionsScreenTest : public ::testing::Test {
protected:
    TempDir config;
    std::string before;
    // Declared ahead of the session, which is constructed from it: members are initialised in the
    // order they are declared.
    Options options;
    Session session{options};
    Game painter{1};

    void SetUp() override
    {
        before = std::getenv("XDG_CONFIG_HOME");
        // Has to come before a test writes its settings file or opens the session, so that both
        // use the temporary folder and not the user's own settings.
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        releaseAssets();
    }

    void TearDown() override
    {
        // First of all the real flip returns; otherwise later tests would go on storing frames and
        // pressing keys from an old script.
        flipWindow = SDL_Flip;
        forgetFrames();
        session.close();
        // Mute is state outside the session and some cases leave it on, which would carry over
        // into other tests.
        muteSound(false);
        setenv("XDG_CONFIG_HOME", before.c_str(), 1);
        reloadMediaFrom(sourceRoot);
    }

    std::string path() const { return config.path() + "/zozeroz/settings.ini"; }

    void writeSettingsFile(const std::string& text)
    {
        std::filesystem::create_directories(config.path() + "/zozeroz");
        std::ofstream(path()) << text;
    }

    // The settings file as it is; empty when there is none.
    std::string settingsFile() const
    {
        std::ifstream in(path());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void forgetFrames()
    {
        for (SDL_Surface* frame : Player::frames)
            SDL_FreeSurface(frame);
        Player::frames.clear();
        Player::pulses.clear();
        Player::windowWidths.clear();
    }

    // Shows the screen to the player, who follows the script frame by frame.
    Next showToPlayer(const std::vector<std::vector<SDLKey>>& script)
    {
        // Dropping the frames of an earlier showing makes the count start at 0 again, and with it
        // the match between frames and script entries.
        forgetFrames();
        Player::script = script;
        Player::pulse = &session.pulse;
        flipWindow = Player::see;
        // Returns only when the screen has been left, so all the frames are there to look at
        // afterwards.
        return showOptions(session);
    }

    // The kept frame is the menu, drawn as the screen draws it, and nothing else.
    bool frameShows(size_t frame, const Menu& menu)
    {
        // A screen that was left too early has fewer frames than the test asks for; that is a
        // failed match, not a read past the end.
        if (frame >= Player::frames.size())
            return false;
        // The colours change with the pulse, so the expected menu is drawn with the value the kept
        // frame had. Drawing goes to the global screen, which wipes whatever was on it.
        painter.colorPulse = Player::pulses[frame];
        drawMenu(menu, painter);
        return differingPixels(screen, Player::frames[frame]) == 0;
    }
};

TEST_F(OptionsScreenTest, ShowsEachActionsKeysAndAsksForNewOnesAtTheFootRefusingAKeyThePlayerGaveAnother)
{
    writeSettingsFile("up = w\n");
    ASSERT_TRUE(session.open());
    EXPECT_EQ(Next::title, showToPlayer({{SDLK_DOWN, SDLK_RETURN}, {SDLK_w}, {SDLK_s}, {SDLK_ESCAPE}}));
    // One menu is kept and changed step by step, so each check below states only what differs from
    // the frame before.
    Menu seen;
    seen.heading = "OPTIONS";
    seen.lines = {"UP  W",        "DOWN  DOWN", "LEFT  LEFT",     "RIGHT  RIGHT", "FIELD  SPACE",
                  "START  RETURN", "PAUSE  P",   "QUIT  ESCAPE",   "MUTE  M",      "FULLSCREEN  F11",
                  "DEFAULT KEYS",  "SCALE FIT",  "FULLSCREEN OFF", "SOUND ON",     "GHOST ON"};
    seen.foot = "ENTER CHANGE   ESCAPE BACK";
    EXPECT_TRUE(frameShows(0, seen)) << "as it opens";
    seen.chosen = 1;
    seen.lines[1] = "DOWN  ?";
    seen.foot = "PRESS A KEY   ESCAPE CANCELS";
    EXPECT_TRUE(frameShows(1, seen)) << "Enter on down's line";
    seen.foot = "W IS ALREADY UP'S KEY";
    EXPECT_TRUE(frameShows(2, seen)) << "W, which the player gave up";
    seen.lines[1] = "DOWN  S, ?";
    seen.foot = "A SECOND KEY, OR ENTER TO KEEP ONE";
    EXPECT_TRUE(frameShows(3, seen)) << "S";
    seen.lines[1] = "DOWN  DOWN";
    seen.foot = "ENTER CHANGE   ESCAPE BACK";
    EXPECT_TRUE(frameShows(4, seen)) << "Escape: the keys as they were";
    EXPECT_EQ("up = w\n", settingsFile()) << "nothing written";
    EXPECT_EQ(Action::down, actionOf(session.front.keys(), SDLK_DOWN));
}

// Keys pressed on the screen follow the settings file's rule and are
// written at once: the file read again gives the frontend's keys.
TEST_F(OptionsScreenTest, KeysPressedAnewAreTheActionsAtOnceAndInTheFileUnderItsRule)
{
    // Parentheses matter here: they ask for that many copies of the key, where braces would list
    // two elements.
    auto down = [](int times) { return std::vector<SDLKey>(times, SDLK_DOWN); };
    auto then = [](std::vector<SDLKey> keys, const std::vector<SDLKey>& more) {
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    struct Case {
        const char* what;
        std::string before;
        std::vector<SDLKey> presses;
        // The file as it was, or lines now in it and lines not.
        bool untouched;
        // Entries of written must be whole lines of the file, while those of notWritten are
        // beginnings, so "field =" rules out a field line with any keys.
        std::vector<std::string> written, notWritten;
        std::vector<std::pair<SDLKey, Action>> keys;
    };
    const Case cases[] = {
        {"two keys", "", {SDLK_RETURN, SDLK_w, SDLK_UP}, false, {"up = w, up"}, {},
         {{SDLK_w, Action::up}, {SDLK_UP, Action::up}}},
        {"Enter keeps one", "", {SDLK_RETURN, SDLK_w, SDLK_RETURN}, false, {"up = w"}, {},
         {{SDLK_w, Action::up}, {SDLK_UP, Action::none}, {SDLK_RETURN, Action::start}}},
        {"the same key again keeps one", "", {SDLK_RETURN, SDLK_w, SDLK_w}, false, {"up = w"}, {},
         {{SDLK_w, Action::up}, {SDLK_UP, Action::none}}},
        {"a key the game gave another action is taken", "", then(down(6), {SDLK_RETURN, SDLK_SPACE, SDLK_RETURN}),
         false, {"pause = space"}, {"field ="}, {{SDLK_SPACE, Action::pause}, {SDLK_p, Action::none}}},
        {"given up again, it goes back to its action", "",
         then(down(6), {SDLK_RETURN, SDLK_SPACE, SDLK_RETURN, SDLK_RETURN, SDLK_q, SDLK_RETURN}), false,
         {"pause = q"}, {"field ="}, {{SDLK_SPACE, Action::field}, {SDLK_q, Action::pause}}},
        {"F11 and M are keys to take, not switches", "", then(down(4), {SDLK_RETURN, SDLK_F11, SDLK_m}), false,
         {"field = f11, m", "mute = no"}, {"mute = yes"},
         {{SDLK_F11, Action::field}, {SDLK_m, Action::field}, {SDLK_SPACE, Action::none}}},
        {"a key the player gave another action is refused", "up = w\n",
         {SDLK_DOWN, SDLK_RETURN, SDLK_w, SDLK_s, SDLK_RETURN}, false, {"up = w", "down = s"}, {},
         {{SDLK_w, Action::up}, {SDLK_s, Action::down}}},
        {"Escape after a key cancels", "", {SDLK_RETURN, SDLK_w, SDLK_ESCAPE}, true, {}, {},
         {{SDLK_UP, Action::up}, {SDLK_w, Action::none}}},
        {"a key without a name is refused", "", {SDLK_RETURN, SDLK_WORLD_0, SDLK_w, SDLK_RETURN}, false,
         {"up = w"}, {}, {{SDLK_w, Action::up}, {SDLK_WORLD_0, Action::none}}},
        {"quit on Q: Escape still goes back", "", then(down(quitLine), {SDLK_RETURN, SDLK_q, SDLK_RETURN}), false,
         {"quit = q"}, {}, {{SDLK_q, Action::quit}, {SDLK_ESCAPE, Action::none}}},
        {"the default keys, and nothing else", "up = w\nquit = q\nmute = yes\nghost = no\n",
         then(down(defaultKeysLine), {SDLK_RETURN}), false, {"mute = yes", "ghost = no"}, {"up =", "quit ="},
         {{SDLK_UP, Action::up}, {SDLK_w, Action::none}, {SDLK_ESCAPE, Action::quit}}},
        // Given to down, Enter still chooses on the screen: here the default keys.
        {"Enter given away still chooses", "",
         then(then({SDLK_DOWN, SDLK_RETURN, SDLK_RETURN, SDLK_RETURN}, down(defaultKeysLine - 1)), {SDLK_RETURN}),
         false, {}, {"down ="}, {{SDLK_RETURN, Action::start}, {SDLK_DOWN, Action::down}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path());
        if (!c.before.empty())
            writeSettingsFile(c.before);
        // The session is closed and opened again so that it reads this case's file and holds no
        // keys from the case before.
        session.close();
        ASSERT_TRUE(session.open());
        // All the presses form one script entry, queued together after frame 0. The screen must
        // handle them in order without drawing a frame between them.
        EXPECT_EQ(Next::title, showToPlayer({c.presses}));
        const std::string file = settingsFile();
        if (c.untouched) {
            EXPECT_EQ(c.before, file);
        }
        // The line break on both sides makes the match exact: "up = w" is not satisfied by "up =
        // w, up".
        for (const std::string& line : c.written)
            EXPECT_NE(std::string::npos, file.find("\n" + line + "\n")) << file;
        for (const std::string& line : c.notWritten)
            EXPECT_EQ(std::string::npos, file.find("\n" + line)) << file;
        for (const auto& [key, action] : c.keys)
            EXPECT_EQ(action, actionOf(session.front.keys(), key)) << keyName(key);
        const Settings read = readSettings(path());
        // Every slot is compared, so the order of an action's two keys has to survive the file as
        // well as the keys themselves.
        for (int a = 0; a < actionCount; ++a)
            for (int k = 0; k < KeyMap::keysPerAction; ++k)
                EXPECT_EQ(session.front.keys().keys[a][k], read.keys.keys[a][k])
                    << "the file gives " << actionName(static_cast<Action>(a)) << " other keys: " << file;
        // A file without a mute line, or no file at all, counts as sound on.
        EXPECT_EQ(file.find("\nmute = yes\n") != std::string::npos, soundMuted()) << "the sound as the file says";
    }
}

TEST_F(OptionsScreenTest, TheScaleReopensTheWindowAndTheSwitchesTakeEffectAllWrittenAtOnce)
{
    ASSERT_TRUE(session.open());
    const std::vector<SDLKey> toScale(scaleLine, SDLK_DOWN);
    // The window follows the script: fit and scale 1 both give 840, the second Right gives 2 × 840
    // = 1680, and two Lefts go back to fit. One more Left wraps round to the largest scale, 4 ×
    // 840 = 3360. Two Downs then reach the sound line, where Enter mutes, and one more reaches the
    // ghost line, where Right turns it off.
    EXPECT_EQ(Next::title, showToPlayer({toScale, {SDLK_RIGHT}, {SDLK_RIGHT}, {SDLK_LEFT, SDLK_LEFT},
                                         {SDLK_LEFT}, {SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, {SDLK_DOWN, SDLK_RIGHT}}));
    // On a desktop the dummy driver does not measure, every whole scale fits.
    const std::vector<int> widths = {840, 840, 840, 1680, 840, 3360, 3360, 3360};
    // More frames than these are kept, as the Escapes that leave the screen come after the script.
    ASSERT_LE(widths.size(), Player::windowWidths.size());
    for (size_t frame = 0; frame < widths.size(); ++frame)
        EXPECT_EQ(widths[frame], Player::windowWidths[frame]) << "frame " << frame;
    EXPECT_EQ(840, screen->w) << "the game still draws its own frame";
    const std::string file = settingsFile();
    EXPECT_NE(std::string::npos, file.find("\nscale = 4\n")) << file;
    EXPECT_NE(std::string::npos, file.find("\nmute = yes\n")) << file;
    EXPECT_NE(std::string::npos, file.find("\nghost = no\n")) << file;
    EXPECT_TRUE(soundMuted());
    EXPECT_FALSE(session.front.ghostShown());
}

TEST(OptionsScales, EachDesktopIsOfferedTheFitAndTheScalesWhoseWindowFitsIt)
{
    struct Case {
        const char* desktop;
        int width, height;
        // The scale now in the settings, where 0 means fit.
        double chosen;
        std::vector<double> scales;
    };
    // A chosen fraction takes its place in order among the whole scales, but only a scale that
    // fits is offered: 1 is dropped at 1366 × 768 and 2 at 2560 × 1440. There twice the width,
    // 1680, would fit, so it is the height that decides. A desktop of 0 × 0 is one whose size is
    // not known and limits nothing.
    const Case cases[] = {
        {"Steam Deck", 1280, 800, 0, {0}},
        {"common laptop, the frame's own size chosen where it does not fit", 1366, 768, 1, {0}},
        {"full HD", 1920, 1080, 0, {0, 1}},
        {"full HD, a fraction chosen", 1920, 1080, 0.75, {0, 0.75, 1}},
        {"QHD, too short for twice", 2560, 1440, 2, {0, 1}},
        {"4K", 3840, 2160, 0, {0, 1, 2}},
        {"4K, a fraction chosen", 3840, 2160, 1.5, {0, 1, 1.5, 2}},
        {"5K", 5120, 2880, 0, {0, 1, 2, 3}},
        {"8K, four times at most", 7680, 4320, 0, {0, 1, 2, 3, 4}},
        {"unknown", 0, 0, 0, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.scales, scaleChoices(c.width, c.height, c.chosen)) << c.desktop;
}

// The widest line the screen can write: the action with the widest name,
// chosen, with the two widest keys; and the widest refusal, which names that
// action and the widest key. Neither comes within 20 pixels of the sides.
TEST_F(OptionsScreenTest, ItsWidestLinesKeepClearOfTheFramesSides)
{
    ASSERT_TRUE(session.open());
    // Measures the text in capitals, as the screen writes it. The cast to unsigned char is needed
    // because toupper is undefined for negative values.
    auto width = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        int w = 0, h = 0;
        TTF_SizeText(font, text.c_str(), &w, &h);
        return w;
    };
    SDLKey widest[2] = {SDLK_UNKNOWN, SDLK_UNKNOWN};
    // Starts at 1 because 0 is SDLK_UNKNOWN, which marks a place in widest as still empty.
    for (int k = 1; k < SDLK_LAST; ++k) {
        const SDLKey key = static_cast<SDLKey>(k);
        SDLKey named;
        // Only keys whose name reads back as the same key can stand in the settings file. Escape
        // is passed over because it cancels when a key is asked for.
        if (key == SDLK_ESCAPE || !keyNamed(keyName(key), named) || named != key)
            continue;
        if (widest[0] == SDLK_UNKNOWN || width(keyName(key)) > width(keyName(widest[0]))) {
            // The former widest becomes the second. With widths 30, 50 and 40 in turn, the pair
            // goes from 30 alone to 50 and 30, then to 50 and 40.
            widest[1] = widest[0];
            widest[0] = key;
        } else if (widest[1] == SDLK_UNKNOWN || width(keyName(key)) > width(keyName(widest[1]))) {
            widest[1] = key;
        }
    }
    int holder = 0;
    for (int a = 1; a < actionCount; ++a)
        if (width(actionName(static_cast<Action>(a))) > width(actionName(static_cast<Action>(holder))))
            holder = a;
    const std::string name = actionName(static_cast<Action>(holder));
    // The keys come from the file, not from presses, so they count as the player's own and the
    // screen will refuse them to another action.
    writeSettingsFile(name + " = " + keyName(widest[0]) + ", " + keyName(widest[1]) + "\n");
    session.close();
    ASSERT_TRUE(session.open());
    // Down to the holder's line, then the keys of another action pressed anew.
    const int other = holder == 0 ? 1 : 0;
    std::vector<SDLKey> toHolder(holder, SDLK_DOWN);
    std::vector<SDLKey> toOther(holder > other ? holder - other : other - holder,
                                holder > other ? SDLK_UP : SDLK_DOWN);
    toOther.push_back(SDLK_RETURN);
    // Frame 1 shows the holder's line chosen, frame 2 asks for a key, and frame 3 shows the
    // refusal at the foot.
    EXPECT_EQ(Next::title, showToPlayer({toHolder, toOther, {widest[0]}}));
    ASSERT_GE(Player::frames.size(), 4u);
    // The menu lies on the title picture, so the bare picture is what the edges of a frame must
    // still show. Any sampled pixel that differs counts as writing within 20 pixels of a side.
    drawSurface(0, 0, titlescreen, screen);
    for (size_t frame : {size_t(1), size_t(3)}) {
        int written = 0;
        for (int y = 0; y < screenHeight; ++y)
            for (int x : {0, 5, 10, 15, 19, 820, 825, 830, 835, 839})
                written += pixelAt(Player::frames[frame], x, y) != pixelAt(screen, x, y);
        EXPECT_EQ(0, written) << "frame " << frame << ": " << name << " " << keyName(widest[0]) << ", "
                              << keyName(widest[1]);
    }
    // Had the key been taken instead of refused, it would now belong to the other action and frame
    // 3 would not have shown the refusal.
    EXPECT_EQ(Action(holder), actionOf(session.front.keys(), widest[0])) << "refused";
}

}
