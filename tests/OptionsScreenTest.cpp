#include "ScreenPlayer.h"

#include "app/Display.h"
#include "app/Menu.h"
#include "app/OptionsScreen.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace {

// The lines of the screen, from the top: the ten actions, then these.
const int quitLine = 7;
const int fullscreenKeysLine = 9;
const int defaultKeysLine = 10;
const int soundLine = 12;
const int ghostLine = 13;
const int boardLine = 14;
const int scaleLine = 16;
const int lineCount = 17;

// The screen as it opens on the game's own keys and settings, the first line
// chosen: each action beside its keys, each setting beside its state.
Menu openingMenu()
{
    Menu menu;
    menu.heading = "OPTIONS";
    menu.lines = {"UP",   "DOWN",       "LEFT",         "RIGHT",      "FIELD", "START", "PAUSE", "QUIT",
                  "MUTE", "FULLSCREEN", "DEFAULT KEYS", "FULLSCREEN", "SOUND", "GHOST", "BOARD", "NAME", "SCALE"};
    menu.values = {"UP", "DOWN", "LEFT", "RIGHT", "SPACE", "RETURN", "P", "ESCAPE",
                   "M",  "F11",  "",     "OFF",   "ON",    "ON",     "NONE",  "NONE", "FIT"};
    menu.foot = "ENTER CHANGE   ESCAPE BACK";
    return menu;
}

// The options screen shown to the player, with its settings file at hand.
class OptionsScreenTest : public ScreenTest {
protected:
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

    Next showToPlayer(const std::vector<std::vector<SDLKey>>& script)
    {
        return ScreenTest::showToPlayer(showOptions, script);
    }
};

TEST_F(OptionsScreenTest, ShowsEachActionsKeysAndAsksForNewOnesAtTheFootRefusingAKeyThePlayerGaveAnother)
{
    writeSettingsFile("up = w\n");
    ASSERT_TRUE(session.open());
    EXPECT_EQ(Next::title, showToPlayer({{SDLK_DOWN, SDLK_RETURN}, {SDLK_w}, {SDLK_s}, {SDLK_ESCAPE}}));
    Menu seen = openingMenu();
    seen.values[0] = "W";
    EXPECT_TRUE(frameShows(0, seen)) << "as it opens";
    seen.chosen = 1;
    seen.values[1] = "?";
    seen.foot = "PRESS A KEY   ESCAPE CANCELS";
    EXPECT_TRUE(frameShows(1, seen)) << "Enter on down's line";
    seen.foot = "W IS ALREADY UP'S KEY";
    EXPECT_TRUE(frameShows(2, seen)) << "W, which the player gave up";
    seen.values[1] = "S, ?";
    seen.foot = "A SECOND KEY, OR ENTER TO KEEP ONE";
    EXPECT_TRUE(frameShows(3, seen)) << "S";
    seen.values[1] = "DOWN";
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
    EXPECT_EQ(Next::title, showToPlayer({toScale, {SDLK_RIGHT}, {SDLK_RIGHT}, {SDLK_LEFT, SDLK_LEFT},
                                         {SDLK_LEFT}, {SDLK_UP, SDLK_UP, SDLK_UP, SDLK_UP, SDLK_RETURN},
                                         {SDLK_DOWN, SDLK_RIGHT}}));
    // On a desktop the dummy driver does not measure, every whole scale fits.
    const std::vector<int> widths = {840, 840, 840, 1680, 840, 3360, 3360, 3360};
    ASSERT_LE(widths.size(), ScreenPlayer::windowWidths.size());
    for (size_t frame = 0; frame < widths.size(); ++frame)
        EXPECT_EQ(widths[frame], ScreenPlayer::windowWidths[frame]) << "frame " << frame;
    EXPECT_EQ(840, screen->w) << "the game still draws its own frame";
    const std::string file = settingsFile();
    EXPECT_NE(std::string::npos, file.find("\nscale = 4\n")) << file;
    EXPECT_NE(std::string::npos, file.find("\nmute = yes\n")) << file;
    EXPECT_NE(std::string::npos, file.find("\nghost = no\n")) << file;
    EXPECT_TRUE(soundMuted());
    EXPECT_FALSE(session.front.ghostShown());
}

