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
    // A board is an address of the web in plain ASCII, and a name short, without control characters.
    const std::string& board = settings.board;
    if (!board.empty() && ((board.rfind("http://", 0) != 0 && board.rfind("https://", 0) != 0) || !printable(board) ||
                           board.find_first_of(" ?#@") != std::string::npos))
        broken("the board is an http or https address", board);
    for (char c : settings.name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            broken("a name holds no control character", settings.name);
    expectLines(said, "zozeroz: warning: /home/player/.config/zozeroz/settings.ini, line ");
    return 0;
}
