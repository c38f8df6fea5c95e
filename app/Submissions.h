#pragma once

#include "app/BoardLink.h"

#include <string>
#include <vector>

// What a board said of a run sent to it, in the game's words: on the board
// at a rank, there already, refused for a reason of the board's (the run
// goes no more), or not reached (it waits, and goes again later); or the
// game could not send it at all.
struct SubmitVerdict {
    enum Kind { sending, ranked, there, refused, waiting, unsent };
    Kind kind = sending;
    long long rank = 0;
    // The board's reason, as the screens draw it, or why it was not reached.
    std::string said;
};

// Reads the board's answer to an upload (POST /api/runs) as hostile.
SubmitVerdict verdictOf(const BoardAnswer& answer);

// The runs the player sent to a board, each waiting in the replay folder
// beside its replay (FILE.zzr.submit, naming the board and the name) from
// the moment it is asked for until the board has answered for it, so that
// none is lost to a board that is away, a game that ends or a crash: the
// next start, or the next visit to the records screen, sends what waits,
// one at a time, to the board it was meant for. A run the board took, had
// already (409) or refused goes no more; a run it did not answer for waits
// on. Everything is asked off the frame and looked at once a frame.
class Submissions {
public:
    void open(BoardLink* link, const std::string& folder);

    // Sends the kept replay of the folder under the name, waiting beside
    // it until answered; false where it cannot be kept waiting (nothing is
    // sent then).
    bool submit(const std::string& file, const std::string& name);

    // What became of the latest submit.
    const SubmitVerdict& latest() const { return latestVerdict; }

    // Sends, one after another, what waits for this board in the folder.
    void sendWaiting();

    // Takes the board's answers that came since the last frame.
    void update();

private:
    BoardLink* link = nullptr;
    std::string folder;
    // The file being sent, its ticket, and whether it is the latest submit.
    std::string sending;
    int ticket = 0;
    std::string latestFile;
    SubmitVerdict latestVerdict;
    // The files still to send this round.
    std::vector<std::string> queue;

    bool send(const std::string& file);
    void sendNext();
};

// The folder's waiting submissions: the replays' names, in order.
std::vector<std::string> waitingSubmissions(const std::string& folder);
