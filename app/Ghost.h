#pragma once

#include "game/Game.h"
#include "replay/Playback.h"
#include "replay/Records.h"
#include "replay/ReplayFile.h"

#include <SDL.h>

#include <optional>
#include <string>

// How much of the ghost's ship shows over the playfield: half.
const Uint8 ghostOpacity = 128;

// The passes of a ghost's readying played in one frame of the player's game.
// A stranger's run may have waited hundreds of thousands of passes on its
// title, so readying is spread over the frames; this many passes keep a
// frame well on time.
const int ghostPassesPerFrame = 1500;

// A ghost's label as the own best's is shown.
const char* const ownBestLabel = "YOUR BEST";

// The ghost of a completed mission: the player's best run on the seed being
// played, or any run raced. Its ship flies beside the player's, see-through,
// pass for pass from the Enter that began each mission, so the player sees
// where that run stood at every moment. It is a game of its own played from
// that run's replay, unheard and undrawn but for its ship and its label (no
// rocks, no aliens, no sounds), and it touches nothing of the player's game.
// It shows during one mission: a loss sends it away. Readying it plays its
// title wait up to its Enter, a fixed number of passes a frame while the
// player's game is on its title; a ghost not ready when the player's mission
// begins does not fly it. From its Enter on, a copy of it studies its
// mission to its completion for the time it took to each charge, as many
// passes a frame, far ahead of its flight; a run that does not complete its
// mission as recorded goes. The replay is read once, when readying begins; following
// and drawing it cost no allocation.
class Ghost {
public:
    Ghost() = default;
    // Its playbacks hold its own replay by reference: a ghost stays where it is made.
    Ghost(const Ghost&) = delete;
    Ghost& operator=(const Ghost&) = delete;

    // Readies the ghost of the fastest record on this seed at once, its whole
    // readying played unseen; false (and no ghost) where there is none or its
    // replay cannot be read or no longer holds that record.
    bool ready(const RecordBook& book, const std::string& folder, unsigned seed);

    // Begins readying the ghost of the fastest record on this seed from its
    // replay in the folder, labelled "YOUR BEST"; false where there is none.
    bool begin(const RecordBook& book, const std::string& folder, unsigned seed);

    // Begins readying the ghost of a replay's completed mission from its bytes
    // (as downloaded), with a label the caller made safe for the font; false
    // (and no ghost) where the bytes are no replay or it completed no mission.
    bool begin(const std::string& bytes, const std::string& label);

    // Plays up to `passes` more passes of the readying and the study, and says
    // how many it played: fewer once both are done. A run that does not play
    // as recorded goes away quietly.
    int prepare(int passes);

    // Readied and waiting for the player's Enter, or flying.
    bool ready() const { return stage == Stage::waiting || stage == Stage::following; }

    // After each pass of the player's game: from the pass whose Enter began the
    // player's mission, the ghost plays one pass of its own run for each of the
    // player's, starting at the pass that took its own Enter. It goes when the
    // player's mission is lost or complete, when its own is over, and when the
    // player's mission begins before it is ready.
    void follow(const Game& game);

    // Draws the ghost's ship, see-through, with its label just above it
    // where `labelled`, over the frame, while the player's mission runs and
    // the ghost's ship is flying in its own mission (not dead, not after its
    // mission completed).
    void draw(const Game& game, bool labelled = true) const;

    // There is a ghost: being readied, readied, or its run not yet over for this mission.
    bool present() const;

    // Passes from the ghost's Enter to the pass its charge reached `charge`,
    // both counted, as the mission's time counts them; -1 for a charge it
    // never reached or that its study has not reached yet.
    int timeToCharge(int charge) const;

    // The ghost's mission's time in passes; -1 until its study is done.
    int missionTime() const { return timeToCharge(fullCharge); }

    // The seed the ghost's run was played on.
    unsigned runSeed() const { return replay.seed; }

    // The run's replay, to tell two ghosts of one run apart: its SHA-256.
    const std::string& runDigest() const { return digest; }

    // What its label says.
    const std::string& shownAs() const { return label; }

    // Sends the ghost away.
    void clear() { stage = Stage::none; }

    // The ghost's own game, as far as it has been played.
    const Game& ownGame() const { return played.game; }

private:
    enum class Stage { none, titleWait, waiting, following, over };
    Stage stage = Stage::none;
    Replay replay;
    std::string label;
    std::string digest;
    std::optional<Playback> playback;
    Run played{0};
    // The pass that took the ghost's Enter.
    int enter = 0;
    // A copy of the ghost at its Enter, played through its mission ahead of
    // the flight, for the time to each charge.
    std::optional<Playback> studyPlayback;
    Run study{0};
    bool studying = false;
    int chargeTimes[fullCharge + 1] = {};

    // Begins readying from the replay just read, its mission's Enter at `enterPass`.
    bool beginAt(int enterPass, const std::string& bytes, const std::string& shownAs);

    // Plays the run's next pass from its replay; false where the game differs
    // from the recording.
    static bool playPass(Playback& from, Run& run);

    // One pass of the study of the mission: false when it is over, done or failed.
    bool studyPass();

    // The ghost's ship is flying in its own mission.
    bool flying() const;
};
