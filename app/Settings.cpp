#include "app/Settings.h"

#include "core/Report.h"
#include "app/Fit.h"
#include "core/UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

std::string trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r");
    const size_t last = s.find_last_not_of(" \t\r");
    return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

bool readSwitch(const std::string& value, bool& on)
{
    if (value == "yes" || value == "on" || value == "true" || value == "1")
        on = true;
    else if (value == "no" || value == "off" || value == "false" || value == "0")
        on = false;
    else
        return false;
    return true;
}

}

std::string settingsPath()
{
    const std::string folder = userFolder("XDG_CONFIG_HOME", ".config");
    return folder.empty() ? "" : folder + "/settings.ini";
}

Settings readSettings(const std::string& path)
{
    std::FILE* in = path.empty() ? nullptr : std::fopen(path.c_str(), "r");
    if (!in)
        return Settings();
    const Settings settings = readSettings(in, path);
    std::fclose(in);
    return settings;
}

Settings readSettings(std::FILE* in, const std::string& name)
{
    Settings settings;
    char buffer[256];
    for (int number = 1; std::fgets(buffer, sizeof buffer, in); ++number) {
        std::string line = buffer;
        const bool whole = !line.empty() && line.back() == '\n';
        if (!whole && !std::feof(in)) {
            reportWarning("%s, line %d: too long; left out", name.c_str(), number);
            int c;
            while ((c = std::fgetc(in)) != EOF && c != '\n') {
            }
            continue;
        }
        line = trimmed(line.substr(0, line.find_first_of("#\n")));
        if (line.empty())
            continue;
        const size_t equals = line.find('=');
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = equals == std::string::npos ? "" : trimmed(line.substr(equals + 1));
        bool understood = equals != std::string::npos;
        if (understood && key == "scale")
            understood = readScale(value, settings.scale);
        else if (understood && key == "fullscreen")
            understood = readSwitch(value, settings.fullscreen);
        else if (understood && key == "mute")
            understood = readSwitch(value, settings.muted);
        else
            understood = false;
        // A line that is not text is not echoed to the terminal.
        const bool text = std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
        if (!understood)
            reportWarning("%s, line %d: %s is not a setting this game knows (scale = fit or 0.5 to 4, "
                          "fullscreen = yes or no, mute = yes or no); left out",
                          name.c_str(), number, text ? ("\"" + line + "\"").c_str() : "a line that is not text");
    }
    return settings;
}

bool writeSettings(const std::string& path, const Settings& settings)
{
    if (path.empty()) {
        reportWarning("cannot remember the settings: neither XDG_CONFIG_HOME nor HOME names a folder");
        return false;
    }
    std::FILE* out = makeFolders(path.substr(0, path.rfind('/'))) ? std::fopen(path.c_str(), "w") : nullptr;
    if (!out) {
        reportWarning("cannot remember the settings in %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    char scale[32];
    if (settings.scale > 0)
        std::snprintf(scale, sizeof scale, "%g", settings.scale);
    else
        std::snprintf(scale, sizeof scale, "fit");
    std::fprintf(out,
                 "# ZOZEROZ 1 remembers these between games; the command line wins over them.\n"
                 "# scale: fit (to the desktop) or 0.5 to 4; fullscreen and mute: yes or no.\n"
                 "scale = %s\nfullscreen = %s\nmute = %s\n",
                 scale, settings.fullscreen ? "yes" : "no", settings.muted ? "yes" : "no");
    const bool written = std::fclose(out) == 0;
    if (!written)
        reportWarning("cannot remember the settings in %s: %s", path.c_str(), std::strerror(errno));
    return written;
}
