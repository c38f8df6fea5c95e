#include "replay/ReplayFile.h"

#include "game/Events.h"
#include "core/WholeNumber.h"

#include <climits>
#include <cstring>

namespace {

// The keys a replay names; every other key is "other", which the game only
// samples the ship's keys on.
struct KeyName {
    SDLKey key;
    const char* name;
};
const KeyName keyNames[] = {{SDLK_UP, "up"},         {SDLK_DOWN, "down"},     {SDLK_LEFT, "left"},
                            {SDLK_RIGHT, "right"},   {SDLK_SPACE, "space"},   {SDLK_RETURN, "return"},
                            {SDLK_ESCAPE, "escape"}, {SDLK_p, "p"},           {SDLK_UNKNOWN, "other"}};

const char* keyName(SDLKey key)
{
    for (const KeyName& k : keyNames)
        if (k.key == key)
            return k.name;
    return "other";
}

// The ship's keys as five letters, a dash for each key not held: "U--RS".
const char heldLetters[] = "UDLRS";

std::string heldText(const ShipKeys& keys)
{
    const bool held[5] = {keys.up, keys.down, keys.left, keys.right, keys.space};
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += held[i] ? heldLetters[i] : '-';
    return text;
}

const char* const endingNames[] = {"escape", "close", "failed"};

// One line of a file being read, split into words, with its number.
struct Line {
    int number = 0;
    std::vector<std::string> words;
};

// Reads the next line; false at the end of the file (with `error` empty) or at
// a line that breaks the format's limits (with `error` saying so).
bool nextLine(std::FILE* in, Line& line, std::string& error)
{
    line.number += 1;
    line.words.clear();
    std::string word;
    int length = 0;
    for (;;) {
        const int c = std::fgetc(in);
        if (c == EOF) {
            if (length > 0)
                error = "line " + std::to_string(line.number) + " is cut short: the file ends in the middle of it";
            return false;
        }
        if (c == '\n')
            break;
        if (++length > replayLineLimit) {
            error = "line " + std::to_string(line.number) + " is longer than " + std::to_string(replayLineLimit) +
                    " characters";
            return false;
        }
        if (c < 0x20 || c > 0x7e) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02x", c);
            error = "line " + std::to_string(line.number) + " holds the byte " + byte +
                    ", which no replay holds (it is not text)";
            return false;
        }
        if (c == ' ') {
            if (!word.empty())
                line.words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(c);
        }
    }
    if (!word.empty())
        line.words.push_back(word);
    return true;
}

bool readHex32(const std::string& word, Uint32& value)
{
    if (word.size() != 8)
        return false;
    value = 0;
    for (char c : word) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<Uint32>(digit);
    }
    return true;
}

// Reads the event part of an event line: its kind, detail and held keys.
bool readEvent(const Line& line, PassInput& input, std::string& expected)
{
    const std::string& kind = line.words[1];
    const std::string& detail = line.words[2];
    const std::string& held = line.words[3];
    input = PassInput{};
    input.tookEvent = true;
    if (kind == "down" || kind == "up") {
        bool known = false;
        for (const KeyName& k : keyNames)
            if (detail == k.name) {
                input.event = keyEvent(k.key, kind == "down");
                known = true;
            }
        if (!known) {
            expected = "a key: up, down, left, right, space, return, escape, p or other, not \"" + detail + "\"";
            return false;
        }
    } else if (kind == "focus") {
        long long gain = 0, state = 0;
        const size_t colon = detail.find(':');
        if (colon == std::string::npos || !readWholeNumber(detail.substr(0, colon), 1, gain) ||
            !readWholeNumber(detail.substr(colon + 1), 255, state)) {
            expected = "a focus change as GAIN:STATE, such as 0:2, not \"" + detail + "\"";
            return false;
        }
        input.event.type = SDL_ACTIVEEVENT;
        input.event.active.gain = static_cast<Uint8>(gain);
        input.event.active.state = static_cast<Uint8>(state);
    } else if (kind == "quit" || kind == "other") {
        if (detail != "-") {
            expected = "\"-\" after \"" + kind + "\", not \"" + detail + "\"";
            return false;
        }
        input.event.type = kind == "quit" ? SDL_QUIT : SDL_USEREVENT;
    } else {
        expected = "an event: down, up, focus, quit or other, not \"" + kind + "\"";
        return false;
    }
    bool ship[5];
    for (int i = 0; i < 5; ++i) {
        ship[i] = held.size() == 5 && held[i] == heldLetters[i];
        if (held.size() != 5 || (!ship[i] && held[i] != '-')) {
            expected = "the held keys as five letters UDLRS with a dash for each key not held, not \"" + held + "\"";
            return false;
        }
    }
    input.keys = ShipKeys{ship[0], ship[1], ship[2], ship[3], ship[4]};
    return true;
}

}

std::string replayHeader(unsigned seed)
{
    return std::string(replayMagic) + " " + std::to_string(replayFormatVersion) + "\ngame " ZOZEROZ_VERSION "\nseed " +
           std::to_string(seed) + "\n";
}

std::string replayEventLine(int pass, const PassInput& input)
{
    const SDL_Event& e = input.event;
    std::string kind = "other", detail = "-";
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        kind = e.type == SDL_KEYDOWN ? "down" : "up";
        detail = keyName(e.key.keysym.sym);
    } else if (e.type == SDL_ACTIVEEVENT) {
        kind = "focus";
        detail = std::to_string(e.active.gain ? 1 : 0) + ":" + std::to_string(e.active.state);
    } else if (e.type == SDL_QUIT) {
        kind = "quit";
    }
    return std::to_string(pass) + " " + kind + " " + detail + " " + heldText(input.keys) + "\n";
}

