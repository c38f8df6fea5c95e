/*
 * Checks a typed board address and writes it back in one plain form. The text is split into
 * scheme, authority and path, and the authority into host and port. The first test to fail ends
 * the work with its reason in wrong. address is assigned only after the last test, so a refusal
 * leaves the caller's value as it was.
 */
#include "app/BoardLink.h"

#include "core/WholeNumber.h"

#include <cctype>

namespace {

// Spelled out as ranges because isalnum depends on the locale.
bool hostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool pathCharacter(char c)
{
    return hostCharacter(c) || c == '/' || c == '_' || c == '~' || c == '%';
}

}

bool readBoardAddress(const std::string& typed, std::string& address, std::string& wrong)
{
    const size_t limit = 200;
    if (typed.size() > limit) {
        wrong = "a board's address is at most 200 characters";
        return false;
    }
    std::string scheme;
    // The match is exact, so capitals are refused, and at most one of the two can fit, as they
    // differ at the fifth character.
    for (const char* known : {"http://", "https://"})
        if (typed.compare(0, std::string(known).size(), known) == 0)
            scheme = known;
    if (scheme.empty()) {
        wrong = "a board's address begins with https:// or http://";
        return false;
    }
    const std::string rest = typed.substr(scheme.size());
    if (rest.find_first_of("?#") != std::string::npos) {
        wrong = "a board's address has no query or fragment";
        return false;
    }
    // Comes before the host and path tests, which quote the character they refuse: by then it is
    // sure to be printable.
    for (char c : rest)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            wrong = "a board's address is plain ASCII, with no spaces";
            return false;
        }
    const size_t slash = rest.find('/');
    // With no slash, find gives npos and this takes the whole rest. From "host:8080/runs/" it
    // takes "host:8080" and leaves "/runs/" as the path.
    const std::string authority = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? "" : rest.substr(slash);
    if (authority.find('@') != std::string::npos) {
        wrong = "a board's address names no user";
        return false;
    }
    // The host, bracketed where it is IPv6, then the port.
    std::string host = authority, port;
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) {
            wrong = "the board's IPv6 address has no closing ]";
            return false;
        }
        // The brackets stay in the host. In "[a:b]:80" close is 4, the loop looks at "a:b", and
        // the port starts two places after the bracket.
        host = authority.substr(0, close + 1);
        for (char c : host.substr(1, close - 1))
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) {
                wrong = "the board's IPv6 address holds something other than digits and colons";
                return false;
            }
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') {
                wrong = "the board's address has something after its host";
                return false;
            }
            port = authority.substr(close + 2);
        }
    } else {
        const size_t colon = authority.find(':');
        if (colon != std::string::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        for (char c : host)
            if (!hostCharacter(c)) {
                wrong = "the board's host holds '" + std::string(1, c) + "': a host is letters, digits, dots and dashes";
                return false;
            }
    }
    // Empty brackets give the character loop nothing to refuse, so they are caught here.
    if (host.empty() || host == "[]") {
        wrong = "the board's address names no host";
        return false;
    }
    long long number = 0;
    // host[0] can be read because an empty host was turned away above.
    if (authority.find(':') != std::string::npos && host[0] != '[' && port.empty()) {
        wrong = "the board's port is missing after the colon";
        return false;
    }
    // An empty port means that none was given. The number serves only this check; the address
    // keeps the port as typed.
    if (!port.empty() && (!readWholeNumber(port, 65535, number) || number == 0)) {
        wrong = "the board's port is a whole number from 1 to 65535";
        return false;
    }
    for (char c : path)
        if (!pathCharacter(c)) {
            wrong = "the board's path holds '" + std::string(1, c) + "', which a path may not";
            return false;
        }
    // Drops every trailing slash, so "/runs//" becomes "/runs" and a lone "/" becomes nothing.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    address = scheme + authority + path;
    return true;
}
