#pragma once

#include <cstddef>
#include <memory>
#include <string>

// One request to the board: a GET of a path on it, or a POST of a replay,
// with the most its answer may hold and the seconds it may take in all.
struct BoardRequest {
    // The path and query on the board, "/api/runs?board=all&limit=10".
    std::string path;
    // What a POST sends (a replay, compressed on its way); empty for a GET.
    bool post = false;
    std::string body;
    // An answer longer than this is dropped as it comes, never held whole.
    size_t limit = 0;
    // From the request's start to its answer's last byte.
    int seconds = 20;
};

// What became of a request: still on its way, answered (any status, with
// its body), or failed, with why in the game's words.
struct BoardAnswer {
    enum State { waiting, answered, failed };
    State state = waiting;
    long status = 0;
    std::string body;
    std::string problem;
};

// The game's one way to the board a player chose: requests made from the
// game's loop, each carried out off it (on the desktop on a thread of its
// own, in the browser by the page's fetch) and looked at once a frame, so
// that a frame never waits for the network. A link with no board does
// nothing, and makes no connection at all. A connection gets a few seconds,
// a request its own deadline, an answer its bound; a board that is slow,
// wrong or huge costs a message. On the desktop only http and https are
// spoken, with https's certificates checked against the system's, and no
// redirection is followed.
class BoardLink {
public:
    // The board's address as readBoardAddress gives it; empty for none.
    explicit BoardLink(const std::string& address = "");
    ~BoardLink();
    BoardLink(const BoardLink&) = delete;
    BoardLink& operator=(const BoardLink&) = delete;

    // There is a board to ask.
    bool set() const { return !address.empty(); }
    const std::string& boardAddress() const { return address; }

    // Sends the request on its way; the ticket to look for its answer by.
    // Without a board it fails at once.
    int ask(const BoardRequest& request);

    // The answer so far: waiting, or the answer once, after which the
    // ticket is spent and forgotten.
    BoardAnswer take(int ticket);

    // The answer once it is in, the ticket then spent (0); false while it
    // is on its way, or for no ticket.
    bool answered(int& ticket, BoardAnswer& answer)
    {
        if (ticket == 0 || (answer = take(ticket)).state == BoardAnswer::waiting)
            return false;
        ticket = 0;
        return true;
    }

    // Gives up on a request whose answer is no longer wanted.
    void drop(int ticket);

    // What a connection may take before the board is called unreachable.
    static const int connectSeconds = 5;

private:
    std::string address;
    struct Line;
    std::unique_ptr<Line> line;
};

// The board's address as the settings or the command line give it:
// http:// or https://, a host (a name, an IPv4 address or a bracketed IPv6
// one), an optional port and an optional path, at most 200 characters of
// plain ASCII, with no user, query or fragment. Written back without a
// trailing slash; false, with `wrong` saying why, for anything else.
bool readBoardAddress(const std::string& typed, std::string& address, std::string& wrong);

// The board a game links: on the desktop the one the player chose; in the
// browser the page's own origin where a board served the page (or a page
// server that passes its /api/ on to one), and else none.
std::string pageBoard(const std::string& chosen);
