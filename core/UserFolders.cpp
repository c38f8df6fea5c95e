/*
 * Works out from the environment where the player's files go, and creates that path on disk.
 */
#include "core/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

std::string userFolder(const char* variable, const char* underHome)
{
    const char* named = std::getenv(variable);
    const char* home = std::getenv("HOME");
    // A relative or empty value is passed over, and HOME is tried next.
    if (named && named[0] == '/')
        return std::string(named) + "/zozeroz";
    if (home && home[0] == '/')
        return std::string(home) + "/" + underHome + "/zozeroz";
    return "";
}

// The browser build puts its own in place of this one.
__attribute__((weak)) void userFilesChanged()
{
}

bool makeFolders(const std::string& folder)
{
    // Starting at 1 skips the root slash: /a/b makes /a, then, with no slash left, /a/b itself.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        if (mkdir(folder.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    // EEXIST also comes back for a plain file, so the type is checked here.
    struct stat info;
    if (stat(folder.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}
