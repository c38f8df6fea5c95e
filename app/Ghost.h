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

// The ghost of the player's best run on the seed being played: the ship of
// their fastest completed mission on it flies beside theirs, see-through,
// pass for pass from the Enter that began each mission, so the player sees
// where their record stood at every moment. It is a game of its own played
// from that run's replay, unheard and undrawn but for its ship (no rocks, no
// aliens, no sounds), and it touches nothing of the player's game. It shows
// during one mission: a loss sends it away. The replay is read once, when it
// is readied; following and drawing it cost no allocation.
class Ghost {
public:
    Ghost() = default;
    // Its playback holds its own replay by reference: a ghost stays where it is made.
    Ghost(const Ghost&) = delete;
    Ghost& operator=(const Ghost&) = delete;

    // Readies the ghost of the fastest record on this seed from its replay in
    // the folder, its title wait played at once, unseen, up to the pass that
    // took its Enter; false (and no ghost) where there is none or its replay
    // cannot be read or no longer holds that record. Ready it while the
    // player's game is on the title.
    bool ready(const RecordBook& book, const std::string& folder, unsigned seed);

    // After each pass of the player's game: from the pass whose Enter began the
    // player's mission, the ghost plays one pass of its own run for each of the
    // player's, starting at the pass that took its own Enter. It goes when the
    // player's mission is lost or complete, and when its own is over.
    void follow(const Game& game);

    // Draws the ghost's ship, see-through, over the frame, while the player's
    // mission runs and the ghost's ship is flying in its own mission (not
    // dead, not after its mission completed).
    void draw(const Game& game) const;

    // There is a ghost: readied, and its run not yet over for this mission.
    bool present() const;

    // The ghost's own game, as far as it has been played.
    const Game& ownGame() const { return played.game; }

private:
    enum class Stage { none, waiting, following, over };
    Stage stage = Stage::none;
    Replay replay;
    std::optional<Playback> playback;
    Run played{0};

    // Plays the ghost's next pass from its replay; false where the game
    // differs from the recording (its file changed since it was verified).
    bool playPass();

    // The ghost's ship is flying in its own mission.
    bool flying() const;
};
