/*
 * Moves the choice among a menu's lines and draws the menu into the frame: the title picture
 * first, since the text lies over it, then the heading, the lines and the foot. The two meet in
 * the chosen index, which move() changes and drawMenu() reads to place the marks. Whether the menu
 * has any values decides between centred lines and two columns.
 */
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

std::string menuFoot(const std::vector<std::string>& keys, const char* gap)
{
    std::string foot;
    for (const std::string& key : keys)
        foot += (foot.empty() ? "" : gap) + key;
    return foot;
}

void drawMenu(const Menu& menu, const Game& pulse)
{
    drawSurface(0, 0, titlescreen, screen);
    drawScreenLine(menu.heading.c_str(), menuHeadingY, pulse);
    const bool columns = !menu.values.empty();
    const int limit = columns ? menuColumnsLineLimit : menuLineLimit;
    const int shown = static_cast<int>(menu.lines.size()) < limit ? static_cast<int>(menu.lines.size()) : limit;
    for (int i = 0; i < shown; ++i) {
        const std::string& line = menu.lines[i];
        const bool chosen = i == menu.chosen;
        if (!columns) {
            const std::string text = chosen ? "> " + line + " <" : line;
            drawScreenLine(text.c_str(), menuFirstLineY + i * menuLineSpacing, pulse);
            continue;
        }
        // The chosen line's closing mark follows its value, or its name
        // where it has none.
        const int y = menuColumnsFirstLineY + i * menuColumnsLineSpacing;
        // The values may be fewer than the lines; a line past their end is drawn by its name
        // alone.
        const std::string value = i < static_cast<int>(menu.values.size()) ? menu.values[i] : "";
        const std::string closing = chosen ? " <" : "";
        if (chosen)
            drawScreenText(">", menuMarkX, y, pulse);
        drawScreenText((value.empty() ? line + closing : line).c_str(), menuNameX, y, pulse);
        if (!value.empty())
            drawScreenText((value + closing).c_str(), menuValueX, y, pulse);
    }
    if (!menu.foot.empty())
        drawScreenLine(menu.foot.c_str(), menuFootY, pulse);
}
