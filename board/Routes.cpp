#include "board/Routes.h"

#include "core/Clock.h"
#include "core/Sha256.h"
#include "board/page/Page.h"
#include "core/WholeNumber.h"
#include "replay/Daily.h"
#include "replay/ReplayFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <locale>
#include <sstream>
#include <sys/stat.h>

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

namespace {

using nlohmann::json;

// Beyond any id a board will give.
const long long runIdLimit = 99999999999999999LL;

// Bytes that are not valid UTF-8 come out as U+FFFD through the replace handler; the default
// handler would throw instead, and the messages sent here include a verifier's own words.
Response jsonResponse(int status, const json& body)
{
    Response r;
    r.status = status;
    // Anything a player wrote is escaped in JSON, and a browser never runs it.
    r.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    return r;
}

// Equal but for the case of letters, as host names are.
bool sameText(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal is given no end for b and would read past a
    // shorter one. The casts matter too: tolower on a negative char is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The value of a hex digit in either case, or -1, which decode takes as a broken escape.
int hexDigit(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// Decodes %XX escapes (and + as a space where `plus` is set); false for a broken escape.
bool decode(const std::string& text, bool plus, std::string& decoded)
{
    decoded.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // The length is tested before the digits are looked at, so "%4" at the end of the text
            // is refused without reading past it.
            if (i + 2 >= text.size() || hexDigit(text[i + 1]) < 0 || hexDigit(text[i + 2]) < 0)
                return false;
            // "%2F" gives 2 * 16 + 15 = 47, a slash. Whatever splits text on a separator must
            // therefore choose whether to do so before or after decoding.
            decoded += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += plus && text[i] == '+' ? ' ' : text[i];
        }
    }
    return true;
}

// A whole number of the query, within its bounds; false where it is none.
bool queryNumber(const Request& request, const char* key, long long low, long long high, long long fallback,
                 long long& value)
{
    // A missing key gives the fallback and counts as success; a key that is there but empty or
    // malformed does not fall back, it goes to the reader below.
    const auto found = request.query.find(key);
    if (found == request.query.end()) {
        value = fallback;
        return true;
    }
    // The upper bound is the reader's to check, the lower one is checked here.
    return readWholeNumber(found->second, high, value) && value >= low;
}

json runJson(const StoredRun& run, long long rank)
{
    // missionPass counts from 0, so a mission completed on pass 2999 took 3000 passes. A run that
    // is not a daily one has null for its day, not an empty string.
    json j = {{"id", run.id},
              {"rank", rank},
              {"name", run.name},
              {"time", run.time},
              {"timeText", missionTime(run.time)},
              {"passes", run.missionPass + 1},
              {"seed", run.seed},
              {"daily", run.daily.empty() ? json(nullptr) : json(run.daily)},
              {"gameVersion", run.gameVersion},
              {"formatVersion", run.formatVersion},
              {"deaths", run.deaths},
              {"uploadedAt", run.uploadedAt}};
    // The two keys are there only for a run kept off the list, so a reader of this JSON must take
    // a missing "listed" as true.
    if (!run.listed) {
        j["listed"] = false;
        j["note"] = run.note;
    }
    return j;
}

// Characters of Unicode, from the first to the last, and what the board
// says of them.
struct CharacterRange {
    // Both ends belong to the range; a single character has the same first and last.
    unsigned first, last;
    const char* why;
};

// What a name may not hold: what a terminal or a log would act on, what
// turns the direction of the text around it (a name that makes its
// neighbours in the table read backwards), and what breaks a line.
const char* const unprintable = "a character that is not printable";
const char* const turning = "a character that turns the direction of text";
const CharacterRange refusedCharacters[] = {
    {0x0000, 0x001f, unprintable}, {0x007f, 0x009f, unprintable},
    {0x061c, 0x061c, turning},     {0x200e, 0x200f, turning},     {0x202a, 0x202e, turning}, {0x2066, 0x2069, turning},
    {0x2028, 0x2029, "a line or paragraph separator"},
};

// What cannot be seen either: a name with it shows as the name without it
// (two names that look alike and are not), and a name of it alone shows as a
// blank row. Unicode's default-ignorable characters are asked of ICU; these
// fillers show as a blank too and are characters of their own in Unicode.
const char* const invisible = "a character that cannot be seen";
const CharacterRange blanks[] = {{0x115f, 0x1160, ""}, {0x2800, 0x2800, ""}, {0x3164, 0x3164, ""}, {0xffa0, 0xffa0, ""}};

// Unicode's spaces: a name of them alone is no name.
const CharacterRange spaces[] = {{0x0020, 0x0020, ""}, {0x00a0, 0x00a0, ""}, {0x1680, 0x1680, ""}, {0x2000, 0x200a, ""},
                                 {0x202f, 0x202f, ""}, {0x205f, 0x205f, ""}, {0x3000, 0x3000, ""}};

// The code points of UTF-8 text; false for what is not valid UTF-8 (a
// byte out of place, a code point written longer than it needs, a surrogate).
bool decodeUtf8(const std::string& text, std::u32string& code)
{
    code.clear();
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        char32_t point = length == 1 ? c : c & (0xff >> (length + 1));
        for (int k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 0x2)
                return false;
            point = point << 6 | (next & 0x3f);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
            return false;
        code += point;
        i += length;
    }
    return true;
}

