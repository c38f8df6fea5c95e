#include "app/Settings.h"

#include "core/Report.h"
#include "app/BoardLink.h"
#include "app/Fit.h"
#include "app/Names.h"
#include "core/UserFolders.h"
#include "core/WholeFile.h"

#include <cerrno>
#include <cstring>

namespace {

std::string trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r");
    const size_t last = s.find_last_not_of(" \t\r");
    return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

// The settings that are no action's keys.
bool settingNamed(const std::string& key)
{
    for (const char* known : {"scale", "ghost", "board", "online", "name"})
        if (key == known)
            return true;
    return false;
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

// Reads "Up, W" into the action's keys; false, with what is wrong, when a
// name is no key or the keys are not one or two.
bool readKeys(const std::string& value, SDLKey (&keys)[KeyMap::keysPerAction], std::string& wrong)
{
    // Names are gathered here first, so that keys stays as it was when a later name fails.
    SDLKey read[KeyMap::keysPerAction] = {SDLK_UNKNOWN, SDLK_UNKNOWN};
    int count = 0;
    size_t from = 0;
    for (;;) {
        const size_t comma = value.find(',', from);
        // In "Up, W" the comma is at 2: the first turn takes two characters from 0, "Up", and the
        // next starts at 3 and trims " W" to "W". An empty value still makes one turn, with an
        // empty name.
        const std::string name = trimmed(value.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        // Tested before the name is read, since read[count] would by then lie past the array's
        // end.
        if (count == KeyMap::keysPerAction) {
            wrong = "one or two keys, not more";
            return false;
        }
        if (!keyNamed(name, read[count])) {
            wrong = quoted(name) + " is not a key's name (such as Up, W, Space, Left Shift, F1)";
            return false;
        }
        ++count;
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    // "W, W" counts as one key and leaves the second slot empty.
    if (count == 2 && read[0] == read[1])
        read[1] = SDLK_UNKNOWN;
    for (int k = 0; k < KeyMap::keysPerAction; ++k)
        keys[k] = read[k];
    return true;
}

}

bool keysOwn(const KeyMap& map, Action action)
{
    const KeyMap standard = defaultKeyMap();
    const int a = static_cast<int>(action);
    // Compared slot by slot, so the game's own two keys in the other order count as the player's.
    for (int k = 0; k < KeyMap::keysPerAction; ++k)
        if (map.keys[a][k] != standard.keys[a][k])
            return true;
    return false;
}

bool giveKeys(KeyMap& map, Action action, const SDLKey (&keys)[KeyMap::keysPerAction],
              const bool (&own)[actionCount], std::string& wrong)
{
    // All the keys are checked before any is moved, so a refusal leaves the map whole.
    // Action::none is ruled out before holder serves as an index into own.
    for (SDLKey key : keys) {
        const Action holder = actionOf(map, key);
        if (key != SDLK_UNKNOWN && holder != Action::none && holder != action && own[static_cast<int>(holder)]) {
            wrong = keyName(key) + " is already " + actionName(holder) + "'s key";
            return false;
        }
    }
    // This also empties the action's own slots where they hold a key being given, so it must run
    // before the new keys are stored, or it would wipe them.
    for (SDLKey key : keys)
        for (auto& held : map.keys)
            for (SDLKey& k : held)
                if (k == key)
                    k = SDLK_UNKNOWN;
    for (int k = 0; k < KeyMap::keysPerAction; ++k)
        map.keys[static_cast<int>(action)][k] = keys[k];
    // An action left without a key takes its own back once no action holds
    // it, as it would when the settings are read again: the file names only
    // the keys that are the player's own.
    const KeyMap standard = defaultKeyMap();
    // Say up loses its only key to another action: both its slots are now SDLK_UNKNOWN, and it
    // gets its standard keys back only if no action holds the first of them. If that is the very
    // key just taken, up stays without one.
    for (int a = 0; a < actionCount; ++a) {
        SDLKey* held = map.keys[a];
        if (held[0] == SDLK_UNKNOWN && held[1] == SDLK_UNKNOWN && actionOf(map, standard.keys[a][0]) == Action::none)
            for (int k = 0; k < KeyMap::keysPerAction; ++k)
                held[k] = standard.keys[a][k];
    }
    return true;
}

std::string settingsPath()
{
    const std::string folder = userFolder("XDG_CONFIG_HOME", ".config");
    return folder.empty() ? "" : folder + "/settings.ini";
}

Settings readSettings(const std::string& path, bool* unreadable)
{
    if (unreadable)
        *unreadable = false;
    std::FILE* in = path.empty() ? nullptr : std::fopen(path.c_str(), "r");
    // No file yet: the defaults, and the first change makes it.
    if (!in && (path.empty() || errno == ENOENT))
        return Settings();
    Settings settings;
    bool read = in != nullptr;
    if (in) {
        settings = readSettings(in, path);
        read = !std::ferror(in);
    }
    const int why = errno;
    if (in)
        std::fclose(in);
    if (read)
        return settings;
    // A file that is there but cannot be read (a folder, one the player may
    // not read, a failing disk) may hold what the player chose: it is never
    // written over. The changes of this game are kept for this game alone.
    if (unreadable)
        *unreadable = true;
    reportFileWarning(path,
                      "cannot read the settings %s: %s; playing with the defaults, and what is changed in this game "
                      "will not be saved",
                      path.c_str(), std::strerror(why));
    return Settings();
}

Settings readSettings(std::FILE* in, const std::string& name)
{
    Settings settings;
    bool given[actionCount] = {};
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
        // A name may hold a '#': its line runs to its end.
        const std::string full = trimmed(line.substr(0, line.find('\n')));
        const bool nameLine = full.compare(0, 4, "name") == 0 && full.find('=') != std::string::npos &&
                              trimmed(full.substr(4, full.find('=') - 4)).empty();
        line = nameLine ? full : trimmed(line.substr(0, line.find_first_of("#\n")));
        if (line.empty())
            continue;
        const size_t equals = line.find('=');
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = equals == std::string::npos ? "" : trimmed(line.substr(equals + 1));
        // What is wrong with the line, said after the line itself.
        std::string wrong;
        Action action = Action::none;
        SDLKey keys[KeyMap::keysPerAction];
        // "mute" and "fullscreen" name both a switch and an action: a switch's
        // word is the switch, anything else the action's keys.
        bool on = false;
        const bool isSwitch = (key == "fullscreen" || key == "mute") && readSwitch(value, on);
        if (equals == std::string::npos)
            wrong = "not a setting: a setting is \"name = value\"";
        else if (key == "scale" && !readScale(value, settings.scale))
            wrong = "scale is fit or a number from 0.5 to 4";
        else if (key == "ghost" && !readSwitch(value, settings.ghost))
            wrong = "ghost is yes or no";
        else if (key == "online" && !readSwitch(value, settings.online))
            wrong = "online is yes or no";
        else if (key == "board" && !value.empty() && !readBoardAddress(value, settings.board, wrong))
            ;
        else if (key == "name" && !value.empty() && !readPlayerName(value, settings.name, wrong))
            ;
        else if (isSwitch)
            (key == "mute" ? settings.muted : settings.fullscreen) = on;
        else if (actionNamed(key, action) && readKeys(value, keys, wrong) &&
                 giveKeys(settings.keys, action, keys, given, wrong))
            given[static_cast<int>(action)] = true;
        else if (!settingNamed(key) && action == Action::none)
            wrong = "not a setting this game knows (scale, fullscreen, mute, ghost, board, online, name, or an "
                    "action's keys: up, down, left, right, field, start, pause, quit, mute, fullscreen)";
        if (!wrong.empty() && (key == "fullscreen" || key == "mute"))
            wrong = key + " is yes or no, or one or two keys: " + wrong;
        if (!wrong.empty())
            reportWarning("%s, line %d: %s: %s; left out", name.c_str(), number, quoted(line).c_str(), wrong.c_str());
    }
    return settings;
}

bool writeSettings(const std::string& path, const Settings& settings)
{
    if (path.empty()) {
        reportFileWarning(path, "cannot remember the settings: neither XDG_CONFIG_HOME nor HOME names a folder");
        return false;
    }
    char scale[32];
    if (settings.scale > 0)
        std::snprintf(scale, sizeof scale, "%g", settings.scale);
    else
        std::snprintf(scale, sizeof scale, "fit");
    std::string text = std::string("# ZOZEROZ 1 remembers these between games; the command line wins over them.\n"
                                   "# scale: fit (to the desktop) or 0.5 to 4; fullscreen, mute and ghost: yes or no.\n"
                                   "# Keys: an action and one or two keys, such as \"up = Up, W\".\n"
                                   "scale = ") +
                       scale + "\nfullscreen = " + (settings.fullscreen ? "yes" : "no") +
                       "\nmute = " + (settings.muted ? "yes" : "no") + "\nghost = " + (settings.ghost ? "yes" : "no") + "\n";
    // The board's lines only once there is one, or a name to go under.
    if (!settings.board.empty())
        text += "board = " + settings.board + "\n";
    if (!settings.online)
        text += "online = no\n";
    if (!settings.name.empty())
        text += "name = " + settings.name + "\n";
    // The actions whose keys are the player's own. An action left without a
    // key lost it to another action's line, which gives it away again when
    // the file is read, so it needs no line of its own.
    for (int a = 0; a < actionCount; ++a) {
        const SDLKey* keys = settings.keys.keys[a];
        if (!keysOwn(settings.keys, static_cast<Action>(a)))
            continue;
        std::string names;
        for (int k = 0; k < KeyMap::keysPerAction; ++k)
            if (keys[k] != SDLK_UNKNOWN)
                names += (names.empty() ? "" : ", ") + keyName(keys[k]);
        if (!names.empty())
            text += std::string(actionName(static_cast<Action>(a))) + " = " + names + "\n";
    }
    const bool written = makeFolders(path.substr(0, path.rfind('/'))) && writeWholeFile(path, text);
    if (!written)
        reportFileWarning(path, "cannot remember the settings in %s: %s; the file is left as it was", path.c_str(),
                          std::strerror(errno));
    userFilesChanged();
    return written;
}
