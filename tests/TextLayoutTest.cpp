#include "Support.h"

#include "app/Menu.h"
#include "app/Names.h"
#include "app/RecordsScreen.h"
#include "app/Scoreboard.h"
#include "app/TitleKeys.h"
#include "window/Keyboard.h"
#include "window/Screens.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// What a screen's texts add to its frame: the screen is drawn twice, the
// second time with the font put away, which skips every text, and the
// pixels that differ are the texts'.
std::vector<bool> textOf(const std::function<void()>& drawScreen)
{
    drawScreen();
    SDL_Surface* written = newScreenSurface();
    SDL_BlitSurface(screen, nullptr, written, nullptr);
    TTF_Font* kept = font;
    font = nullptr;
    drawScreen();
    font = kept;
    std::vector<bool> text(screenWidth * screenHeight);
    for (int y = 0; y < screenHeight; ++y)
        for (int x = 0; x < screenWidth; ++x)
            text[y * screenWidth + x] = pixelAt(written, x, y) != pixelAt(screen, x, y);
    SDL_FreeSurface(written);
    return text;
}

// A run of rows that hold text, with empty rows above and below it: a line
// of text, or lines that touch.
struct TextRows {
    int top, bottom;
};

std::vector<TextRows> textRows(const std::vector<bool>& text)
{
    std::vector<TextRows> rows;
    bool inRun = false;
    for (int y = 0; y < screenHeight; ++y) {
        bool any = false;
        for (int x = 0; x < screenWidth && !any; ++x)
            any = text[y * screenWidth + x];
        if (any && !inRun)
            rows.push_back({y, y});
        if (any)
            rows.back().bottom = y;
        inRun = any;
    }
    return rows;
}

// Text pixels on the frame's outermost rows and columns, where a text would be cut.
int textOnTheEdge(const std::vector<bool>& text)
{
    int count = 0;
    for (int i = 0; i < screenWidth; ++i)
        count += text[i] + text[(screenHeight - 1) * screenWidth + i] + text[i * screenWidth] +
                 text[i * screenWidth + screenWidth - 1];
    return count;
}

std::string listed(const std::vector<TextRows>& rows)
{
    std::string list;
    for (const TextRows& r : rows)
        list += (list.empty() ? "" : ", ") + std::to_string(r.top) + "-" + std::to_string(r.bottom);
    return list;
}

// Runs passes of the loop, a key pressed before the first.
void play(Game& game, int passes, SDLKey key = SDLK_UNKNOWN)
{
    if (key != SDLK_UNKNOWN)
        pushKeyEvent(key);
    for (int i = 0; i < passes; ++i)
        runPass(game);
}

// A player's records with the day's best, so that the title shows its best
// time and its daily run under the last line.
RecordBook dailyBest()
{
    Record r;
    r.file = "run.zzr";
    r.time = 215999;
    r.date = "2026-12-16";
    r.daily = "2026-12-16";
    RecordBook book;
    book.records.push_back(r);
    return book;
}

void drawTitleAsTheProgramDoes(Game& game, bool pad)
{
    drawTitleScreen(game);
    Scoreboard scores;
    scores.open(dailyBest(), "2026-12-16");
    scores.draw(game, RunTally());
    drawTitleKeys(game, pad);
}

// The options screen at its fullest: every line it lists, the widest keys
// and the chosen line marked, and its widest foot.
Menu fullOptions()
{
    Menu menu;
    menu.heading = "OPTIONS";
    menu.lines = {"UP",   "DOWN",       "LEFT",         "RIGHT",      "FIELD", "START", "PAUSE", "QUIT",
                  "MUTE", "FULLSCREEN", "DEFAULT KEYS", "FULLSCREEN", "SOUND", "GHOST", "BOARD", "NAME", "SCALE"};
    menu.values = {"UP, W",   "PAGE DOWN, [2]",            "LEFT, A", "RIGHT, D", "SPACE, ;", "RETURN, ENTER",
                   "P, PAUSE", "ESCAPE", "M", "PRINT SCREEN, SCROLL LOCK", "", "OFF", "ON", "ON",
                   "WWWWWWWWWWWWWWWWWWWW.", "MMMMMMMMMMMMMMMMMMMMM?", "1.5\xd7"};
    menu.chosen = 9;
    menu.foot = "A SECOND KEY, OR ENTER TO KEEP ONE";
    return menu;
}

