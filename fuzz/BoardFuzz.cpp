// The game's readers of a board's answers on any bytes: a list of the
// world's runs, and the board's word on a run sent to it. Whatever the board
// says, what reaches the screen is in the font's characters alone, and a
// list is ten runs at most, each on a day of the calendar.
#include "Said.h"

#include "app/Submissions.h"
#include "app/World.h"
#include "replay/Daily.h"

#include <cstdint>

namespace {

// Only what the font draws: printable ASCII and the times sign.
void drawable(const std::string& text, const char* what)
{
    for (char c : text)
        if (!((c >= 0x20 && c < 0x7f) || static_cast<unsigned char>(c) == 0xd7))
            broken(what, text);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes: the answer's status, a list's where it is 200.
    const long status = 100 + (data[0] << 8 | data[1]) % 500;
    const std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (status == 200) {
        std::vector<WorldRun> runs;
        if (readWorldList(body, runs)) {
            if (runs.size() > static_cast<size_t>(worldListed))
                broken("a list holds ten runs at most", body);
            for (const WorldRun& run : runs) {
                drawable(run.name, "a name is drawn in the font's characters");
                if (!isDay(run.day) || run.time <= 0 || run.id <= 0 || run.rank <= 0)
                    broken("a run has its day, time, id and rank", body);
            }
        } else if (!runs.empty()) {
            broken("a list refused holds no runs", body);
        }
        return 0;
    }
    BoardAnswer answer;
    answer.state = BoardAnswer::answered;
    answer.status = status;
    answer.body = body;
    const SubmitVerdict verdict = verdictOf(answer);
    drawable(verdict.said, "the board's word is drawn in the font's characters");
    if (verdict.said.size() > 200)
        broken("the board's word is short enough for the screen", verdict.said);
    if ((verdict.kind == SubmitVerdict::ranked) != (status == 201))
        broken("only a 201 puts a run on the board", std::to_string(status));
    return 0;
}
