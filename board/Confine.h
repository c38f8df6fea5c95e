#pragma once

#include <string>

// Confines a verifier as it starts, before its first replay, for the rest of
// its life: from here on it may read its standard input, write its standard
// output and error, take and give back memory (never executable), read the
// monotonic clock, and end; any other system call (opening a file or a
// socket, starting a program) kills it with SIGSYS. A replay that took over
// the rules' code would hold a process that can do nothing but answer.
// False, with why, where the confinement could not be set up: the verifier
// must then check nothing.
bool confineVerifier(std::string& why);
