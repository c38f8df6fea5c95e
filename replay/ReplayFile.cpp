#include "replay/ReplayFile.h"

#include "core/Constants.h"
#include "core/WholeNumber.h"
#include "game/Events.h"
#include "replay/Daily.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// The words for what a key meant, as versions 2 and later write them: the names of the
// actions the rules take (up to quit, as the settings name them too), and
// "other" for a key that means nothing to the rules (the window's own keys,
// the sound and fullscreen, never reach them).
bool rulesAction(Action action)
{
    // Leans on the order of the Action enum: what is declared before mute counts as a rules
    // action. An action added or moved across that point changes which words are written and which
    // are accepted.
    return action < Action::mute;
}

const char* actionWord(Action action)
{
    // The name of a key outside the rules is dropped here: it is written as "other" and comes back
    // as Action::none, so a replay read and written again keeps the press but not which key it
    // was.
    return rulesAction(action) ? actionName(action) : "other";
}

// Version 1 named the keys themselves, which were the game's own.
struct KeyWord {
    const char* word;
    Action action;
};
// For reading alone. A version 1 line "down space" becomes a press of Action::field, and when that
// replay is written again it says "down field", in the current version's words.
const KeyWord version1Keys[] = {{"up", Action::up},         {"down", Action::down},    {"left", Action::left},
                                {"right", Action::right},   {"space", Action::field},  {"return", Action::start},
                                {"escape", Action::quit},   {"p", Action::pause},      {"other", Action::none}};

// The ship's keys as five letters, a dash for each key not held: "U--RS".
const char heldLetters[] = "UDLRS";

std::string heldText(const ShipKeys& keys)
{
    // The order here must match heldLetters, and readEvent fills ShipKeys in the same order. Up,
    // right and space held give "U--RS".
    const bool held[5] = {keys.up, keys.down, keys.left, keys.right, keys.space};
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += held[i] ? heldLetters[i] : '-';
    return text;
}

// Indexed by the value of RunEnding, and the reader casts the index back to it, so the order must
// stay Escape, Close, Failed. The words are part of the format.
const char* const endingNames[] = {"escape", "close", "failed"};

// What a line of a pass past the next checksum's is told: a checksum comes
// every 60 passes, before anything later, so no line stands for more than
// 60 passes of play.
std::string checksumFirst(int lastCheck)
{
    // With the last checksum at pass 60, a line for pass 120 or later gets this message, naming
    // 120 as the checksum that is due. Passes 60 to 119 are still welcome before it.
    return "the checksum of pass " + std::to_string(lastCheck + checksumPeriod) + " before any line of a later pass";
}

// One line of a file being read, split into words, with its number.
struct Line {
    int number = 0;
    std::vector<std::string> words;
};

// How reading a line went: a whole line; the end of the file; a last line
// that the file's end cuts in the middle; or a line that breaks the format's
// limits (with the error saying so).
enum class Read { line, end, cut, bad };

