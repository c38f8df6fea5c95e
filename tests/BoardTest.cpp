// The board's routes, called directly with a store on a real SQLite file: no
// socket, no process; the real process is tested from board/tests/.
#include "Support.h"

#include "board/Routes.h"
#include "board/Sha256.h"

#include <fstream>

namespace {

TEST(BoardRoutes, TargetsAreDecodedAndABrokenEscapeIsRefused)
{
    struct Case {
        const char* target;
        bool readable;
        const char* path;
        const char* name;
    };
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
        if (!c.readable)
            continue;
        EXPECT_EQ(c.path, path);
        EXPECT_EQ(c.name, query["name"]) << c.target;
    }
}

TEST(BoardRoutes, ANameIsOneToTwentyFourPrintableCharacters)
{
    for (const std::string& good : std::vector<std::string>{"A", "Zo\xc3\xab", std::string(24, 'x'), "<img src=x onerror=f()>", "\xe6\x9d\xb1\xe4\xba\xac"})
        EXPECT_EQ("", wrongName(good)) << good;
    struct Case {
        std::string name;
        const char* why;
    };
    const Case bad[] = {
        {"", "a name is needed"},
        {std::string(25, 'x'), "longer than 24"},
        {"tab\there", "not printable"},
        {std::string("nul\0here", 8), "not printable"},
        {"\xc2\x85", "not printable"},
        {"\xc3", "not valid UTF-8"},
        {"\xc0\xaf", "not valid UTF-8"},
        {"\xed\xa0\x80", "not valid UTF-8"},
    };
    for (const Case& c : bad)
        EXPECT_NE(std::string::npos, wrongName(c.name).find(c.why)) << c.why;
}

TEST(BoardRoutes, Sha256GivesTheStandardDigests)
{
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", sha256Hex(""));
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", sha256Hex("abc"));
    EXPECT_EQ("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
              sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"));
    EXPECT_EQ("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0", sha256Hex(std::string(1000000, 'a')));
}

// A verification as a verifier process reports it, for a run that completes its mission.
Verification verified(int time, unsigned seed = 7)
{
    Verification v;
    v.done = true;
    v.check.status = 0;
    v.check.said = "verified";
    v.check.formatVersion = 2;
    v.check.gameVersion = "1.0.0";
    v.check.seed = seed;
    v.check.missionPass = time;
    v.check.missionTime = time;
    return v;
}

TEST(BoardRoutes, AVerifiedRunIsStoredAndRankedAndEveryOtherVerdictIsRefusedInItsOwnWords)
{
    TempDir dir;
    std::unique_ptr<Store> store = openStore(dir.path() + "/board.sqlite");
    store->migrate();
    Request upload;
    upload.method = "POST";
    upload.path = "/api/runs";
    upload.query["name"] = "Ada";
    upload.body = "the first replay";
    Response r = storeUpload(upload, verified(3000), *store, "2026-12-16T10:00:00.000Z");
    EXPECT_EQ(201, r.status) << r.body;
    upload.body = "a faster replay";
    r = storeUpload(upload, verified(2000, 20261216), *store, "2026-12-16T11:00:00.000Z");
    EXPECT_EQ(201, r.status) << r.body;
    EXPECT_NE(std::string::npos, r.body.find("\"rank\":1")) << r.body;
    EXPECT_NE(std::string::npos, r.body.find("\"daily\":\"2026-12-16\"")) << "on the day's seed, uploaded that day: " << r.body;
    r = storeUpload(upload, verified(2000), *store, "2026-12-16T12:00:00.000Z");
    EXPECT_EQ(409, r.status) << "the same bytes again";

    Verification differs = verified(100), autopilot = verified(100), noMission = verified(100), crashed, ranPast;
    differs.check.status = 1;
    differs.check.said = "the game differs from the recording at pass 60: ship";
    autopilot.check.autopilot = true;
    noMission.check.missionPass = -1;
    crashed.failure = "the verifier failed: it was killed";
    ranPast.overran = true;
    ranPast.failure = "the verifier ran past its 30 seconds and was stopped";
    struct Case {
        const Verification& verification;
        int status;
        const char* said;
    };
    const Case cases[] = {{differs, 422, "does not verify: the game differs from the recording at pass 60: ship"},
                          {autopilot, 422, "the autopilot flew this run"},
                          {noMission, 422, "completes no mission"},
                          {crashed, 500, "could not be verified: the verifier failed: it was killed"},
                          {ranPast, 422, "could not be verified: the verifier ran past its 30 seconds"}};
    for (const Case& c : cases) {
        upload.body = std::string("another replay ") + c.said;
        r = storeUpload(upload, c.verification, *store, "2026-12-16T13:00:00.000Z");
        EXPECT_EQ(c.status, r.status) << c.said;
        EXPECT_NE(std::string::npos, r.body.find(c.said)) << r.body;
    }

    Request list;
    list.path = "/api/runs";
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

TEST(BoardRoutes, AStaticPathNeverLeavesItsFolder)
{
    TempDir dir;
    std::ofstream(dir.path() + "/index.html") << "the page";
    EXPECT_EQ(200, staticFile(dir.path(), "/").status);
    EXPECT_EQ("the page", staticFile(dir.path(), "/index.html").body);
    EXPECT_EQ(403, staticFile(dir.path(), "/../etc/passwd").status);
    EXPECT_EQ(403, staticFile(dir.path(), "/a/../../b").status);
    EXPECT_EQ(404, staticFile(dir.path(), "/missing.js").status);
    EXPECT_EQ(404, staticFile("", "/index.html").status) << "no folder, nothing served";
}

}
