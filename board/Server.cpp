#include "board/Server.h"

#include "board/Gzip.h"

#include "core/Clock.h"
#include "replay/Daily.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

namespace {

// An address as the board compares it: an IPv4-mapped IPv6 address is its
// IPv4 address. False where the text is no address.
bool readAddress(const std::string& text, boost::asio::ip::address& address)
{
    beast::error_code ec;
    address = boost::asio::ip::make_address(text, ec);
    if (ec)
        return false;
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
    return true;
}

bool sameAddress(const std::string& a, const std::string& b)
{
    boost::asio::ip::address first, second;
    return readAddress(a, first) && readAddress(b, second) && first == second;
}

std::string trimmed(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t");
    const size_t end = text.find_last_not_of(" \t");
    return begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
}

// A port as a proxy writes one after an address: one to five digits, 65535 at most.
bool isPort(const std::string& text)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::stoi(text) <= 65535;
}

// An address as a proxy writes it into X-Forwarded-For: bare, IPv4 with a
// port ("192.0.2.7:5555"), or IPv6 in brackets with a port or without
// ("[2001:db8::1]:5555"). False where the entry is none of these.
bool readForwardedAddress(const std::string& entry, boost::asio::ip::address& address)
{
    if (!entry.empty() && entry.front() == '[') {
        const size_t close = entry.find(']');
        if (close == std::string::npos)
            return false;
        const std::string after = entry.substr(close + 1);
        if (!after.empty() && (after.front() != ':' || !isPort(after.substr(1))))
            return false;
        const std::string inside = entry.substr(1, close - 1);
        return inside.find(':') != std::string::npos && readAddress(inside, address);
    }
    // An IPv6 address has two colons or more; one colon is an IPv4 address and its port.
    const size_t colon = entry.find(':');
    if (colon != std::string::npos && entry.find(':', colon + 1) == std::string::npos)
        return isPort(entry.substr(colon + 1)) && readAddress(entry.substr(0, colon), address);
    return readAddress(entry, address);
}

// A route run against the worker's store. A database that fails costs the
// request a 503 and the worker its connection, which the next job opens
// anew; anything else that fails, a 500. The client hears what failed in
// the board's words; the details (hosts, files, the database's own
// message) go to the board's standard error alone.
template <typename Route>
Response guarded(WorkerSlot& slot, Route route)
{
    try {
        return route(slot.store());
    } catch (const StoreError& e) {
        slot.resetStore();
        std::fprintf(stderr, "zozeroz-board: the database failed: %s\n", e.what());
        return errorResponse(503, "the board's database is not available");
    } catch (const std::exception& e) {
        slot.resetStore();
        std::fprintf(stderr, "zozeroz-board: a request failed: %s\n", e.what());
        return errorResponse(500, "the board failed");
    }
}

// What a read's answer is kept under: its route and all of its query,
// each part led by its length so that no two queries share a key, and the
// day where the answer follows it; empty for a read that is not kept (a
// replay, which is large and never changes but by --reverify, and /health).
std::string keptKey(const Request& request)
{
    if (request.path == "/api/runs") {
        std::string key = "list";
        for (const auto& [name, value] : request.query)
            key += " " + std::to_string(name.size()) + ":" + name + std::to_string(value.size()) + ":" + value;
        // A daily list that names no day is today's.
        const auto board = request.query.find("board");
        if (board != request.query.end() && board->second == "daily" && request.query.count("date") == 0)
            key += " today " + utcDay(clockNow());
        return key;
    }
    if (request.path.rfind("/api/runs/", 0) == 0 && request.path.find('/', 10) == std::string::npos)
        return "run " + request.path;
    return "";
}

bool hasHeader(const Response& r, const std::string& name)
{
    return std::any_of(r.headers.begin(), r.headers.end(), [&](const auto& header) { return header.first == name; });
}