// A character as Unicode names its number: U+00AD.
std::string codePointName(char32_t c)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

// Without the size test the subtraction would wrap round for a text shorter than the ending, and
// compare would throw.
bool endsWith(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), std::string::npos, ending) == 0;
}

// Goes by the ending alone, in lower case as written here; anything else is sent as plain bytes.
// The wasm entry is needed by browsers that compile a module while it streams in, as they insist
// on that type.
const char* typeOf(const std::string& path)
{
    const std::pair<const char*, const char*> types[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"}, {".mjs", "text/javascript"},
        {".wasm", "application/wasm"},         {".data", "application/octet-stream"}, {".png", "image/png"},
        {".css", "text/css"},                  {".ttf", "font/ttf"},       {".json", "application/json"},
        {".webmanifest", "application/manifest+json"}, {".svg", "image/svg+xml"}};
    for (const auto& [ending, type] : types)
        if (endsWith(path, ending))
            return type;
    return "application/octet-stream";
}

// The forms the build writes beside a file, the smallest first, by their
// Content-Encoding and their file's ending.
const std::pair<const char*, const char*> codings[] = {{"br", ".br"}, {"gzip", ".gz"}};

// Text without the spaces and tabs around it, in lower case.
std::string bare(const std::string& text)
{
    // For text of blanks alone both searches find nothing, and the word is empty; the test keeps
    // substr from being called with npos, which would throw.
    const size_t begin = text.find_first_not_of(" \t");
    const size_t end = text.find_last_not_of(" \t");
    std::string word = begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    return word;
}

// An Accept-Encoding weight ("0", "0.5", "1.000") in thousandths; 0 for
// what is no weight.
int weightOf(const std::string& value)
{
    // At most five characters: one digit, the point and three decimals. A second character other
    // than the point makes it no weight.
    if (value.empty() || value.size() > 5 || (value[0] != '0' && value[0] != '1') || (value.size() > 1 && value[1] != '.'))
        return 0;
    int thousandths = (value[0] - '0') * 1000;
    // Each decimal counts a tenth of the one before: "0.25" is 2 * 100 + 5 * 10 = 250.
    int scale = 100;
    for (size_t i = 2; i < value.size(); ++i, scale /= 10) {
        if (!std::isdigit(static_cast<unsigned char>(value[i])))
            return 0;
        thousandths += (value[i] - '0') * scale;
    }
    // "1.5" has the right form but comes to 1500, above the highest weight, and is treated as no
    // weight.
    return thousandths > 1000 ? 0 : thousandths;
}