// The board of the settings is switched off and on again, its address
// kept; the name is typed on the screen, in the font's capitals, and both
// are written at once.
TEST_F(OptionsScreenTest, TheBoardSwitchesOffAndTheNameIsTypedOnTheScreen)
{
    writeSettingsFile("board = https://board.example.org/zozeroz\n");
    ASSERT_TRUE(session.open());
    const std::vector<SDLKey> toBoard(boardLine, SDLK_DOWN);
    EXPECT_EQ(Next::title,
              showToPlayer({toBoard, {SDLK_RIGHT}, {SDLK_DOWN, SDLK_RETURN}, {SDLK_a, SDLK_d, SDLK_x},
                            {SDLK_BACKSPACE, SDLK_a, SDLK_SPACE, SDLK_1, SDLK_RETURN}, {SDLK_ESCAPE}}));
    Menu seen = openingMenu();
    seen.chosen = boardLine;
    seen.values[boardLine] = "BOARD.EXAMPLE.ORG/ZO.";
    EXPECT_TRUE(frameShows(1, seen)) << "the board's address, without its scheme, cut to fit";
    seen.values[boardLine] = "OFF";
    EXPECT_TRUE(frameShows(2, seen)) << "switched off";
    seen.chosen = boardLine + 1;
    seen.values[boardLine + 1] = "?";
    seen.foot = "TYPE A NAME   ENTER KEEPS IT";
    EXPECT_TRUE(frameShows(3, seen)) << "a name to type";
    seen.values[boardLine + 1] = "ADX?";
    EXPECT_TRUE(frameShows(4, seen)) << "typed in capitals";
    seen.values[boardLine + 1] = "ADA 1";
    seen.foot = "ENTER CHANGE   ESCAPE BACK";
    EXPECT_TRUE(frameShows(5, seen)) << "kept";
    EXPECT_EQ("ADA 1", session.front.chosen().name);
    EXPECT_FALSE(session.front.chosen().online);
    EXPECT_FALSE(session.link->set()) << "a board switched off is asked nothing";
    const std::string file = settingsFile();
    for (const char* line : {"\nboard = https://board.example.org/zozeroz\n", "\nonline = no\n", "\nname = ADA 1\n"})
        EXPECT_NE(std::string::npos, file.find(line)) << file;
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
    auto width = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        int w = 0, h = 0;
        TTF_SizeText(font, text.c_str(), &w, &h);
        return w;
    };
    SDLKey widest[2] = {SDLK_UNKNOWN, SDLK_UNKNOWN};
    for (int k = 1; k < SDLK_LAST; ++k) {
        const SDLKey key = static_cast<SDLKey>(k);
        SDLKey named;
        if (key == SDLK_ESCAPE || !keyNamed(keyName(key), named) || named != key)
            continue;
        if (widest[0] == SDLK_UNKNOWN || width(keyName(key)) > width(keyName(widest[0]))) {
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
    writeSettingsFile(name + " = " + keyName(widest[0]) + ", " + keyName(widest[1]) + "\n");
    session.close();
    ASSERT_TRUE(session.open());
    // Down to the holder's line, then the keys of another action pressed anew.
    const int other = holder == 0 ? 1 : 0;
    std::vector<SDLKey> toHolder(holder, SDLK_DOWN);
    std::vector<SDLKey> toOther(holder > other ? holder - other : other - holder,
                                holder > other ? SDLK_UP : SDLK_DOWN);
    toOther.push_back(SDLK_RETURN);
    EXPECT_EQ(Next::title, showToPlayer({toHolder, toOther, {widest[0]}}));
    ASSERT_GE(ScreenPlayer::frames.size(), 4u);
    drawSurface(0, 0, titlescreen, screen);
    for (size_t frame : {size_t(1), size_t(3)}) {
        int written = 0;
        for (int y = 0; y < screenHeight; ++y)
            for (int x : {0, 5, 10, 15, 19, 820, 825, 830, 835, 839})
                written += pixelAt(ScreenPlayer::frames[frame], x, y) != pixelAt(screen, x, y);
        EXPECT_EQ(0, written) << "frame " << frame << ": " << name << " " << keyName(widest[0]) << ", "
                              << keyName(widest[1]);
    }
    EXPECT_EQ(Action(holder), actionOf(session.front.keys(), widest[0])) << "refused";
}

}

