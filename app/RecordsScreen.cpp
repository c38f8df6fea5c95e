#include "app/RecordsScreen.h"

#include "app/Ghost.h"
#include "app/Menu.h"
#include "app/Scoreboard.h"
#include "app/Watch.h"
#include "core/Clock.h"
#include "replay/Daily.h"
#include "replay/Records.h"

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

// A record as the screen lists it: "1  8:47.17  2026-12-16  DAILY".
std::string recordLine(int rank, const Record& record)
{
    return std::to_string(rank) + "  " + missionTime(record.time) + "  " + record.date +
           (record.daily.empty() ? "" : "  DAILY");
}

}

Menu recordsMenu(const std::vector<Record>& listed, bool daily, const std::string& today)
{
    Menu menu;
    menu.heading = daily ? "DAILY RUN " + today : "YOUR RECORDS";
    // Left and Right switch to the other list, and a list with a record in
    // it has one to watch and race: four keys, written close to fit the screen.
    std::vector<std::string> keys = {daily ? "LEFT/RIGHT ALL" : "LEFT/RIGHT DAILY"};
    if (listed.empty()) {
        keys.push_back(menuBackKey);
        menu.foot = menuFoot(keys);
    } else {
        keys.insert(keys.end(), {"ENTER WATCH", "R RACE", menuBackKeyShort});
        menu.foot = menuFoot(keys, "  ");
    }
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
    const std::string today = utcDay(clockNow());
    bool daily = false;
    std::vector<Record> listed;
    Menu menu;
    auto list = [&] {
        listed = fastestRecords(book, daily ? today : "");
        menu = recordsMenu(listed, daily, today);
    };
    list();
    session.front.settlePad();
    for (;;) {
        for (MenuPress press; (press = session.front.menuPress()).kind != MenuPress::none;) {
            if (press.kind == MenuPress::close)
                return Next::quit;
            if (press.kind == MenuPress::back)
                return back;
            if (press.kind == MenuPress::left || press.kind == MenuPress::right) {
                daily = !daily;
                list();
            } else if (!listed.empty() && press.kind == MenuPress::other && press.key == SDLK_r) {
                if (raceRecord(session, listed[menu.chosen]))
                    return Next::race;
            } else if (!listed.empty() && !menu.move(press) && press.kind == MenuPress::choose) {
                const Next next = watchFile(session, session.folder + "/" + listed[menu.chosen].file, Next::records);
                if (next != Next::records)
                    return next;
                session.front.settlePad();
            }
        }
        drawMenu(menu, session.pulse);
        if (!session.showFrame())
            return Next::failed;
    }
}
