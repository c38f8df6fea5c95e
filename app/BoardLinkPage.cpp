#include "app/BoardLink.h"

#include <map>

// In the browser, the page's own fetch carries the requests, to the board
// that served the page (its own origin, which is all its policy lets it
// reach), with the same deadlines and bounds as on the desktop; the page's
// script keeps each answer until the game takes it.

extern "C" {
// Starts a fetch of the path on the page's origin; its handle.
int zozerozFetchStart(const char* path, int post, const char* body, int bodyLength, int limit, int seconds,
                      int connectSeconds);
// 0 while it is on its way, 1 answered, 2 failed.
int zozerozFetchState(int handle);
int zozerozFetchStatus(int handle);
int zozerozFetchLength(int handle);
// Why it failed: 1 no answer, 2 too slow, 3 too large.
int zozerozFetchProblem(int handle);
// Copies the answer's body (zozerozFetchLength bytes) into the game's memory.
void zozerozFetchCopy(int handle, char* into);
// Forgets the fetch, stopping it if it is still on its way.
void zozerozFetchForget(int handle);
// The page's origin, where what served it answers as a board; 0 for none.
int zozerozPageBoard(char* into, int size);
}

std::string pageBoard(const std::string&)
{
    char origin[256];
    return zozerozPageBoard(origin, sizeof origin) ? std::string(origin) : "";
}

struct BoardLink::Line {
    std::map<int, int> handles;
    int nextTicket = 1;
};

BoardLink::BoardLink(const std::string& address) : address(address), line(std::make_unique<Line>()) {}

BoardLink::~BoardLink()
{
    for (const auto& [ticket, handle] : line->handles)
        zozerozFetchForget(handle);
}

int BoardLink::ask(const BoardRequest& request)
{
    const int ticket = line->nextTicket++;
    // The page's fetch sees no connection of its own, only the answer's
    // head: an upload's comes once the board has verified it.
    if (set())
        line->handles[ticket] =
            zozerozFetchStart(request.path.c_str(), request.post ? 1 : 0, request.body.data(),
                              static_cast<int>(request.body.size()), static_cast<int>(request.limit), request.seconds,
                              request.post ? request.seconds : connectSeconds);
    else
        line->handles[ticket] = 0;
    return ticket;
}

BoardAnswer BoardLink::take(int ticket)
{
    BoardAnswer answer;
    const auto found = line->handles.find(ticket);
    if (found == line->handles.end())
        return answer;
    const int handle = found->second;
    const int state = handle == 0 ? 2 : zozerozFetchState(handle);
    if (state == 0)
        return answer;
    if (state == 1) {
        answer.state = BoardAnswer::answered;
        answer.status = zozerozFetchStatus(handle);
        answer.body.resize(static_cast<size_t>(zozerozFetchLength(handle)));
        zozerozFetchCopy(handle, &answer.body[0]);
    } else {
        answer.state = BoardAnswer::failed;
        const int problem = handle == 0 ? 0 : zozerozFetchProblem(handle);
        answer.problem = problem == 0   ? "NO BOARD IS SET"
                         : problem == 2 ? "THE BOARD TOOK TOO LONG TO ANSWER"
                         : problem == 3 ? "THE BOARD'S ANSWER IS TOO LARGE"
                                        : "THE BOARD DOES NOT ANSWER";
    }
    if (handle != 0)
        zozerozFetchForget(handle);
    line->handles.erase(found);
    return answer;
}

void BoardLink::drop(int ticket)
{
    const auto found = line->handles.find(ticket);
    if (found == line->handles.end())
        return;
    if (found->second != 0)
        zozerozFetchForget(found->second);
    line->handles.erase(found);
}