// The records screen of a day with a full list, and the widest foot it writes.
Menu fullRecords()
{
    Menu menu;
    menu.heading = "DAILY RUN 2026-12-16";
    for (int rank = 1; rank <= recordsListed; ++rank)
        menu.lines.push_back(std::to_string(rank) + "  59:59.99  2026-12-16  DAILY");
    menu.chosen = recordsListed - 1;
    menu.foot = "LEFT/RIGHT DAILY   ENTER WATCH   ESCAPE BACK";
    return menu;
}

// The board's list at its fullest: ten runs with the widest names shown and
// times, kept from an earlier day, and a replay on its way.
Menu fullWorld()
{
    WorldList list;
    list.state = WorldList::kept;
    list.keptFrom = "2026-12-16";
    list.problem = "THE BOARD TOOK TOO LONG TO ANSWER";
    for (int rank = 1; rank <= worldListed; ++rank) {
        WorldRun run;
        run.rank = rank;
        run.name = std::string(nameLimit, 'W');
        run.time = 215999;
        run.day = "2026-12-16";
        list.runs.push_back(run);
    }
    Menu menu = worldMenu(list, true, "2026-12-16", "THE BOARD NO LONGER HAS THIS RUN");
    menu.chosen = worldListed - 1;
    return menu;
}

struct Screen {
    const char* name;
    // The lines it writes, each on rows of its own.
    int lines;
    // Brings a new game to the screen.
    std::function<void(Game&)> reach;
    // Draws the screen as the program does.
    std::function<void(Game&)> draw;
};

using TextLayout = GameTest;

// Every screen that writes lines, with the real font: each line stands
// apart from the next by at least one empty row, and no text touches the
// frame's edge, where it would be cut.
TEST_F(TextLayout, NoTwoLinesOfAScreenTouchAndNoneIsCutByTheEdge)
{
    const Screen screens[] = {
        {"title", 14, [](Game& g) { play(g, 17); }, [](Game& g) { drawTitleAsTheProgramDoes(g, false); }},
        {"title with a pad", 14, [](Game& g) { play(g, 17); }, [](Game& g) { drawTitleAsTheProgramDoes(g, true); }},
        {"pause", 1,
         [](Game& g) {
             play(g, 1, SDLK_RETURN);
             play(g, 2, SDLK_p);
         },
         [](Game& g) { drawScreens(g); }},
        {"ending", 3,
         [](Game& g) {
             play(g, 1, SDLK_RETURN);
             g.player.collected = fullCharge;
             play(g, 300);
         },
         [](Game& g) {
             drawScreens(g);
             RunTally tally;
             tally.mission = {g.frameCount - 300, 215999};
             Scoreboard scores;
             scores.open(RecordBook(), "");
             scores.draw(g, tally);
         }},
        {"options", 2 + menuColumnsLineLimit, [](Game&) {}, [](Game& g) { drawMenu(fullOptions(), g); }},
        {"records", 2 + recordsListed, [](Game&) {}, [](Game& g) { drawMenu(fullRecords(), g); }},
        {"world", 5 + worldListed, [](Game&) {}, [](Game& g) { drawMenu(fullWorld(), g); }},
    };
    for (const Screen& s : screens) {
        Game game(1);
        giveFirstRock(game);
        s.reach(game);
        const std::vector<bool> text = textOf([&] {
            Game shown = game;
            s.draw(shown);
        });
        const std::vector<TextRows> rows = textRows(text);
        EXPECT_EQ(s.lines, static_cast<int>(rows.size())) << s.name << ": text on rows " << listed(rows);
        EXPECT_EQ(0, textOnTheEdge(text)) << s.name;
        std::printf("%s: text on rows %s", s.name, listed(rows).c_str());
        if (rows.size() > 1) {
            int narrowest = screenHeight;
            for (size_t i = 1; i < rows.size(); ++i)
                narrowest = std::min(narrowest, rows[i].top - rows[i - 1].bottom - 1);
            std::string key = std::string(s.name) + "_narrowest_gap";
            std::replace(key.begin(), key.end(), ' ', '_');
            RecordProperty(key, narrowest);
            std::printf("; the narrowest gap between lines %d empty rows", narrowest);
        }
        std::printf("\n");
    }
}


