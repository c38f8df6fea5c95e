/*
 * Turns the command line into one Options value, and prints the usage and the complaint about a
 * bad line. parseOptions() first reads the arguments in order, checking each by itself, and only
 * then checks which ones go together, so their order on the line does not matter for that. A
 * refusal comes back as an Options in mode Wrong with its reason, which printWrong() prints.
 * filesFromPlayerFolder() is a later, separate step that works out the file paths anew from the
 * names parsed here.
 */
#include "app/Options.h"

#include "app/BoardLink.h"
#include "app/Fit.h"
#include "core/Report.h"
#include "core/WholeNumber.h"

#include <climits>
#include <cstdlib>

namespace {

// A refusal starts from a fresh Options, so nothing read before the mistake is carried along with
// it.
Options wrong(const std::string& why)
{
    Options options;
    options.mode = Options::Wrong;
    options.error = why;
    return options;
}

}

Options parseOptions(int argc, char** argv)
{
    Options options;
    // Counts the mode options as they are met, not the different ones: --demo given twice makes 2
    // and is refused below like --demo with --records.
    int modes = 0;
    // Options given, by name, to say which ones another needs or excludes.
    std::string given;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // --option=value is --option value.
        const size_t equals = option.rfind("--", 0) == 0 ? option.find('=') : std::string::npos;
        // The split is at the first "=", so a value may hold more of them: --record=a=b.zzr names
        // the file a=b.zzr. Short options such as -h are not split.
        const bool attached = equals != std::string::npos;
        std::string inlineValue;
        if (attached) {
            inlineValue = option.substr(equals + 1);
            option = option.substr(0, equals);
        }
        const bool takesValue = option == "--record" || option == "--replay" || option == "--verify" ||
                                option == "--speed" || option == "--seed" || option == "--scale" ||
                                option == "--board";
        const bool known = takesValue || option == "--help" || option == "-h" || option == "--version" ||
                           option == "-v" || option == "--demo" || option == "--records" || option == "--daily" ||
                           option == "--fullscreen" || option == "--windowed";
        if (!known)
            return wrong("unknown option " + quoted(option));
        if (attached && !takesValue)
            return wrong(option + " takes no value");
        // This has to come before the value is taken, which steps i on and reads argv there.
        if (takesValue && !attached && i + 1 >= argc)
            return wrong(option + " needs a value");
        // The next argument is the value whatever it looks like: in "--record --demo", the file is
        // named --demo and no demo is asked for.
        const std::string value = !takesValue ? "" : attached ? inlineValue : argv[++i];
        const bool namesFile = option == "--record" || option == "--replay" || option == "--verify";
        // An empty name can still arrive, as in "--record=". It is refused because an empty
        // recordFile means further down that no recording was asked for.
        if (namesFile && value.empty())
            return wrong(option + " needs a file name");
        // The space after each name marks its end, so that a search for "--record " does not find
        // "--records ". The name goes in without its value, whichever way the value was given.
        given += option + " ";
        long long number = 0;
        // Help and version answer at once: arguments after them are not read and the checks on
        // combinations are skipped, though a mistake before them is still reported.
        if (option == "--help" || option == "-h") {
            options.mode = Options::Help;
            return options;
        } else if (option == "--version" || option == "-v") {
            options.mode = Options::Version;
            return options;
        } else if (option == "--record") {
            options.recordFile = value;
        } else if (option == "--replay" || option == "--verify") {
            // Watching and verifying share replayFile; the mode alone tells them apart.
            options.mode = option == "--replay" ? Options::Watch : Options::Verify;
            options.replayFile = value;
            ++modes;
        } else if (option == "--demo") {
            options.mode = Options::Demo;
            ++modes;
        } else if (option == "--records") {
            options.mode = Options::Records;
            ++modes;
        } else if (option == "--daily") {
            options.daily = true;
        } else if (option == "--speed") {
            // The upper limit goes to readWholeNumber(), the lower one is tested here.
            if (!readWholeNumber(value, 8, number) || number < 1)
                return wrong("--speed takes a whole number from 1 to 8, not " + quoted(value));
            options.speed = static_cast<int>(number);
        } else if (option == "--seed") {
            if (!readWholeNumber(value, UINT_MAX, number))
                return wrong("--seed takes a whole number from 0 to 4294967295, not " + quoted(value));
            // Zero is a seed like any other, so a flag, not the number, tells whether one was
            // given.
            options.seeded = true;
            options.seed = static_cast<unsigned>(number);
        } else if (option == "--board") {
            std::string wrongAddress;
            if (!readBoardAddress(value, options.board, wrongAddress))
                return wrong("--board takes a board's address, such as https://board.example.org: " + wrongAddress);
            options.boardGiven = true;
        } else if (option == "--scale") {
            if (!readScale(value, options.scale))
                return wrong("--scale takes fit or a number from 0.5 to 4, not " + quoted(value));
            options.scaleGiven = true;
        } else {
            // Only --fullscreen and --windowed are left here, as unknown names were refused above.
            // Given both, the later one decides.
            options.screenGiven = true;
            options.fullscreen = option == "--fullscreen";
        }
    }
    // Looks an option up by name once the whole line is read, so "--speed 2 --replay run.zzr" is
    // judged just like "--replay run.zzr --speed 2".
    auto has = [&](const char* option) { return given.find(std::string(option) + " ") != std::string::npos; };
    if (modes > 1)
        return wrong("--demo, --replay, --verify and --records go one at a time");
    const Options::Mode mode = options.mode;
    // Each option asked for something only some modes do; in any other it is refused, not ignored.
    if (has("--speed") && mode != Options::Watch)
        return wrong("--speed sets the pace of a replay watched with --replay");
    if (has("--seed") && mode != Options::Play && mode != Options::Demo)
        return wrong("--seed seeds a game played or a --demo; a replay and the records have their own");
    if (has("--board") && mode != Options::Play)
        return wrong("--board is the board of a game played from the keyboard");
    // This looks at the flags and not at the mode, so the two are refused together with --demo as
    // well.
    if (options.daily && options.seeded)
        return wrong("--daily plays with the day's own seed, so it takes no --seed");
    if (options.daily && mode != Options::Play && mode != Options::Records)
        return wrong("--daily is played from the keyboard, or lists the day's --records");
    if (!options.recordFile.empty() && mode != Options::Play && mode != Options::Demo)
        return wrong("--record records a game being played, not a replay or the records");
    // Verifying and listing records open no window, so an option for one is refused there, with
    // the message naming the mode that was asked for.
    for (const char* window : {"--scale", "--fullscreen", "--windowed"})
        if (has(window) && (mode == Options::Verify || mode == Options::Records))
            return wrong(std::string(window) + " is for a window, and " +
                         (mode == Options::Verify ? "--verify" : "--records") + " opens none");
    // The paths start out as the names were given; they stay so unless filesFromPlayerFolder() is
    // called.
    options.recordPath = options.recordFile;
    options.replayPath = options.replayFile;
    return options;
}

