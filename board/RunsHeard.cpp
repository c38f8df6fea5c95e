/*
 * Runs one thread that connects, listens and waits in a loop, and turns what the database sends
 * into calls of told. Each connection that gets to listen reports that first, then changes, then
 * its loss unless the board is stopping. The saidWhy flag outlives a connection, so an outage is
 * logged once and its end once.
 */
#include "board/RunsHeard.h"

#include "board/Sql.h"

#include <libpq-fe.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <string>

namespace {

using Connection = std::unique_ptr<PGconn, void (*)(PGconn*)>;

// How long the thread waits on the database before it looks whether the
// board is stopping, and between two tries to connect.
const int pauseMilliseconds = 250;

// A connection that listens on the channel, or none (with why, once).
Connection listening(const std::string& url, bool& saidWhy)
{
    // A database gone quiet, not closed, is found out by TCP's keepalives
    // within seconds rather than hours.
    const char* const keys[] = {"dbname", "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                                "connect_timeout", nullptr};
    // These override the same settings in the url, which libpq expands from dbname. A silent peer
    // is given up after about 2 + 3 * 1 = 5 seconds.
    const char* const values[] = {url.c_str(), "1", "2", "1", "3", "5", nullptr};
    Connection conn(PQconnectdbParams(keys, values, 1), PQfinish);
    if (PQstatus(conn.get()) == CONNECTION_OK) {
        std::unique_ptr<PGresult, void (*)(PGresult*)> result(
            PQexec(conn.get(), (std::string("LISTEN ") + sql::runsChannel).c_str()), PQclear);
        if (PQresultStatus(result.get()) == PGRES_COMMAND_OK && PQsetnonblocking(conn.get(), 1) == 0)
            return conn;
    }
    if (!saidWhy)
        std::fprintf(stderr, "zozeroz-board: cannot hear of other boards' runs, and keeps no answer until it can: %s",
                     PQerrorMessage(conn.get()));
    saidWhy = true;
    return Connection(nullptr, PQfinish);
}

}

// The thread is the last member declared, so url, told and stopping are ready before it runs.
RunsHeard::RunsHeard(std::string url, std::function<void(Heard)> told)
    : url(std::move(url)), told(std::move(told)), thread([this] { listen(); })
{
}

RunsHeard::~RunsHeard()
{
    // The join may have to wait out a pause or a connection attempt under way.
    stopping = true;
    thread.join();
}

void RunsHeard::listen()
{
    bool saidWhy = false;
    while (!stopping) {
        Connection conn = listening(url, saidWhy);
        if (!conn) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMilliseconds));
            continue;
        }
        if (saidWhy)
            std::fprintf(stderr, "zozeroz-board: hears of other boards' runs again\n");
        saidWhy = false;
        told(Heard::listening);
        while (!stopping) {
            // With revents at 0 from the start, a poll interrupted by a signal loops back like one
            // that timed out.
            pollfd waiting = {PQsocket(conn.get()), POLLIN, 0};
            if (poll(&waiting, 1, pauseMilliseconds) < 0 && errno != EINTR)
                break;
            if (waiting.revents == 0)
                continue;
            // PQnotifies sees only input already consumed, so this comes first.
            if (PQconsumeInput(conn.get()) == 0 || PQstatus(conn.get()) != CONNECTION_OK)
                break;
            bool changed = false;
            // Notifications that arrive together make one call of told.
            while (PGnotify* note = PQnotifies(conn.get())) {
                changed = true;
                PQfreemem(note);
            }
            if (changed)
                told(Heard::changed);
        }
        if (!stopping) {
            std::fprintf(stderr, "zozeroz-board: lost the database it hears other boards' runs through: %s",
                         PQerrorMessage(conn.get()));
            // The loss is logged already, so failed tries stay silent until listening works again.
            saidWhy = true;
            told(Heard::lost);
        }
    }
}