// A name the build gave a file after its content (index.3f9a1c2e.wasm):
// whatever is under it never changes.
bool hashedName(const std::string& file)
{
    // Where there is no slash, rfind gives npos, and adding 1 wraps to 0: the whole name is taken.
    const std::string name = file.substr(file.rfind('/') + 1);
    const size_t ending = name.rfind('.');
    // The name must have a dot, eight characters, a dot and a non-empty ending. In
    // index.3f9a1c2e.wasm the last dot is at 14, so the other must be at 14 - 9 = 5. The test for
    // less than 9 comes before that index is used.
    if (ending == std::string::npos || ending < 9 || ending + 1 == name.size() || name[ending - 9] != '.')
        return false;
    // Only lower-case hex digits count. A name wrongly taken for a hashed one would be cached for
    // a year, so the test is strict.
    return std::all_of(name.begin() + ending - 8, name.begin() + ending,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A moment as HTTP writes it: "Thu, 17 Dec 2026 02:48:36 GMT".
std::string httpDate(std::time_t moment)
{
    std::tm parts = {};
    // The _r form fills the caller's own struct; gmtime shares one buffer between threads.
    gmtime_r(&moment, &parts);
    char text[40];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// A moment written as HTTP writes it; false for anything else.
bool readHttpDate(const std::string& text, std::time_t& moment)
{
    if (text.size() > 64)
        return false;
    std::tm parts = {};
    std::istringstream in(text);
    // The names of days and months are read in English whatever locale the program runs under.
    in.imbue(std::locale::classic());
    in >> std::get_time(&parts, "%a, %d %b %Y %H:%M:%S GMT");
    if (in.fail())
        return false;
    // timegm takes the parts as UTC, where mktime would shift them by the machine's time zone. Its
    // -1 for failure is also the last second before 1970, which is thus refused as well.
    moment = timegm(&parts);
    return moment != -1;
}

// Whether the client holds the file as it is: an If-None-Match naming its
// tag (or *), or else an If-Modified-Since no earlier than its last change.
bool unchanged(const Request& request, const std::string& tag, std::time_t modified)
{
    if (!request.ifNoneMatch.empty())
        return holdsTag(request.ifNoneMatch, tag);
    std::time_t since = 0;
    return !request.ifModifiedSince.empty() && readHttpDate(request.ifModifiedSince, since) && modified <= since;
}

// Equal times pass, since a build may stamp both files alike. The nanoseconds are compared so that
// a file changed later in the same second still outranks its compressed form.
bool notOlder(const struct stat& form, const struct stat& file)
{
    return form.st_mtim.tv_sec > file.st_mtim.tv_sec ||
           (form.st_mtim.tv_sec == file.st_mtim.tv_sec && form.st_mtim.tv_nsec >= file.st_mtim.tv_nsec);
}

}

// The shape of every refusal made here: an object with the one key "error", its text meant for a
// person to read.
Response errorResponse(int status, const std::string& message)
{
    return jsonResponse(status, {{"error", message}});
}

// Splits a request's target into its decoded path and query, or says why it cannot. The cuts at ?,
// & and = are made on the raw text and each piece is decoded afterwards, so an escaped separator
// stays part of its piece: name=A%26B is the one name A&B.
bool readTarget(const std::string& target, std::string& path, std::map<std::string, std::string>& query,
                std::string& why)
{
    const size_t mark = target.find('?');
    // A + stays a plus in the path; it means a space only in the query.
    if (!decode(target.substr(0, mark), false, path) || path.empty() || path[0] != '/') {
        why = "the request's path cannot be read (a broken % escape?)";
        return false;
    }
    // "%00" decodes to a zero byte, at which the C calls that open files would stop reading: the
    // path checked and the path opened would differ.
    if (path.find('\0') != std::string::npos) {
        why = "the request's path holds a zero byte";
        return false;
    }
    query.clear();
    if (mark == std::string::npos)
        return true;
    std::stringstream pairs(target.substr(mark + 1));
    std::string pair;
    while (std::getline(pairs, pair, '&')) {
        if (pair.empty())
            continue;
        // A key without = gets an empty value.
        const size_t equals = pair.find('=');
        std::string key, value;
        if (!decode(pair.substr(0, equals), true, key) ||
            !decode(equals == std::string::npos ? "" : pair.substr(equals + 1), true, value)) {
            why = "the request's query cannot be read (a broken % escape?)";
            return false;
        }
        // A key given twice keeps its last value.
        query[key] = value;
    }
    return true;
}

std::string wrongName(const std::string& typed)
{
    if (typed.empty())
        return "a name is needed: ?name=YOUR NAME";
    // Read as it will be stored and shown.
    std::u32string code;
    if (!decodeUtf8(typed, code) || !decodeUtf8(storedName(typed), code))
        return "the name is not valid UTF-8";
    bool spacesAlone = true;
    for (const char32_t c : code) {
        const auto holds = [c](const CharacterRange& range) { return c >= range.first && c <= range.last; };
        const CharacterRange* refused = std::find_if(std::begin(refusedCharacters), std::end(refusedCharacters), holds);
        if (refused != std::end(refusedCharacters))
            return "the name holds " + codePointName(c) + ", " + refused->why;
        if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
            std::any_of(std::begin(blanks), std::end(blanks), holds))
            return "the name holds " + codePointName(c) + ", " + invisible;
        spacesAlone = spacesAlone && std::any_of(std::begin(spaces), std::end(spaces), holds);
    }
    if (code.size() > 24)
        return "the name is longer than 24 characters";
    if (spacesAlone)
        return "a name needs more than spaces";
    return "";
}

std::string storedName(const std::string& typed)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    std::string stored;
    icu::StringByteSink<std::string> sink(&stored);
    if (U_SUCCESS(status))
        nfc->normalizeUTF8(0, icu::StringPiece(typed.data(), static_cast<int32_t>(typed.size())), sink, nullptr, status);
    return U_SUCCESS(status) ? stored : typed;
}

