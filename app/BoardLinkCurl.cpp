/*
 * Queues requests for the board and files their outcomes by ticket, so that the caller can poll
 * instead of waiting on the network. ask hands out a ticket and wakes the worker; run takes the
 * requests in order, has carryOut perform each, and stores the outcome until take collects it or
 * drop discards it. A request that fails is still filed as an answer, with a problem to show the
 * player.
 */
#include "app/BoardLink.h"

#include <curl/curl.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

// On the desktop, the requests go one after another on a thread of the
// link's own, with libcurl, over one connection kept open between them.

namespace {

const char* const userAgent = "zozeroz/" ZOZEROZ_VERSION;

// A replay gzip-compressed for its way, as the board reads it: its lines
// repeat, and go in a third of the bytes. Empty where zlib fails.
std::string gzipped(const std::string& plain)
{
    // Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own. The size is
    // checked first because avail_in is an unsigned int and would cut off a longer length.
    z_stream z = {};
    if (plain.size() > UINT_MAX || deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return "";
    // deflateBound gives room for the worst case, so one deflate call with Z_FINISH can complete
    // the stream; anything but Z_STREAM_END counts as failure and leaves the result empty.
    std::string out(deflateBound(&z, static_cast<uLong>(plain.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    out.resize(done ? z.total_out : 0);
    deflateEnd(&z);
    return out;
}

// What libcurl's failure means to a player.
std::string problemOf(CURLcode code, bool tooLarge)
{
    // This comes before the code because a refusal by write reaches here as a general write error,
    // which the default case would report as no answer.
    if (tooLarge)
        return "THE BOARD'S ANSWER IS TOO LARGE";
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return "THE BOARD TOOK TOO LONG TO ANSWER";
    case CURLE_COULDNT_RESOLVE_HOST:
        return "THE BOARD'S NAME IS NOT KNOWN";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
        return "THE BOARD'S CERTIFICATE IS NOT TRUSTED";
    default:
        return "THE BOARD DOES NOT ANSWER";
    }
}

}

// What the caller's thread and the worker share. The queue, the answers, nextTicket, current and
// currentDropped are touched under lock; curl, received, limit and tooLarge are used by the worker
// alone, so write needs no lock.
struct BoardLink::Line {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::pair<int, BoardRequest>> queue;
    std::map<int, BoardAnswer> answers;
    // The request being carried out, and whether its answer is still wanted.
    int current = 0;
    bool currentDropped = false;
    int nextTicket = 1;
    std::atomic<bool> stopping{false};
    std::thread thread;
    CURL* curl = nullptr;

    // The answer's bytes as they come, and whether they passed the bound.
    std::string received;
    size_t limit = 0;
    bool tooLarge = false;

    void run(const std::string& address);
    BoardAnswer carryOut(const std::string& address, const BoardRequest& request);

    static size_t write(char* bytes, size_t size, size_t count, void* self)
    {
        Line& line = *static_cast<Line*>(self);
        const size_t length = size * count;
        // Compared with the room left, so that no sum can overflow; received never grows past
        // limit, so the subtraction cannot wrap. With a limit of 100 and 90 bytes held, a piece of
        // 20 is refused. Returning fewer bytes than were offered makes libcurl abort the transfer.
        if (length > line.limit - line.received.size()) {
            line.tooLarge = true;
            return 0;
        }
        line.received.append(bytes, length);
        return length;
    }

    // Called by libcurl while a request is on its way: a nonzero answer ends it.
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        Line& line = *static_cast<Line*>(self);
        if (line.stopping)
            return 1;
        std::lock_guard<std::mutex> hold(line.lock);
        return line.currentDropped ? 1 : 0;
    }
};

BoardLink::BoardLink(const std::string& address) : address(address) {}

BoardLink::~BoardLink()
{
    // The link never made a request, so there is no thread to stop.
    if (!line)
        return;
    {
        // Set under the lock so that the worker cannot check its wait condition, miss the change
        // and then sleep through the notify. A transfer under way is ended by progress, and
        // requests still queued are abandoned.
        std::lock_guard<std::mutex> hold(line->lock);
        line->stopping = true;
    }
    line->wake.notify_all();
    if (line->thread.joinable())
        line->thread.join();
}

int BoardLink::ask(const BoardRequest& request)
{
    // No board, no thread and no connection: the link is made at its first request.
    if (!line) {
        line = std::make_unique<Line>();
        if (set())
            line->thread = std::thread([this] { line->run(address); });
    }
    std::lock_guard<std::mutex> hold(line->lock);
    const int ticket = line->nextTicket++;
    // With no board the failure is filed at once under the ticket, so the caller learns of it
    // through take like any other.
    if (!set()) {
        BoardAnswer none;
        none.state = BoardAnswer::failed;
        none.problem = "NO BOARD IS SET";
        line->answers[ticket] = none;
    } else {
        line->queue.emplace_back(ticket, request);
        line->wake.notify_all();
    }
    return ticket;
}

// Hands an answer over once: the entry is erased as it is taken. A ticket still waiting, dropped
// or already taken gives a default BoardAnswer.
BoardAnswer BoardLink::take(int ticket)
{
    BoardAnswer answer;
    if (!line)
        return answer;
    std::lock_guard<std::mutex> hold(line->lock);
    const auto found = line->answers.find(ticket);
    if (found != line->answers.end()) {
        answer = std::move(found->second);
        line->answers.erase(found);
    }
    return answer;
}

// Covers the three places a ticket can be: answered, queued or being carried out. The last cannot
// be removed here, so it is marked, which makes progress end the transfer and run discard the
// outcome.
void BoardLink::drop(int ticket)
{
    if (!line)
        return;
    std::lock_guard<std::mutex> hold(line->lock);
    line->answers.erase(ticket);
    for (auto waiting = line->queue.begin(); waiting != line->queue.end(); ++waiting)
        if (waiting->first == ticket) {
            line->queue.erase(waiting);
            break;
        }
    if (line->current == ticket)
        line->currentDropped = true;
}

void BoardLink::Line::run(const std::string& address)
{
    // The handle is made, used and cleaned up on this thread, and lasts across requests because it
    // holds the open connection.
    curl = curl_easy_init();
    for (;;) {
        std::pair<int, BoardRequest> next;
        {
            std::unique_lock<std::mutex> hold(lock);
            wake.wait(hold, [this] { return stopping || !queue.empty(); });
            if (stopping)
                break;
            next = std::move(queue.front());
            queue.pop_front();
            // Set in the same locked step that empties the queue's front, so drop finds the ticket
            // either in the queue or here. Tickets start at 1, which leaves 0 to mean that nothing
            // is under way.
            current = next.first;
            currentDropped = false;
        }
        BoardAnswer answer = carryOut(address, next.second);
        std::lock_guard<std::mutex> hold(lock);
        // Checked again under the lock, since a drop may come after the last call of progress,
        // when the transfer has already succeeded.
        if (!currentDropped)
            answers[current] = std::move(answer);
        current = 0;
    }
    if (curl)
        curl_easy_cleanup(curl);
}

BoardAnswer BoardLink::Line::carryOut(const std::string& address, const BoardRequest& request)
{
    BoardAnswer answer;
    answer.state = BoardAnswer::failed;
    answer.problem = "THE BOARD DOES NOT ANSWER";
    if (!curl)
        return answer;
    // Clears the last request's options, such as its POST body and headers, but keeps the live
    // connection.
    curl_easy_reset(curl);
    received.clear();
    limit = request.limit;
    tooLarge = false;
    const std::string url = address + request.path;
    std::string sent;
    curl_slist* headers = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed; it comes back as an answer with its own status.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which would be unsafe off the main
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent);
    // Certificates are checked against the system's own, as libcurl does by default.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(BoardLink::connectSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(request.seconds));
    // A replay comes compressed; the bound counts what it decompresses to.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.limit));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Line::write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    // libcurl skips the progress callback unless this is turned off, and without it neither drop
    // nor the destructor could cut a transfer short.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Line::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    if (request.post) {
        sent = gzipped(request.body);
        // An empty result for a body that is not empty means zlib failed; the body then goes
        // plain, without the gzip header.
        const bool compressed = !sent.empty() || request.body.empty();
        if (!compressed)
            sent = request.body;
        headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
        if (compressed)
            headers = curl_slist_append(headers, "Content-Encoding: gzip");
        // The board judges an upload by its header before its body is sent.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying the bytes, so sent is declared outside the
        // block to outlive the transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, sent.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sent.size()));
    }
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    if (code == CURLE_FILESIZE_EXCEEDED)
        tooLarge = true;
    if (code != CURLE_OK) {
        answer.problem = problemOf(code, tooLarge);
        return answer;
    }
    // Any HTTP status counts as answered, an error status too; the caller has to look at status.
    answer.state = BoardAnswer::answered;
    answer.problem.clear();
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    answer.body = std::move(received);
    received.clear();
    return answer;
}

std::string pageBoard(const std::string& chosen)
{
    return chosen;
}
