/*
 * Turns a desktop or screen size and a scale into a Presentation, by arithmetic alone: nothing
 * here keeps state or opens a window. A scale of 0 stands for fitting the desktop throughout, and
 * readScale gives it for "fit". fitWindow makes the window and fitsDesktop judges it; scaleChoices
 * runs both on each candidate, so the scales it offers follow the same margin.
 */
#include "app/Fit.h"

#include "core/Constants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

Presentation square(int size)
{
    const Uint16 side = static_cast<Uint16>(size);
    return {size, size, {0, 0, side, side}};
}

}

Presentation fitWindow(int desktopWidth, int desktopHeight, double scale)
{
    if (scale > 0)
        return square(static_cast<int>(std::lround(screenWidth * std::clamp(scale, smallestScale, largestScale))));
    if (desktopWidth <= 0 || desktopHeight <= 0)
        return square(screenWidth);
    // The margin comes off the height alone. A 1920 by 1080 desktop leaves 1020, one whole
    // multiple of 840; a 3840 by 2160 one leaves 2100, so two, a window of 1680.
    const int room = std::min(desktopWidth, desktopHeight - desktopMargin);
    const int multiple = std::min(room / screenWidth, static_cast<int>(largestScale));
    if (multiple >= 1)
        return square(screenWidth * multiple);
    // Reached when room is under one frame: 1366 by 768 gives 708. The lower bound of 420 also
    // covers a desktop shorter than the margin, where room is negative.
    return square(std::max(room, static_cast<int>(screenWidth * smallestScale)));
}

bool fitsDesktop(const Presentation& window, int desktopWidth, int desktopHeight)
{
    if (desktopWidth <= 0 || desktopHeight <= 0)
        return true;
    return window.width <= desktopWidth && window.height <= desktopHeight - desktopMargin;
}

std::vector<double> scaleChoices(int desktopWidth, int desktopHeight, double chosen)
{
    std::vector<double> scales = {0};
    for (int multiple = 1; multiple <= static_cast<int>(largestScale); ++multiple)
        scales.push_back(multiple);
    // A chosen whole multiple is already listed and must not appear twice; 1.5 is added and sorted
    // between 1 and 2.
    if (chosen > 0 && std::find(scales.begin(), scales.end(), chosen) == scales.end())
        scales.push_back(chosen);
    std::sort(scales.begin(), scales.end());
    // The fit, 0, is exempt, so the list is never empty.
    const auto beyond = [&](double scale) {
        return scale > 0 && !fitsDesktop(fitWindow(desktopWidth, desktopHeight, scale), desktopWidth, desktopHeight);
    };
    scales.erase(std::remove_if(scales.begin(), scales.end(), beyond), scales.end());
    return scales;
}

Presentation fitFullscreen(int screenWidthNow, int screenHeightNow)
{
    // The shorter side keeps the frame square: 1920 by 1080 gives 1080, with 420 black on either
    // side.
    const int side = std::min(screenWidthNow, screenHeightNow);
    const SDL_Rect frame = {static_cast<Sint16>((screenWidthNow - side) / 2),
                            static_cast<Sint16>((screenHeightNow - side) / 2), static_cast<Uint16>(side),
                            static_cast<Uint16>(side)};
    return {screenWidthNow, screenHeightNow, frame};
}

bool readScale(const std::string& text, double& scale)
{
    if (text == "fit") {
        scale = 0;
        return true;
    }
    char* end = nullptr;
    const double read = std::strtod(text.c_str(), &end);
    // The range is tested by negation so that "nan", which strtod accepts, is refused too. On
    // failure `scale` keeps its value.
    if (text.empty() || *end != '\0' || !(read >= smallestScale && read <= largestScale))
        return false;
    scale = read;
    return true;
}

bool atGameSize(const Presentation& presentation)
{
    return presentation.width == screenWidth && presentation.height == screenHeight &&
           presentation.frame.w == screenWidth;
}