std::optional<Response> refuseUpload(const Request& request)
{
    // A browser names the page an upload comes from. A page of another site
    // (or none a browser will name, "null") may not upload in a visitor's
    // name; curl and the game name none.
    if (request.origin) {
        const std::string& origin = *request.origin;
        const size_t scheme = origin.find("://");
        if (scheme == std::string::npos || !sameText(origin.substr(scheme + 3), request.host))
            return errorResponse(403, "the board takes uploads from its own page, not from another site's");
    }
    // A form's file (curl -F, a page's form) comes wrapped in the form's
    // boundaries and headers, which no replay begins with.
    if (sameText(request.contentType.substr(0, 10), "multipart/"))
        return errorResponse(415, "the board takes the replay itself as the upload's body, not a form with the file "
                                  "in it (as curl -F sends): send it with curl --data-binary @FILE");
    const auto name = request.query.find("name");
    const std::string wrong = wrongName(name == request.query.end() ? "" : name->second);
    if (!wrong.empty())
        return errorResponse(400, wrong);
    return std::nullopt;
}

Response storeUpload(const Request& request, const Verification& verification, Store& store,
                     const std::string& uploadedAt)
{
    if (!verification.done) {
        // A replay that runs the rules past their limits is the replay's
        // fault, and its words say so; a verifier that fails otherwise is the board's.
        if (verification.overran)
            return errorResponse(422, verification.failure);
        return errorResponse(500, "the replay could not be verified: " + verification.failure);
    }
    const RunCheck& check = verification.check;
    if (check.status == 2)
        return errorResponse(422, "this is not a replay this game can read: " + check.said);
    if (check.status == 1)
        return errorResponse(422, "the replay does not verify: " + check.said);
    if (check.autopilot)
        return errorResponse(422, "the autopilot flew this run (its demo on seed " + std::to_string(check.seed) +
                                      "); the board takes players' runs");
    if (check.missionPass < 0)
        return errorResponse(422, "the replay completes no mission: " + check.said);

    NewRun n;
    n.run.name = storedName(request.query.at("name"));
    n.run.time = check.missionTime;
    n.run.missionPass = check.missionPass;
    n.run.seed = check.seed;
    // A daily run is one on that day's seed, uploaded during that day.
    const std::string day = uploadedAt.substr(0, 10);
    n.run.daily = check.seed == dailySeed(day) ? day : "";
    n.run.gameVersion = check.gameVersion;
    n.run.formatVersion = check.formatVersion;
    n.run.deaths = check.deaths;
    n.run.uploadedAt = uploadedAt;
    // Kept as the game writes it: a download is clean, and what is stored
    // follows the run, not the bytes it came in.
    n.replay = rewrittenReplay(request.body, check);
    if (n.replay.empty() || check.digest.empty())
        return errorResponse(500, "the board failed: a verified run could not be read again");
    n.hash = sha256Hex(n.replay);
    n.digest = check.digest;
    const auto began = std::chrono::steady_clock::now();
    bool duplicate = false;
    n.run.id = store.add(n, duplicate);
    if (duplicate)
        return jsonResponse(409, {{"error", "this run is already on the board"}, {"id", n.run.id}});
    const long long rank = store.rankOf(n.run);
    const double storing = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    Response r = jsonResponse(201, runJson(n.run, rank));
    r.headers.push_back({"Location", "/api/runs/" + std::to_string(n.run.id)});
    // The verification whole, of which the rules and, where a verifier had
    // to be started for it, the start; the rest is the replay's and the
    // verdict's way through the pipes. Then the database's write.
    char timing[160];
    char started[48] = "";
    if (verification.startSeconds > 0)
        std::snprintf(started, sizeof started, ", start;dur=%.2f", verification.startSeconds * 1000);
    std::snprintf(timing, sizeof timing, "verify;dur=%.2f, rules;dur=%.2f%s, store;dur=%.2f", verification.seconds * 1000,
                  verification.rulesSeconds * 1000, started, storing * 1000);
    r.headers.push_back({"Server-Timing", timing});
    return r;
}

