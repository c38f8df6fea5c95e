/*
 * Boils the state of a game down to one 32-bit hash per part. checksumOf hands each part's fields
 * to its own function, which feeds them one by one to a fresh Fingerprint, so a difference in one
 * part cannot spread to another. Playback compares the result with the recorded one and names the
 * parts that differ. Field order and byte width are therefore part of the replay format: changing
 * either makes existing recordings fail.
 */
#include "replay/Checksum.h"

#include "game/Game.h"

#include <cstring>
#include <initializer_list>

namespace {

// FNV-1a over each value's bytes, least significant first, whatever the
// machine's byte order; doubles and floats by their IEEE bits.
class Fingerprint {
public:
    uint32_t value = 2166136261u;

    // The other overloads all end here. The int 258, for example, goes in as the bytes 2, 1, 0, 0.
    void add(uint64_t bits, int bytes)
    {
        for (int i = 0; i < bytes; ++i) {
            value ^= static_cast<uint8_t>(bits >> (8 * i));
            // Unsigned arithmetic wraps at 32 bits, which the hash relies on.
            value *= 16777619u;
        }
    }
    void add(int v) { add(static_cast<uint64_t>(static_cast<uint32_t>(v)), 4); }
    void add(bool v) { add(static_cast<uint64_t>(v ? 1 : 0), 1); }
    // Bits are compared, not values: 0.0 and -0.0 give different fingerprints though they test
    // equal.
    void add(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        add(bits, 8);
    }
    void add(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        add(static_cast<uint64_t>(bits), 4);
    }
    // Each field goes in as a four-byte int, whatever width Box stores it in.
    void add(const Box& r)
    {
        add(static_cast<int>(r.x));
        add(static_cast<int>(r.y));
        add(static_cast<int>(r.w));
        add(static_cast<int>(r.h));
    }
};

uint32_t shipPart(const Player& p)
{
    Fingerprint f;
    // The loop variable's type picks the overload, so fields are grouped by type: four bytes for
    // an int, eight for a double, one for a bool.
    for (int v : {p.width, p.height, p.heading, p.deathFrame, p.spinSteps, p.animCounter, p.hurtTimer})
        f.add(v);
    for (double v : {p.x, p.y, p.speed, p.topSpeed, p.accel, p.xVel, p.yVel, p.targetXVel, p.targetYVel, p.energy,
                     p.health, p.maxHealth, p.maxEnergy, p.energyDrain, p.energyRegen})
        f.add(v);
    for (bool v : {p.up, p.down, p.right, p.left, p.shieldActive, p.shieldReady, p.spinning, p.dead,
                   p.controlsEnabled, p.hurt})
        f.add(v);
    f.add(p.box);
    return f.value;
}

uint32_t rubblePart(const Player& p)
{
    Fingerprint f;
    // Free slots count too: deliverRubble clears only the kind, so the old x and y of a delivered
    // rock still shape this part.
    for (const Rubble& rock : p.rubble)
        for (int v : {rock.x, rock.y, rock.kind})
            f.add(v);
    for (int v : {p.collecting, p.rubbleWidth, p.rubbleHeight, p.collected})
        f.add(v);
    return f.value;
}

// Taking the array by reference keeps its length, so the loop covers every slot, dead balls
// included.
uint32_t ballsPart(const Ball (&ball)[ballSlots])
{
    Fingerprint f;
    for (const Ball& b : ball) {
        f.add(b.width);
        f.add(b.height);
        for (float v : {b.x, b.y, b.xVel, b.yVel, b.accel, b.topSpeed})
            f.add(v);
        f.add(b.dead);
        f.add(b.box);
    }
    return f.value;
}

uint32_t gunshipPart(const MissileShot& m)
{
    Fingerprint f;
    for (int v : {m.width, m.height, m.missileAge, m.missileWidth, m.missileHeight, m.hitPoints})
        f.add(v);
    for (double v : {m.x, m.y, m.riseSpeed})
        f.add(v);
    for (float v : {m.missile[0], m.missile[1], m.missile[2], m.missile[3], m.missileTopSpeed, m.missileAccel})
        f.add(v);
    f.add(m.missileFlying);
    f.add(m.dead);
    f.add(m.box);
    f.add(m.missileBox);
    return f.value;
}

uint32_t chaserPart(const DBall& d)
{
    Fingerprint f;
    for (int v : {d.width, d.height, d.hitPoints})
        f.add(v);
    for (float v : {d.x, d.y, d.xVel, d.yVel, d.accel, d.topSpeed})
        f.add(v);
    f.add(d.dead);
    f.add(d.box);
    return f.value;
}

uint32_t carrierPart(const Destroyer& c)
{
    Fingerprint f;
    f.add(c.x);
    f.add(c.y);
    for (int v : {c.width, c.height, c.hitPoints, c.launchTimer})
        f.add(v);
    f.add(c.dead);
    f.add(c.box);
    return f.value;
}

uint32_t explosionsPart(const Particle (&particle)[particleSlots])
{
    Fingerprint f;
    for (const Particle& p : particle) {
        for (int v : {p.x, p.y, p.cell})
            f.add(v);
        f.add(p.active);
    }
    return f.value;
}

uint32_t flagsPart(const Game& game)
{
    Fingerprint f;
    // frameCount is hashed below as it stands, so the same position reached at another pass gives
    // a different part.
    for (bool v : {game.started, game.paused, game.missionComplete, game.quit, game.pulseUp})
        f.add(v);
    for (int v : {game.deathStart, game.frameCount, game.colorPulse})
        f.add(v);
    return f.value;
}

// Indexed by ChecksumPart, so the order must follow the enum.
const char* const partNames[checksumParts] = {"ship",    "rubble",  "balls",      "gunship",
                                              "chaser",  "carrier", "explosions", "flags"};

}

Checksum checksumOf(const Game& game)
{
    Checksum sum;
    sum.part[checksumShip] = shipPart(game.player);
    sum.part[checksumRubble] = rubblePart(game.player);
    sum.part[checksumBalls] = ballsPart(game.ball);
    sum.part[checksumGunship] = gunshipPart(game.missileshot);
    sum.part[checksumChaser] = chaserPart(game.dball);
    sum.part[checksumCarrier] = carrierPart(game.destroyer);
    sum.part[checksumExplosions] = explosionsPart(game.particle);
    sum.part[checksumFlags] = flagsPart(game);
    return sum;
}

const char* checksumPartName(int part)
{
    return part >= 0 && part < checksumParts ? partNames[part] : "?";
}
