/*
 * Sends kept replays to a board one at a time, with a small marker file beside each until the
 * board has settled it. submit writes a marker and puts its run at the head of the queue,
 * sendWaiting fills the queue from the markers on disk, and sendNext passes runs to send until one
 * is asked of the link. update takes the answer, has verdictOf judge it, and removes the marker or
 * leaves it. The queue is only this round's plan and the markers are what lasts; open must come
 * first, since it sets the link and the folder.
 */
#include "app/Submissions.h"

#include "app/Names.h"
#include "app/World.h"
#include "core/Report.h"
#include "core/UserFolders.h"
#include "core/WholeFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <dirent.h>

using nlohmann::json;

namespace {

const char* const waitingEnding = ".submit";

// The name as a query's value: every byte but letters and digits escaped.
std::string queryValue(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned so that one above 127 still gives two indexes from 0 to 15:
    // the bytes C3 89 become %C3%89, and a space becomes %20.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out += static_cast<char>(c);
        else
            out += std::string("%") + hex[c >> 4] + hex[c & 15];
    }
    return out;
}

// A waiting submission's lines: the board it goes to and the name it goes under.
std::string waitingText(const std::string& board, const std::string& name)
{
    return "board " + board + "\nname " + name + "\n";
}

bool readWaiting(const std::string& path, std::string& board, std::string& name)
{
    std::string text;
    const bool read = readWholeFile(path, 1024, text);
    // Both line ends must be there, so a marker cut short is turned down. In "board b\nname AL\n"
    // they are at 7 and 15: the board is the 1 character from 6, the name the 15 - 7 - 6 = 2
    // characters from 13.
    const size_t first = text.find('\n');
    const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
    if (!read || second == std::string::npos || text.compare(0, 6, "board ") != 0 ||
        text.compare(first + 1, 5, "name ") != 0)
        return false;
    board = text.substr(6, first - 6);
    name = text.substr(first + 6, second - first - 6);
    return true;
}

}

SubmitVerdict verdictOf(const BoardAnswer& answer)
{
    SubmitVerdict verdict;
    if (answer.state == BoardAnswer::failed) {
        verdict.kind = SubmitVerdict::waiting;
        verdict.said = answer.problem;
        return verdict;
    }
    // With exceptions off, a body that is not JSON parses to a discarded value, which is no
    // object, so the status alone then decides the verdict.
    const json body = json::parse(answer.body, nullptr, false);
    const json* error = body.is_object() && body.contains("error") ? &body["error"] : nullptr;
    const long status = answer.status;
    if (status == 201) {
        verdict.kind = SubmitVerdict::ranked;
        const json* rank = body.is_object() && body.contains("rank") ? &body["rank"] : nullptr;
        // A missing, non-integer or non-positive rank leaves 0; the run still counts as ranked,
        // only without a number.
        if (rank && rank->is_number_integer() && rank->get<long long>() > 0)
            verdict.rank = rank->get<long long>();
    } else if (status == 409) {
        verdict.kind = SubmitVerdict::there;
    } else if (status >= 400 && status < 500 && status != 408 && status != 429) {
        verdict.kind = SubmitVerdict::refused;
        verdict.said = error && error->is_string() ? shownName(error->get<std::string>(), 160)
                                                   : "THE BOARD REFUSED IT (" + std::to_string(status) + ")";
    } else {
        verdict.kind = SubmitVerdict::waiting;
        verdict.said = status == 429 || status == 503 ? "THE BOARD IS BUSY"
                                                      : "THE BOARD ANSWERED " + std::to_string(status);
    }
    return verdict;
}

std::vector<std::string> waitingSubmissions(const std::string& folder)
{
    std::vector<std::string> files;
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!dir)
        return files;
    const std::string ending = std::string(".zzr") + waitingEnding;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The name must be longer than the ending, so a bare ".zzr.submit" is passed over;
        // "a.zzr.submit" gives "a.zzr".
        if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            files.push_back(name.substr(0, name.size() - std::string(waitingEnding).size()));
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