// One page of a board, either of all runs or of one day's; every part of the query may be left
// out.
Response listRuns(const Request& request, Store& store, const std::string& today)
{
    const auto board = request.query.find("board");
    const std::string which = board == request.query.end() ? "all" : board->second;
    if (which != "all" && which != "daily")
        return errorResponse(400, "board is all or daily");
    const auto date = request.query.find("date");
    const std::string day = date == request.query.end() ? today : date->second;
    // The date is checked for the daily board alone; with all runs it is ignored, and the answer
    // gives null for it.
    if (which == "daily" && !isDay(day))
        return errorResponse(400, "date is a day written YYYY-MM-DD");
    long long limit = 0, offset = 0;
    // The bounds also keep both numbers well within an int, to which they are cast for the store.
    if (!queryNumber(request, "limit", 1, 100, 20, limit))
        return errorResponse(400, "limit is a whole number from 1 to 100");
    if (!queryNumber(request, "offset", 0, 100000000, 0, offset))
        return errorResponse(400, "offset is a whole number from 0");
    const auto began = std::chrono::steady_clock::now();
    const std::vector<StoredRun> runs =
        store.table(which == "daily" ? day : "", static_cast<int>(limit), static_cast<int>(offset));
    const double querying = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    json list = json::array();
    // A run's rank is its place in the table, counted from 1: with an offset of 20 the first run
    // listed has rank 21. The store must therefore return the rows in ranking order.
    for (size_t i = 0; i < runs.size(); ++i)
        list.push_back(runJson(runs[i], offset + static_cast<long long>(i) + 1));
    Response r = jsonResponse(200, {{"board", which}, {"date", which == "daily" ? json(day) : json(nullptr)},
                                    {"offset", offset}, {"runs", list}});
    char timing[48];
    std::snprintf(timing, sizeof timing, "query;dur=%.3f", querying * 1000);
    r.headers.push_back({"Server-Timing", timing});
    return r;
}

