#pragma once

#include "app/Options.h"
#include "app/Session.h"
#include "replay/ReplayFile.h"
#include "replay/Run.h"

#include <string>

// A viewer's hold on a run that plays without them (a replay, the demo):
// P holds it and lets it go, the digits 1 to 8 set how many passes a frame
// it plays, Escape or the window's close stop it.
struct Viewing {
    bool held = false;
    int speed = 1;
    bool stopped = false;
    bool closed = false;

    // Takes what the viewer asked for on this frame.
    void take(const Frontend::Viewer& viewer);

    // The passes this frame plays: none while held.
    int passes() const { return held ? 0 : speed; }

    // What is playing, for the corner: "REPLAY", "DEMO PAUSED", "REPLAY ×8".
    std::string label(const char* what) const;
};

// Plays the sounds of the pass and draws the frame of the run as it stands:
// the screens, then, in the ending, the mission's time under the closing
// words. What a watched run shows of it is what a played one shows.
void showRun(const Run& run);

// How watching a replay in the window ended: at its end, with the verdict
// seen; stopped by the viewer; the window closed; or a frame that could not
// be shown.
enum class Watched { ended, stopped, closed, failed };

// Plays a replay in the session's window at the game's pace, `speed` passes
// a frame, with its sounds. Escape stops it, P pauses it, the digits 1 to 8
// set its pace, the window's and the sound's keys work as in a game, and the
// player's other keys do nothing. Where the copy plays otherwise than
// recorded, the window says so from that pass on (and so does standard
// error, once); at the end the verdict stays on the screen until a key is
// pressed. `differedAt` tells the pass from which it played otherwise (-1
// for none); `passes` how far it went.
Watched watchInWindow(Session& session, const Replay& replay, const std::string& name, int speed, int& differedAt,
                      int& passes);

// --replay: the replay in the window, then the end. At the end it says in one
// line on standard output how far the viewer watched and whether the run
// played as recorded or from which pass it did not; the exit status is 1
// where it differed from the recording.
int watchReplay(const Options& options);

// The replay of this file in the folder watched in the window, from one of
// the game's screens; a file that cannot be read is said on standard error.
// Where the program goes next: back, or the end.
Next watchFile(Session& session, const std::string& path, Next back);

// A replay already read (such as a board's run) watched the same way.
Next watchGiven(Session& session, const Replay& replay, const std::string& name, Next back);