// The title's line of keys read by a tap, as the browser hands one to the
// game: a tap anywhere on a word's drawn pixels, or under it to the screen's
// foot, opens that word's screen; a tap above the line, or any event but a
// tap, opens none; with a pad plugged in, the line names the pad's list,
// which a tap on it opens.
TEST_F(TextLayout, ATapOnAWordOfTheTitlesLineOfKeysOpensItsScreen)
{
    Game game(1);
    const std::vector<bool> text = textOf([&] {
        SDL_FillRect(screen, nullptr, 0);
        drawTitleKeys(game, false);
    });
    const std::vector<TextRows> rows = textRows(text);
    ASSERT_EQ(1u, rows.size()) << listed(rows);
    const TextRows line = rows[0];

    // The words' columns: runs of columns with text, apart by more than the
    // one space between a key's letter and its screen's name.
    int twoSpaces = 0;
    TTF_SizeText(font, "  ", &twoSpaces, nullptr);
    struct Columns {
        int left, right;
    };
    std::vector<Columns> words;
    int empty = screenWidth;
    for (int x = 0; x < screenWidth; ++x) {
        bool any = false;
        for (int y = line.top; y <= line.bottom && !any; ++y)
            any = text[y * screenWidth + x];
        if (any && empty > twoSpaces)
            words.push_back({x, x});
        if (any)
            words.back().right = x;
        empty = any ? 0 : empty + 1;
    }
    const Next named[] = {Next::daily, Next::records, Next::watch, Next::options};
    ASSERT_EQ(4u, words.size());
    for (int w = 0; w < 4; ++w)
        for (int x : {words[w].left, (words[w].left + words[w].right) / 2, words[w].right})
            for (int y : {line.top, line.bottom, screenHeight - 1})
                EXPECT_EQ(named[w], titleTapScreen(titleTapEvent(x, y), false))
                    << "word " << w << " at " << x << ", " << y;

    struct OtherTap {
        const char* where;
        SDL_Event event;
        bool pad;
        Next opens;
    };
    const OtherTap others[] = {
        {"the screen's left edge", titleTapEvent(0, line.top), false, Next::daily},
        {"the screen's right edge", titleTapEvent(screenWidth - 1, line.top), false, Next::options},
        {"just above the reach", titleTapEvent(screenWidth / 2, titleKeyLineY - titleTapReach - 1), false, Next::title},
        {"the title's middle", titleTapEvent(screenWidth / 2, screenHeight / 2), false, Next::title},
        {"past the screen's foot", titleTapEvent(screenWidth / 2, screenHeight), false, Next::title},
        {"a key, not a tap", keyEvent(SDLK_d, true), false, Next::title},
        {"the pad's line", titleTapEvent(words[0].left, line.top), true, Next::screens},
        {"above the pad's line", titleTapEvent(words[0].left, screenHeight / 2), true, Next::title},
    };
    for (const OtherTap& m : others)
        EXPECT_EQ(m.opens, titleTapScreen(m.event, m.pad)) << m.where;
}

}
