#include "app/RecordsScreen.h"

#include "app/Ghost.h"
#include "app/Menu.h"
#include "app/Scoreboard.h"
#include "app/Names.h"
#include "app/Watch.h"
#include "core/Clock.h"
#include "core/Report.h"
#include "replay/Daily.h"
#include "replay/Records.h"

#include <optional>

namespace {

// A chosen record raced: the next run is played on its seed with its
// replay as the ghost, labelled with its time. False where its file cannot
// be read.
bool raceRecord(Session& session, const Record& record)
{
    RaceSetup race;
    race.seed = record.seed;
    race.label = missionTime(record.time);
    if (!readReplayBytes(session.folder + "/" + record.file, race.replay))
        return false;
    session.race = race;
    return true;
}

// R races the chosen run.
bool raceKey(const MenuPress& press)
{
    return press.kind == MenuPress::other && press.key == SDLK_r;
}

// The foot of a list: how to go to the next list, and with a run listed, how
// to watch it and race it, written close to fit the screen.
std::string listFoot(const char* more, bool runs)
{
    if (!runs)
        return menuFoot({more, menuBackKey});
    return menuFoot({more, "ENTER WATCH", "R RACE", menuBackKeyShort}, "  ");
}

// A record as the screen lists it: "1  8:47.17  2026-12-16  DAILY".
std::string recordLine(int rank, const Record& record)
{
    // The rank counts from 1, while the caller's index counts from 0.
    return std::to_string(rank) + "  " + missionTime(record.time) + "  " + record.date +
           (record.daily.empty() ? "" : "  DAILY");
}

// A run of the board as the screen lists it: "1  SOMEONE  8:47.17  2026-12-16",
// its name cut to fit the line.
std::string worldLine(const WorldRun& run)
{
    return std::to_string(run.rank) + "  " + shownName(run.name, worldNameShown) + "  " + missionTime(run.time) + "  " +
           run.day;
}

// The screen's lists, in the order Left and Right go through them: the
// player's own, then, with a board, the world's.
enum class Page { yours, daily, world, worldDaily };

Page nextPage(Page page, bool right, bool board)
{
    const int count = board ? 4 : 2;
    return static_cast<Page>((static_cast<int>(page) + (right ? 1 : count - 1)) % count);
}

}

Menu worldMenu(const WorldList& list, bool daily, const std::string& today, const std::string& note)
{
    Menu menu;
    menu.heading = daily ? "WORLD DAILY " + today : "WORLD";
    menu.foot = listFoot("LEFT/RIGHT MORE", !list.runs.empty());
    for (const WorldRun& run : list.runs)
        menu.lines.push_back(worldLine(run));
    menu.chosen = list.runs.empty() ? -1 : 0;
    // What the list is, under it: on its way, kept from an earlier day, or why there is none.
    if (list.state == WorldList::loading)
        menu.lines.push_back("LOADING");
    else if (list.state == WorldList::kept)
        menu.lines.insert(menu.lines.end(), {"KEPT FROM " + shownName(list.keptFrom, 10), list.problem});
    else if (list.state == WorldList::failed)
        menu.lines.push_back(list.problem);
    else if (list.runs.empty())
        menu.lines.push_back(daily ? "NONE ON THE BOARD TODAY YET" : "NONE ON THE BOARD YET");
    if (!note.empty())
        menu.lines.push_back(note);
    return menu;
}

Menu recordsMenu(const std::vector<Record>& listed, bool daily, const std::string& today, bool world)
{
    Menu menu;
    menu.heading = daily ? "DAILY RUN " + today : "YOUR RECORDS";
    // Left and Right switch to the other list, and a list with a record in
    // it has one to watch and race.
    menu.foot = listFoot(world ? "LEFT/RIGHT MORE" : daily ? "LEFT/RIGHT ALL" : "LEFT/RIGHT DAILY", !listed.empty());
    for (size_t i = 0; i < listed.size(); ++i)
        menu.lines.push_back(recordLine(static_cast<int>(i) + 1, listed[i]));
    menu.chosen = listed.empty() ? -1 : 0;
    if (listed.empty())
        menu.lines.push_back(daily ? "NONE TODAY YET" : "NONE YET: COMPLETE A MISSION");
    return menu;
}

