#pragma once

#include "board/Store.h"
#include "board/Verifiers.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The board's routes: plain functions from a request to a response, which
// never see a socket (the session reads and writes them; a test calls them).

struct Request {
    std::string method;
    // The path and the query, percent-escapes decoded.
    std::string path;
    std::map<std::string, std::string> query;
    std::string body;
    // The client's address, for counting its uploads; never stored.
    std::string address;
    // Where a browser says the request comes from (the Origin header), if it
    // says; and the Host the client asked for.
    std::optional<std::string> origin;
    std::string host;
    // What the client says its body is (Content-Type), as sent, or empty.
    std::string contentType;
    // For a file: the forms the client reads (Accept-Encoding) and what it
    // holds already (If-None-Match, If-Modified-Since), as sent, or empty.
    std::string acceptEncoding;
    std::string ifNoneMatch;
    std::string ifModifiedSince;
};

struct Response {
    int status = 200;
    std::string type = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Every error as {"error": "..."}, in words a person understands.
Response errorResponse(int status, const std::string& message);

// Splits a request target into its path and query, decoding both; false
// (with why) for a target that cannot be read, such as a broken escape.
bool readTarget(const std::string& target, std::string& path, std::map<std::string, std::string>& query,
                std::string& why);

// A player's name as the board takes it: 1 to 24 characters of valid UTF-8
// once stored, none of them a control character, a character that turns the
// direction of text, one that cannot be seen (Unicode's default-ignorable
// characters and the blank fillers) or a line separator, and not spaces
// alone. Why not, naming the character refused, or empty.
std::string wrongName(const std::string& typed);

// A valid name as the board stores, shows and compares it: in Unicode's
// composed form (NFC), so that a name typed with a letter and its accent as
// one character or as two is one name.
std::string storedName(const std::string& typed);

// POST /api/runs?name=NAME: what is refused before the replay is verified
// (a page of another site sending it, a form wrapped around it, the name);
// nothing where the upload may go on.
std::optional<Response> refuseUpload(const Request& request);

// POST /api/runs, once verified: the run stored and ranked (201, with the
// verification's timings in Server-Timing), or refused with the verifier's
// own words (422), or found already on the board (409).
Response storeUpload(const Request& request, const Verification& verification, Store& store,
                     const std::string& uploadedAt);

// GET /api/runs?board=all|daily&date=YYYY-MM-DD&limit=N&offset=M
Response listRuns(const Request& request, Store& store, const std::string& today);

// GET /api/runs/ID and GET /api/runs/ID/replay
Response showRun(const Request& request, Store& store);

// GET /health: ok where the database holds the runs table and takes writes
// (Store::ping), which throws StoreError otherwise.
Response health(Store& store);

// The compressed forms of a file that a client's Accept-Encoding takes, of
// those the build writes beside it, the smallest first ("br", "gzip"): those
// it names, or covers with *, at a weight above zero. A weight that is none
// (q=2, q=x) counts as zero, and a form named twice at its lower weight:
// the file itself is always there to fall back on.
std::vector<std::string> acceptedCodings(const std::string& acceptEncoding);

// Whether an If-None-Match names the tag (or any, with *): the client
// holds that answer already. A weak tag (W/"...") counts as the tag.
bool holdsTag(const std::string& ifNoneMatch, const std::string& tag);

// A file of a static folder; 403 for a path that leaves the folder, 404 for
// none, and for FILE.br or FILE.gz, which are only ever another form of
// FILE. The file goes out in the smallest form the request reads (one
// written no earlier than the file), with a tag of its size, its time and
// its form; a request that holds it already gets a 304. A file whose name
// carries a hash of its content (index.3f9a1c2e.wasm) may be kept for a
// year; any other is asked for again each time.
Response staticFile(const std::string& folder, const std::string& path, const Request& request = Request());

// A file of the browser build under /play/, its pages under playPolicy.
Response playFile(const std::string& folder, const std::string& path, const Request& request = Request());

// The board's own files, built into it: its page at / (and /index.html),
// board.js, board.css and favicon.ico; nothing for any other path.
std::optional<Response> boardFile(const std::string& path);

// What a browser may load and run on the board's pages (Content-Security-Policy):
// the board's own scripts, styles and pictures alone, nothing written into
// the page, and never inside another site's frame.
extern const char* const boardPolicy;

// The same for the browser build under /play/, which also compiles its
// WebAssembly and makes pictures and sounds of its media in memory (blob:
// and, for sounds, data: addresses).
extern const char* const playPolicy;

// The moment now in UTC, to the millisecond: "2026-12-16T13:28:06.123Z".
std::string utcNow();
