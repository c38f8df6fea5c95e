#include "app/OptionsScreen.h"

#include "app/Menu.h"

Next showOptions(Session& session)
{
    Menu menu;
    menu.heading = "OPTIONS";
    session.front.settlePad();
    for (;;) {
        for (MenuPress press; (press = session.front.menuPress()).kind != MenuPress::none;) {
            if (press.kind == MenuPress::close)
                return Next::quit;
            if (press.kind == MenuPress::back)
                return Next::title;
        }
        drawMenu(menu, session.pulse);
        if (!session.showFrame())
            return Next::failed;
    }
}