std::string replayCheckLine(int pass, const Checksum& sum)
{
    std::string line = "c " + std::to_string(pass);
    for (Uint32 part : sum.part) {
        char hex[16];
        std::snprintf(hex, sizeof hex, " %08x", static_cast<unsigned>(part));
        line += hex;
    }
    return line + "\n";
}

std::string replayEndLine(const ReplayEnd& end)
{
    return "end " + std::to_string(end.passes) + " " + runEndingName(end.how) + " " + std::to_string(end.missions) +
           " " + std::to_string(end.deaths) + " " + std::to_string(end.deliveries) + "\n";
}

const char* runEndingName(RunEnding how)
{
    return endingNames[static_cast<int>(how)];
}

bool readReplay(std::FILE* in, Replay& replay, std::string& error)
{
    replay = Replay();
    error.clear();
    Line line;
    std::string expected;
    // Says what the current line should have held.
    auto fault = [&](const std::string& what) {
        error = "line " + std::to_string(line.number) + ": expected " + what;
        return false;
    };

    if (!nextLine(in, line, error))
        return error.empty() ? fault("the first line \"ZOZEROZ-REPLAY 1\", but the file is empty") : false;
    long long number = 0;
    if (line.words.size() != 2 || line.words[0] != replayMagic)
        return fault("the first line \"ZOZEROZ-REPLAY 1\": this is not a replay file");
    if (!readWholeNumber(line.words[1], INT_MAX, number) || number < 1)
        return fault("a format version after ZOZEROZ-REPLAY, such as 1");
    if (number > replayFormatVersion) {
        error = "line 1: this replay is in format version " + line.words[1] + ", newer than the version " +
                std::to_string(replayFormatVersion) + " this game reads; a newer zozeroz wrote it";
        return false;
    }
    replay.version = static_cast<int>(number);

    if (!nextLine(in, line, error))
        return error.empty() ? fault("\"game VERSION\", but the file ends") : false;
    if (line.words.size() != 2 || line.words[0] != "game")
        return fault("\"game VERSION\", the version of the game that recorded it");
    replay.gameVersion = line.words[1];

    if (!nextLine(in, line, error))
        return error.empty() ? fault("\"seed NUMBER\", but the file ends") : false;
    if (line.words.size() != 2 || line.words[0] != "seed" || !readWholeNumber(line.words[1], UINT_MAX, number))
        return fault("\"seed NUMBER\", the number handed to srand, from 0 to 4294967295");
    replay.seed = static_cast<unsigned>(number);

    // Events and checksums in the order of their passes, then the end line.
    int lastEvent = -1, lastCheck = 0;
    for (;;) {
        if (!nextLine(in, line, error))
            return error.empty() ? fault("an event, a checksum or the end line, but the file ends (is it cut short?)")
                                 : false;
        const std::vector<std::string>& w = line.words;
        if (w.empty())
            return fault("an event, a checksum or the end line, not an empty line");
        if (w[0] == "c") {
            ReplayCheck check = {};
            if (w.size() != 2 + checksumParts || !readWholeNumber(w[1], INT_MAX, number))
                return fault("\"c PASS\" and eight checksums of eight hex digits");
            if (number != lastCheck + checksumPeriod)
                return fault("the checksum of pass " + std::to_string(lastCheck + checksumPeriod) + ", not of pass " +
                             w[1]);
            if (number <= lastEvent)
                return fault("a checksum after pass " + std::to_string(lastEvent) + ", whose event comes before it");
            check.pass = static_cast<int>(number);
            for (int part = 0; part < checksumParts; ++part)
                if (!readHex32(w[2 + part], check.sum.part[part]))
                    return fault("eight checksums of eight hex digits, not \"" + w[2 + part] + "\"");
            lastCheck = check.pass;
            replay.checks.push_back(check);
        } else if (w[0] == "end") {
            long long values[4];
            if (w.size() != 6 || !readWholeNumber(w[1], INT_MAX, values[0]) || !readWholeNumber(w[3], 1, values[1]) ||
                !readWholeNumber(w[4], INT_MAX, values[2]) || !readWholeNumber(w[5], INT_MAX, values[3]))
                return fault("\"end PASSES HOW MISSIONS DEATHS DELIVERIES\"");
            int how = -1;
            for (int i = 0; i < 3; ++i)
                if (w[2] == endingNames[i])
                    how = i;
            if (how < 0)
                return fault("how the run ended: escape, close or failed, not \"" + w[2] + "\"");
            replay.end = {static_cast<int>(values[0]), static_cast<RunEnding>(how), static_cast<int>(values[1]),
                          static_cast<int>(values[2]), static_cast<int>(values[3])};
            if (replay.end.passes <= lastEvent || replay.end.passes < lastCheck ||
                replay.end.passes / checksumPeriod * checksumPeriod != lastCheck)
                return fault("as many passes as the events and checksums before it cover, not " + w[1]);
            break;
        } else {
            ReplayEvent event = {};
            if (w.size() != 4 || !readWholeNumber(w[0], INT_MAX, number))
                return fault("an event \"PASS KIND DETAIL HELD\", a checksum \"c ...\" or the end line \"end ...\"");
            if (number <= lastEvent || number < lastCheck)
                return fault("an event of a pass after pass " + std::to_string(lastEvent > lastCheck ? lastEvent : lastCheck) +
                             ", not of pass " + w[0]);
            event.pass = static_cast<int>(number);
            if (!readEvent(line, event.input, expected))
                return fault(expected);
            lastEvent = event.pass;
            replay.events.push_back(event);
        }
    }
    while (nextLine(in, line, error))
        if (!line.words.empty())
            return fault("nothing after the end line");
    return error.empty();
}
