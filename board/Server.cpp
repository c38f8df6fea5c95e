#include "board/Server.h"

#include "replay/Daily.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <ctime>
#include <set>

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

bool UploadCounter::take(const std::string& address, int& retryAfter)
{
    const auto now = std::chrono::steady_clock::now();
    // Old buckets are full again: forgetting them changes nothing.
    if (buckets.size() > 100000)
        buckets.clear();
    auto found = buckets.try_emplace(address, Bucket{static_cast<double>(perMinute), now}).first;
    Bucket& b = found->second;
    b.tokens = std::min<double>(perMinute, b.tokens + std::chrono::duration<double>(now - b.updated).count() * perMinute / 60);
    b.updated = now;
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return true;
    }
    retryAfter = static_cast<int>((1 - b.tokens) * 60 / perMinute) + 1;
    return false;
}

// One connection: reads a request at a time, within the limits, and answers it.
class BoardServer::Session : public std::enable_shared_from_this<Session> {
public:
    Session(BoardServer& board, tcp::socket socket) : board(board), stream(std::move(socket))
    {
        beast::error_code ec;
        const auto peer = stream.socket().remote_endpoint(ec);
        address = ec ? "unknown" : peer.address().to_string();
        board.open.insert(this);
    }

    ~Session()
    {
        board.open.erase(this);
        board.sessionEnded();
    }

    void read()
    {
        idle = true;
        parser.emplace();
        parser->header_limit(8 * 1024);
        parser->body_limit(uploadLimit);
        // The whole request, however slowly it comes, within the deadline.
        stream.expires_after(board.settings.readDeadline);
        http::async_read(stream, buffer, *parser,
                         [self = shared_from_this()](beast::error_code ec, size_t) { self->onRead(ec); });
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
    BoardServer& board;
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    std::string address;
    bool idle = false;
    bool keepAlive = false;
    bool lingering = false;

    void onRead(beast::error_code ec)
    {
        idle = false;
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == boost::asio::error::operation_aborted ||
            ec == boost::asio::error::connection_reset || ec == boost::asio::error::bad_descriptor)
            return close();
        keepAlive = false;
        // The rest of a refused request is read and dropped before the
        // connection closes, so that its client hears why.
        lingering = true;
        if (ec == http::error::body_limit)
            return send(errorResponse(413, "the replay is larger than the board takes (8 MiB)"));
        if (ec == http::error::header_limit)
            return send(errorResponse(431, "the request's headers are larger than the board takes (8 KiB)"));
        if (ec)
            return send(errorResponse(400, "the request cannot be read: " + ec.message()));
        lingering = false;
        stream.expires_never();
        http::request<http::string_body> message = parser->release();
        keepAlive = message.keep_alive() && !board.stopping;
        Request request;
        request.method = std::string(message.method_string());
        request.address = address;
        std::string why;
        if (!readTarget(std::string(message.target()), request.path, request.query, why))
            return send(errorResponse(400, why));
        request.body = std::move(message.body());
        route(std::move(request));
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
            return send(health());
        if (path == "/" || path == "/index.html")
            return send(boardPage());
        if (path == "/play")
            return send(redirect("/play/"));
        if (path.rfind("/play/", 0) == 0)
            return send(staticFile(board.settings.webFolder, path.substr(5)));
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
            return send(*refused);
        int retryAfter = 0;
        if (!board.uploads.take(request.address, retryAfter)) {
            Response r = errorResponse(429, "too many uploads from this address; try again in " +
                                                std::to_string(retryAfter) + " s");
            r.headers.push_back({"Retry-After", std::to_string(retryAfter)});
            return send(r);
        }
        auto self = shared_from_this();
        // The network keeps running while a request is in hand, even once the board is stopping.
        auto inHand = boost::asio::make_work_guard(board.io);
        const bool queued = board.verifiers.submit([self, inHand, request = std::move(request)](StoreSlot& slot) {
            const Verification verification =
                verifyInProcess(self->board.settings.verifier, request.body, self->board.settings.limits);
            self->answer(guarded(slot, [&](Store& store) { return storeUpload(request, verification, store, utcNow()); }));
        });
        if (!queued) {
            Response r = errorResponse(503, "the board is verifying as many replays as it can; try again shortly");
            r.headers.push_back({"Retry-After", "5"});
            send(r);
        }
    }

    void query(Request request)
    {
        auto self = shared_from_this();
        auto inHand = boost::asio::make_work_guard(board.io);
        const bool queued = board.queries.submit([self, inHand, request = std::move(request)](StoreSlot& slot) {
            self->answer(guarded(slot, [&](Store& store) {
                if (request.path == "/api/runs")
                    return listRuns(request, store, utcDay(std::time(nullptr)));
                return showRun(request, store);
            }));
        });
        if (!queued)
            send(errorResponse(503, "the board is busy; try again shortly"));
    }

    // A route run against the worker's store; a database that fails costs the
    // request a 503 and the worker its connection, which the next job opens anew.
    template <typename Route>
    static Response guarded(StoreSlot& slot, Route route)
    {
        try {
            return route(slot.get());
        } catch (const StoreError& e) {
            slot.reset();
            return errorResponse(503, std::string("the board's database is not available: ") + e.what());
        } catch (const std::exception& e) {
            slot.reset();
            return errorResponse(500, std::string("the board failed: ") + e.what());
        }
    }

    // From a worker's thread: the answer goes out on the network's.
    void answer(Response response)
    {
        boost::asio::post(board.io, [self = shared_from_this(), response = std::move(response)]() mutable {
            self->send(std::move(response));
        });
    }

    void send(Response r)
    {
        auto message = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(r.status), 11);
        message->set(http::field::server, "zozeroz-board");
        message->set(http::field::content_type, r.type);
        message->set(http::field::cache_control, "no-store");
        message->set("X-Content-Type-Options", "nosniff");
        for (const auto& [name, value] : r.headers)
            message->set(name, value);
        message->body() = std::move(r.body);
        message->keep_alive(keepAlive && !board.stopping);
        message->prepare_payload();
        stream.expires_after(board.settings.readDeadline * 3);
        http::async_write(stream, *message, [self = shared_from_this(), message](beast::error_code ec, size_t) {
            if (!ec && self->lingering)
                return self->drain();
            if (ec || !message->keep_alive())
                return self->close();
            self->read();
        });
    }

    // Reads and drops what the client still sends, for a few seconds at most.
    void drain()
    {
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream.expires_after(std::chrono::seconds(3));
        buffer.consume(buffer.size());
        stream.async_read_some(buffer.prepare(65536), [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec)
                return self->close();
            self->drain();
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
    : settings(std::move(given)), acceptor(io), signals(io, SIGTERM, SIGINT),
      verifiers(settings.verifiers, settings.uploadQueue, settings.database),
      queries(2, 256, settings.database), uploads(settings.uploadsPerMinute)
{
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
    acceptor.bind(endpoint);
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
        if (ec)
            return;
        if (sessions >= settings.maxConnections) {
            beast::error_code ignored;
            socket.close(ignored);
        } else {
            ++sessions;
            std::make_shared<Session>(*this, std::move(socket))->read();
        }
        accept();
    });
}

void BoardServer::stop()
{
    stopping = true;
    beast::error_code ignored;
    acceptor.close(ignored);
    signals.cancel(ignored);
    for (Session* session : std::set<Session*>(open))
        session->closeIfIdle();
}

void BoardServer::sessionEnded()
{
    --sessions;
}
