/*
 * Checks how runs are sent to a board and how its lists and replays come back, against a board the
 * test starts, against boards that misbehave, and with plain strings handed to the readers.
 * Answers arrive over many frames, so a test asks, then calls update through framesUntil until the
 * state leaves loading or sending, and only then looks at the result. Submissions and World are
 * each opened with a link and a folder before they are asked for anything. That folder carries
 * state between steps: replays, runs still waiting and lists kept from earlier answers are found
 * there by new objects opened on it, which is how a restart is played out.
 */
#include "Boards.h"
#include "ScreenPlayer.h"
#include "Support.h"

#include "app/BoardLink.h"
#include "app/DailyRival.h"
#include "app/Names.h"
#include "app/RecordsScreen.h"
#include "app/SubmitScreen.h"
#include "app/Submissions.h"
#include "app/World.h"
#include "replay/Daily.h"
#include "replay/Playback.h"
#include "replay/Recorder.h"

#include <fstream>
#include <unistd.h>

namespace {

// Looks at the answers once a "frame" until the condition holds; false when
// it never does within the time.
bool framesUntil(const std::function<void()>& frame, const std::function<bool()>& condition, int milliseconds = 60000)
{
    // The frame comes before the condition in each round, so the condition sees the state after an
    // update and not the one left by the round before.
    return waitUntil([&] {
        frame();
        return condition();
    }, milliseconds);
}

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// Sends one run and waits for the board's word on it.
SubmitVerdict sent(Submissions& submissions, const std::string& file, const std::string& name)
{
    // An EXPECT lets the function go on, so a run that could not be submitted still yields a
    // verdict for the caller to compare.
    EXPECT_TRUE(submissions.submit(file, name));
    // The result is dropped on purpose of the return below: if the time runs out, latest() is
    // still sending, which no caller expects, so the failure shows there.
    framesUntil([&] { submissions.update(); }, [&] { return submissions.latest().kind != SubmitVerdict::sending; });
    return submissions.latest();
}

TEST(World, TheBoardsRunsAreListedInOrderWithTheirNamesAsTheFontDrawsThemAndPlayAsRecorded)
{
    TempDir dir;
    RealBoard board;
    ASSERT_TRUE(board.start(dir.path())) << "the board starts";
    const std::vector<std::string> files = keepWonMissions(dir.path(), 3);
    BoardLink link(board.address);
    Submissions submissions;
    submissions.open(&link, dir.path());
    const char* names[] = {"ADA", "Zo\xc3\xab\xe2\x86\x92", "a name long enough"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SubmitVerdict::ranked, sent(submissions, files[i], names[i]).kind) << files[i];
    // files[0] is on the board already, yet the verdict expected is refused and not there: the
    // complaint about a name of 30 characters has to win over the one about a run sent twice.
    EXPECT_EQ(SubmitVerdict::refused, sent(submissions, files[0], std::string(30, 'x')).kind)
        << "the board says why it takes no such name";
    EXPECT_NE(std::string::npos, submissions.latest().said.find("longer than 24")) << submissions.latest().said;

    World world;
    world.open(&link, dir.path());
    world.fetchList(false, "2026-12-16", 0);
    // The list must be loading as soon as it is asked for, before the first update; otherwise the
    // wait below could end at once on the state from before the request.
    EXPECT_EQ(WorldList::loading, world.list(false).state);
    ASSERT_TRUE(framesUntil([&] { world.update(); }, [&] { return world.list(false).state != WorldList::loading; }));
    const WorldList& listed = world.list(false);
    ASSERT_EQ(WorldList::fresh, listed.state) << listed.problem;
    ASSERT_EQ(3u, listed.runs.size());
    std::vector<std::string> shown;
    for (size_t i = 0; i < listed.runs.size(); ++i) {
        EXPECT_EQ(static_cast<long long>(i) + 1, listed.runs[i].rank);
        if (i > 0) {
            // Less or equal, since two runs may share a time and still hold ranks of their own.
            EXPECT_LE(listed.runs[i - 1].time, listed.runs[i].time) << "fastest first";
        }
        shown.push_back(listed.runs[i].name);
    }
    // The list is ordered by time, which need not be the order of sending, so the names are sorted
    // before they are compared. The sort goes by byte, which puts capitals before small letters.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ((std::vector<std::string>{"ADA", "Zo??", "a name long enough"}), shown)
        << "a character the font lacks shows as ?";

    // The fastest run's replay, played again by the game itself.
    const WorldRun fastest = listed.runs[0];
    world.fetchReplay(fastest.id);
    ASSERT_TRUE(framesUntil([&] { world.update(); }, [&] { return world.replayState() != World::Fetched::loading; }));
    ASSERT_EQ(World::Fetched::arrived, world.replayState()) << world.replayProblem();
    Replay replay;
    std::string error, verdict;
    ASSERT_TRUE(readReplay(world.replay(), replay, error)) << error;
    EXPECT_EQ(fastest.seed, replay.seed);
    EXPECT_EQ(0, verifyReplay(replay, verdict)) << verdict;

    // The board away: the list kept from its last answer, marked so.
    board.stop();
    // This asks with the next day's date, while keptFrom below must still be 2026-12-16: a kept
    // list carries the day of the fetch that brought it, not of the one that failed.
    world.fetchList(false, "2026-12-17", 120000);
    ASSERT_TRUE(framesUntil([&] { world.update(); }, [&] { return world.list(false).state != WorldList::loading; }));
    EXPECT_EQ(WorldList::kept, world.list(false).state);
    EXPECT_EQ("2026-12-16", world.list(false).keptFrom);
    EXPECT_EQ("THE BOARD DOES NOT ANSWER", world.list(false).problem);
    EXPECT_EQ(3u, world.list(false).runs.size());

    // Another board's kept list is not this one's.
    BoardLink other("http://127.0.0.1:9");
    World elsewhere;
    // Opened on the same folder, so the list kept from the first board is within reach and only
    // the address differs. The state must be failed with no runs, not kept.
    elsewhere.open(&other, dir.path());
    elsewhere.fetchList(false, "2026-12-17", 0);
    ASSERT_TRUE(framesUntil([&] { elsewhere.update(); }, [&] { return elsewhere.list(false).state != WorldList::loading; }));
    EXPECT_EQ(WorldList::failed, elsewhere.list(false).state);
    EXPECT_TRUE(elsewhere.list(false).runs.empty());
}

TEST(World, TheDailyRunRacesTheRunJustAheadOfThePlayersBest)
{
    // The times are 30000, 31000 and 32000, with ids 1, 2 and 3.
    std::vector<WorldRun> runs(3);
    for (int i = 0; i < 3; ++i) {
        runs[i].time = 30000 + 1000 * i;
        runs[i].id = i + 1;
    }
    // Each pair is a best time and the id of the rival expected, 0 standing for none. With no
    // best, given as -1, it is the fastest run. A rival must be strictly faster: 30000 ties the
    // first run and gets none, 30001 gets run 1, and 31500 gets run 2, the slowest of those ahead
    // of it.
    const std::pair<int, long long> cases[] = {{-1, 1}, {29999, 0}, {30000, 0}, {30001, 1}, {31500, 2}, {40000, 3}};
    for (const auto& [best, id] : cases) {
        const WorldRun* rival = rivalOf(runs, best);
        EXPECT_EQ(id, rival ? rival->id : 0) << "best " << best;
    }

    // On a real board's daily list, the day's three runs: the player's best
    // is the slowest of them, and the middle one flies as the ghost.
    TempDir dir;
    RealBoard board;
    // The last argument is the board's clock in seconds since 1970, here noon UTC of that day, so
    // the played times of 11:00 to 11:02 below lie before it.
    ASSERT_TRUE(board.start(dir.path(), 0, "1797422400")) << "the board's day is 2026-12-16";
    const std::string day = "2026-12-16";
    BoardLink link(board.address);
    Submissions submissions;
    submissions.open(&link, dir.path());
    for (int i = 0; i < 3; ++i) {
        RunFacts facts;
        facts.played = "2026-12-16T11:0" + std::to_string(i) + ":00Z";
        facts.daily = day;
        const std::string file = "mission-2026121611-" + std::to_string(i) + ".zzr";
        // The stream is a temporary, closed at the end of this statement, so the replay is whole
        // on disk before it is sent. The last argument, 30, 70 and 110, is what sets the three
        // runs apart besides their facts.
        std::ofstream(dir.path() + "/" + file) << wonRun(dailySeed(day), facts, 30 + 40 * i);
        EXPECT_EQ(SubmitVerdict::ranked, sent(submissions, file, "RIVAL " + std::to_string(i)).kind);
    }
    World world;
    world.open(&link, dir.path());
    world.fetchList(true, day, 0);
    // Only fresh ends this wait; a list that failed would run out the time and stop the test here.
    ASSERT_TRUE(framesUntil([&] { world.update(); }, [&] { return world.list(true).state == WorldList::fresh; }));
    const std::vector<WorldRun> daily = world.list(true).runs;
    ASSERT_EQ(3u, daily.size());
    // A tie between these two would make the first run the rival instead of the middle one, since
    // only a strictly faster run counts.
    ASSERT_LT(daily[1].time, daily[2].time) << "three runs of their own times";

    ::Run played(dailySeed(day));
    Race race;
    DailyRival rival;
    rival.begin(world, day, daily[2].time);
    // The rival comes over several frames: update is called again and again with the same race
    // until its primary is there.
    ASSERT_TRUE(framesUntil([&] { rival.update(world, race, played.game, dailySeed(day)); },
                            [&] { return race.primary.present(); }));
    EXPECT_EQ(daily[1].name, race.primary.shownAs());
}

// A run sent while the board is away waits beside its replay, goes at the
// next start once the board is back, and goes once: the board's 409 says
// it is there already.
TEST(World, ARunSentWhileTheBoardIsAwayWaitsAndGoesOnceItIsBack)
{
    TempDir dir;
    const std::string file = keepWonMissions(dir.path(), 1)[0];
    RealBoard board;
    ASSERT_TRUE(board.start(dir.path()));
    const std::string address = board.address;
    const int port = std::atoi(address.substr(address.rfind(':') + 1).c_str());
    board.stop();
    {
        // The block ends this link and these submissions before the board returns, so what is sent
        // later can only be known from the folder. Submissions is declared after the link it was
        // given and so is destroyed before it.
        BoardLink link(address);
        Submissions submissions;
        submissions.open(&link, dir.path());
        const SubmitVerdict away = sent(submissions, file, "ADA");
        EXPECT_EQ(SubmitVerdict::waiting, away.kind);
        EXPECT_EQ("THE BOARD DOES NOT ANSWER", away.said);
        EXPECT_EQ(std::vector<std::string>{file}, waitingSubmissions(dir.path()));
        EXPECT_TRUE(exists(dir.path() + "/" + file)) << "the replay stays where it was";
    }
    // The same port is needed because the address taken earlier is used again, both by the new
    // link and for the run that waits.
    ASSERT_TRUE(board.start(dir.path(), port)) << "the board comes back on its port";
    // The next start.
    BoardLink link(address);
    Submissions submissions;
    submissions.open(&link, dir.path());
    submissions.sendWaiting();
    EXPECT_TRUE(framesUntil([&] { submissions.update(); }, [&] { return waitingSubmissions(dir.path()).empty(); }));
    World world;
    world.open(&link, dir.path());
    world.fetchList(false, "2026-12-16", 0);
    ASSERT_TRUE(framesUntil([&] { world.update(); }, [&] { return world.list(false).state != WorldList::loading; }));
    ASSERT_EQ(1u, world.list(false).runs.size());
    EXPECT_EQ("ADA", world.list(false).runs[0].name);

    // The same file under the same name: the board's answer to a second copy counts as a final
    // word, so the run must not be put back among those waiting.
    EXPECT_EQ(SubmitVerdict::there, sent(submissions, file, "ADA").kind) << "sent again, it is there once";
    EXPECT_TRUE(waitingSubmissions(dir.path()).empty());
}

// A board that never answers, answers 50 MB, or answers nonsense costs the
// player a message, never a frame: looking for its answer returns at once,
// with the list still on its way, however long the board holds it.
TEST(World, ABoardThatHoldsItsAnswerFloodsItOrTalksNonsenseCostsAMessage)
{
    TempDir dir;
    struct Case {
        StrangeBoard::Way way;
        const char* problem;
    };
    const Case cases[] = {
        {StrangeBoard::huge, "THE BOARD'S ANSWER IS TOO LARGE"},
        {StrangeBoard::garbled, "THE BOARD'S ANSWER MAKES NO SENSE"},
        {StrangeBoard::misshapen, "THE BOARD'S ANSWER MAKES NO SENSE"},
    };
    for (const Case& c : cases) {
        // Each case has its own board, link and world. The folder is shared, but none of these
        // boards gives a list worth keeping, so the state expected is failed and not kept.
        StrangeBoard strange(c.way);
        BoardLink link(strange.address());
        World world;
        world.open(&link, dir.path());
        world.fetchList(false, "2026-12-16", 0);
        ASSERT_TRUE(framesUntil([&] { world.update(); }, [&] { return world.list(false).state != WorldList::loading; }));
        EXPECT_EQ(WorldList::failed, world.list(false).state) << c.problem;
        EXPECT_EQ(c.problem, world.list(false).problem);
        // The bound is 16777216 bytes, well under the 50 MB of the flood, and leaves room for what
        // was already on its way when the reading stopped.
        EXPECT_LT(strange.sent(), 16LL << 20) << "the flood is cut off early, not read to its end";
    }

    StrangeBoard silent(StrangeBoard::silent);
    {
        // The silent board is declared outside this block, so the world and the link are destroyed
        // while it still holds the request. A link that waited for its answer on the way out would
        // hang the test at the closing brace.
        BoardLink link(silent.address());
        World world;
        world.open(&link, dir.path());
        world.fetchList(true, "2026-12-16", 0);
        // Without this wait the frames below might all pass before the request had reached the
        // board, and would show nothing about an answer being held.
        ASSERT_TRUE(waitUntil([&] { return silent.connections() == 1; }, 30000));
        for (int frame = 0; frame < 120; ++frame) {
            world.update();
            ASSERT_EQ(WorldList::loading, world.list(true).state) << "the board has said nothing yet";
            usleep(1000);
        }
    }
    // A link given up on with its request still held ends with the game.
    SUCCEED();

    // A board that sends a byte a second is given the request's seconds, no more.
    StrangeBoard trickling(StrangeBoard::trickling);
    BoardLink link(trickling.address());
    BoardRequest request;
    request.path = "/api/runs";
    request.limit = worldListLimit;
    // The limit covers the whole request. A limit on silence alone would not end this one, because
    // a byte arrives every second.
    request.seconds = 2;
    const int ticket = link.ask(request);
    BoardAnswer answer;
    // The lambda stores each look in answer, so the last one, no longer waiting, is what the
    // checks below read. The 30 seconds are only an outer bound on a request that has 2.
    ASSERT_TRUE(waitUntil([&] { return (answer = link.take(ticket)).state != BoardAnswer::waiting; }, 30000));
    EXPECT_EQ(BoardAnswer::failed, answer.state);
    EXPECT_EQ("THE BOARD TOOK TOO LONG TO ANSWER", answer.problem);
}

TEST(World, NoBoardMeansNoRequestGoesAnywhere)
{
    BoardLink none;
    EXPECT_FALSE(none.set());
    BoardRequest request;
    request.path = "/api/runs";
    // Even with no board, ask gives a ticket that take accepts, and the answer is failed at the
    // first look, with no wait in between.
    const BoardAnswer answer = none.take(none.ask(request));
    EXPECT_EQ(BoardAnswer::failed, answer.state);
    World world;
    world.open(&none, "");
    world.fetchList(false, "2026-12-16", 0);
    // The state is none and not failed, so having no board can be told apart from a board that
    // went wrong.
    EXPECT_EQ(WorldList::none, world.list(false).state) << "nothing is asked for";
}

// The board's list read as hostile: anything but the shape it should have
// refuses the whole answer.
TEST(World, AListOfTheWrongShapeIsRefusedWhole)
{
    const std::string good = R"({"id":7,"rank":1,"name":"ADA","time":31000,"seed":20261216,"uploadedAt":"2026-12-16T12:00:00.000Z"})";
    std::vector<WorldRun> runs;
    ASSERT_TRUE(readWorldList("{\"runs\":[" + good + "]}", runs));
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(7, runs[0].id);
    EXPECT_EQ(20261216u, runs[0].seed);
    // The day is the date part of uploadedAt, without its time.
    EXPECT_EQ("2026-12-16", runs[0].day);

    // One good run and ten more copies of it: eleven entries, each fine by itself, are refused for
    // their number.
    std::string eleven = "{\"runs\":[" + good;
    for (int i = 0; i < 10; ++i)
        eleven += "," + good;
    eleven += "]}";
    // Swaps one piece of the good run for another and wraps the result as a list. The piece must
    // occur in the good run exactly as written, or find returns npos and replace throws.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string run = good;
        run.replace(run.find(from), from.size(), to);
        return "{\"runs\":[" + run + "]}";
    };
    // Each answer differs from a good one in a single respect where it can: 4294967296 is one more
    // than 32 bits hold, there is no month 13, and one run lacks its rank. The brackets nest
    // 100000 deep, which a reader that recurses without a limit would not survive. The last is
    // well-formed JSON, but its padding alone is worldListLimit spaces, so the whole is over the
    // limit.
    const std::string bad[] = {
        "",
        "[]",
        "{\"runs\":{}}",
        eleven,
        with("\"id\":7", "\"id\":\"7\""),
        with("\"id\":7", "\"id\":0"),
        with("\"time\":31000", "\"time\":-1"),
        with("\"time\":31000", "\"time\":1e9"),
        with("\"seed\":20261216", "\"seed\":4294967296"),
        with("\"name\":\"ADA\"", "\"name\":null"),
        with("2026-12-16T", "2026-13-16T"),
        with("\"rank\":1,", ""),
        std::string(100000, '[') + std::string(100000, ']'),
        "{\"runs\":[" + good + "]" + std::string(worldListLimit, ' ') + "}",
    };
    for (const std::string& answer : bad)
        EXPECT_FALSE(readWorldList(answer, runs)) << answer.substr(0, 120);
}