namespace {

// Where the title picture's ship is, from its nose to its flame and from
// wing to wing, as the picture shows it.
const SDL_Rect titleShip = {383, 473, 77, 116};

// The pixels at which the frame shows the screen's text over the title
// picture: where it differs from the picture (drawn on the screen, to be
// read plainly rather than through its run-length encoding).
std::vector<bool> textOver(SDL_Surface* frame)
{
    drawSurface(0, 0, titlescreen, screen);
    std::vector<bool> text(screenWidth * screenHeight);
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
            text[y * screenWidth + x] = pixelAt(frame, x, y) != pixelAt(screen, x, y);
    return text;
}

// A stretch of rows or columns holding text, with none on either side.
struct Stretch {
    int first, last;
};

// The stretches of [from, to) where `has` holds.
std::vector<Stretch> stretches(int from, int to, const std::function<bool(int)>& has)
{
    std::vector<Stretch> found;
    for (int i = from; i < to; ++i)
        if (has(i)) {
            if (found.empty() || found.back().last != i - 1)
                found.push_back({i, i});
            found.back().last = i;
        }
    return found;
}

// Where a text's first letter puts ink, right of where the text is drawn.
int inkOffset(const std::string& text)
{
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    TTF_GlyphMetrics(font, static_cast<Uint16>(static_cast<unsigned char>(text[0])), &minx, &maxx, &miny, &maxy,
                     &advance);
    return minx;
}

// The player gives every action two of the widest keys there are, then goes
// down the screen a line at a time: whichever line is chosen, however wide
// its keys, nothing is written over the title picture's ship.
TEST_F(OptionsScreenTest, NoLineIsWrittenThroughTheTitlePicturesShip)
{
    ASSERT_TRUE(session.open());
    auto width = [](const std::string& name) {
        std::string text = name;
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        int w = 0, h = 0;
        TTF_SizeText(font, text.c_str(), &w, &h);
        return w;
    };
    std::vector<SDLKey> keys;
    for (int k = 1; k < SDLK_LAST; ++k) {
        const SDLKey key = static_cast<SDLKey>(k);
        SDLKey named;
        if (key != SDLK_ESCAPE && keyNamed(keyName(key), named) && named == key)
            keys.push_back(key);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [&](SDLKey a, SDLKey b) { return width(keyName(a)) > width(keyName(b)); });
    std::string file;
    for (int a = 0; a < actionCount; ++a)
        file += std::string(actionName(static_cast<Action>(a))) + " = " + keyName(keys[2 * a]) + ", " +
                keyName(keys[2 * a + 1]) + "\n";
    writeSettingsFile(file);
    session.close();
    ASSERT_TRUE(session.open());
    for (int a = 0; a < actionCount; ++a)
        ASSERT_EQ(keys[2 * a + 1], session.front.keys().keys[a][1]) << file;
    EXPECT_EQ(Next::title, showToPlayer(std::vector<std::vector<SDLKey>>(lineCount, {SDLK_DOWN})));
    ASSERT_GE(ScreenPlayer::frames.size(), static_cast<size_t>(lineCount));
    for (int chosen = 0; chosen < lineCount; ++chosen) {
        const std::vector<bool> text = textOver(ScreenPlayer::frames[chosen]);
        int over = 0;
        for (int y = titleShip.y; y < titleShip.y + titleShip.h; ++y)
            for (int x = titleShip.x; x < titleShip.x + titleShip.w; ++x)
                over += text[y * screenWidth + x];
        EXPECT_EQ(0, over) << "line " << chosen << " chosen, the keys " << file;
    }
}

// Each line is an action's name and its keys, or a setting's and its state,
// apart: the names start at one x, the values at another, right of every
// name. A line is read where it is not the chosen one, which is marked.
TEST_F(OptionsScreenTest, NamesAndTheirKeysOrStatesStandInTwoColumns)
{
    ASSERT_TRUE(session.open());
    EXPECT_EQ(Next::title, showToPlayer({{SDLK_DOWN}}));
    ASSERT_GE(ScreenPlayer::frames.size(), 2u);
    const Menu shown = openingMenu();
    const std::vector<bool> texts[2] = {textOver(ScreenPlayer::frames[0]), textOver(ScreenPlayer::frames[1])};
    const std::vector<Stretch> rows =
        stretches(0, screenHeight, [&](int y) {
            for (int x = 0; x < screenWidth; ++x)
                if (texts[0][y * screenWidth + x])
                    return true;
            return false;
        });
    ASSERT_EQ(static_cast<size_t>(2 + lineCount), rows.size()) << "the heading, the lines and the foot";
    std::vector<int> nameStarts;
    std::vector<std::pair<int, std::string>> valueStarts;
    int widestNameEnd = 0;
    for (int line = 0; line < lineCount; ++line) {
        const std::vector<bool>& text = texts[line == 0 ? 1 : 0];
        const Stretch row = rows[1 + line];
        const std::vector<Stretch> ink = stretches(0, screenWidth, [&](int x) {
            for (int y = row.first; y <= row.last; ++y)
                if (text[y * screenWidth + x])
                    return true;
            return false;
        });
        ASSERT_FALSE(ink.empty()) << shown.lines[line];
        nameStarts.push_back(ink.front().first - inkOffset(shown.lines[line]));
        if (shown.values[line].empty())
            continue;
        // The widest gap of the line is the one between its columns.
        ASSERT_GE(ink.size(), 2u) << shown.lines[line];
        size_t gap = 1;
        for (size_t i = 1; i < ink.size(); ++i)
            if (ink[i].first - ink[i - 1].last > ink[gap].first - ink[gap - 1].last)
                gap = i;
        widestNameEnd = std::max(widestNameEnd, ink[gap - 1].last);
        valueStarts.push_back({ink[gap].first - inkOffset(shown.values[line]), shown.values[line]});
    }
    for (size_t line = 1; line < nameStarts.size(); ++line)
        EXPECT_EQ(nameStarts[0], nameStarts[line]) << "the name of " << shown.lines[line];
    for (const auto& [start, value] : valueStarts)
        EXPECT_EQ(valueStarts[0].first, start) << "the value " << value;
    EXPECT_LT(widestNameEnd, valueStarts[0].first) << "the values stand right of every name";
}

// The scale line names the scale the window is at, whether the command line
// or the settings asked for it, and Right steps on from there.
TEST_F(OptionsScreenTest, TheScaleLineNamesTheScaleTheWindowIsAt)
{
    struct Case {
        const char* what;
        const char* settings;
        const char* commandLine;
        const char* named;
        int width, widthAfterRight;
    };
    const Case cases[] = {
        {"neither", "", nullptr, "FIT", 840, 840},
        {"--scale 0.5", "", "0.5", "0.5\xd7", 420, 840},
        {"the settings' 2", "scale = 2\n", nullptr, "2\xd7", 1680, 2520},
        {"--scale 0.5 over the settings' 2", "scale = 2\n", "0.5", "0.5\xd7", 420, 840},
        {"--scale fit over the settings' 2", "scale = 2\n", "fit", "FIT", 840, 840},
        {"--scale 1.5, a fraction", "", "1.5", "1.5\xd7", 1260, 1680},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path());
        if (c.settings[0])
            writeSettingsFile(c.settings);
        options.scaleGiven = c.commandLine != nullptr;
        options.scale = 0;
        if (c.commandLine) {
            ASSERT_TRUE(readScale(c.commandLine, options.scale));
        }
        session.close();
        ASSERT_TRUE(session.open());
        const std::vector<SDLKey> toScale(scaleLine, SDLK_DOWN);
        EXPECT_EQ(Next::title, showToPlayer({toScale, {SDLK_RIGHT}}));
        Menu seen = openingMenu();
        seen.values[scaleLine] = c.named;
        seen.chosen = scaleLine;
        EXPECT_TRUE(frameShows(1, seen));
        ASSERT_GE(ScreenPlayer::windowWidths.size(), 3u);
        EXPECT_EQ(c.width, ScreenPlayer::windowWidths[1]);
        EXPECT_EQ(c.widthAfterRight, ScreenPlayer::windowWidths[2]);
    }
}

// In the browser the page sizes the game whatever the window's size: the
// screen offers no scale, and Up from the first line goes round to the name.
TEST_F(OptionsScreenTest, WhereTheWindowCannotBeScaledTheScreenOffersNoScale)
{
    windowScales = false;
    ASSERT_TRUE(session.open());
    EXPECT_EQ(Next::title, showToPlayer({{SDLK_UP}, {SDLK_UP, SDLK_UP}, {SDLK_RIGHT}}));
    Menu seen = openingMenu();
    seen.lines.pop_back();
    seen.values.pop_back();
    EXPECT_TRUE(frameShows(0, seen));
    seen.chosen = boardLine + 1;
    EXPECT_TRUE(frameShows(1, seen));
    seen.chosen = ghostLine;
    EXPECT_TRUE(frameShows(2, seen));
    seen.values[ghostLine] = "OFF";
    EXPECT_TRUE(frameShows(3, seen));
    EXPECT_EQ(std::string::npos, settingsFile().find("\nscale = 1\n")) << settingsFile();
}

}
