/*
 * Gives tests three things to work with: a folder of recorded won runs, a real board process, and
 * a fake HTTP server that answers badly on purpose. The real board is started as a child process,
 * and its address is read from what it prints. The fake one accepts connections on its own thread
 * and answers each on another, in the manner its Way selects. Those threads share the stopping
 * flag, which the destructor sets before it joins them.
 */
#include "Boards.h"

#include "Support.h"

#include "replay/Recorder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

std::vector<std::string> keepWonMissions(const std::string& folder, int count)
{
    std::vector<std::string> files;
    for (int seed = 1; seed <= count; ++seed) {
        RunFacts facts;
        // The leading 0 is fixed, so seeds 1 to 9 give two-digit seconds: seed 3 gives 12:00:03
        // here and 120003 in the file name.
        facts.played = "2026-12-16T12:00:0" + std::to_string(seed) + "Z";
        const std::string file = "mission-20261216-12000" + std::to_string(seed) + ".zzr";
        std::ofstream(folder + "/" + file) << wonRun(static_cast<unsigned>(seed), facts);
        files.push_back(file);
    }
    return files;
}

bool RealBoard::start(const std::string& folder, int port, const std::string& now)
{
    const std::string said = folder + "/board.txt";
    address.clear();
    // What an earlier start said is no word of this one's.
    std::remove(said.c_str());
    process = Process::start({ZOZEROZ_BOARD_BINARY, "--listen", "127.0.0.1:" + std::to_string(port), "--db",
                              folder + "/board.sqlite"},
                             folder, {now.empty() ? "ZOZEROZ_NOW" : "ZOZEROZ_NOW=" + now},
                             folder + "/board-errors.txt", said);
    std::smatch found;
    const std::regex listening("listening on (http://127\\.0\\.0\\.1:[0-9]+)/");
    // The wait also ends as soon as the process exits, so a board that fails at startup is
    // reported early, by an empty address.
    waitUntil([&] {
        std::ifstream in(said);
        std::stringstream text;
        text << in.rdbuf();
        const std::string got = text.str();
        // The match points into got, so the address is copied out before got goes away.
        if (std::regex_search(got, found, listening))
            address = found[1];
        return !address.empty() || !process.running();
    }, 30000);
    return !address.empty();
}

void RealBoard::stop()
{
    // A board ending on SIGTERM answers the connections it has open first;
    // a board gone away answers nothing more.
    if (process.running()) {
        kill(process.pid, SIGKILL);
        process.waitFor(10000);
    }
}

StrangeBoard::StrangeBoard(Way way) : way(way)
{
    // Binding to port 0 lets the system pick a free port, which getsockname then reads back. The
    // thread starts last because serve() needs the listener.
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where = {};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof where;
    if (bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 && listen(listener, 16) == 0 &&
        getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length) == 0)
        port = ntohs(where.sin_port);
    thread = std::thread([this] { serve(); });
}

StrangeBoard::~StrangeBoard()
{
    // The flag must come before the join, or serve() would never return; the listener is closed
    // only once nothing polls it.
    stopping = true;
    thread.join();
    close(listener);
}

void StrangeBoard::serve()
{
    std::vector<std::thread> answering;
    while (!stopping) {
        pollfd waiting = {listener, POLLIN, 0};
        // The short timeout lets the loop notice stopping even when nobody connects.
        if (poll(&waiting, 1, 50) <= 0)
            continue;
        const int connection = accept(listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        ++taken;
        // A thread for each connection keeps a silent or trickling answer from holding up the next
        // accept.
        answering.emplace_back([this, connection] {
            answer(connection);
            close(connection);
        });
    }
    for (std::thread& t : answering)
        t.join();
}

void StrangeBoard::answer(int connection)
{
    // The request's head, up to its blank line.
    std::string head;
    char piece[4096];
    // The whole head is searched each time, since the blank line may be split between two reads.
    while (!stopping && head.find("\r\n\r\n") == std::string::npos) {
        pollfd readable = {connection, POLLIN, 0};
        if (poll(&readable, 1, 50) <= 0)
            continue;
        const ssize_t got = read(connection, piece, sizeof piece);
        if (got <= 0)
            return;
        head.append(piece, static_cast<size_t>(got));
    }
    auto sendText = [&](const std::string& text) {
        // MSG_NOSIGNAL turns a client's hang-up into an error result instead of a SIGPIPE that
        // would end the test process. A partial send counts its bytes but returns false.
        const ssize_t put = send(connection, text.data(), text.size(), MSG_NOSIGNAL);
        if (put > 0)
            bytesSent += put;
        return put == static_cast<ssize_t>(text.size());
    };
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    switch (way) {
    case silent:
        while (!stopping)
            usleep(20000);
        return;
    case garbled:
    {
        // The length is correct, so only the JSON is broken.
        const std::string body = "{\"runs\": [{\"id\": 1,,";
        sendText(ok + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    }
        return;
    case misshapen: {
        // This parses as JSON, but id is a string, name an array and time negative.
        const std::string body = "{\"runs\": [{\"id\": \"1\", \"rank\": 1, \"name\": [\"A\"], \"time\": -5}]}";
        sendText(ok + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        return;
    }
    case huge: {
        const long long total = 50LL * 1000 * 1000;
        if (!sendText(ok + "Content-Length: " + std::to_string(total) + "\r\n\r\n{\"runs\":["))
            return;
        const std::string run = "{\"id\":1,\"rank\":1,\"name\":\"A\",\"time\":1,\"seed\":1,\"uploadedAt\":\"2026-12-16\"},";
        std::string block;
        while (block.size() < 65536)
            block += run;
        // The array is never closed; sending stops at the total, on stopping or when the client
        // hangs up.
        while (!stopping && bytesSent < total && sendText(block)) {
        }
        return;
    }
    case trickling:
        if (!sendText(ok + "Content-Length: 100000\r\n\r\n"))
            return;
        for (int i = 0; !stopping && i < 100000; ++i) {
            if (!sendText(" "))
                return;
            // Fifty naps of 20 ms make about one second per byte, so the full body would take over
            // a day, yet stopping is noticed within one nap.
            for (int wait = 0; wait < 50 && !stopping; ++wait)
                usleep(20000);
        }
        return;
    }
}