TEST(World, TheBoardsWordOnARunSentIsReadAsHostile)
{
    struct Case {
        BoardAnswer::State state;
        long status;
        std::string body;
        SubmitVerdict::Kind kind;
        long long rank;
        const char* said;
    };
    const Case cases[] = {
        {BoardAnswer::answered, 201, R"({"rank":3,"id":9})", SubmitVerdict::ranked, 3, ""},
        {BoardAnswer::answered, 201, "not json", SubmitVerdict::ranked, 0, ""},
        {BoardAnswer::answered, 409, R"({"error":"this run is already on the board"})", SubmitVerdict::there, 0, ""},
        {BoardAnswer::answered, 422, R"({"error":"the replay does not verify: \u001b[31m at pass 12 \u00e9"})",
         SubmitVerdict::refused, 0, "the replay does not verify: ?[31m at pass 12 ?"},
        {BoardAnswer::answered, 413, "", SubmitVerdict::refused, 0, "THE BOARD REFUSED IT (413)"},
        {BoardAnswer::answered, 429, R"({"error":"slow down"})", SubmitVerdict::waiting, 0, "THE BOARD IS BUSY"},
        {BoardAnswer::answered, 503, "", SubmitVerdict::waiting, 0, "THE BOARD IS BUSY"},
        {BoardAnswer::answered, 500, "", SubmitVerdict::waiting, 0, "THE BOARD ANSWERED 500"},
        {BoardAnswer::failed, 0, "", SubmitVerdict::waiting, 0, "THE BOARD DOES NOT ANSWER"},
    };
    for (const Case& c : cases) {
        BoardAnswer answer;
        answer.state = c.state;
        answer.status = c.status;
        answer.body = c.body;
        // Set for the answered cases too, so a verdict that used it where the board did answer
        // would fail the comparison of what was said.
        answer.problem = "THE BOARD DOES NOT ANSWER";
        const SubmitVerdict verdict = verdictOf(answer);
        EXPECT_EQ(c.kind, verdict.kind) << c.status << " " << c.body;
        EXPECT_EQ(c.rank, verdict.rank) << c.status;
        EXPECT_EQ(c.said, verdict.said) << c.status;
    }
}

TEST(World, NamesAreShownInTheFontsCharactersAlone)
{
    // A character counts once however many bytes it takes: the four bytes before " rocket" give
    // one question mark, while two bytes that are not UTF-8 give one each. The multiplication sign
    // is kept, as the single byte d7. Some literals are split because a hex escape would swallow a
    // following 9 or e as another digit. Thirty letters become 23 and a full stop, 24 in all.
    const std::pair<std::string, std::string> cases[] = {
        {"Ada Lovelace", "Ada Lovelace"},
        {"Zo\xc3\xab", "Zo?"},
        {"\xc3\x97" "9", "\xd7" "9"},
        {"a\x1b[2Jb\x7f", "a?[2Jb?"},
        {"\xe2\x80\xae" "evil", "?evil"},
        {"\xff\xfe", "??"},
        {"\xf0\x9f\x9a\x80 rocket", "? rocket"},
        {std::string(30, 'x'), std::string(23, 'x') + "."},
    };
    for (const auto& [from, shown] : cases)
        EXPECT_EQ(shown, shownName(from)) << from;
    // With a limit of 12, the sixteen letters are cut to eleven and the full stop takes the last
    // place.
    EXPECT_EQ("ABCDEFGHIJK.", shownName("ABCDEFGHIJKLMNOP", 12));
}

}

