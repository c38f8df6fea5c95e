#include "Support.h"

#include "app/Settings.h"

#include <algorithm>
#include <fstream>

namespace {

// Reads settings written as given, and what was said about them.
Settings readWritten(const TempDir& dir, const std::string& text, std::string& said)
{
    const std::string path = dir.path() + "/settings.ini";
    std::ofstream(path) << text;
    testing::internal::CaptureStderr();
    const Settings settings = readSettings(path);
    said = testing::internal::GetCapturedStderr();
    return settings;
}

TEST(Settings, GoodMissingAndGarbledFilesGiveWhatTheySayOrTheDefaults)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::string text;
        double scale;
        bool fullscreen, muted;
        int warnings;
        const char* said;
    };
    const Case cases[] = {
        {"good", "# mine\nscale = 1.5\nfullscreen = yes\nmute = on\n", 1.5, true, true, 0, ""},
        {"fit, spaced oddly", "  scale=fit  \n\nfullscreen= no # not now\n", 0, false, false, 0, ""},
        {"no newline at the end", "mute = yes", 0, false, true, 0, ""},
        {"a scale too large", "scale = 9\nmute = yes\n", 0, false, true, 1, "settings.ini, line 1: \"scale = 9\""},
        {"a word for a switch", "fullscreen = maybe\n", 0, false, false, 1, "line 1: \"fullscreen = maybe\""},
        {"an unknown key and a line without =", "volume = 11\ngarbage\nscale = 2\n", 2, false, false, 2,
         "line 2: \"garbage\""},
        {"binary", std::string("\x89PNG\r\n\x1a\n", 8), 0, false, false, 2, "line 1: \"\\x89PNG\": not a setting"},
        {"a line too long", std::string(300, 'x') + "\nmute = yes\n", 0, false, true, 1, "line 1: too long"},
    };
    for (const Case& c : cases) {
        std::string said;
        const Settings s = readWritten(dir, c.text, said);
        EXPECT_EQ(c.scale, s.scale) << c.what;
        EXPECT_EQ(c.fullscreen, s.fullscreen) << c.what;
        EXPECT_EQ(c.muted, s.muted) << c.what;
        EXPECT_EQ(c.warnings, std::count(said.begin(), said.end(), '\n')) << c.what << ": " << said;
        EXPECT_NE(std::string::npos, said.find(c.said)) << c.what << ": " << said;
    }
    const Settings missing = readSettings(dir.path() + "/none.ini");
    EXPECT_EQ(0, missing.scale);
    EXPECT_FALSE(missing.fullscreen);
    EXPECT_FALSE(missing.muted);
}

TEST(Settings, WrittenSettingsReadBackAndAnUnwritableFolderOnlyWarns)
{
    TempDir dir;
    const std::string path = dir.path() + "/deeper/zozeroz/settings.ini";
    ASSERT_TRUE(writeSettings(path, Settings{0.75, true, true}));
    const Settings back = readSettings(path);
    EXPECT_EQ(0.75, back.scale);
    EXPECT_TRUE(back.fullscreen);
    EXPECT_TRUE(back.muted);

    std::ofstream(dir.path() + "/plain") << "a file where a folder should be";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writeSettings(dir.path() + "/plain/zozeroz/settings.ini", Settings()));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(said.begin(), said.end(), '\n')) << said;
    EXPECT_NE(std::string::npos, said.find("warning: cannot remember the settings in " + dir.path() + "/plain"))
        << said;
}

}