Next showRecords(Session& session, Next back)
{
    const RecordBook book = readRecords(session.folder);
    // What waits to go to the board goes now.
    session.submissions.sendWaiting();
    World& world = session.world;
    const bool board = world.set();
    std::string today = utcDay(clockNow());
    Page page = Page::yours;
    std::vector<Record> listed;
    // The world's run whose replay is on its way, to be watched or raced once it comes.
    std::optional<WorldRun> fetching;
    bool racing = false;
    std::string note;
    Menu menu;
    // The lines that can be chosen: the records, or the board's runs.
    int choices = 0;
    auto list = [&] {
        const int chosen = menu.chosen;
        if (page == Page::world || page == Page::worldDaily) {
            const WorldList& shown = world.list(page == Page::worldDaily);
            menu = worldMenu(shown, page == Page::worldDaily, today, note);
            choices = static_cast<int>(shown.runs.size());
        } else {
            listed = fastestRecords(book, page == Page::daily ? today : "");
            menu = recordsMenu(listed, page == Page::daily, today, board);
            choices = static_cast<int>(listed.size());
        }
        menu.chosen = choices == 0 ? -1 : chosen < 0 ? 0 : chosen < choices ? chosen : choices - 1;
    };
    list();
    session.front.settlePad();
    for (;;) {
        world.update();
        const bool worldPage = page == Page::world || page == Page::worldDaily;
        if (fetching && world.replayState() != World::Fetched::loading) {
            const WorldRun run = *fetching;
            fetching.reset();
            Replay replay;
            std::string error;
            if (world.replayState() == World::Fetched::failed) {
                note = world.replayProblem();
            } else if (!readReplay(world.replay(), replay, error)) {
                reportError("the board's run %lld is not a replay this game can read: %s", run.id, error.c_str());
                note = "THE BOARD'S RUN CANNOT BE READ";
            } else if (racing) {
                // Its ghost flies under the name it went under.
                session.race = RaceSetup{run.seed, world.replay(), run.name};
                world.forgetReplay();
                return Next::race;
            } else {
                const Next next = watchGiven(session, replay, std::to_string(run.rank) + " " + run.name, Next::records);
                if (next != Next::records)
                    return next;
                session.front.settlePad();
                note.clear();
            }
            world.forgetReplay();
        }
        for (MenuPress press; (press = session.front.menuPress()).kind != MenuPress::none;) {
            if (press.kind == MenuPress::close)
                return Next::quit;
            if (press.kind == MenuPress::back)
                return back;
            if (press.kind == MenuPress::left || press.kind == MenuPress::right) {
                page = nextPage(page, press.kind == MenuPress::right, board);
                menu.chosen = 0;
                note.clear();
                today = utcDay(clockNow());
                if (page == Page::world || page == Page::worldDaily)
                    world.fetchList(page == Page::worldDaily, today, clockNowMilliseconds());
            } else if (choices > 0 && (press.kind == MenuPress::up || press.kind == MenuPress::down)) {
                // Round the runs alone, not the lines that say how the list stands.
                menu.chosen = (menu.chosen + (press.kind == MenuPress::up ? choices - 1 : 1)) % choices;
            } else if (choices == 0 || (press.kind != MenuPress::choose && !raceKey(press))) {
            } else if (worldPage) {
                // A run of the board's is watched or raced once its replay has come.
                fetching = world.list(page == Page::worldDaily).runs[menu.chosen];
                racing = raceKey(press);
                world.fetchReplay(fetching->id);
                note = "LOADING THE RUN";
            } else if (raceKey(press)) {
                if (raceRecord(session, listed[menu.chosen]))
                    return Next::race;
            } else {
                const Next next = watchFile(session, session.folder + "/" + listed[menu.chosen].file, Next::records);
                if (next != Next::records)
                    return next;
                session.front.settlePad();
            }
        }
        // The world's lists change as their answers come.
        list();
        drawMenu(menu, session.pulse);
        if (!session.showFrame())
            return Next::failed;
    }
}
