#pragma once

#include "board/Routes.h"

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

// An answer as the board keeps it for the reads that ask it again: its body
// as it is and compressed both ways a client may read, with a tag of its
// content, all made once (on a worker, for an answer from the database) so
// that every read after it costs the network thread a look-up.
struct KeptAnswer {
    int status = 200;
    std::string type;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string plain;
    std::string gzip;
    std::string brotli;
    // The content's tag, without its form: "3f9a1c2e0b7d4a65".
    std::string tag;

    // What it holds in memory, its bookkeeping counted.
    size_t bytes() const;
};

// How hard brotli works on a page built into the board (once, as the board
// starts) and on an answer of the database's (on each miss, on a worker).
const int pageQuality = 11;
const int answerQuality = 5;

// The answer made ready to keep: compressed (brotli at `quality`, gzip), and
// tagged. What said how long its query took says nothing of a kept copy, and
// goes.
KeptAnswer keptForm(Response response, int quality);

// The kept answer as this request reads it: the smallest form its
// Accept-Encoding takes (with Vary, since the form follows that header), and
// a 304 with no body where its If-None-Match holds that form's tag already.
// A browser may keep it too, and asks again each time.
Response answerFrom(const KeptAnswer& kept, const Request& request);

// The board's kept answers to reads, by their query, the one used longest
// ago forgotten first once they hold more than their bytes: a stranger's
// many distinct queries cost no more than that. Dropped whole as a run is
// stored; held by the network thread alone.
class KeptAnswers {
public:
    explicit KeptAnswers(size_t byteLimit) : byteLimit(byteLimit) {}

    // The answer kept under the key, now the last forgotten; none where
    // there is none, or the board keeps nothing for now.
    const KeptAnswer* find(const std::string& key);

    // Keeps an answer read while `asked` was the generation: one read before
    // the latest drop may be older than what the database holds now, and is
    // not kept. Neither is one larger than an eighth of what may be kept.
    void keep(const std::string& key, std::shared_ptr<const KeptAnswer> answer, unsigned long asked);

    // Forgets every answer: the runs have changed.
    void drop();

    // Keeps nothing until resume(): while the board cannot hear of other
    // boards' runs, any answer it kept could be out of date unseen.
    void suspend();
    void resume();

    // What a read takes note of as it asks the database.
    unsigned long generation() const { return drops; }

    size_t bytes() const { return held; }
    size_t count() const { return entries.size(); }

private:
    struct Entry {
        std::string key;
        std::shared_ptr<const KeptAnswer> answer;
        size_t bytes;
    };
    const size_t byteLimit;
    // The most recently used first.
    std::list<Entry> entries;
    std::unordered_map<std::string, std::list<Entry>::iterator> byKey;
    size_t held = 0;
    unsigned long drops = 0;
    bool suspended = false;
};
