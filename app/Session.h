#pragma once

#include "app/BoardLink.h"
#include "app/Frontend.h"
#include "app/Options.h"
#include "app/RaceSetup.h"
#include "app/Submissions.h"
#include "app/World.h"
#include "game/Game.h"
#include "window/Timer.h"

#include <memory>
#include <optional>
#include <string>

// Where the program goes next, from one of its screens: a run from its
// title, the day's run, the records, the replays to watch, the options, the
// list of all of these that the pad opens, a run raced against the run the
// session's race names, the sending of a run to the board, or the end,
// after a quit or a failure.
enum class Next { title, daily, records, watch, options, screens, race, submit, quit, failed };

// The program around the runs, from the window's opening to its close: the
// frontend, the replay folder, whether the runs are the day's, and the pulse
// and pace of the screens that are not a run's.
struct Session {
    const Options& options;
    Frontend front;
    // The replay folder; empty where there is none.
    std::string folder;
    // The runs are the day's daily run, from the command line or the title's key.
    bool daily;
    // The file --record names takes the program's first run; false when
    // that run could not be written to it whole.
    bool recordFileUsed = false;
    bool recordFileLost = false;
    // The seed of the latest run played from the clock, so that the next differs.
    unsigned clockSeed = 0;
    // The way to the board the player chose, and the board as the game sees
    // it; a link with no board when none is set or it is switched off.
    std::unique_ptr<BoardLink> link;
    World world;
    // The runs sent to the board, and the kept run the ending asked to send.
    Submissions submissions;
    std::string submitting;
    // The run the next run races, on its seed; the run takes it.
    std::optional<RaceSetup> race;
    // The colour pulse of the screens' lines, and the pace of their frames.
    Game pulse;
    Timer pace;

    explicit Session(const Options& options);

    // Opens the window, the media and the pad; false when set-up fails.
    bool open();

    // Links the board the command line or the settings name (a switched
    // off one, none); again after the options change it.
    void linkBoard();

    // Closes the pad and releases the media.
    void close();

    // Finishes a frame of a screen that is not a run's: the corner notice,
    // the flip and the wait for the frame's end, the pulse advanced; false,
    // said on standard error, when the frame cannot be shown.
    bool showFrame();
};