// The codings a request names in a field (Transfer-Encoding,
// Content-Encoding), in order, over every time it sends the field; those
// named "identity", which change nothing, left out where `identity` says so.
std::vector<std::string> codingsIn(const http::request<http::string_body>& message, http::field name, bool identity)
{
    std::vector<std::string> codings;
    for (auto [field, end] = message.equal_range(name); field != end; ++field)
        for (const beast::string_view coding : http::token_list(field->value()))
            if (identity || !beast::iequals(coding, "identity"))
                codings.emplace_back(coding);
    return codings;
}

// Past requestBudget: the upload may come again once others are read.
Response tooManyBodies()
{
    Response r = errorResponse(503, "the board is reading as many uploads as it can at once; try again shortly");
    r.headers.push_back({"Retry-After", "5"});
    return r;
}

Response tooLargeUpload()
{
    return errorResponse(413, "the replay is larger than the board takes (" + std::to_string(uploadLimit >> 20) +
                                  " MiB, a run of " + std::to_string(boardPassLimit) + " passes)");
}

Response tooManyUploads(int retryAfter)
{
    Response r =
        errorResponse(429, "too many uploads from this address; try again in " + std::to_string(retryAfter) + " s");
    r.headers.push_back({"Retry-After", std::to_string(retryAfter)});
    return r;
}

}

long long raiseOpenFileLimit()
{
    // Beyond what Linux gives one process by default (fs.nr_open).
    const rlim_t most = 1 << 20;
    rlimit files = {};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0)
        return 1024;
    if (files.rlim_cur < files.rlim_max) {
        rlimit raised = files;
        raised.rlim_cur = std::min(files.rlim_max, most);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            files = raised;
    }
    return static_cast<long long>(std::min(files.rlim_cur, most));
}

int connectionCap(long long openFiles, int verifiers)
{
    // A verification worker holds its verifier's two pipe ends (four while
    // one starts) and a database connection (three files for SQLite); the
    // query workers, the listener, the signals' pipe, the event queue and
    // the standard streams fit in the rest.
    const long long reserve = 32 + 8LL * verifiers;
    // Past ten thousand, the connections' buffers matter more than the files.
    return static_cast<int>(std::clamp(openFiles - reserve, 8LL, 10000LL));
}

int connectionShare(const BoardSettings& settings)
{
    return settings.connectionsPerAddress > 0 ? settings.connectionsPerAddress : std::max(16, settings.maxConnections / 8);
}