Read nextLine(std::FILE* in, Line& line, std::string& error)
{
    line.number += 1;
    line.words.clear();
    std::string word;
    int length = 0;
    for (;;) {
        int c = std::fgetc(in);
        // A file that went through a mail or a Windows editor ends its lines
        // in CR LF, which ends a line as LF alone does; a CR that no LF
        // follows ends no line, and no replay holds it.
        const bool carriageReturn = c == '\r';
        if (carriageReturn) {
            c = std::fgetc(in);
            if (c != '\n' && c != EOF) {
                error = "line " + std::to_string(line.number) +
                        " holds a carriage return (0x0d) that no line feed follows: a replay's lines end in a "
                        "line feed, or in CR LF";
                return Read::bad;
            }
        }
        if (c == EOF) {
            if (std::ferror(in)) {
                error = "line " + std::to_string(line.number) + " cannot be read: " + std::strerror(errno);
                return Read::bad;
            }
            if (length == 0 && !carriageReturn)
                return Read::end;
            error = "line " + std::to_string(line.number) + " is cut short: the file ends in the middle of it";
            return Read::cut;
        }
        if (c == '\n')
            break;
        if (++length > replayLineLimit) {
            error = "line " + std::to_string(line.number) + " is longer than " + std::to_string(replayLineLimit) +
                    " characters";
            return Read::bad;
        }
        if (c < 0x20 || c > 0x7e) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02x", c);
            error = "line " + std::to_string(line.number) + " holds the byte " + byte +
                    ", which no replay holds (it is not text)";
            return Read::bad;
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
    return Read::line;
}

// A version as the game names its own (1.0.0): up to three numbers of up to
// four digits with dots between them. The word is shown beside the run on
// the board's table, so it may be nothing else: not a link, not an advert.
bool gameVersionWord(const std::string& word)
{
    int numbers = 1, digits = 0;
    for (char c : word) {
        if (c == '.') {
            if (digits == 0 || ++numbers > 3)
                return false;
            digits = 0;
        } else if (c < '0' || c > '9' || ++digits > 4) {
            return false;
        }
    }
    return digits > 0;
}

bool readHex32(const std::string& word, uint32_t& value)
{
    if (word.size() != 8)
        return false;
    value = 0;
    for (char c : word) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return true;
}

// What a key event's detail names, in the file's version.
bool readAction(const std::string& detail, int version, Action& action)
{
    if (version == 1) {
        for (const KeyWord& k : version1Keys)
            if (detail == k.word) {
                action = k.action;
                return true;
            }
        return false;
    }
    // Tested before the action names, because "other" stands for no action at all rather than for
    // one of them.
    if (detail == "other") {
        action = Action::none;
        return true;
    }
    // A known name is not enough: one outside the rules, such as that of mute, is refused, because
    // a replay writes those keys as "other".
    return actionNamed(detail, action) && rulesAction(action);
}

// Reads the event part of an event line: its kind, detail and held keys.
bool readEvent(const Line& line, int version, PassInput& input, std::string& expected)
{
    const std::string& kind = line.words[1];
    const std::string& detail = line.words[2];
    const std::string& held = line.words[3];
    // The window's close was "quit" before the quit key had a word of its own.
    const char* const closeWord = version == 1 ? "quit" : "close";
    input = PassInput{};
    input.tookEvent = true;
    if (kind == "down" || kind == "up") {
        input.event.kind = kind == "down" ? PassEvent::press : PassEvent::release;
        if (!readAction(detail, version, input.event.action)) {
            expected = version == 1 ? "a key: up, down, left, right, space, return, escape, p or other, not \"" + detail + "\""
                                    : "what the key meant: up, down, left, right, field, start, pause, quit or other, not \"" +
                                          detail + "\"";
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
        input.event.kind = PassEvent::focus;
        input.event.action = Action::none;
        input.event.gain = static_cast<uint8_t>(gain);
        input.event.state = static_cast<uint8_t>(state);
    } else if (kind == closeWord || kind == "other") {
        if (detail != "-") {
            expected = "\"-\" after \"" + kind + "\", not \"" + detail + "\"";
            return false;
        }
        input.event.kind = kind == "other" ? PassEvent::other : PassEvent::close;
        input.event.action = Action::none;
    } else {
        expected = std::string("an event: down, up, focus, ") + closeWord + " or other, not \"" + kind + "\"";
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

std::string replayHeader(unsigned seed, const RunFacts& facts)
{
    // These three lines come first and in this order, as the reader demands. ZOZEROZ_VERSION is
    // joined in as a string literal and must hold no space, or the reader would find more than two
    // words on the game line.
    std::string header = std::string(replayMagic) + " " + std::to_string(replayFormatVersion) +
                         "\ngame " ZOZEROZ_VERSION "\nseed " + std::to_string(seed) + "\n";
    // The facts are written where there is something to say; a missing line reads back as an empty
    // string, or as no autopilot.
    if (!facts.played.empty())
        header += "played " + facts.played + "\n";
    if (!facts.daily.empty())
        header += "daily " + facts.daily + "\n";
    if (facts.autopilot)
        header += "pilot autopilot\n";
    return header;
}

std::string replayEventLine(int pass, const PassInput& input)
{
    const PassEvent& e = input.event;
    std::string kind = "other", detail = "-";
    switch (e.kind) {
    case PassEvent::press:
    case PassEvent::release:
        kind = e.kind == PassEvent::press ? "down" : "up";
        detail = actionWord(e.action);
        break;
    case PassEvent::focus:
        kind = "focus";
        // Gain is brought down to 0 or 1, the two values the reader accepts.
        detail = std::to_string(e.gain ? 1 : 0) + ":" + std::to_string(e.state);
        break;
    case PassEvent::close:
        kind = "close";
        break;
    case PassEvent::other:
        break;
    }
    return std::to_string(pass) + " " + kind + " " + detail + " " + heldText(input.keys) + "\n";
}

std::string replayCheckLine(int pass, const Checksum& sum)
{
    std::string line = "c " + std::to_string(pass);
    for (uint32_t part : sum.part) {
        char hex[16];
        std::snprintf(hex, sizeof hex, " %08x", static_cast<unsigned>(part));
        line += hex;
    }
    return line + "\n";
}

std::string replayMissionLine(const MissionMark& mission)
{
    return "mission " + std::to_string(mission.pass) + " " + std::to_string(mission.time) + "\n";
}

std::string replayEndLine(const ReplayEnd& end)
{
    return "end " + std::to_string(end.passes) + " " + runEndingName(end.how) + " " + std::to_string(end.missions) +
           " " + std::to_string(end.deaths) + " " + std::to_string(end.deliveries) + "\n";
}

std::string replayText(const Replay& replay)
{
    // The current format version goes on the first line whatever replay.version says, so the lines
    // below must all be in the current words.
    std::string text = replayHeader(replay.seed, replay.facts);
    // The header's game line names the game that recorded the run, not this one.
    const size_t game = text.find("\ngame ") + 6;
    text.replace(game, text.find('\n', game) - game, replay.gameVersion);
    // As the recorder writes them: after a pass, its event, then its mission
    // line, then the checksum of the passes run so far.
    size_t event = 0, check = 0;
    // A replay without a mission counts as having written it, so the loop does not wait for one.
    bool missionWritten = replay.mission.pass < 0;
    for (;;) {
        // INT_MAX marks a list that is used up. Passes read from a file stay at or below
        // replayPassLimit, so no real pass is mistaken for it.
        const int eventPass = event < replay.events.size() ? replay.events[event].pass : INT_MAX;
        // The checksum of pass 60 covers passes 0 to 59, so it is ranked with pass 59: after that
        // pass's event and mission line, and before an event of pass 60.
        const int checkPass = check < replay.checks.size() ? replay.checks[check].pass - 1 : INT_MAX;
        const int missionPass = missionWritten ? INT_MAX : replay.mission.pass;
        if (eventPass == INT_MAX && checkPass == INT_MAX && missionPass == INT_MAX)
            break;
        // Ties settle the order within a pass. With an event and the mission both at pass 59 and a
        // checksum of 60, the event goes out first, then the mission, then the checksum; the
        // reader refuses the checksum in any earlier place.
        if (eventPass <= missionPass && eventPass <= checkPass) {
            text += replayEventLine(eventPass, replay.events[event].input);
            ++event;
        } else if (missionPass <= checkPass) {
            text += replayMissionLine(replay.mission);
            missionWritten = true;
        } else {
            text += replayCheckLine(replay.checks[check].pass, replay.checks[check].sum);
            ++check;
        }
    }
    // Without an end line the text is read back as cut short again, so this state survives being
    // written and read.
    if (!replay.cutShort)
        text += replayEndLine(replay.end);
    return text;
}

std::string missionTime(int passes)
{
    // To the nearest hundredth.
    const long long hundredths = (static_cast<long long>(passes) * (1000 / framesPerSecond) + 5) / 10;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

const char* runEndingName(RunEnding how)
{
    return endingNames[static_cast<int>(how)];
}

bool readReplay(std::FILE* in, Replay& replay, std::string& error, int passLimit)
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
    // A line whose run would last `passes` passes, past what this reader plays.
    auto past = [&](long long passes) {
        if (passes <= passLimit)
            return false;
        fault("a run of at most " + std::to_string(passLimit) + " passes, not one that lasts " + std::to_string(passes));
        return true;
    };
    // Reads the next line of the header, which no file may end before.
    auto headerLine = [&](const char* what) {
        const Read read = nextLine(in, line, error);
        if (read == Read::line)
            return true;
        if (read == Read::end)
            fault(std::string(what) + ", but the file ends");
        return false;
    };

    const Read first = nextLine(in, line, error);
    if (first == Read::end)
        return fault("the first line \"ZOZEROZ-REPLAY " + std::to_string(replayFormatVersion) + "\", but the file is empty");
    if (first != Read::line)
        return false;
    long long number = 0;
    if (line.words.size() != 2 || line.words[0] != replayMagic)
        return fault("the first line \"ZOZEROZ-REPLAY " + std::to_string(replayFormatVersion) + "\": this is not a replay file");
    if (!readWholeNumber(line.words[1], INT_MAX, number) || number < 1)
        return fault("a format version after ZOZEROZ-REPLAY, such as 2");
    if (number > replayFormatVersion) {
        error = "line 1: this replay is in format version " + line.words[1] + ", newer than the version " +
                std::to_string(replayFormatVersion) + " this game reads; a newer zozeroz wrote it";
        return false;
    }
    replay.version = static_cast<int>(number);

    if (!headerLine("\"game VERSION\""))
        return false;
    if (line.words.size() != 2 || line.words[0] != "game" || !gameVersionWord(line.words[1]))
        return fault("\"game VERSION\", the version of the game that recorded it, up to three numbers of up to four "
                     "digits with dots between them, such as " ZOZEROZ_VERSION);
    replay.gameVersion = line.words[1];

    if (!headerLine("\"seed NUMBER\""))
        return false;
    if (line.words.size() != 2 || line.words[0] != "seed" || !readWholeNumber(line.words[1], UINT_MAX, number))
        return fault("\"seed NUMBER\", the seed of the game's random numbers, from 0 to 4294967295");
    replay.seed = static_cast<unsigned>(number);

    // What the run was, where the file says (version 2 on): when it was played,
    // the day of a daily run, and who played it; then events, checksums and
    // the completed mission in the order of their passes, then the end line.
    int lastEvent = -1, lastCheck = 0;
    bool body = false;
    for (;;) {
        const Read read = nextLine(in, line, error);
        if (read == Read::bad)
            return false;
        if (read != Read::line) {
            if (replay.version == 1)
                return read == Read::cut ? false
                                         : fault("an event, a checksum or the end line, but the file ends (is it cut short?)");
            // A run's file stops where the game was stopped: what it holds still counts.
            error.clear();
            replay.cutShort = true;
            int covered = lastEvent + 1 > lastCheck ? lastEvent + 1 : lastCheck;
            if (replay.mission.pass + 1 > covered)
                covered = replay.mission.pass + 1;
            replay.end = {covered, RunEnding::Failed, replay.mission.pass >= 0 ? 1 : 0, 0, 0};
            return true;
        }
        const std::vector<std::string>& w = line.words;
        if (w.empty())
            return fault("an event, a checksum or the end line, not an empty line");
        const bool headerWord = w[0] == "played" || w[0] == "daily" || w[0] == "pilot";
        if (headerWord && (replay.version < 2 || body))
            return fault("an event, a checksum or the end line; \"" + w[0] + "\" belongs before them, in version 2 and later");
        if (w[0] == "played") {
            if (w.size() != 2 || !isMoment(w[1]) || !replay.facts.played.empty())
                return fault("once, when the run began: \"played YYYY-MM-DDTHH:MM:SSZ\"");
            replay.facts.played = w[1];
        } else if (w[0] == "daily") {
            if (w.size() != 2 || !isDay(w[1]) || !replay.facts.daily.empty())
                return fault("once, the day of a daily run: \"daily YYYY-MM-DD\"");
            if (dailySeed(w[1]) != replay.seed)
                return fault("the daily run of " + w[1] + " to have the seed " + std::to_string(dailySeed(w[1])) +
                             ", not " + std::to_string(replay.seed));
            replay.facts.daily = w[1];
        } else if (w[0] == "pilot") {
            if (w.size() != 2 || w[1] != "autopilot" || replay.facts.autopilot)
                return fault("once, \"pilot autopilot\" for a run the autopilot played");
            replay.facts.autopilot = true;
        } else if (w[0] == "c") {
            body = true;
            ReplayCheck check = {};
            if (w.size() != 2 + checksumParts || !readWholeNumber(w[1], replayPassLimit, number))
                return fault("\"c PASS\" and eight checksums of eight hex digits");
            if (past(number))
                return false;
            if (number != lastCheck + checksumPeriod)
                return fault("the checksum of pass " + std::to_string(lastCheck + checksumPeriod) + ", not of pass " +
                             w[1]);
            if (number <= lastEvent || number <= replay.mission.pass)
                return fault("a checksum after pass " + std::to_string(lastEvent > replay.mission.pass ? lastEvent : replay.mission.pass) +
                             ", which comes before it");
            check.pass = static_cast<int>(number);
            for (int part = 0; part < checksumParts; ++part)
                if (!readHex32(w[2 + part], check.sum.part[part]))
                    return fault("eight checksums of eight hex digits, not \"" + w[2 + part] + "\"");
            lastCheck = check.pass;
            replay.checks.push_back(check);
        } else if (w[0] == "mission") {
            body = true;
            long long time = 0;
            if (replay.version < 2 || w.size() != 3 || !readWholeNumber(w[1], replayPassLimit, number) ||
                !readWholeNumber(w[2], replayPassLimit, time) || time < 1 || time > number + 1)
                return fault("\"mission PASS TIME\", the pass that completed the mission and its time in passes");
            if (past(number + 1))
                return false;
            if (replay.mission.pass >= 0)
                return fault("one completed mission at most; the ending lasts until the run ends");
            if (number < lastEvent || number < lastCheck)
                return fault("the mission completed after pass " + std::to_string(lastEvent > lastCheck ? lastEvent : lastCheck) +
                             ", not at pass " + w[1]);
            if (number >= lastCheck + checksumPeriod)
                return fault(checksumFirst(lastCheck));
            replay.mission = {static_cast<int>(number), static_cast<int>(time)};
        } else if (w[0] == "end") {
            long long values[4];
            if (w.size() != 6 || !readWholeNumber(w[1], replayPassLimit, values[0]) || !readWholeNumber(w[3], 1, values[1]) ||
                !readWholeNumber(w[4], INT_MAX, values[2]) || !readWholeNumber(w[5], INT_MAX, values[3]))
                return fault("\"end PASSES HOW MISSIONS DEATHS DELIVERIES\"");
            if (past(values[0]))
                return false;
            int how = -1;
            for (int i = 0; i < 3; ++i)
                if (w[2] == endingNames[i])
                    how = i;
            if (how < 0)
                return fault("how the run ended: escape, close or failed, not \"" + w[2] + "\"");
            replay.end = {static_cast<int>(values[0]), static_cast<RunEnding>(how), static_cast<int>(values[1]),
                          static_cast<int>(values[2]), static_cast<int>(values[3])};
            if (replay.end.passes <= lastEvent || replay.end.passes <= replay.mission.pass ||
                replay.end.passes < lastCheck || replay.end.passes / checksumPeriod * checksumPeriod != lastCheck)
                return fault("as many passes as the events and checksums before it cover, not " + w[1]);
            if (replay.version >= 2 && replay.end.missions != (replay.mission.pass >= 0 ? 1 : 0))
                return fault(replay.mission.pass >= 0 ? "1 mission, as the mission line says, not " + w[3]
                                                      : "no mission, as no mission line says one was completed, not " + w[3]);
            break;
        } else {
            body = true;
            ReplayEvent event = {};
            if (w.size() != 4 || !readWholeNumber(w[0], replayPassLimit, number))
                return fault("an event \"PASS KIND DETAIL HELD\", a checksum \"c ...\" or the end line \"end ...\"");
            if (past(number + 1))
                return false;
            const int after = lastEvent > lastCheck - 1 ? lastEvent : lastCheck - 1;
            if (number <= after || number <= replay.mission.pass)
                return fault("an event of a pass after pass " +
                             std::to_string(after > replay.mission.pass ? after : replay.mission.pass) + ", not of pass " + w[0]);
            if (number >= lastCheck + checksumPeriod)
                return fault(checksumFirst(lastCheck));
            event.pass = static_cast<int>(number);
            if (!readEvent(line, replay.version, event.input, expected))
                return fault(expected);
            lastEvent = event.pass;
            replay.events.push_back(event);
        }
    }
    // The end line's own newline ends the file: blank lines or anything else
    // after it would make another file of the same run.
    if (nextLine(in, line, error) == Read::end)
        return true;
    error.clear();
    return fault("nothing after the end line");
}

bool readReplay(const std::string& bytes, Replay& replay, std::string& error, int passLimit)
{
    // fmemopen takes no empty buffer; an empty file reads the same.
    std::FILE* in = bytes.empty() ? std::fopen("/dev/null", "rb")
                                  : fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    if (!in) {
        replay = Replay();
        error = "the replay could not be read";
        return false;
    }
    const bool read = readReplay(in, replay, error, passLimit);
    std::fclose(in);
    return read;
}
