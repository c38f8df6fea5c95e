// The replay reader and verification, as --verify runs them, on any bytes:
// a file ends in status 0 (verified), 1 (differs from its recording) or 2
// (no replay of this format), with one line of printable text saying so.
#include "Said.h"

#include "replay/Playback.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* in = inputFile(data, size);
    Replay replay;
    std::string said;
    const int status = readReplay(in, replay, said) ? verifyReplay(replay, said) : 2;
    std::fclose(in);
    if (status < 0 || status > 2)
        broken("the status is 0, 1 or 2", std::to_string(status));
    if (said.empty() || said.find('\n') != std::string::npos || !printable(said))
        broken("the verdict is one line of printable text", said);
    return 0;
}