std::string addressBucket(const std::string& text)
{
    boost::asio::ip::address address;
    if (!readAddress(text, address))
        return text;
    if (address.is_v4())
        return address.to_string();
    boost::asio::ip::address_v6::bytes_type bytes = address.to_v6().to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

std::string clientAddress(const std::string& peer, const std::string& forwardedFor, const std::string& trustedProxy)
{
    if (trustedProxy.empty() || !sameAddress(peer, trustedProxy))
        return peer;
    // Every entry left of the last is the client's own word: an entry the
    // proxy wrote in a form the board does not read must not let the board
    // walk on into them.
    const size_t comma = forwardedFor.rfind(',');
    boost::asio::ip::address address;
    if (!readForwardedAddress(trimmed(comma == std::string::npos ? forwardedFor : forwardedFor.substr(comma + 1)), address))
        return peer;
    return address.to_string();
}

UploadCounter::Bucket& UploadCounter::bucketOf(const std::string& key)
{
    const auto now = std::chrono::steady_clock::now();
    auto found = buckets.find(key);
    if (found == buckets.end()) {
        // The bucket used longest ago has had the most time to fill again.
        if (!used.empty() && buckets.size() >= std::max<size_t>(addresses, 1)) {
            buckets.erase(used.back());
            used.pop_back();
        }
        used.push_front(key);
        found = buckets.emplace(key, Bucket{static_cast<double>(perMinute), now, used.begin()}).first;
    } else {
        used.splice(used.begin(), used, found->second.place);
    }
    Bucket& b = found->second;
    b.tokens = std::min<double>(perMinute, b.tokens + std::chrono::duration<double>(now - b.updated).count() * perMinute / 60);
    b.updated = now;
    return b;
}

bool UploadCounter::take(const std::string& address, int& retryAfter)
{
    if (!mayTake(address, retryAfter))
        return false;
    bucketOf(addressBucket(address)).tokens -= 1;
    return true;
}

bool UploadCounter::mayTake(const std::string& address, int& retryAfter)
{
    const Bucket& b = bucketOf(addressBucket(address));
    if (b.tokens >= 1)
        return true;
    retryAfter = static_cast<int>((1 - b.tokens) * 60 / perMinute) + 1;
    return false;
}

void UploadCounter::giveBack(const std::string& address)
{
    Bucket& b = bucketOf(addressBucket(address));
    b.tokens = std::min<double>(perMinute, b.tokens + 1);
}

// One connection: reads a request at a time, within the limits, and answers
// it. It is made, and ends, on the network's thread alone: a worker that
// holds it hands it back with its answer.
class BoardServer::Session : public std::enable_shared_from_this<Session> {
public:
    Session(BoardServer& board, tcp::socket socket, std::string peer, std::string bucket)
        : board(board), stream(std::move(socket)), buffer(board.settings.headerLimit), peer(std::move(peer)),
          bucket(std::move(bucket))
    {
        ++board.sessions;
        ++board.connectionsFrom[this->bucket];
        board.open.insert(this);
    }

    ~Session()
    {
        releaseBody();
        board.open.erase(this);
        --board.sessions;
        const auto found = board.connectionsFrom.find(bucket);
        if (--found->second == 0)
            board.connectionsFrom.erase(found);
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void read()
    {
        idle = true;
        head = false;
        lingering = false;
        parser.emplace();
        parser->header_limit(static_cast<std::uint32_t>(board.settings.headerLimit));
        // Whether a body may follow, and how long, is decided on its header.
        // (Not boost::none: Boost 1.74's parser takes that for a limit below every length.)
        parser->body_limit(std::numeric_limits<std::uint64_t>::max());
        // The whole request, however slowly it comes, within the deadline:
        // set once a request, so that no trickle of bytes puts it off.
        stream.expires_after(board.settings.readDeadline);
        http::async_read_header(stream, buffer, *parser,
                                [self = shared_from_this()](beast::error_code ec, size_t) { self->onHeader(ec); });
    }

    // A connection with no request under way, closed when the board stops.
    void closeIfIdle()
    {
        if (idle && buffer.size() == 0 && !parser->got_some()) {
            beast::error_code ignored;
            stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
            stream.socket().close(ignored);
        }
    }

private:
    using InHand = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

    BoardServer& board;
    beast::tcp_stream stream;
    // What is read and not yet parsed: a header, a chunk's line or a trailer
    // at most (headerLimit), as every body's bytes are taken as they come.
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    // The connection's own address, and what its connections are counted under.
    const std::string peer;
    const std::string bucket;
    bool idle = false;
    bool keepAlive = false;
    // The request is a HEAD: its answer is the GET's, without the body.
    bool head = false;
    // The request was refused before it was read whole: what follows is dropped.
    bool lingering = false;
    // The bytes of requestBudget this request's body holds.
    size_t bodyHeld = 0;
    // The request's body is gzip-compressed.
    bool gzipped = false;
    // The request as the routes read it, taken from its header before its
    // body, so that no field of a chunked body's trailer counts as the
    // header's; and why its target cannot be read, where it cannot.
    Request received;
    std::string unreadable;

    // The client closed, went quiet past its deadline, or the board closed the connection.
    static bool gone(beast::error_code ec)
    {
        return ec == http::error::end_of_stream || ec == beast::error::timeout ||
               ec == boost::asio::error::operation_aborted || ec == boost::asio::error::connection_reset ||
               ec == boost::asio::error::bad_descriptor;
    }

    void onHeader(beast::error_code ec)
    {
        idle = false;
        if (gone(ec))
            return close();
        if (ec)
            return refuse(ec);
        const http::request<http::string_body>& message = parser->get();
        const http::verb method = message.method();
        head = method == http::verb::head;
        gzipped = false;
        received = Request();
        unreadable.clear();
        readRequest(message);
        // A body ends where chunked says or where its length does. One sent
        // in any other coding has no end the board can find: what the client
        // meant for its body would be read as its next request. Even
        // "identity" is such a coding there.
        const std::vector<std::string> codings = codingsIn(message, http::field::transfer_encoding, true);
        if (!codings.empty() && !parser->chunked())
            return refuseUnread(errorResponse(400, "the request's body is in a transfer coding that does not end in "
                                                   "chunked, and cannot be told from what follows it"));
        if (codings.size() > 1)
            return refuseUnread(errorResponse(501, "the board reads a body in no transfer coding but chunked"));
        const uint64_t length = parser->content_length().value_or(0);
        if (method == http::verb::post) {
            // Only an upload carries a body, and only so long.
            if (length > uploadLimit)
                return refuse(http::error::body_limit);
            // A body may come gzip-compressed (its decompressed bytes held
            // besides it while they are read), or in no content coding.
            const std::vector<std::string> contentCoding = codingsIn(message, http::field::content_encoding, false);
            if (contentCoding.size() > 1 || (contentCoding.size() == 1 && !beast::iequals(contentCoding[0], "gzip")))
                return refuseUnread(errorResponse(415, "the board reads an upload in gzip or in no content coding, "
                                                       "not in \"" + contentCoding.back() + "\""));
            gzipped = !contentCoding.empty();
            if (std::optional<Response> refused = refusedOnHeader())
                return refuseUnread(std::move(*refused));
            // A body of a length is held at that length from its header on,
            // a chunked one at what it has grown to as it comes, and a gzip
            // one's decompressed bytes as they are made.
            if (!holdBody(parser->chunked() ? 0 : static_cast<size_t>(length)))
                return refuseUnread(tooManyBodies());
            parser->body_limit(uploadLimit);
            // A client that waits to hear its body is wanted hears it, and
            // its body is read within the same deadline.
            if (beast::iequals(message[http::field::expect], "100-continue"))
                return sendContinue();
            return readBody();
        }
        if (length > 0 || parser->chunked()) {
            keepAlive = false;
            lingering = true;
            if (method == http::verb::get || method == http::verb::head)
                return send(errorResponse(400, "a GET or HEAD request carries no body"));
        }
        handle();
    }

    // What an upload is refused for on its header alone (its page, its name,
    // its address's uploads), so that its client need not send the body.
    // The same is asked again once the body is read.
    std::optional<Response> refusedOnHeader()
    {
        if (!unreadable.empty() || received.path != "/api/runs")
            return std::nullopt;
        if (std::optional<Response> refused = refuseUpload(received))
            return refused;
        int retryAfter = 0;
        if (!board.uploads.mayTake(received.address, retryAfter))
            return tooManyUploads(retryAfter);
        return std::nullopt;
    }

    void sendContinue()
    {
        auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
        http::async_write(stream, *interim, [self = shared_from_this(), interim](beast::error_code ec, size_t) {
            if (ec)
                return self->close();
            self->readBody();
        });
    }

    void readBody()
    {
        if (!parser->chunked())
            return http::async_read(stream, buffer, *parser,
                                    [self = shared_from_this()](beast::error_code ec, size_t) { self->onBody(ec); });
        // A chunked body a piece at a time, so that what it holds is counted as it grows.
        http::async_read_some(stream, buffer, *parser, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (!ec && !self->holdBody(self->parser->get().body().capacity()))
                return self->refuseUnread(tooManyBodies());
            if (!ec && !self->parser->is_done())
                return self->readBody();
            self->onBody(ec);
        });
    }

    // Holds `bytes` of requestBudget for this request's body in place of
    // what it held before; false, holding what it held, where the budget has
    // no room for them.
    bool holdBody(size_t bytes)
    {
        if (bytes > bodyHeld && bytes - bodyHeld > board.settings.requestBudget - board.heldBodies)
            return false;
        board.heldBodies = board.heldBodies - bodyHeld + bytes;
        bodyHeld = bytes;
        return true;
    }

    void releaseBody() { holdBody(0); }

    void onBody(beast::error_code ec)
    {
        if (gone(ec))
            return close();
        if (ec)
            return refuse(ec);
        handle();
    }

    // A request the board will not read to its end: its client hears why,
    // and what it still sends is read and dropped before the connection closes.
    void refuse(beast::error_code ec)
    {
        const std::string most = " than the board takes (" + std::to_string(board.settings.headerLimit >> 10) + " KiB)";
        if (ec == http::error::body_limit)
            return refuseUnread(tooLargeUpload());
        if (ec == http::error::header_limit || (ec == http::error::buffer_overflow && !parser->is_header_done()))
            return refuseUnread(errorResponse(431, "the request's headers are larger" + most));
        // The buffer is full, with the header read: a chunk's line or the
        // trailer has gone on past what the board holds of either.
        if (ec == http::error::buffer_overflow)
            return refuseUnread(
                errorResponse(400, "a chunk's line or the trailer of the request's body is longer" + most));
        refuseUnread(errorResponse(400, "the request cannot be read: " + ec.message()));
    }

    void refuseUnread(Response r)
    {
        keepAlive = false;
        lingering = true;
        send(std::move(r));
    }

    // The request's header as the routes read it, into `received`; why its
    // target cannot be read, where it cannot, into `unreadable`.
    void readRequest(const http::request<http::string_body>& message)
    {
        received.method = std::string(message.method_string());
        // A header sent more than once, as one list.
        const auto joined = [&message](beast::string_view name) {
            std::string all;
            for (auto [field, end] = message.equal_range(name); field != end; ++field)
                all += (all.empty() ? "" : ",") + std::string(field->value());
            return all;
        };
        received.address = clientAddress(peer, joined("X-Forwarded-For"), board.settings.trustedProxy);
        if (message.find(http::field::origin) != message.end())
            received.origin = std::string(message[http::field::origin]);
        received.host = std::string(message[http::field::host]);
        received.contentType = std::string(message[http::field::content_type]);
        received.acceptEncoding = joined("Accept-Encoding");
        received.ifNoneMatch = joined("If-None-Match");
        received.ifModifiedSince = std::string(message[http::field::if_modified_since]);
        if (!readTarget(std::string(message.target()), received.path, received.query, unreadable) && unreadable.empty())
            unreadable = "the request's target cannot be read";
    }

    void handle()
    {
        stream.expires_never();
        http::request<http::string_body> message = parser->release();
        keepAlive = !lingering && message.keep_alive() && !board.stopping;
        if (!unreadable.empty())
            return send(errorResponse(400, unreadable));
        if (!gzipped) {
            received.body = std::move(message.body());
            return route(std::move(received));
        }
        // Its decompressed bytes are held besides the compressed while they
        // are made, and in their place once they are.
        const size_t room = board.settings.requestBudget - board.heldBodies;
        const Inflated inflated = inflateGzip(message.body(), std::min(uploadLimit, room), received.body);
        message.body() = std::string();
        holdBody(received.body.size());
        if (inflated == Inflated::tooLarge)
            return send(room < uploadLimit ? tooManyBodies() : tooLargeUpload());
        if (inflated == Inflated::broken)
            return send(errorResponse(400, "the upload says it is gzip-compressed, but is no gzip the board can read"));
        route(std::move(received));
    }

    void route(Request request)
    {
        const std::string& path = request.path;
        const bool get = request.method == "GET" || request.method == "HEAD";
        if (path == "/api/runs" && request.method == "POST")
            return upload(std::move(request));
        if (path == "/api/runs" || path.rfind("/api/runs/", 0) == 0) {
            if (!get)
                return send(errorResponse(405, "runs are read with GET and uploaded with POST to /api/runs"));
            return query(std::move(request));
        }
        if (!get)
            return send(errorResponse(405, "only GET here"));
        if (path == "/health")
            return query(std::move(request));
        const auto file = board.pageFiles.find(path);
        if (file != board.pageFiles.end())
            return send(answerFrom(file->second, request));
        if (path == "/play")
            return send(redirect("/play/"));
        if (path.rfind("/play/", 0) == 0)
            return send(playFile(board.settings.webFolder, path.substr(5), request));
        send(errorResponse(404, "not found"));
    }

    static Response redirect(const std::string& to)
    {
        Response r = errorResponse(301, "moved to " + to);
        r.headers.push_back({"Location", to});
        return r;
    }

    void upload(Request request)
    {
        if (std::optional<Response> refused = refuseUpload(request))
            return send(std::move(*refused));
        int retryAfter = 0;
        if (!board.uploads.take(request.address, retryAfter))
            return send(tooManyUploads(retryAfter));
        // An upload's moment is when it arrived, not when a verifier got to
        // it: a run uploaded before midnight is that day's, however long the queue.
        const std::string arrived = utcNow();
        const std::string address = request.address;
        // The network keeps running while a request is in hand, even once the board is stopping.
        const bool queued = board.verifiers.submit(
            [self = shared_from_this(), inHand = boost::asio::make_work_guard(board.io), arrived,
             request = std::move(request)](WorkerSlot& slot) mutable {
                Response response = guarded(slot, [&](Store& store) {
                    const Verification verification = slot.verifier().verify(request.body);
                    return storeUpload(request, verification, store, arrived);
                });
                // A run stored changes the lists and the runs' ranks: what
                // was kept goes before its uploader hears, so that no read
                // after its 201 can get an answer from before it.
                if (response.status == 201)
                    boost::asio::post(self->board.io, [&board = self->board] { board.kept.drop(); });
                answer(std::move(self), std::move(inHand), std::move(response));
            });
        if (!queued) {
            // Refused before it was verified: it costs the address nothing.
            board.uploads.giveBack(address);
            Response r = errorResponse(503, "the board is verifying as many replays as it can; try again shortly");
            r.headers.push_back({"Retry-After", "5"});
            send(std::move(r));
        }
    }

    // A read: its kept answer where there is one, or else the database's
    // on a query worker, made ready to keep there and kept once it is back.
    void query(Request request)
    {
        std::string key = keptKey(request);
        if (!key.empty())
            if (const KeptAnswer* kept = board.kept.find(key))
                return send(answerFrom(*kept, request));
        const unsigned long asked = board.kept.generation();
        const bool queued = board.queries.submit(
            [self = shared_from_this(), inHand = boost::asio::make_work_guard(board.io), request = std::move(request),
             key = std::move(key), asked](WorkerSlot& slot) mutable {
                Response response = guarded(slot, [&](Store& store) {
                    if (request.path == "/health")
                        return health(store);
                    if (request.path == "/api/runs")
                        return listRuns(request, store, utcDay(clockNow()));
                    return showRun(request, store);
                });
                if (key.empty() || response.status != 200)
                    return answer(std::move(self), std::move(inHand), std::move(response));
                // This answer alone was a query's, and says how long it took.
                const auto timing = std::find_if(response.headers.begin(), response.headers.end(),
                                                 [](const auto& header) { return header.first == "Server-Timing"; });
                std::string took = timing == response.headers.end() ? "" : timing->second;
                std::shared_ptr<const KeptAnswer> kept;
                try {
                    kept = std::make_shared<const KeptAnswer>(keptForm(std::move(response), answerQuality));
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "zozeroz-board: an answer could not be compressed: %s\n", e.what());
                    return answer(std::move(self), std::move(inHand), errorResponse(500, "the board failed"));
                }
                BoardServer& board = self->board;
                boost::asio::post(board.io, [self = std::move(self), inHand = std::move(inHand), request = std::move(request),
                                             key = std::move(key), asked, kept = std::move(kept),
                                             took = std::move(took)]() mutable {
                    self->board.kept.keep(key, kept, asked);
                    Response r = answerFrom(*kept, request);
                    if (!took.empty())
                        r.headers.push_back({"Server-Timing", took});
                    self->send(std::move(r));
                });
            });
        if (!queued)
            send(errorResponse(503, "the board is busy; try again shortly"));
    }

    // From a worker's thread: the answer goes out on the network's, and the
    // worker's hold on the session goes with it, so that the worker keeps
    // none once it has posted and the session ends where the connections are counted.
    static void answer(std::shared_ptr<Session> self, InHand inHand, Response response)
    {
        BoardServer& board = self->board;
        boost::asio::post(board.io, [self = std::move(self), inHand = std::move(inHand),
                                     response = std::move(response)]() mutable { self->send(std::move(response)); });
    }

    void send(Response r)
    {
        // The request's body is verified, or was never read: it is held no longer.
        releaseBody();
        // Every answer being written is held in memory until its client has
        // taken it: past the budget, a client that reads slowly gets a short refusal instead.
        if (!head && board.heldBytes + r.body.size() > board.settings.responseBudget) {
            r = errorResponse(503, "the board is sending as much as it can at once; try again shortly");
            r.headers.push_back({"Retry-After", "5"});
        }
        auto message = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(r.status), 11);
        message->set(http::field::server, "zozeroz-board");
        message->set(http::field::content_type, r.type);
        // Nothing the board answers is kept, but for the browser build's
        // files, which say themselves how they are kept.
        message->set(http::field::cache_control, "no-store");
        message->set("X-Content-Type-Options", "nosniff");
        message->set("Referrer-Policy", "no-referrer");
        if (r.type.rfind("text/html", 0) == 0 && !hasHeader(r, "Content-Security-Policy"))
            message->set("Content-Security-Policy", boardPolicy);
        for (const auto& [name, value] : r.headers)
            message->set(name, value);
        message->keep_alive(keepAlive && !board.stopping);
        const size_t held = head ? 0 : r.body.size();
        if (head) {
            if (r.status != 304)
                message->content_length(r.body.size());
        } else {
            message->body() = std::move(r.body);
            message->prepare_payload();
        }
        board.heldBytes += held;
        stream.expires_after(board.settings.writeDeadline);
        http::async_write(stream, *message, [self = shared_from_this(), message, held](beast::error_code ec, size_t) {
            self->board.heldBytes -= held;
            if (!ec && self->lingering)
                return self->drain();
            if (ec || !message->keep_alive())
                return self->close();
            self->read();
        });
    }

    // Reads and drops what the client still sends, within one deadline for
    // all of it: a client that drips a byte at a time is closed all the same.
    void drain()
    {
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream.expires_after(board.settings.drainDeadline);
        dropMore();
    }

    void dropMore()
    {
        buffer.consume(buffer.size());
        stream.async_read_some(buffer.prepare(buffer.max_size()),
                               [self = shared_from_this()](beast::error_code ec, size_t) {
                                   if (ec)
                                       return self->close();
                                   self->dropMore();
                               });
    }

    void close()
    {
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream.socket().close(ignored);
    }
};