Response showRun(const Request& request, Store& store)
{
    // /api/runs/ID or /api/runs/ID/replay
    const std::string rest = request.path.substr(std::string("/api/runs/").size());
    const size_t slash = rest.find('/');
    const std::string idText = rest.substr(0, slash);
    const std::string tail = slash == std::string::npos ? "" : rest.substr(slash);
    long long id = 0;
    if (!readWholeNumber(idText, runIdLimit, id) || (tail != "" && tail != "/replay"))
        return errorResponse(404, "no such run");
    if (tail == "/replay") {
        std::optional<KeptReplay> kept = store.replay(id);
        if (!kept)
            return errorResponse(404, "no such run");
        // Sent as it is kept to a client that reads gzip, and decompressed
        // for one that does not.
        const std::vector<std::string> accepted = acceptedCodings(request.acceptEncoding);
        const bool sendGzipped = kept->gzipped && std::find(accepted.begin(), accepted.end(), "gzip") != accepted.end();
        Response r;
        r.type = "application/octet-stream";
        if (sendGzipped) {
            r.body = std::move(kept->bytes);
            r.headers.push_back({"Content-Encoding", "gzip"});
        } else {
            std::optional<std::string> plain = kept->plain();
            if (!plain)
                return errorResponse(500, "the run's replay is damaged in the board's database");
            r.body = std::move(*plain);
        }
        r.headers.push_back({"Vary", "Accept-Encoding"});
        r.headers.push_back({"Content-Disposition", "attachment; filename=\"run-" + idText + ".zzr\""});
        return r;
    }
    const std::optional<StoredRun> run = store.run(id);
    if (!run)
        return errorResponse(404, "no such run");
    return jsonResponse(200, runJson(*run, store.rankOf(*run)));
}

// 'self' without 'unsafe-inline' bars scripts and styles written into the page, so the page must
// load them from /board.js and /board.css; an inline one would be ignored by the browser.
const char* const boardPolicy = "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self'; "
                                "object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// 'wasm-unsafe-eval' lets the game's WebAssembly be compiled while eval of JavaScript stays
// barred. Pictures may also come from blob: addresses, and sounds from blob: and data: ones.
const char* const playPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
                               "img-src 'self' blob:; media-src 'self' blob: data:; worker-src 'self'; manifest-src 'self'; "
                               "object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// The board's own page, served from memory; no answer means the path is none of its files and the
// caller must look elsewhere.
std::optional<Response> boardFile(const std::string& path)
{
    Response r;
    if (path == "/" || path == "/index.html") {
        r.type = "text/html; charset=utf-8";
        r.body = pageHtml;
        r.headers.push_back({"Content-Security-Policy", boardPolicy});
    } else if (path == "/board.js") {
        r.type = "text/javascript";
        r.body = pageScript;
    } else if (path == "/board.css") {
        r.type = "text/css";
        r.body = pageStyle;
    } else if (path == "/favicon.ico") {
        r.type = "image/png";
        // Copied by its size, as a picture's bytes include zeros that would end a C string. sizeof
        // gives that size only while pageIcon is declared as an array.
        r.body.assign(reinterpret_cast<const char*>(pageIcon), sizeof pageIcon);
    } else {
        return std::nullopt;
    }
    return r;
}

Response health(Store& store)
{
    // Comes before the answer is built, so a ping that throws never ends in "ok".
    store.ping();
    return jsonResponse(200, {{"ok", true}, {"board", "zozeroz-board"}, {"version", ZOZEROZ_VERSION}});
}

bool holdsTag(const std::string& ifNoneMatch, const std::string& tag)
{
    if (ifNoneMatch.empty())
        return false;
    std::stringstream tags(ifNoneMatch);
    std::string given;
    while (std::getline(tags, given, ',')) {
        given = bare(given);
        if (given.rfind("w/", 0) == 0)
            given = given.substr(2);
        if (given == "*" || given == bare(tag))
            return true;
    }
    return false;
}

std::vector<std::string> acceptedCodings(const std::string& acceptEncoding)
{
    // A client that names none reads none (every kept read of a plain client asks this).
    if (acceptEncoding.empty())
        return {};
    // Weights in thousandths by coding, -1 where the client names none.
    std::map<std::string, int> weights = {{"br", -1}, {"gzip", -1}, {"*", -1}};
    std::stringstream entries(acceptEncoding.substr(0, 4096));
    std::string entry;
    while (std::getline(entries, entry, ',')) {
        std::stringstream parts(entry);
        std::string name, parameter;
        std::getline(parts, name, ';');
        name = bare(name);
        int weight = 1000;
        while (std::getline(parts, parameter, ';')) {
            parameter = bare(parameter);
            if (parameter.rfind("q=", 0) == 0)
                weight = weightOf(parameter.substr(2));
        }
        const auto found = weights.find(name == "x-gzip" ? "gzip" : name);
        if (found != weights.end())
            found->second = found->second < 0 ? weight : std::min(found->second, weight);
    }
    std::vector<std::string> accepted;
    for (const auto& [coding, ending] : codings) {
        const int weight = weights[coding];
        if ((weight < 0 ? weights["*"] : weight) > 0)
            accepted.push_back(coding);
    }
    return accepted;
}

