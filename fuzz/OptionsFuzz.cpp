// The command line on any words: it either asks for something the game can do,
// with every value in its range, or is refused with one line of printable
// text (and the usage, and status 2).
#include "Said.h"

#include "app/Fit.h"
#include "app/Options.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The words are the input split at its zero bytes, after the program's name.
    std::vector<std::string> words = {"zozeroz"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (size > 0)
        words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);

    const Options options = parseOptions(static_cast<int>(words.size()), argv.data());
    if (options.mode == Options::Wrong) {
        if (options.error.empty() || !printable(options.error))
            broken("a refused command line says why in printable text", options.error);
        return 0;
    }
    if (options.speed < 1 || options.speed > 8)
        broken("the speed is 1 to 8", std::to_string(options.speed));
    if (options.scaleGiven && !(options.scale == 0 || (options.scale >= smallestScale && options.scale <= largestScale)))
        broken("the scale is fit or one a player may ask for", std::to_string(options.scale));
    if ((options.mode == Options::Watch || options.mode == Options::Verify) && options.replayFile.empty())
        broken("a replay to watch or verify is named", "");
    return 0;
}