void Submissions::open(BoardLink* boardLink, const std::string& replayFolder)
{
    // The old request is dropped while the old link is still at hand; a ticket means nothing to
    // another link. Clearing the queue loses no run, as the markers stay in their folder.
    if (link && ticket != 0)
        link->drop(ticket);
    link = boardLink;
    folder = replayFolder;
    ticket = 0;
    sending.clear();
    queue.clear();
}

bool Submissions::submit(const std::string& file, const std::string& name)
{
    latestVerdict = SubmitVerdict();
    latestFile = file;
    const std::string marker = folder + "/" + file + waitingEnding;
    // The marker is written before anything is queued, because send reads the board and the name
    // back from it.
    if (!link || !link->set() || folder.empty() ||
        !writeWholeFile(marker, waitingText(link->boardAddress(), name))) {
        latestVerdict.kind = SubmitVerdict::unsent;
        latestVerdict.said = "IT COULD NOT BE KEPT TO SEND";
        return false;
    }
    userFilesChanged();
    // It goes next, before what waits from before.
    queue.erase(std::remove(queue.begin(), queue.end(), file), queue.end());
    queue.insert(queue.begin(), file);
    if (ticket == 0)
        sendNext();
    return true;
}

void Submissions::sendWaiting()
{
    if (!link || !link->set())
        return;
    // The file in flight and those already queued are skipped, so calling this again does not send
    // a run twice.
    for (const std::string& file : waitingSubmissions(folder))
        if (file != sending && std::find(queue.begin(), queue.end(), file) == queue.end())
            queue.push_back(file);
    if (ticket == 0)
        sendNext();
}

void Submissions::sendNext()
{
    // A file that send turns down leaves the ticket at 0, and the loop goes on to the next one; it
    // stops once a request is out or the queue is empty.
    while (!queue.empty() && ticket == 0) {
        const std::string file = queue.front();
        queue.erase(queue.begin());
        send(file);
    }
}

// Returns false with no request made when the marker cannot be read, names another board, or has
// no readable replay beside it. The marker is left in place each time, so a later sendWaiting
// finds it again.
bool Submissions::send(const std::string& file)
{
    std::string board, name;
    const std::string marker = folder + "/" + file + waitingEnding;
    // One meant for another board waits for it.
    if (!readWaiting(marker, board, name) || board != link->boardAddress())
        return false;
    BoardRequest request;
    const bool read = readWholeFile(folder + "/" + file, worldReplayLimit, request.body);
    if (!read) {
        reportWarning("cannot send %s to the board: its replay cannot be read", file.c_str());
        if (file == latestFile) {
            latestVerdict.kind = SubmitVerdict::unsent;
            latestVerdict.said = "ITS REPLAY CANNOT BE READ";
        }
        return false;
    }
    request.post = true;
    request.path = "/api/runs?name=" + queryValue(name);
    request.limit = 64 * 1024;
    request.seconds = 60;
    sending = file;
    ticket = link->ask(request);
    return true;
}

void Submissions::update()
{
    BoardAnswer answer;
    if (!link || !link->answered(ticket, answer))
        return;
    const SubmitVerdict verdict = verdictOf(answer);
    // The answer may be for an older run sent from the queue; only the latest submit's own answer
    // may change what latest() tells.
    if (sending == latestFile)
        latestVerdict = verdict;
    if (verdict.kind == SubmitVerdict::waiting) {
        // The board is away: the rest waits with this one for the next time.
        queue.clear();
    } else {
        // Only the marker goes, not the replay. This has to come before `sending` is cleared
        // below, since the path is built from it.
        std::remove((folder + "/" + sending + waitingEnding).c_str());
        userFilesChanged();
        if (verdict.kind == SubmitVerdict::refused)
            reportWarning("the board refused %s: %s", sending.c_str(), verdict.said.c_str());
    }
    sending.clear();
    sendNext();
}