namespace {

// The ending's S, as the player sees it: a name asked for where there is
// none yet, typed, kept in the settings, and the run sent under it.
class SubmitScreenTest : public ScreenTest {};

TEST_F(SubmitScreenTest, TheRunGoesUnderTheNameTypedForItAndTheNameIsKept)
{
    RealBoard board;
    ASSERT_TRUE(board.start(config.path()));
    // The options are filled in before the session opens, so that it opens with this board.
    options.boardGiven = true;
    options.board = board.address;
    ASSERT_TRUE(session.open());
    const std::string file = keepWonMissions(session.folder, 1)[0];
    // Here the session is given the whole path, where submit in the tests above takes the file's
    // name within its folder.
    session.submitting = session.folder + "/" + file;
    // Each inner list holds the keys of one frame: the name is typed in the first and sent in the
    // second.
    std::vector<std::vector<SDLKey>> script = {{SDLK_a, SDLK_d, SDLK_a}, {SDLK_RETURN}};
    // Frames enough for the board's answer, which takes a verification.
    script.resize(40);
    EXPECT_EQ(Next::title, ScreenTest::showToPlayer(showSubmission, script));
    Menu typed;
    typed.heading = "THE BOARD";
    typed.chosen = -1;
    typed.lines = {"YOUR NAME ON THE BOARD:", "ADA?"};
    typed.foot = "ENTER SEND   ESCAPE BACK";
    EXPECT_TRUE(frameShows(1, typed));
    EXPECT_EQ("ADA", session.front.chosen().name);

    ASSERT_TRUE(framesUntil([&] { session.submissions.update(); },
                            [&] { return session.submissions.latest().kind != SubmitVerdict::sending; }));
    EXPECT_EQ(SubmitVerdict::ranked, session.submissions.latest().kind) << session.submissions.latest().said;
    EXPECT_EQ(1, session.submissions.latest().rank);
    EXPECT_TRUE(waitingSubmissions(session.folder).empty());
    // Copied from the menu above, so the heading and the choice stay the same and only the lines
    // and the foot change.
    Menu ranked = typed;
    ranked.lines = {"AS ADA", "", "ON THE BOARD", "RANK 1"};
    ranked.foot = "ESCAPE BACK";
    bool shown = false;
    // Which frame the answer arrives in is not fixed, so a match in any frame after the first two
    // is enough. Once one has matched, the rest are no longer compared.
    for (size_t frame = 2; frame < ScreenPlayer::frames.size(); ++frame)
        shown = shown || frameShows(frame, ranked);
    EXPECT_TRUE(shown) << "the rank is on the screen once the board has said it";
    std::remove((session.folder + "/" + file).c_str());
}

}

