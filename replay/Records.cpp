#include "replay/Records.h"

#include "core/Report.h"
#include "core/UserFolders.h"
#include "core/WholeFile.h"
#include "core/WholeNumber.h"
#include "replay/Daily.h"
#include "replay/Playback.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <thread>

namespace {

// What one replay file was found to be, as the index keeps it.
struct Entry {
    enum Kind { won, none, bad };
    Kind kind = none;
    unsigned long long size = 0;
    unsigned long long hash = 0;
    Record record;
    // What the record's mission plays (RunDigest.h): two files of one run,
    // however their bytes differ, are one record.
    std::string digest;
};

// Version 4: a record knows what its mission plays. Version 3 did not,
// version 2 kept no seed or pass, and version 1 kept the times without their
// pauses: an index of any of them is made anew.
const char* const indexMagic = "ZOZEROZ-RECORDS 4";
const char* const kindWords[] = {"record", "none", "bad"};

// FNV-1a, 64 bits, over the file's bytes.
unsigned long long hashOf(const std::string& bytes)
{
    unsigned long long hash = 14695981039346656037ULL;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

// The replays in the folder, by name.
std::vector<std::string> replayNames(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".zzr") == 0 && name.find('\n') == std::string::npos)
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Verifies the replay's bytes: a record where it completes a mission a player
// flew, none where it verifies without one or the autopilot flew it (by its
// file's word or by what it plays), bad where it does not verify.
Entry judge(const std::string& path, const std::string& bytes, unsigned long long hash)
{
    Entry entry;
    entry.size = bytes.size();
    entry.hash = hash;
    Replay replay;
    std::string said;
    RunTally played;
    bool byAutopilot = false;
    if (!readReplay(bytes, replay, said) || verifyReplay(replay, said, &played, &entry.digest, &byAutopilot) != 0) {
        entry.kind = Entry::bad;
        return entry;
    }
    if (played.mission.pass < 0 || replay.facts.autopilot || byAutopilot)
        return entry;
    entry.kind = Entry::won;
    entry.record.time = played.mission.time;
    entry.record.pass = played.mission.pass;
    entry.record.seed = replay.seed;
    entry.record.daily = replay.facts.daily;
    if (!replay.facts.played.empty()) {
        entry.record.date = replay.facts.played.substr(0, 10);
    } else {
        // An older replay does not say when it was played; its file does.
        struct stat info;
        entry.record.date = stat(path.c_str(), &info) == 0 ? utcDay(info.st_mtime) : "0000-00-00";
    }
    return entry;
}

// What became of one replay file of the folder.
struct Look {
    bool read = false;
    unsigned long long hash = 0;
    // Verified now, not taken from the index.
    bool judged = false;
    Entry entry;
};

// Reads the named replay and judges it, unless the index knows it as it is now.
Look lookAt(const std::string& folder, const std::string& name, const std::map<std::string, Entry>& known)
{
    Look look;
    const std::string path = folder + "/" + name;
    std::string bytes;
    look.read = readReplayBytes(path, bytes);
    if (!look.read)
        return look;
    look.hash = hashOf(bytes);
    auto old = known.find(name);
    if (old != known.end() && old->second.size == bytes.size() && old->second.hash == look.hash) {
        look.entry = old->second;
    } else {
        look.entry = judge(path, bytes, look.hash);
        look.judged = true;
    }
    return look;
}

// The threads that read and judge the replays: one a core. The browser's
// build runs on the page's one thread.
unsigned judgingThreads()
{
#ifdef __EMSCRIPTEN__
    return 1;
#else
    return std::max(1u, std::thread::hardware_concurrency());
#endif
}

// Looks at every named replay, each file once, on one thread a core (this
// one among them): each verification plays a game of its own. The looks come
// in the order of the names.
std::vector<Look> lookAtAll(const std::string& folder, const std::vector<std::string>& names,
                            const std::map<std::string, Entry>& known)
{
    std::vector<Look> looks(names.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < names.size();)
            looks[i] = lookAt(folder, names[i], known);
    };
    const size_t threadCount = std::min<size_t>(judgingThreads(), names.size());
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threadCount; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return looks;
}