BoardServer::BoardServer(BoardSettings given)
    : settings(std::move(given)), acceptor(io), acceptPause(io), signals(io, SIGTERM, SIGINT),
      verifiers(settings.verifiers, settings.uploadQueue, settings.database, settings.verifier, settings.limits),
      queries(2, 256, settings.database), uploads(settings.uploadsPerMinute), kept(settings.keptBytes)
{
    for (const char* path : {"/", "/index.html", "/board.js", "/board.css", "/favicon.ico"})
        if (std::optional<Response> file = boardFile(path))
            pageFiles.emplace(path, keptForm(std::move(*file), pageQuality));
    if (isPostgresql(settings.database)) {
        // Until it listens, a run stored by another board could go unheard.
        kept.suspend();
        heard = std::make_unique<RunsHeard>(settings.database, [this](RunsHeard::Heard what) {
            boost::asio::post(io, [this, what] {
                if (what == RunsHeard::Heard::listening)
                    kept.resume();
                else if (what == RunsHeard::Heard::lost)
                    kept.suspend();
                else
                    kept.drop();
            });
        });
    }
}

BoardServer::~BoardServer()
{
    verifiers.finish();
    queries.finish();
}

void BoardServer::start()
{
    const tcp::endpoint endpoint(boost::asio::ip::make_address(settings.listenAddress), settings.port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(boost::asio::socket_base::reuse_address(true));
    beast::error_code bound;
    acceptor.bind(endpoint, bound);
    if (bound)
        throw std::runtime_error("cannot listen on " + settings.listenAddress + ":" + std::to_string(settings.port) +
                                 ": " + bound.message() +
                                 (bound == boost::asio::error::address_in_use
                                      ? "; stop what holds it, or give the board another with --listen ADDRESS:PORT"
                                      : ""));
    acceptor.listen(boost::asio::socket_base::max_listen_connections);
    listeningPort = acceptor.local_endpoint().port();
    signals.async_wait([this](beast::error_code ec, int) {
        if (!ec)
            stop();
    });
    accept();
}

void BoardServer::run()
{
    io.run();
    // Every session is over: what is still queued is verified and stored.
    verifiers.finish();
    queries.finish();
}

void BoardServer::accept()
{
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (stopping)
            return;
        if (ec) {
            // No file left for the connection (EMFILE, ENFILE), no buffer, a
            // connection gone before it was taken: none of it lasts, and a
            // board that stopped accepting would never answer again.
            if (!acceptFailing)
                std::fprintf(stderr, "zozeroz-board: accepting a connection failed (%s); trying again every 100 ms\n",
                             ec.message().c_str());
            acceptFailing = true;
            acceptPause.expires_after(std::chrono::milliseconds(100));
            acceptPause.async_wait([this](beast::error_code waited) {
                if (!waited && !stopping)
                    accept();
            });
            return;
        }
        acceptFailing = false;
        admit(std::move(socket));
        accept();
    });
}

void BoardServer::admit(tcp::socket socket)
{
    // A connection turned away is closed at once, as the socket goes.
    beast::error_code ec;
    const tcp::endpoint from = socket.remote_endpoint(ec);
    if (ec || sessions >= settings.maxConnections)
        return;
    const std::string peer = from.address().to_string();
    const std::string bucket = addressBucket(peer);
    // The proxy speaks for many clients at once, and answers for them itself.
    const bool proxy = !settings.trustedProxy.empty() && sameAddress(peer, settings.trustedProxy);
    const auto held = connectionsFrom.find(bucket);
    if (!proxy && held != connectionsFrom.end() && held->second >= connectionShare(settings))
        return;
    std::make_shared<Session>(*this, std::move(socket), peer, bucket)->read();
}

void BoardServer::stop()
{
    stopping = true;
    beast::error_code ignored;
    acceptor.close(ignored);
    acceptPause.cancel();
    signals.cancel(ignored);
    for (Session* session : std::set<Session*>(open))
        session->closeIfIdle();
}
