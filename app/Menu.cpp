#include "app/Menu.h"

#include "window/Media.h"
#include "window/Screens.h"

bool Menu::move(const MenuPress& press)
{
    const int count = static_cast<int>(lines.size());
    if (count == 0 || (press.kind != MenuPress::up && press.kind != MenuPress::down))
        return false;
    chosen = (chosen + (press.kind == MenuPress::up ? count - 1 : 1)) % count;
    return true;
}

void drawMenu(const Menu& menu, const Game& pulse)
{
    drawSurface(0, 0, titlescreen, screen);
    drawScreenLine(menu.heading.c_str(), menuHeadingY, pulse);
    const int shown = static_cast<int>(menu.lines.size()) < menuLineLimit ? static_cast<int>(menu.lines.size()) : menuLineLimit;
    for (int i = 0; i < shown; ++i) {
        const std::string& line = menu.lines[i];
        const std::string text = i == menu.chosen ? "> " + line + " <" : line;
        drawScreenLine(text.c_str(), menuFirstLineY + i * menuLineSpacing, pulse);
    }
    if (!menu.foot.empty())
        drawScreenLine(menu.foot.c_str(), menuFootY, pulse);
}
