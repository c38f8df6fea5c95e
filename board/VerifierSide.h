#pragma once

#include "board/RunCheck.h"

#include <functional>
#include <string>

// A verifier's own side of its talk with the board, shared by the board's
// verifier (zozeroz-board-verifier) and the tests' verifier: nothing of the
// board's server, only what answers replays.
//
// The board and a verifier speak over its standard input and output. The
// verifier first says it is confined and ready, with one line: {"ready":true}.
// Then, for each replay, the board writes its length in decimal and a
// newline, then its bytes; the verifier answers with one line of JSON
// (verdictLine), the check and "seconds", the time the rules took. A length
// past the largest upload the board takes is answered as a replay too
// large, its bytes read and dropped. The verifier ends when its input does.

// How a verifier checks one replay's bytes, once confined: the game's rules
// (checkReplay), or the tests' verifier's own way.
using ReplayChecker = std::function<RunCheck(const std::string& replay)>;

// A verifier's whole life: confines itself, says it is ready, then answers
// replay after replay until its input ends (0). 1, with why on standard
// error, where it could not be confined, could not answer, or its input
// broke off or held no length where one belongs.
int serveVerifications(const ReplayChecker& check);

// The line a verifier answers a replay with: the check's fields and the
// rules' seconds as one JSON object, and a newline. Text the replay put in
// the check (its game version, the reader's words quoting it) goes out as
// valid UTF-8 whatever its bytes, each byte that starts no character
// written as U+FFFD, so that the board can always read the line.
std::string verdictLine(const RunCheck& check, double seconds);