// Serves a file of the folder, in a compressed form where the client reads one, with what a cache
// needs to ask again cheaply.
Response staticFile(const std::string& folder, const std::string& path, const Request& request)
{
    // The path is decoded already: no part of it may climb out of the folder.
    std::stringstream parts(path);
    std::string part, clean;
    // The path is rebuilt from its parts, so "/a//./b" becomes "/a/b". Any ".." is refused, even
    // one that would stay inside the folder.
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return errorResponse(403, "that path leaves the page's folder");
        clean += "/" + part;
    }
    // With no folder there is nothing to serve. The compressed forms cannot be asked for by name:
    // they would go out without the Content-Encoding that tells a browser to unpack them.
    if (folder.empty() || std::any_of(std::begin(codings), std::end(codings),
                                      [&](const auto& coding) { return endsWith(clean, coding.second); }))
        return errorResponse(404, "not found");
    std::string file = folder + clean;
    struct stat info;
    if (stat(file.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        file += "/index.html";
    // Asked again because the name may have changed to the folder's index.html; from here on info
    // is that of the file served, and gives the tag and the date.
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return errorResponse(404, "not found");

    // The smallest form the client reads, of those written no earlier than
    // the file: a file changed by hand after the build goes out as it is.
    std::string sent = file, coding = "identity";
    const std::vector<std::string> accepted = acceptedCodings(request.acceptEncoding);
    for (const auto& [name, ending] : codings) {
        struct stat form;
        if (std::find(accepted.begin(), accepted.end(), name) != accepted.end() &&
            stat((file + ending).c_str(), &form) == 0 && S_ISREG(form.st_mode) && notOlder(form, info)) {
            sent = file + ending;
            coding = name;
            break;
        }
    }
    Response r;
    // Typed by the file's own name, not by that of the form sent, whose .br or .gz would make it
    // plain bytes.
    r.type = typeOf(file);
    char tag[80];
    // Size, time of change in milliseconds and coding, the numbers in hex: a file of 4096 bytes
    // sent as br begins with 1000 and ends with br. The coding is part of it because each form has
    // different bytes and so needs a tag of its own.
    std::snprintf(tag, sizeof tag, "\"%llx-%llx-%s\"", static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000,
                  coding.c_str());
    // Set before the 304 below, which must carry them too. A hashed name may be kept for 365 days
    // (31536000 seconds) without asking; with no-cache the rest may be kept but must be checked
    // before each use. Vary keeps a shared cache from handing one client's coding to another.
    r.headers = {{"Cache-Control", hashedName(file) ? "public, max-age=31536000, immutable" : "no-cache"},
                 {"Vary", "Accept-Encoding"},
                 {"ETag", tag},
                 {"Last-Modified", httpDate(info.st_mtim.tv_sec)}};
    // Decided before the file is opened, so an unchanged one costs no reading.
    if (unchanged(request, tag, info.st_mtim.tv_sec)) {
        r.status = 304;
        return r;
    }
    std::ifstream in(sent, std::ios::binary);
    if (!in)
        return errorResponse(404, "not found");
    if (coding != "identity")
        r.headers.push_back({"Content-Encoding", coding});
    r.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

Response playFile(const std::string& folder, const std::string& path, const Request& request)
{
    // The policy goes by the type of the answer, not by the path, so a folder answered with its
    // index.html gets it as well, and so does a 304 for a page.
    Response r = staticFile(folder, path, request);
    if (r.type.rfind("text/html", 0) == 0)
        r.headers.push_back({"Content-Security-Policy", playPolicy});
    return r;
}

std::string utcNow()
{
    const long long now = clockNowMilliseconds();
    char text[40];
    std::snprintf(text, sizeof text, "%s.%03lldZ", utcMoment(static_cast<std::time_t>(now / 1000)).substr(0, 19).c_str(),
                  now % 1000);
    return text;
}