namespace {

// Adds nothing to ScreenTest; it gives the tests of the board across several screens a name of
// their own.
class BoardScreens : public ScreenTest {};

// A run that waited for the board goes as the game starts again, and is on
// the world's list there; R on it races it: the next run is on its seed,
// with the board's replay of it to fly.
TEST_F(BoardScreens, TheNextStartSendsWhatWaitedAndROnAWorldRunRacesIt)
{
    RealBoard board;
    ASSERT_TRUE(board.start(config.path()));
    const std::string address = board.address;
    const int port = std::atoi(address.substr(address.rfind(':') + 1).c_str());
    board.stop();
    // The run is left waiting here before the session exists, so this has to be the folder the
    // session looks in when it opens.
    const std::string folder = replayFolder();
    const std::string file = keepWonMissions(folder, 1)[0];
    {
        BoardLink link(address);
        Submissions away;
        away.open(&link, folder);
        EXPECT_EQ(SubmitVerdict::waiting, sent(away, file, "ADA").kind);
    }
    ASSERT_EQ(std::vector<std::string>{file}, waitingSubmissions(folder));
    ASSERT_TRUE(board.start(config.path(), port));

    options.boardGiven = true;
    options.board = address;
    ASSERT_TRUE(session.open());
    // Nothing here calls sendWaiting: opening the session must itself set the waiting run going,
    // and the test only supplies the updates.
    EXPECT_TRUE(framesUntil([&] { session.submissions.update(); }, [&] { return waitingSubmissions(folder).empty(); }))
        << "sent as the game starts";

    std::vector<std::vector<SDLKey>> script = {{SDLK_RIGHT, SDLK_RIGHT}};
    // Frames for the list to come, then R on its run, then frames for its replay.
    script.resize(30);
    // After the resize to 30 frames, this puts R in the frame with index 30. The later resize
    // fills up to 90 with frames that have no keys.
    script.push_back({SDLK_r});
    script.resize(90);
    // showRecords takes a second argument, where to go next, so the lambda fixes it to the title;
    // race comes back only if R was acted on.
    EXPECT_EQ(Next::race, ScreenTest::showToPlayer([](Session& s) { return showRecords(s, Next::title); }, script));
    ASSERT_TRUE(session.race.has_value());
    std::string kept;
    ASSERT_TRUE(readReplayBytes(folder + "/" + file, kept));
    Replay raced, mine;
    std::string error;
    ASSERT_TRUE(readReplay(session.race->replay, raced, error)) << error;
    ASSERT_TRUE(readReplay(kept, mine, error)) << error;
    EXPECT_EQ(mine.seed, session.race->seed);
    // Compares the number of events, not the events themselves; together with the seed it ties the
    // board's replay to the file that was sent.
    EXPECT_EQ(mine.events.size(), raced.events.size()) << "the board's copy of the run sent";
    EXPECT_EQ("ADA", session.race->label);
    // The results are ignored, so a file that is not there does not fail the test.
    std::remove((folder + "/" + file).c_str());
    std::remove((folder + "/world-all.txt").c_str());
}

}
