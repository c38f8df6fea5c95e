/*
 * Runs two menus that lead on to other screens. showWatchList stays in charge while its choices
 * play: each returns to it, and it leaves only for the title, the end or a failure. showScreenList
 * hands back its choice at once and lets the caller go there. Both work through the waiting
 * presses before drawing each frame.
 */
#include "app/WatchScreen.h"

#include "app/Menu.h"
#include "app/Play.h"
#include "app/RecordsScreen.h"
#include "app/Watch.h"

#include <sys/stat.h>

namespace {

bool fileExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A screen of lines each leading somewhere: where the chosen one leads, or
// back, or the end.
struct Choice {
    const char* line;
    Next leads;
};

}

Next showWatchList(Session& session)
{
    enum { demo, last, records };
    // The menu is built anew on each return, because a last run may have appeared in the folder
    // meanwhile.
    for (;;) {
        const std::string lastRun = session.folder.empty() ? "" : session.folder + "/last.zzr";
        Menu menu;
        menu.heading = "WATCH";
        menu.foot = menuFoot({"ENTER WATCH", menuBackKey});
        // Runs beside menu.lines, one entry for each line. Without a last run the second line is
        // YOUR RECORDS, so the line's index alone would not tell what was chosen.
        std::vector<int> leads;
        menu.lines.push_back("THE DEMO");
        leads.push_back(demo);
        if (fileExists(lastRun)) {
            menu.lines.push_back("YOUR LAST RUN");
            leads.push_back(last);
        }
        menu.lines.push_back("YOUR RECORDS");
        leads.push_back(records);
        session.front.settlePad();
        int chosen = -1;
        while (chosen < 0) {
            // Reading stops at a choice, so presses after it are not taken by this menu. The menu
            // gets each press first, and only one that did not move it can choose.
            for (MenuPress press; chosen < 0 && (press = session.front.menuPress()).kind != MenuPress::none;) {
                if (press.kind == MenuPress::close)
                    return Next::quit;
                if (press.kind == MenuPress::back)
                    return Next::title;
                if (!menu.move(press) && press.kind == MenuPress::choose)
                    chosen = leads[menu.chosen];
            }
            drawMenu(menu, session.pulse);
            if (!session.showFrame())
                return Next::failed;
        }
        Next next = Next::watch;
        if (chosen == demo) {
            next = playRun(session, true);
            // The demo ends by asking for the title, which here means back to this list. The other
            // two choices are given Next::watch as their way back.
            if (next == Next::title)
                next = Next::watch;
        } else if (chosen == last) {
            next = watchFile(session, lastRun, Next::watch);
        } else {
            next = showRecords(session, Next::watch);
        }
        if (next != Next::watch)
            return next;
    }
}

Next showScreenList(Session& session)
{
    static const Choice choices[] = {
        {"DAILY RUN", Next::daily},
        {"RECORDS", Next::records},
        {"WATCH", Next::watch},
        {"OPTIONS", Next::options},
    };
    Menu menu;
    menu.heading = "ZOZEROZ 1";
    menu.foot = menuFoot({"A CHOOSE", "BACK TITLE"});
    // The lines are added in the table's order with none left out, so menu.chosen is also the
    // index into choices.
    for (const Choice& c : choices)
        menu.lines.push_back(c.line);
    session.front.settlePad();
    for (;;) {
        for (MenuPress press; (press = session.front.menuPress()).kind != MenuPress::none;) {
            if (press.kind == MenuPress::close)
                return Next::quit;
            if (press.kind == MenuPress::back)
                return Next::title;
            if (!menu.move(press) && press.kind == MenuPress::choose)
                return choices[menu.chosen].leads;
        }
        drawMenu(menu, session.pulse);
        if (!session.showFrame())
            return Next::failed;
    }
}
