// The settings reader on any bytes: the game plays on with every setting it
// could read and the default of every one it could not, and says so in whole
// lines of printable text.
#include "Said.h"

#include "app/Fit.h"
#include "app/Settings.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* in = inputFile(data, size);
    Settings settings;
    std::string said;
    {
        CapturedErrors errors;
        settings = readSettings(in, "/home/player/.config/zozeroz/settings.ini");
        said = errors.text();
    }
    std::fclose(in);
    if (!(settings.scale == 0 || (settings.scale >= smallestScale && settings.scale <= largestScale)))
        broken("the scale is fit or one a player may ask for", std::to_string(settings.scale));
    expectLines(said, "zozeroz: warning: /home/player/.config/zozeroz/settings.ini, line ");
    return 0;
}