// The index: one line a replay, "SIZE HASH KIND TIME DATE DAILY SEED PASS
// DIGEST NAME", with dashes where a kind has no time, date, day, seed, pass
// or digest. False when it is missing or any line of it is damaged, and then
// it is made anew.
bool readIndex(const std::string& path, std::map<std::string, Entry>& entries)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    char line[1024];
    bool good = std::fgets(line, sizeof line, in) && std::string(line) == std::string(indexMagic) + "\n";
    while (good && std::fgets(line, sizeof line, in)) {
        char sizeText[32], hashText[32], kindText[16], timeText[16], dateText[16], dailyText[16], seedText[16],
            passText[16], digestText[80];
        int consumed = 0;
        good = std::sscanf(line, "%31s %31s %15s %15s %15s %15s %15s %15s %79s %n", sizeText, hashText, kindText,
                           timeText, dateText, dailyText, seedText, passText, digestText, &consumed) == 9 &&
               consumed > 0 && line[std::strlen(line) - 1] == '\n';
        if (!good)
            break;
        Entry entry;
        long long number = 0;
        good = readWholeNumber(sizeText, recordFileLimit, number);
        entry.size = static_cast<unsigned long long>(number);
        char* end = nullptr;
        entry.hash = std::strtoull(hashText, &end, 16);
        good = good && std::strlen(hashText) == 16 && *end == '\0';
        int kind = -1;
        for (int k = 0; k < 3; ++k)
            if (std::strcmp(kindText, kindWords[k]) == 0)
                kind = k;
        good = good && kind >= 0;
        entry.kind = static_cast<Entry::Kind>(kind < 0 ? 0 : kind);
        if (good && entry.kind == Entry::won) {
            good = readWholeNumber(timeText, 1000000000, number) && number > 0 && std::strlen(dateText) == 10;
            entry.record.time = static_cast<int>(number);
            entry.record.date = dateText;
            entry.record.daily = std::strcmp(dailyText, "-") == 0 ? "" : dailyText;
            long long seed = 0;
            good = good && readWholeNumber(seedText, 0xffffffffLL, seed) &&
                   readWholeNumber(passText, replayPassLimit, number) && number + 1 >= entry.record.time;
            entry.record.seed = static_cast<unsigned>(seed);
            entry.record.pass = static_cast<int>(number);
            entry.digest = digestText;
            good = good && entry.digest.size() == 64 &&
                   entry.digest.find_first_not_of("0123456789abcdef") == std::string::npos;
        }
        std::string name = line + consumed;
        name.pop_back();
        good = good && !name.empty() && name.find('/') == std::string::npos;
        entry.record.file = name;
        entries[name] = entry;
    }
    std::fclose(in);
    return good;
}

// The index is only a shortcut: one that cannot be written (or read) is made
// again next time, so it may be written over whatever stood there; a failure
// is told once, as the replays are then verified again on every look.
void writeIndex(const std::string& path, const std::map<std::string, Entry>& entries)
{
    std::string text = std::string(indexMagic) + "\n";
    for (const auto& [name, e] : entries) {
        const bool record = e.kind == Entry::won;
        char hash[20];
        std::snprintf(hash, sizeof hash, "%016llx", e.hash);
        text += std::to_string(e.size) + " " + hash + " " + kindWords[e.kind] + " " +
                (record ? std::to_string(e.record.time) : "-") + " " + (record ? e.record.date : "-") + " " +
                (record && !e.record.daily.empty() ? e.record.daily : "-") + " " +
                (record ? std::to_string(e.record.seed) + " " + std::to_string(e.record.pass) + " " + e.digest
                        : "- - -") +
                " " + name + "\n";
    }
    if (!writeWholeFile(path, text))
        reportFileWarning(path, "cannot write the records' index %s: %s; the replays are verified anew each time",
                          path.c_str(), std::strerror(errno));
    userFilesChanged();
}

}

RecordBook readRecords(const std::string& folder)
{
    RecordBook book;
    if (folder.empty())
        return book;
    const std::string indexPath = folder + "/" + recordIndexName;
    std::map<std::string, Entry> known;
    bool changed = !readIndex(indexPath, known);
    if (changed)
        known.clear();
    std::map<std::string, Entry> now;
    std::vector<std::string> counted;
    std::vector<std::string> names = replayNames(folder);
    // A copy of a run, as last.zzr keeps one, counts under its own name first.
    std::stable_partition(names.begin(), names.end(), [](const std::string& n) { return n != "last.zzr"; });
    const std::vector<Look> looks = lookAtAll(folder, names, known);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (!looks[i].read) {
            book.unverified.push_back(name);
            continue;
        }
        Entry entry = looks[i].entry;
        changed = changed || looks[i].judged;
        entry.record.file = name;
        now[name] = entry;
        if (entry.kind == Entry::bad)
            book.unverified.push_back(name);
        else if (entry.kind == Entry::won && std::find(counted.begin(), counted.end(), entry.digest) == counted.end()) {
            counted.push_back(entry.digest);
            book.records.push_back(entry.record);
        }
    }
    changed = changed || now.size() != known.size();
    // A folder without replays needs no index.
    if (changed && !(now.empty() && known.empty()))
        writeIndex(indexPath, now);
    std::sort(book.records.begin(), book.records.end(), [](const Record& a, const Record& b) {
        if (a.time != b.time)
            return a.time < b.time;
        if (a.date != b.date)
            return a.date < b.date;
        return a.file < b.file;
    });
    return book;
}

int bestTime(const RecordBook& book, const std::string& daily)
{
    for (const Record& r : book.records)
        if (daily.empty() || r.daily == daily)
            return r.time;
    return -1;
}

const Record* bestRecordOn(const RecordBook& book, unsigned seed)
{
    // The book is fastest first, with its ties settled.
    for (const Record& r : book.records)
        if (r.seed == seed)
            return &r;
    return nullptr;
}

bool readReplayBytes(const std::string& path, std::string& bytes)
{
    return readWholeFile(path, static_cast<size_t>(recordFileLimit), bytes);
}
