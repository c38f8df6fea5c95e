// The board's routes, called directly with a store on a real SQLite file: no
// socket, no process; the real process is tested from board/tests/.
#include "Support.h"

#include "board/Gzip.h"
#include "board/KeptAnswers.h"
#include "board/Routes.h"
#include "board/Server.h"
#include "board/VerifierSide.h"
#include "core/Sha256.h"
#include "game/Events.h"
#include "replay/ReplayFile.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

TEST(BoardRoutes, TargetsAreDecodedAndABrokenEscapeIsRefused)
{
    // `name` is the value expected for the query's name parameter, empty where the target has
    // none.
    struct Case {
        const char* target;
        bool readable;
        const char* path;
        const char* name;
    };
    // The third row's path stays as it is, while the first two need decoding: %20 and + both
    // become a space in the query, and %C3%AB becomes the two UTF-8 bytes of one letter. The
    // refused rows have an escape cut to one digit, a digit that is not hex, an escape that is
    // well formed but yields a nul, and a target without its leading slash.
    const Case cases[] = {
        {"/api/runs?name=Ada%20Lovelace", true, "/api/runs", "Ada Lovelace"},
        {"/api/runs?name=Zo%C3%AB+K", true, "/api/runs", "Zo\xc3\xab K"},
        {"/play/index.html", true, "/play/index.html", ""},
        {"/%E0%A4%A", false, "", ""},
        {"/api/runs?name=%G1", false, "", ""},
        {"/a%00b", false, "", ""},
        {"no-slash", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string path, why;
        std::map<std::string, std::string> query;
        EXPECT_EQ(c.readable, readTarget(c.target, path, query, why)) << c.target;
        // A refused target promises nothing about path or query, so they are not looked at.
        if (!c.readable)
            continue;
        EXPECT_EQ(c.path, path);
        // Indexing the map adds an empty entry where the name is missing, which is what rows
        // without a query expect.
        EXPECT_EQ(c.name, query["name"]) << c.target;
    }
}

TEST(BoardRoutes, ANameIsOneToTwentyFourPrintableCharactersThatAreNotAllSpaces)
{
    // Length is counted in characters, not bytes, and markup is an ordinary name here. Spaces,
    // also the no-break space, are accepted as long as something else stands beside them.
    for (const std::string& good : std::vector<std::string>{"A", "Zo\xc3\xab", std::string(24, 'x'), "<img src=x onerror=f()>", "\xe6\x9d\xb1\xe4\xba\xac",
                                                            "Ada Lovelace", " A ", "\xc2\xa0" "A", "\xd8\xb9\xd9\x84\xd9\x8a"})
        EXPECT_EQ("", wrongName(good)) << good;
    struct Case {
        std::string name;
        const char* why;
    };
    // Literals are split, as in "\x8b" "da", because a hex escape runs on through every hex digit
    // after it and would swallow the d and the a. The name holding a nul is built with its length,
    // since the constructor would otherwise stop at the nul. Rows with a U+ number also check that
    // the refusal names the character, the first one where a name holds two: U+115F before U+1160.
    const Case bad[] = {
        {"", "a name is needed"},
        {std::string(25, 'x'), "longer than 24"},
        {"tab\there", "not printable"},
        {std::string("nul\0here", 8), "not printable"},
        {"\xc2\x85", "not printable"},
        {"\xc3", "not valid UTF-8"},
        {"\xc0\xaf", "not valid UTF-8"},
        {"\xed\xa0\x80", "not valid UTF-8"},
        {"Ada\xe2\x80\xa8", "line or paragraph separator"},
        {"Ada\xe2\x80\xa9", "line or paragraph separator"},
        {"\xe2\x80\xae" "adA", "turns the direction of text"},
        {"A\xd8\x9c", "turns the direction of text"},
        {"A\xe2\x80\x8e", "turns the direction of text"},
        {"A\xe2\x80\x8f", "turns the direction of text"},
        {"A\xe2\x80\xaa", "turns the direction of text"},
        {"A\xe2\x81\xa6", "turns the direction of text"},
        {"A\xe2\x81\xa9", "turns the direction of text"},
        {"A\xe2\x80\x8b" "da", "cannot be seen"},
        {"A\xe2\x80\x8d", "cannot be seen"},
        {"A\xe2\x81\xa0", "cannot be seen"},
        {"\xef\xbb\xbf" "Ada", "cannot be seen"},
        {"A\xe2\x80\x8b" "da", "U+200B, a character that cannot be seen"},
        {"Ada\xc2\xad", "U+00AD, a character that cannot be seen"},
        {"Ada\xe2\x81\xa2", "U+2062, a character that cannot be seen"},
        {"Ada\xcd\x8f", "U+034F, a character that cannot be seen"},
        {"Ada\xe1\xa0\x8e", "U+180E, a character that cannot be seen"},
        {"Ada\xef\xb8\x8f", "U+FE0F, a character that cannot be seen"},
        {"Ada\xf3\xa0\x81\x81", "U+E0041, a character that cannot be seen"},
        {"\xe3\x85\xa4", "U+3164, a character that cannot be seen"},
        {"\xe1\x85\x9f\xe1\x85\xa0", "U+115F, a character that cannot be seen"},
        {"A\xe1\x85\xa0", "U+1160, a character that cannot be seen"},
        {"\xe2\xa0\x80\xe2\xa0\x80", "U+2800, a character that cannot be seen"},
        {"\xef\xbe\xa0", "U+FFA0, a character that cannot be seen"},
        {"Ada\x1b[31m", "U+001B, a character that is not printable"},
        {"\xe2\x80\xae" "adA", "U+202E, a character that turns the direction of text"},
        {"Ada\xe2\x80\xa8", "U+2028, a line or paragraph separator"},
        {" ", "more than spaces"},
        {"   ", "more than spaces"},
        {"\xc2\xa0", "more than spaces"},
        {"\xe1\x9a\x80", "more than spaces"},
        {" \xe2\x80\x80\xe2\x80\x8a", "more than spaces"},
        {"\xe2\x80\xaf\xe2\x81\x9f\xe3\x80\x80", "more than spaces"},
    };
    // The reason is looked for inside the refusal, which may say more around it. An accepted name
    // gives an empty text, so it fails here too.
    for (const Case& c : bad)
        EXPECT_NE(std::string::npos, wrongName(c.name).find(c.why)) << c.why << ": " << wrongName(c.name);
}

TEST(BoardRoutes, ANameIsStoredComposedSoThatEitherSpellingOfAnAccentIsOneName)
{
    struct Case {
        const char* typed;
        const char* stored;
    };
    // Composition joins a letter and the combining mark after it: e and U+0301 become the single
    // U+00E9. The Hangul row joins three parts into one syllable, and names without anything to
    // join come back unchanged.
    const Case cases[] = {
        {"Jos\xc3\xa9", "Jos\xc3\xa9"},
        {"Jose\xcc\x81", "Jos\xc3\xa9"},
        {"A\xcc\x8a" "da", "\xc3\x85" "da"},
        {"\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab", "\xed\x95\x9c"},
        {"Ada Lovelace", "Ada Lovelace"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ("", wrongName(c.typed)) << c.typed;
        EXPECT_EQ(c.stored, storedName(c.typed)) << c.typed;
    }
    // Counted as stored: 24 letters, each typed with its accent apart, are 24 characters.
    std::string accented;
    // Typed, this is 48 code points; composed, it is 24, just inside the limit. One more plain e
    // makes 25 and must be refused, so the count has to be taken after composing.
    for (int i = 0; i < 24; ++i)
        accented += "e\xcc\x81";
    EXPECT_EQ("", wrongName(accented));
    EXPECT_NE("", wrongName(accented + "e"));
}

TEST(BoardRoutes, Sha256GivesTheStandardDigests)
{
    // The lengths matter more than the words. The empty text is padding alone; the 56-letter one
    // leaves no room for its padding in the first 64-byte block and needs a second; a million
    // letters fill exactly 15625 blocks, with the padding in one more.
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", sha256Hex(""));
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", sha256Hex("abc"));
    EXPECT_EQ("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
              sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"));
    EXPECT_EQ("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0", sha256Hex(std::string(1000000, 'a')));
}

// What a replay puts in a verifier's words, and what the board reads of them:
// the same text where it is UTF-8, U+FFFD for each byte that starts no character.
TEST(BoardVerdicts, AVerdictReadsBackAsWrittenWhateverBytesItsWordsHold)
{
    using namespace std::string_literals;
    // U+FFFD, the replacement character, in UTF-8.
    const std::string replaced = "\xEF\xBF\xBD";
    // Pairs of what is written and what must be read back. A bad sequence is replaced byte by
    // byte, not as a whole: the cut E2 82 gives two marks, the surrogate three, and the value past
    // U+10FFFF four. The last row needs the s suffix on its literals, or the text would end at its
    // nul.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"verified: 1 mission completed", "verified: 1 mission completed"},
        {"the key \"up\\left\" is unknown", "the key \"up\\left\" is unknown"},
        {"a line\nbreak, a\ttab, \x01 and \x1f", "a line\nbreak, a\ttab, \x01 and \x1f"},
        {"na\xC3\xAFve \xE2\x80\x94 \xE6\x97\xA5 \xF0\x9F\x98\x80 \xE2\x80\xA8", "na\xC3\xAFve \xE2\x80\x94 \xE6\x97\xA5 \xF0\x9F\x98\x80 \xE2\x80\xA8"},
        {"a\x80" "b", "a" + replaced + "b"},
        {"cut \xE2\x82", "cut " + replaced + replaced},
        {"overlong \xC0\xAF", "overlong " + replaced + replaced},
        {"surrogate \xED\xA0\x80", "surrogate " + replaced + replaced + replaced},
        {"past the last \xF4\x90\x80\x80", "past the last " + replaced + replaced + replaced + replaced},
        {"a nul \0 and \xFF"s, "a nul \0 and "s + replaced},
    };
    for (const auto& [said, read] : cases) {
        RunCheck check;
        check.status = 1;
        check.said = said;
        check.formatVersion = 3;
        check.gameVersion = said;
        // The largest 32-bit unsigned value, which a reader going through a signed int would not
        // give back.
        check.seed = 4294967295u;
        check.autopilot = true;
        check.missionPass = 36000;
        check.missionTime = 35000;
        check.deaths = 2;
        check.digest = std::string(64, 'f');
        const std::string line = verdictLine(check, 0.001234);
        // The first newline found must be the last character, so a newline inside the words has to
        // be escaped. Reports are told apart by line, and a raw one would cut this report in two.
        ASSERT_EQ(line.size() - 1, line.find('\n')) << "one line, its newline last: " << said;
        RunCheck back;
        double seconds = 0;
        // The reader takes the line without its newline, so it is taken off first.
        ASSERT_TRUE(readVerdict(line.substr(0, line.size() - 1), back, seconds)) << line;
        EXPECT_EQ(read, back.said);
        EXPECT_EQ(read, back.gameVersion);
        // Compared exactly: the seconds must be written with enough digits to read back as the
        // same number.
        EXPECT_EQ(0.001234, seconds);
        EXPECT_EQ(std::make_tuple(1, 3, 4294967295u, true, 36000, 35000, 2, std::string(64, 'f')),
                  std::make_tuple(back.status, back.formatVersion, back.seed, back.autopilot, back.missionPass,
                                  back.missionTime, back.deaths, back.digest));
    }
}

TEST(BoardVerdicts, ALineThatIsNoVerdictIsNotReadAsOne)
{
    RunCheck check;
    check.said = "verified";
    const std::string good = verdictLine(check, 0.5);
    // Makes a copy of the good line, without its newline, in which the first `from` is replaced by
    // `to`. `from` must occur in the line: otherwise find gives npos and replace throws, so a
    // change in the verdict's wording shows up here at once.
    const auto with = [&good](const std::string& from, const std::string& to) {
        std::string line = good.substr(0, good.size() - 1);
        return line.replace(line.find(from), from.size(), to);
    };
    // Apart from the first three, each row spoils one thing in a line that otherwise reads. The
    // status goes from 2 to 3, just past the range, and the digest changes from empty, which is
    // accepted, to three hex digits, which are not.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"nothing", ""},
        {"not JSON", "verified"},
        {"the ready line", "{\"ready\":true}"},
        {"a status out of range", with("\"status\":2", "\"status\":3")},
        {"a digest that is not SHA-256 in hex", with("\"digest\":\"\"", "\"digest\":\"abc\"")},
        {"no seconds", with(",\"seconds\":0.5", "")},
        {"invalid UTF-8", with("verified", "verified \xFF")},
    };
    for (const auto& [what, line] : cases) {
        double seconds = 0;
        EXPECT_FALSE(readVerdict(line, check, seconds)) << what;
    }
    double seconds = 0;
    // Without this, the refusals above could come from a fault common to all the lines and prove
    // nothing about the single change in each.
    EXPECT_TRUE(readVerdict(good.substr(0, good.size() - 1), check, seconds)) << "the line itself reads: " << good;
}

// A verification as a verifier process reports it, for a run that completes
// its mission, told apart from other runs by its digest.
Verification verified(int time, unsigned seed = 7, char digest = 'a')
{
    // Callers start from this accepted result and change one field, so a refusal can be traced to
    // that field. The time serves both as the pass the mission was completed on and as the time
    // the run is ranked by.
    Verification v;
    v.done = true;
    v.check.status = 0;
    v.check.said = "verified";
    v.check.formatVersion = 2;
    v.check.gameVersion = "1.0.0";
    v.check.seed = seed;
    v.check.missionPass = time;
    v.check.missionTime = time;
    v.check.digest = std::string(64, digest);
    return v;
}

std::string replayBytes(const char* path)
{
    // Opened as binary so that line endings arrive as stored, since the tests compare and upload
    // the exact bytes. A file that cannot be opened gives an empty string here rather than an
    // error.
    std::ifstream in(std::string(sourceRoot) + "/" + path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(BoardRoutes, AVerifiedRunIsStoredAndRankedAndEveryOtherVerdictIsRefusedInItsOwnWords)
{
    TempDir dir;
    // One store serves the whole test and the steps build on each other: the first upload becomes
    // run 1, the second run 2, and the later ones are judged with both already stored.
    std::unique_ptr<Store> store = openStore(dir.path() + "/board.sqlite", true);
    store->migrate();
    Request upload;
    upload.method = "POST";
    upload.path = "/api/runs";
    upload.query["name"] = "Ada";
    // A replay as the game writes it, and the same with its words spaced out
    // and a second line ending after its end: the board keeps the first form.
    const std::string clean = replayBytes("fuzz/corpus/replay/short-escape.zzr");
    std::string spaced = clean;
    // Replaces six characters by nine, so the seed keeps its value while the bytes differ.
    spaced.replace(spaced.find("\nseed "), 6, "\nseed    ");
    upload.body = spaced;
    // Verified by a verifier started for it: its start is among the timings.
    Verification first = verified(3000);
    // The header gives milliseconds, so 0.05 s must show as 50.00, 0.009 as 9.00 and 0.04 as
    // 40.00. The time for storing is measured as it happens, so the expected text stops before its
    // number.
    first.seconds = 0.05;
    first.startSeconds = 0.04;
    first.rulesSeconds = 0.009;
    Response r = storeUpload(upload, first, *store, "2026-12-16T10:00:00.000Z");
    EXPECT_EQ(201, r.status) << r.body;
    const auto timing = std::find_if(r.headers.begin(), r.headers.end(), [](const auto& h) { return h.first == "Server-Timing"; });
    ASSERT_NE(r.headers.end(), timing);
    EXPECT_EQ(0u, timing->second.find("verify;dur=50.00, rules;dur=9.00, start;dur=40.00, store;dur=")) << timing->second;
    const std::optional<KeptReplay> stored = store->replay(1);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->gzipped);
    // 1f 8b are the two bytes that open gzip data.
    EXPECT_EQ(0u, stored->bytes.find("\x1f\x8b")) << "kept gzip-compressed";
    const std::optional<std::string> kept = stored->plain();
    ASSERT_TRUE(kept);
    // The stored text has a mission line that the uploaded one lacks, so the two are compared up
    // to the point where they part: before the end line in one, before the mission line in the
    // other. Equal text there also shows that the extra spaces after the seed are gone.
    EXPECT_EQ(clean.substr(0, clean.find("\nend ")), kept->substr(0, kept->find("\nmission ")))
        << "kept as the game writes it, with its mission line";
    upload.body = clean;
    // The seed spells the upload's date, 2026-12-16, which puts the run on that day's board. Its
    // time of 2000 beats the 3000 of run 1, hence rank 1, and its digest of b's makes it a
    // different run.
    r = storeUpload(upload, verified(2000, 20261216, 'b'), *store, "2026-12-16T11:00:00.000Z");
    EXPECT_EQ(201, r.status) << r.body;
    EXPECT_NE(std::string::npos, r.body.find("\"rank\":1")) << r.body;
    EXPECT_NE(std::string::npos, r.body.find("\"daily\":\"2026-12-16\"")) << "on the day's seed, uploaded that day: " << r.body;
    // Other bytes and even another seed, but the digest of run 2. The digest decides that it is
    // the same run, and the answer names the one already stored.
    upload.body = replayBytes("fuzz/corpus/replay/short-close.zzr");
    r = storeUpload(upload, verified(2000, 7, 'b'), *store, "2026-12-16T12:00:00.000Z");
    EXPECT_EQ(409, r.status) << "the same run again, in other bytes";
    EXPECT_NE(std::string::npos, r.body.find("\"id\":2")) << r.body;

    // The first three carry the digest of a's that run 1 already has. They must still be refused
    // for their verdict and not with 409, so the verdict has to be judged before any search for
    // the same run.
    Verification differs = verified(100), autopilot = verified(100), noMission = verified(100), crashed, ranPast;
    differs.check.status = 1;
    differs.check.said = "the game differs from the recording at pass 60: ship";
    autopilot.check.autopilot = true;
    noMission.check.missionPass = -1;
    crashed.failure = "the verifier failed: it was killed";
    // Running past the CPU allowance is put down to the replay and answered with 422, while a
    // verifier that failed is the board's own trouble and gives 500. Both set `failure`, so
    // `overran` is what tells them apart.
    ranPast.overran = true;
    ranPast.failure = "the replay ran past the 10 seconds of CPU a verification may take";
    struct Case {
        // A reference, so the verifications above must outlive the table.
        const Verification& verification;
        int status;
        const char* said;
    };
    const Case cases[] = {{differs, 422, "does not verify: the game differs from the recording at pass 60: ship"},
                          {autopilot, 422, "the autopilot flew this run"},
                          {noMission, 422, "completes no mission"},
                          {crashed, 500, "could not be verified: the verifier failed: it was killed"},
                          {ranPast, 422, "{\"error\":\"the replay ran past the 10 seconds of CPU a verification may take\"}"}};
    upload.body = clean;
    for (const Case& c : cases) {
        r = storeUpload(upload, c.verification, *store, "2026-12-16T13:00:00.000Z");
        EXPECT_EQ(c.status, r.status) << c.said;
        EXPECT_NE(std::string::npos, r.body.find(c.said)) << r.body;
    }

    Request list;
    list.path = "/api/runs";
    // Run 1 was uploaded on the same day but on seed 7, so the seed, not the upload date alone,
    // decides what the daily board lists.
    list.query = {{"board", "daily"}, {"date", "2026-12-16"}};
    r = listRuns(list, *store, "2026-12-16");
    EXPECT_EQ(200, r.status);
    EXPECT_NE(std::string::npos, r.body.find("\"time\":2000"));
    EXPECT_EQ(std::string::npos, r.body.find("\"time\":3000")) << "the daily board holds the day's seed alone";
    for (const auto& [key, value] : std::map<std::string, std::string>{{"limit", "0"}, {"limit", "101"}, {"offset", "-1"}, {"board", "week"}}) {
        list.query = {{key, value}};
        EXPECT_EQ(400, listRuns(list, *store, "2026-12-16").status) << key << "=" << value;
    }
}

// A run to store, told apart from others by `mark`.
NewRun runMarked(char mark)
{
    NewRun n;
    n.run.name = "Ada";
    n.run.time = 3000;
    n.run.uploadedAt = "2026-12-16T10:00:00.000Z";
    // The mark goes into the bytes, the hash and the digest, so runs with different marks share
    // none of the three and cannot be taken for the same run. The name and the time stay equal.
    n.replay = std::string("replay ") + mark;
    n.hash = std::string(64, mark);
    n.digest = std::string(64, mark);
    return n;
}

TEST(BoardStore, AConnectionNeverWritesIntoADatabaseRemovedOrReplacedUnderIt)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        // A plain function pointer, which the lambdas below can become because they capture
        // nothing.
        void (*takeAway)(const std::string& path);
    };
    const Case cases[] = {
        {"removed",
         [](const std::string& path) {
             // SQLite keeps a write-ahead log and its shared index beside the database under these
             // endings. On POSIX systems an open file lives on after its name is removed, so a
             // write could seem to succeed and be lost once the connection closes; that is what
             // the store has to notice.
             for (const char* ending : {"", "-wal", "-shm"})
                 fs::remove(path + ending);
         }},
        {"replaced by an empty file",
         [](const std::string& path) {
             for (const char* ending : {"", "-wal", "-shm"})
                 fs::remove(path + ending);
             // Creates the empty file and closes it at once. The braces matter: with parentheses
             // the line would declare a variable called path and create nothing.
             std::ofstream{path};
         }},
        {"its log and index removed",
         [](const std::string& path) {
             fs::remove(path + "-wal");
             fs::remove(path + "-shm");
         }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.path() + "/board.sqlite";
        std::unique_ptr<Store> store = openStore(path, true);
        store->migrate();
        bool duplicate = false;
        EXPECT_EQ(1, store->add(runMarked('a'), duplicate)) << c.what;
        // Shows that the connection works just before the files go, so the errors below can only
        // come from their going.
        store->ping();
        c.takeAway(path);
        EXPECT_THROW(store->ping(), StoreError) << c.what;
        // The failed ping does not excuse the others: adding, hiding and rewriting a run must each
        // throw as well, for a caller may reach any of them next.
        EXPECT_THROW(store->add(runMarked('b'), duplicate), StoreError) << c.what;
        EXPECT_THROW(store->setListed(1, false, "gone"), StoreError) << c.what;
        EXPECT_THROW(store->rewrite(1, 2000, std::string(64, 'c'), "replay c", std::string(64, 'c')), StoreError) << c.what;
    }
}

TEST(BoardStore, AWorkerNeverMakesAnEmptyDatabaseWhereTheBoardsIsGone)
{
    TempDir dir;
    const std::string path = dir.path() + "/board.sqlite";
    // Without the second argument openStore must find an existing database. The check after it
    // matters as much as the throw: an empty file left behind would let the next open succeed on a
    // board without runs.
    EXPECT_THROW(openStore(path), StoreError);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The temporary store creates the file and its tables and closes at the end of the line. The
    // same path then opens without the flag.
    openStore(path, true)->migrate();
    std::unique_ptr<Store> store = openStore(path);
    store->ping();
    EXPECT_TRUE(store->ids().empty());
}

TEST(BoardRoutes, AStaticPathNeverLeavesItsFolder)
{
    TempDir dir;
    std::ofstream(dir.path() + "/index.html") << "the page";
    // The bare slash stands for the folder's index page.
    EXPECT_EQ(200, staticFile(dir.path(), "/").status);
    EXPECT_EQ("the page", staticFile(dir.path(), "/index.html").body);
    // A path that climbs out is answered with 403 whether or not its target exists, and one that
    // stays inside but finds nothing with 404. The second climbing path first steps down into a
    // folder and then up twice, so looking at the start of the path alone would miss it.
    EXPECT_EQ(403, staticFile(dir.path(), "/../etc/passwd").status);
    EXPECT_EQ(403, staticFile(dir.path(), "/a/../../b").status);
    EXPECT_EQ(404, staticFile(dir.path(), "/missing.js").status);
    // Joined to an empty folder, the path would name a file at the root of the disk, so an empty
    // folder must serve nothing at all.
    EXPECT_EQ(404, staticFile("", "/index.html").status) << "no folder, nothing served";
}

TEST(BoardRoutes, AnUploadFromAnotherSitesPageIsRefusedAndOneWithoutAnOriginIsNot)
{
    struct Case {
        std::optional<std::string> origin;
        bool refused;
    };
    // The origin's host and port must equal the Host header as a whole, with letter case ignored
    // and either http or https accepted. An origin without the port 8850 is refused, and so is one
    // that merely begins like the host. An origin that is present but empty, or the null that
    // browsers send for an opaque origin, is not the same as no header and is refused.
    const Case cases[] = {
        {std::nullopt, false},
        {"http://board.example:8850", false},
        {"https://BOARD.example:8850", false},
        {"http://evil.example", true},
        {"http://board.example", true},
        {"http://board.example:8850.evil.example", true},
        {"null", true},
        {"", true},
    };
    for (const Case& c : cases) {
        Request upload;
        upload.method = "POST";
        upload.path = "/api/runs";
        upload.query["name"] = "Ada";
        upload.host = "board.example:8850";
        upload.origin = c.origin;
        const std::optional<Response> refused = refuseUpload(upload);
        EXPECT_EQ(c.refused, refused.has_value()) << c.origin.value_or("no Origin");
        if (refused) {
            EXPECT_EQ(403, refused->status);
            EXPECT_NE(std::string::npos, refused->body.find("not from another site's")) << refused->body;
        }
    }
}

TEST(BoardRoutes, ThePagesAllowOnlyTheBoardsOwnScriptsAndStyles)
{
    const std::optional<Response> page = boardFile("/");
    ASSERT_TRUE(page);
    // rfind with position 0 looks at the start alone, so a result of 0 means the type begins with
    // these words.
    EXPECT_EQ(0u, page->type.rfind("text/html", 0));
    // The policy checked below allows scripts and styles from the board's own address, which shuts
    // out those written inline. A browser would silently skip such a script, so the page must not
    // hold one.
    EXPECT_EQ(std::string::npos, page->body.find("<script>")) << "no script written into the page";
    EXPECT_EQ(std::string::npos, page->body.find("<style")) << "no style written into the page";
    EXPECT_EQ(std::string::npos, page->body.find(" style=")) << "no style written into an element";
    EXPECT_NE(std::string::npos, page->body.find("<script src=\"/board.js\">"));
    const auto policy = std::find_if(page->headers.begin(), page->headers.end(),
                                     [](const auto& h) { return h.first == "Content-Security-Policy"; });
    ASSERT_NE(page->headers.end(), policy);
    for (const char* part : {"default-src 'self'", "object-src 'none'", "base-uri 'none'", "form-action 'self'",
                             "frame-ancestors 'none'"})
        EXPECT_NE(std::string::npos, policy->second.find(part)) << part;
    // One word covers 'unsafe-inline' and 'unsafe-eval', either of which would undo the checks on
    // the page above.
    EXPECT_EQ(std::string::npos, policy->second.find("unsafe")) << policy->second;

    struct Case {
        const char* path;
        const char* type;
    };
    // The icon goes out as a PNG despite its .ico name, so its type must say so; its first bytes
    // are compared with the PNG signature further down.
    const Case files[] = {{"/index.html", "text/html; charset=utf-8"}, {"/board.js", "text/javascript"},
                          {"/board.css", "text/css"}, {"/favicon.ico", "image/png"}};
    for (const Case& c : files) {
        const std::optional<Response> file = boardFile(c.path);
        ASSERT_TRUE(file) << c.path;
        EXPECT_EQ(c.type, file->type) << c.path;
        EXPECT_FALSE(file->body.empty()) << c.path;
    }
    EXPECT_EQ(0u, boardFile("/favicon.ico")->body.rfind("\x89PNG", 0));
    // Names must match in full, and the game's folder is not among the board's own files: no value
    // here, rather than an error answer.
    EXPECT_FALSE(boardFile("/board.jsx"));
    EXPECT_FALSE(boardFile("/play/"));

    TempDir dir;
    std::ofstream(dir.path() + "/index.html") << "the game's page";
    std::ofstream(dir.path() + "/index.js") << "the game";
    const Response game = playFile(dir.path(), "/");
    // Counts the header with its exact value, so a missing policy and one sent twice both fail.
    EXPECT_EQ(1, std::count(game.headers.begin(), game.headers.end(),
                            std::pair<std::string, std::string>{"Content-Security-Policy", playPolicy}));
    // This lets the page compile WebAssembly without also allowing script text to be evaluated.
    EXPECT_NE(std::string::npos, std::string(playPolicy).find("'wasm-unsafe-eval'"));
    const Response script = playFile(dir.path(), "/index.js");
    EXPECT_TRUE(std::none_of(script.headers.begin(), script.headers.end(),
                             [](const auto& h) { return h.first == "Content-Security-Policy"; }))
        << "a script needs no policy of its own";
}

TEST(BoardRoutes, AcceptEncodingTakesTheFormsItNamesAboveZeroAndNothingItCannotRead)
{
    struct Case {
        const char* header;
        std::vector<std::string> accepted;
    };
    // The result lists br before gzip whatever the header's order, here in the second row. A star
    // stands for the forms not named, so "*, br;q=0" leaves gzip alone. A weight of 0 refuses a
    // form, even if it is also named without one, and 0.001 is enough to accept it. A weight that
    // cannot be read, such as 2, abc or 1.0001, drops its entry.
    const Case cases[] = {
        {"", {}},
        {"gzip, deflate, br, zstd", {"br", "gzip"}},
        {"gzip", {"gzip"}},
        {"BR ; Q=0.5", {"br"}},
        {"br;q=0, gzip", {"gzip"}},
        {"br;q=0.000, gzip;q=0.001", {"gzip"}},
        {"*", {"br", "gzip"}},
        {"*;q=0, gzip", {"gzip"}},
        {"*, br;q=0", {"gzip"}},
        {"identity", {}},
        {"x-gzip", {"gzip"}},
        {"br;q=2, gzip;q=abc, *;q=1.5", {}},
        {"br;q=1.0001, gzip;q=-1", {}},
        {"br, br;q=0", {}},
        {";;;,,,=;q=", {}},
        {"br;q=1;q=0", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accepted, acceptedCodings(c.header)) << c.header;
    // The same hundred thousand commas are harmless after the names, but before them they push
    // both names out of the part that is read.
    EXPECT_EQ(std::vector<std::string>({"br", "gzip"}), acceptedCodings("br, gzip" + std::string(100000, ',')));
    EXPECT_EQ(std::vector<std::string>(), acceptedCodings(std::string(100000, ',') + "br, gzip"))
        << "only the first 4 KiB is read";
}

// A page folder as the build writes it: the page and a hashed script, each
// with its smaller forms beside it, and a picture with none.
struct BuiltFolder {
    TempDir dir;
    // Every file's content says which file and which form it is, so a test can tell from the body
    // alone what was sent. The smaller forms are written after the plain files, as a form older
    // than its file is passed over.
    BuiltFolder()
    {
        for (const char* name : {"index.html", "index.0123abcd.js", "zozeroz-64.0123abcd.png"})
            std::ofstream(dir.path() + "/" + name) << "the file " << name;
        for (const char* name : {"index.html", "index.0123abcd.js"}) {
            std::ofstream(dir.path() + "/" + name + ".br") << "brotli of " << name;
            std::ofstream(dir.path() + "/" + name + ".gz") << "gzip of " << name;
        }
    }
};

std::string headerOf(const Response& r, const std::string& name)
{
    // Gives the first header of exactly this name. An absent header and an empty one both read as
    // an empty string, which lets a table expect "" for no header.
    for (const auto& [key, value] : r.headers)
        if (key == name)
            return value;
    return "";
}

TEST(BoardRoutes, AFileGoesOutInTheSmallestFormTheClientReadsAndKeptAsLongAsItsNameSays)
{
    BuiltFolder folder;
    struct Case {
        const char* path;
        const char* acceptEncoding;
        const char* body;
        const char* encoding;
        const char* type;
        const char* cacheControl;
    };
    // 31536000 seconds are 365 days. That long is possible only for a name with a hash in it,
    // because changed content gets a new name; index.html keeps its name, so no-cache makes the
    // client ask again each time.
    const char* const forever = "public, max-age=31536000, immutable";
    // The type stays that of the plain file whichever form is sent, since the encoding has a
    // header of its own. The picture has no smaller form and goes out plain even to a client that
    // reads both.
    const Case cases[] = {
        {"/", "gzip, br", "brotli of index.html", "br", "text/html; charset=utf-8", "no-cache"},
        {"/index.html", "gzip", "gzip of index.html", "gzip", "text/html; charset=utf-8", "no-cache"},
        {"/index.html", "", "the file index.html", "", "text/html; charset=utf-8", "no-cache"},
        {"/index.html", "br;q=0, gzip;q=0", "the file index.html", "", "text/html; charset=utf-8", "no-cache"},
        {"/index.0123abcd.js", "br", "brotli of index.0123abcd.js", "br", "text/javascript", forever},
        {"/zozeroz-64.0123abcd.png", "br, gzip", "the file zozeroz-64.0123abcd.png", "", "image/png", forever},
    };
    for (const Case& c : cases) {
        Request request;
        request.acceptEncoding = c.acceptEncoding;
        const Response r = staticFile(folder.dir.path(), c.path, request);
        const std::string where = std::string(c.path) + " with " + c.acceptEncoding;
        EXPECT_EQ(200, r.status) << where;
        EXPECT_EQ(c.body, r.body) << where;
        EXPECT_EQ(c.encoding, headerOf(r, "Content-Encoding")) << where;
        EXPECT_EQ(c.type, r.type) << where;
        EXPECT_EQ(c.cacheControl, headerOf(r, "Cache-Control")) << where;
        // Expected on plain answers too: without it a shared cache could hand the plain form, or a
        // compressed one, to a client that asked for something else.
        EXPECT_EQ("Accept-Encoding", headerOf(r, "Vary")) << where;
    }
    // The smaller forms are not files in their own right: asked for by name they are not found,
    // though they lie in the folder.
    for (const char* path : {"/index.html.br", "/index.0123abcd.js.gz", "/missing.js", "/missing.js.br"}) {
        Request request;
        request.acceptEncoding = "br, gzip";
        EXPECT_EQ(404, staticFile(folder.dir.path(), path, request).status) << path;
    }
}

TEST(BoardRoutes, AFormOlderThanItsFileIsNeverSentForIt)
{
    BuiltFolder folder;
    // The page changed by hand after the build wrote its smaller forms.
    std::filesystem::last_write_time(folder.dir.path() + "/index.html",
                                     std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    Request request;
    request.acceptEncoding = "br, gzip";
    const Response r = staticFile(folder.dir.path(), "/index.html", request);
    // The forms on disk are now about an hour older than the page and hold its former text, so the
    // plain file goes out although the client reads both encodings.
    EXPECT_EQ("the file index.html", r.body);
    EXPECT_EQ("", headerOf(r, "Content-Encoding"));
}

TEST(BoardRoutes, AClientThatHoldsTheFileAsItIsGetsA304)
{
    BuiltFolder folder;
    Request request;
    request.acceptEncoding = "br";
    // Asks for the brotli form, so the tag held by the client in the cases below belongs to that
    // form.
    const Response first = staticFile(folder.dir.path(), "/index.html", request);
    const std::string tag = headerOf(first, "ETag");
    const std::string modified = headerOf(first, "Last-Modified");
    ASSERT_FALSE(tag.empty());
    Request gzip;
    gzip.acceptEncoding = "gzip";
    // With one tag for both, a cache holding the brotli bytes could be told that they still serve
    // a client asking for gzip.
    EXPECT_NE(tag, headerOf(staticFile(folder.dir.path(), "/index.html", gzip), "ETag")) << "each form has its own tag";

    struct Case {
        std::string ifNoneMatch, ifModifiedSince;
        int status;
    };
    // A tag may stand in a list, carry the weak mark W/ or be a star. Where If-None-Match is given
    // it alone decides, so a tag that differs gives 200 even beside a matching date. A date counts
    // if it is not before the file's own, hence 304 for the year 9999. Dates that cannot be read
    // and headers of excessive length count as not given, and the file is sent in full.
    const Case cases[] = {
        {tag, "", 304},
        {"\"other\", " + tag, "", 304},
        {"W/" + tag, "", 304},
        {"*", "", 304},
        {"\"other\"", modified, 200},
        {"", modified, 304},
        {"", "Thu, 01 Jan 1970 00:00:00 GMT", 200},
        {"", "Fri, 31 Dec 9999 23:59:59 GMT", 304},
        {"", "yesterday", 200},
        {"", modified + std::string(100, ' '), 200},
        {"", std::string(5000, 'x'), 200},
        {std::string(5000, ','), "", 200},
        {"\"", "", 200},
    };
    for (const Case& c : cases) {
        Request again = request;
        again.ifNoneMatch = c.ifNoneMatch;
        again.ifModifiedSince = c.ifModifiedSince;
        const Response r = staticFile(folder.dir.path(), "/index.html", again);
        // Cut to 40 characters, so the cases of 5000 do not flood a failure's message.
        const std::string where = c.ifNoneMatch.substr(0, 40) + " / " + c.ifModifiedSince.substr(0, 40);
        EXPECT_EQ(c.status, r.status) << where;
        EXPECT_EQ(c.status == 304 ? "" : "brotli of index.html", r.body) << where;
        // The tag goes with the 304 as well, although the body stays away.
        EXPECT_EQ(tag, headerOf(r, "ETag")) << where;
    }
}

TEST(BoardUploads, AnAddressSpendsItsUploadsAndGetsBackOneThatWasNeverVerified)
{
    // Two uploads a minute for each address, so a spent one returns after 30 s. The calls below
    // run far faster than that, so nothing comes back between them except what giveBack returns.
    UploadCounter counter(2);
    int retryAfter = 0;
    EXPECT_TRUE(counter.take("192.0.2.7", retryAfter));
    EXPECT_TRUE(counter.take("192.0.2.7", retryAfter));
    EXPECT_FALSE(counter.take("192.0.2.7", retryAfter));
    EXPECT_GE(retryAfter, 1);
    EXPECT_LE(retryAfter, 31) << "one upload comes back every 30 s";
    EXPECT_TRUE(counter.take("192.0.2.8", retryAfter)) << "another address has its own";
    counter.giveBack("192.0.2.7");
    // Exactly one came back: this take succeeds and the next fails again.
    EXPECT_TRUE(counter.take("192.0.2.7", retryAfter));
    EXPECT_FALSE(counter.take("192.0.2.7", retryAfter));
}

TEST(BoardUploads, AnUploadAskedAboutOnItsHeaderSpendsNothing)
{
    UploadCounter counter(1);
    int retryAfter = 0;
    // mayTake answers as take would but leaves the count alone, so an upload can be turned down on
    // its header, before its body is read. With an allowance of one, any spending here would make
    // the second question fail.
    EXPECT_TRUE(counter.mayTake("192.0.2.7", retryAfter));
    EXPECT_TRUE(counter.mayTake("192.0.2.7", retryAfter)) << "asking twice spends nothing";
    EXPECT_TRUE(counter.take("192.0.2.7", retryAfter));
    EXPECT_FALSE(counter.mayTake("192.0.2.7", retryAfter)) << "the one upload is spent";
    EXPECT_GE(retryAfter, 1);
    // One a minute means up to 60 s of waiting, with a second's room for rounding.
    EXPECT_LE(retryAfter, 61);
    EXPECT_FALSE(counter.take("192.0.2.7", retryAfter));
}

TEST(BoardUploads, AnIpv6AddressCountsByItsSlash64AndAMappedIpv4AddressAsItself)
{
    struct Case {
        const char* address;
        const char* bucket;
    };
    // An IPv6 address is cut to its first four groups, since a single host can usually choose
    // freely among the addresses below them. An IPv4 address written in IPv6 form is turned back
    // first; otherwise every such client would fall into one bucket. Text that is no address is
    // its own bucket.
    const Case cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
        {"unknown", "unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bucket, addressBucket(c.address)) << c.address;

    // The counter keeps to the same buckets: a neighbour in the /64 shares, the next /64 does not.
    UploadCounter counter(1);
    int retryAfter = 0;
    // With an allowance of one, a refusal shows that an address shares the bucket of an earlier
    // one.
    EXPECT_TRUE(counter.take("2001:db8:1:2::1", retryAfter));
    EXPECT_FALSE(counter.take("2001:db8:1:2:ffff::9", retryAfter));
    EXPECT_TRUE(counter.take("2001:db8:1:3::1", retryAfter));
    EXPECT_TRUE(counter.take("192.0.2.7", retryAfter));
    EXPECT_FALSE(counter.take("::ffff:192.0.2.7", retryAfter));
}

TEST(BoardUploads, PastItsBoundTheCounterForgetsTheAddressUsedLongestAgoAlone)
{
    // One upload for each address and at most three addresses remembered.
    UploadCounter counter(1, 3);
    int retryAfter = 0;
    for (const char* address : {"192.0.2.1", "192.0.2.2", "192.0.2.3"})
        EXPECT_TRUE(counter.take(address, retryAfter)) << address;
    EXPECT_FALSE(counter.take("192.0.2.1", retryAfter)) << "the first is now the one used last";
    EXPECT_TRUE(counter.take("192.0.2.4", retryAfter)) << "the second is forgotten for it";
    EXPECT_EQ(3u, counter.counted());
    EXPECT_TRUE(counter.take("192.0.2.2", retryAfter)) << "forgotten: full again";
    EXPECT_FALSE(counter.take("192.0.2.1", retryAfter)) << "never forgotten, as it kept coming";
    EXPECT_FALSE(counter.take("192.0.2.4", retryAfter));
    EXPECT_EQ(3u, counter.counted());
}

// An answer of `bytes` bytes of a list, ready to keep.
std::shared_ptr<const KeptAnswer> keptList(size_t bytes)
{
    Response r;
    // The size given is that of the plain body; what the kept answer takes up also includes its
    // compressed forms, so ask bytes() for that.
    r.body = std::string(bytes, 'r');
    return std::make_shared<const KeptAnswer>(keptForm(r, answerQuality));
}

TEST(BoardReads, PastTheirBytesTheKeptAnswersForgetTheOneAskedForLongestAgoAlone)
{
    // Room for eight answers, each of them an eighth of it.
    const size_t one = keptList(1000)->bytes() + 2 * std::string("list 1").size() + 256;
    KeptAnswers kept(8 * one);
    for (int i = 1; i <= 8; ++i)
        kept.keep("list " + std::to_string(i), keptList(1000), kept.generation());
    EXPECT_EQ(8u, kept.count());
    // Looking an answer up renews it, which is why the second and not the first has to go next.
    EXPECT_NE(nullptr, kept.find("list 1")) << "the first is now the one asked for last";
    kept.keep("list 9", keptList(1000), kept.generation());
    EXPECT_EQ(nullptr, kept.find("list 2")) << "the second is forgotten for the ninth";
    for (const char* key : {"list 1", "list 3", "list 8", "list 9"})
        EXPECT_NE(nullptr, kept.find(key)) << key;
    EXPECT_EQ(8u, kept.count());
    EXPECT_LE(kept.bytes(), 8 * one);
    // Refused for its size before anything is removed to make room, so the eight already kept
    // stay.
    kept.keep("list 10", keptList(2000), kept.generation());
    EXPECT_EQ(nullptr, kept.find("list 10")) << "an answer past an eighth of the bytes is not kept";
    EXPECT_EQ(8u, kept.count()) << "and costs none of the others";
}

TEST(BoardReads, AnAnswerReadBeforeADropOrWhileTheBoardCannotHearIsNotKept)
{
    struct Step {
        const char* between;
        // A member function to call between the question and its answer, or null for nothing.
        void (KeptAnswers::*change)();
        bool kept;
    };
    // Each a list asked for, what happens before its answer comes, and
    // whether it is kept; in turn, on one board's kept answers.
    const Step steps[] = {
        {"a run stored", &KeptAnswers::drop, false},
        {"nothing", nullptr, true},
        {"the board stops hearing of other boards' runs", &KeptAnswers::suspend, false},
        {"nothing, while it cannot hear", nullptr, false},
        {"the board hears again", &KeptAnswers::resume, false},
        {"nothing, once it hears", nullptr, true},
    };
    KeptAnswers kept(1 << 20);
    for (const Step& step : steps) {
        // Taken before the change, as a request takes it before it reads the store. An answer
        // handed over with a generation that has passed since then is thrown away.
        const unsigned long asked = kept.generation();
        if (step.change)
            (kept.*step.change)();
        kept.keep("list", keptList(100), asked);
        EXPECT_EQ(step.kept, kept.find("list") != nullptr) << step.between;
    }
}

TEST(BoardReads, AKeptAnswerGoesOutInTheSmallestFormTheClientReadsUnderThatFormsTag)
{
    Response list;
    // Four thousand equal letters shrink well, so both compressed forms are worth keeping. The two
    // bytes of the tiny answer below do not, and it goes out plain even to a client that reads
    // both.
    list.body = std::string(4000, 'r');
    // This belongs to the one query that made the answer and must not be repeated with later
    // copies of it.
    list.headers = {{"Server-Timing", "query;dur=0.1"}};
    const KeptAnswer kept = keptForm(list, answerQuality);
    Response tiny;
    tiny.body = "{}";
    const KeptAnswer small = keptForm(tiny, answerQuality);
    const std::vector<std::tuple<const KeptAnswer*, std::string, std::string>> cases = {
        // answer, Accept-Encoding, the form sent ("" for the answer as it is)
        {&kept, "gzip, br", "br"},
        {&kept, "gzip", "gzip"},
        {&kept, "br;q=0, gzip;q=0.5", "gzip"},
        {&kept, "", ""},
        {&kept, "identity", ""},
        {&small, "gzip, br", ""},
    };
    for (const auto& [answer, accept, form] : cases) {
        Request request;
        request.acceptEncoding = accept;
        const Response sent = answerFrom(*answer, request);
        const auto header = [&sent](const std::string& name) {
            for (const auto& [n, value] : sent.headers)
                if (n == name)
                    return value;
            return std::string();
        };
        EXPECT_EQ(200, sent.status) << accept;
        EXPECT_EQ(form, header("Content-Encoding")) << accept;
        EXPECT_EQ("Accept-Encoding", header("Vary")) << accept;
        EXPECT_EQ("", header("Server-Timing")) << accept << ": no query was made for a kept answer";
        // The tag is the answer's own with the form's name behind it, "identity" for plain, so the
        // forms never pass for one another.
        EXPECT_EQ("\"" + answer->tag + "-" + (form.empty() ? "identity" : form) + "\"", header("ETag")) << accept;
        if (form == "gzip") {
            std::string plain;
            // The compressed body is opened again and compared, as a right header over wrong bytes
            // would otherwise go unseen.
            EXPECT_EQ(Inflated::whole, inflateGzip(sent.body, 1 << 20, plain));
            EXPECT_EQ(answer->plain, plain);
        } else if (form.empty()) {
            EXPECT_EQ(answer->plain, sent.body) << accept;
        }
        // The tag just received comes back with the weak mark in front, as a proxy on the way may
        // add it, and must still match.
        request.ifNoneMatch = "W/" + header("ETag");
        const Response held = answerFrom(*answer, request);
        EXPECT_EQ(304, held.status) << accept;
        EXPECT_TRUE(held.body.empty()) << accept;
    }
}

TEST(BoardUploads, TheClientIsNamedByXForwardedForOnConnectionsFromTheTrustedProxyAlone)
{
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* trustedProxy;
        const char* client;
    };
    const Case cases[] = {
        {"192.0.2.1", "198.51.100.7", "", "192.0.2.1"},
        {"192.0.2.1", "198.51.100.7", "203.0.113.1", "192.0.2.1"},
        {"203.0.113.1", "198.51.100.7", "203.0.113.1", "198.51.100.7"},
        {"203.0.113.1", "10.0.0.1, 198.51.100.7", "203.0.113.1", "198.51.100.7"},
        {"203.0.113.1", "10.0.0.1,198.51.100.7 , not-an-address", "203.0.113.1", "203.0.113.1"},
        {"203.0.113.1", "not-an-address", "203.0.113.1", "203.0.113.1"},
        // The proxy's own entry with a port, or in brackets: the entries
        // before it are the client's word and never count.
        {"203.0.113.1", "10.0.0.1, 198.51.100.7:5555", "203.0.113.1", "198.51.100.7"},
        {"203.0.113.1", "10.0.0.1, [2001:db8::7]", "203.0.113.1", "2001:db8::7"},
        {"203.0.113.1", "10.0.0.1, [2001:db8::7]:5555", "203.0.113.1", "2001:db8::7"},
        {"203.0.113.1", "10.0.0.1, [::ffff:198.51.100.7]:443", "203.0.113.1", "198.51.100.7"},
        {"203.0.113.1", "10.0.0.1, 2001:db8::7", "203.0.113.1", "2001:db8::7"},
        {"203.0.113.1", "10.0.0.1,198.51.100.7:0", "203.0.113.1", "198.51.100.7"},
        // An entry the board cannot read names the proxy, never an entry left of it.
        {"203.0.113.1", "10.0.0.1, 198.51.100.7:65536", "203.0.113.1", "203.0.113.1"},
        {"203.0.113.1", "10.0.0.1, 198.51.100.7:", "203.0.113.1", "203.0.113.1"},
        {"203.0.113.1", "10.0.0.1, 198.51.100.7:http", "203.0.113.1", "203.0.113.1"},
        {"203.0.113.1", "10.0.0.1, 198.51.100.7:123456", "203.0.113.1", "203.0.113.1"},
        {"203.0.113.1", "10.0.0.1, [2001:db8::7", "203.0.113.1", "203.0.113.1"},
        {"203.0.113.1", "10.0.0.1, [2001:db8::7]5555", "203.0.113.1", "203.0.113.1"},
        {"203.0.113.1", "10.0.0.1, [2001:db8::7]:", "203.0.113.1", "203.0.113.1"},
        {"203.0.113.1", "10.0.0.1, [198.51.100.7]", "203.0.113.1", "203.0.113.1"},
        {"203.0.113.1", "10.0.0.1, 2001:db8::7:5555:", "203.0.113.1", "203.0.113.1"},
        {"203.0.113.1", "10.0.0.1, unknown", "203.0.113.1", "203.0.113.1"},
        {"203.0.113.1", "10.0.0.1, _hidden", "203.0.113.1", "203.0.113.1"},
        {"203.0.113.1", "10.0.0.1,", "203.0.113.1", "203.0.113.1"},
        {"203.0.113.1", "10.0.0.1, [], ", "203.0.113.1", "203.0.113.1"},
        {"203.0.113.1", "", "203.0.113.1", "203.0.113.1"},
        {"::ffff:203.0.113.1", "2001:db8::1", "203.0.113.1", "2001:db8::1"},
        {"203.0.113.1", "::ffff:198.51.100.7", "203.0.113.1", "198.51.100.7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.client, clientAddress(c.peer, c.forwardedFor, c.trustedProxy)) << c.peer << " says " << c.forwardedFor;
}

TEST(BoardConnections, TheCapLeavesFilesForTheBoardItselfAndEachAddressHoldsAShare)
{
    struct Case {
        long long openFiles;
        int verifiers;
        int cap;
    };
    // The figures fit 32 files kept back for the board and 8 for each verifier: 64 - 32 - 8 = 24,
    // and 1024 - 32 - 16 = 976. With 40 files nothing would be left and a floor of 8 holds; with
    // over a million the ceiling of 10000 does.
    const Case caps[] = {{64, 1, 24}, {1024, 2, 976}, {40, 1, 8}, {1 << 20, 8, 10000}};
    for (const Case& c : caps)
        EXPECT_EQ(c.cap, connectionCap(c.openFiles, c.verifiers)) << c.openFiles << " files";
    BoardSettings settings;
    // An eighth of 24 would be 3, too few, so the minimum applies; an eighth of 10000 is 1250.
    settings.maxConnections = 24;
    EXPECT_EQ(16, connectionShare(settings)) << "at least 16";
    settings.maxConnections = 10000;
    EXPECT_EQ(1250, connectionShare(settings)) << "an eighth";
    // A number set outright is taken as it is, even below the minimum of 16.
    settings.connectionsPerAddress = 5;
    EXPECT_EQ(5, connectionShare(settings)) << "as the board was told";
}


TEST(BoardUploads, TheLargestUploadHoldsTheLongestRunWithItsLongestLinesOnEveryPass)
{
    const ShipKeys all = {true, true, true, true, true};
    // Passes count from 0, so this is the last one a run may have and the number with the most
    // digits.
    const int last = boardPassLimit - 1;
    // The candidates for the longest line, all with every key held and the focus event with large
    // values. A new kind of event with a longer line belongs in this list, or the limit could turn
    // out too small without this test showing it.
    const PassInput events[] = {
        eventInput(PassEvent::focus, all, 1, 255), keyInput(Action::field, true, all), keyInput(Action::none, false, all),
        eventInput(PassEvent::close, all), eventInput(PassEvent::other, all)};
    size_t longest = 0;
    for (const PassInput& input : events)
        longest = std::max(longest, replayEventLine(last, input).size());
    // Equality, not a bound: a constant left too large would raise the upload limit for nothing,
    // and one too small would turn away a valid run.
    EXPECT_EQ(longestEventLine, longest);
    Checksum sum;
    // The largest value in each part, so that the check line is as long as it can get.
    for (uint32_t& part : sum.part)
        part = 0xFFFFFFFFu;
    EXPECT_EQ(longestCheckLine, replayCheckLine(boardPassLimit, sum).size());
    // The worst case is one event line of full length on every pass, plus a check line for each
    // checksumPeriod passes.
    EXPECT_GE(uploadLimit, boardPassLimit * longestEventLine + boardPassLimit / checksumPeriod * longestCheckLine);
    EXPECT_EQ(0u, uploadLimit % (1u << 20)) << "a whole number of MiB, as its refusal says";
}

// The bytes gzip-compressed, as a client sends them.
std::string gzipped(const std::string& bytes)
{
    z_stream z = {};
    // Adding 16 to the window bits asks zlib for a gzip header and trailer instead of its own.
    EXPECT_EQ(Z_OK, deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY));
    // deflateBound gives a size the result cannot exceed, so one call with Z_FINISH takes the
    // whole input and must report the end of the stream. The string is cut to the real length
    // afterwards.
    std::string out(deflateBound(&z, bytes.size()), '\0');
    // zlib's input pointer is not const by default, but deflate does not write through it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(Z_STREAM_END, deflate(&z, Z_FINISH));
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(BoardUploads, AGzipBodyIsDecompressedWithinItsLimitAndNoOtherIsRead)
{
    // The long run of newlines packs into very little, so a small body unfolds to over 300000
    // bytes. The limit must therefore apply to what comes out, not to what was sent.
    const std::string replay = "ZOZEROZ-REPLAY 3\ngame 1.0.0\nseed 1\n" + std::string(300000, '\n');
    const std::string packed = gzipped(replay);
    struct Case {
        const char* what;
        std::string body;
        size_t limit;
        Inflated result;
    };
    // The limit is inclusive: a text of exactly that size is whole, and one byte less room makes
    // it too large. The cut body has lost four bytes of the gzip trailer, so its text is complete
    // but its end is not proven, and it counts as broken. So does a body with anything after its
    // end.
    const Case cases[] = {
        {"a gzip body", packed, replay.size() + 1000, Inflated::whole},
        {"a gzip body of exactly the limit", packed, replay.size(), Inflated::whole},
        {"a gzip body one byte past the limit", packed, replay.size() - 1, Inflated::tooLarge},
        {"a gzip body far past the limit", packed, 1000, Inflated::tooLarge},
        {"a gzip body cut short", packed.substr(0, packed.size() - 4), replay.size(), Inflated::broken},
        {"a gzip body with a byte after it", packed + "x", replay.size(), Inflated::broken},
        {"bytes that are no gzip", replay, replay.size(), Inflated::broken},
        {"an empty body", "", replay.size(), Inflated::broken},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(c.result, inflateGzip(c.body, c.limit, out)) << c.what;
        if (c.result == Inflated::whole) {
            EXPECT_EQ(replay, out) << c.what;
        }
        // Holds for the failing cases as well: unpacking has to stop at the limit, not measure the
        // text once it is all in memory.
        EXPECT_LE(out.size(), c.limit) << c.what;
    }
}

}