// Puts the player's folder before relative file names, when the environment gives one as an
// absolute path: with /home/me, run.zzr becomes /home/me/run.zzr, while /tmp/run.zzr stays as it
// is. An empty name stays empty, so that a file not asked for does not turn into the folder
// itself. The paths are made from the names, which are left alone, so a second call does not add
// the folder twice.
void filesFromPlayerFolder(Options& options)
{
    const char* folder = std::getenv("ZOZEROZ_PLAYER_FOLDER");
    auto from = [&](const std::string& name) {
        return folder && folder[0] == '/' && !name.empty() && name[0] != '/' ? std::string(folder) + "/" + name : name;
    };
    options.recordPath = from(options.recordFile);
    options.replayPath = from(options.replayFile);
}

void printWrong(const Options& options, std::FILE* out)
{
    // The reason may quote what the player typed, so it goes in as an argument and not as the
    // format: a "%" in it is printed as it stands.
    std::fprintf(out, "zozeroz: %s; try \"zozeroz --help\"\n", options.error.c_str());
}

void printUsage(std::FILE* out)
{
    // The ranges told here, such as 1 to 8 for --speed, are written out again in parseOptions()
    // and its messages, so a change to one has to be made in all of them.
    std::fputs("usage: zozeroz [OPTION]...\n"
               "Fly the ship, tow rocks to the collector, charge the laser.\n"
               "\n"
               "  --record FILE   write the first run's replay to FILE too (every run is kept as last.zzr)\n"
               "  --replay FILE   watch a replay: Escape stops it, P pauses it, 1 to 8 set its pace;\n"
               "                  M and F11 work as in a game\n"
               "  --speed N       play a replay N times as fast, 1 to 8\n"
               "  --verify FILE   check a replay pass for pass, with no window and no sound\n"
               "  --demo          watch the autopilot play a mission\n"
               "  --seed N        seed the game with N instead of the clock\n"
               "  --daily         play the daily run: the same rocks and aliens for everyone today\n"
               "  --records       list the ten fastest missions of your replays (--daily: today's)\n"
               "  --board URL     the board of the world's runs for this game (the settings' board = URL\n"
               "                  keeps one); with none, the game makes no connection at all\n"
               "  --scale F       the window at F times the game's 840 pixels, 0.5 to 4, or fit: the\n"
               "                  largest that fits the desktop (the default; 840 on a full-HD screen)\n"
               "  --fullscreen    fill the screen; F11 or Alt+Enter switches\n"
               "  --windowed      play in a window\n"
               "  -h, --help      show this and quit\n"
               "  -v, --version   show the version and quit\n"
               "\n"
               "Keys: arrows to fly, Space for the energy field, Enter to start, P to pause, M for the\n"
               "sound, F11 for fullscreen, Escape to end a run (on the title, to quit). On the title,\n"
               "D plays the daily run, R shows the records, W watches a replay or the demo, O sets the\n"
               "options. A gamepad plugged in before the game starts steers with its d-pad or left\n"
               "stick, A for the field, Start to start and pause, Back to end a run while paused and,\n"
               "on the title, to list the other screens. Your own keys go in the settings (or the\n"
               "options screen), one or two for each action by SDL's key names, such as \"up = Up, W\"\n"
               "(actions: up, down, left, right, field, start, pause, quit, mute, fullscreen).\n"
               "\n"
               "Replays are kept in $XDG_DATA_HOME/zozeroz/replays (~/.local/share/zozeroz/replays),\n"
               "settings in $XDG_CONFIG_HOME/zozeroz/settings.ini (~/.config/zozeroz/settings.ini).\n",
               out);
}
