// SPDX-License-Identifier: MIT
// The entry text, the quoting of the launcher's path on its Exec= line and the Steam link,
// byte for byte; quoted paths are read back the way a desktop reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/desktop_entry.h"
#include "unit/desktop/exec_reader.h"

namespace {

// Compares the builders of entry text, Exec= arguments, escaped values, Steam links and file names
// with literal expected strings. Quoted paths are checked twice, against the literal and by
// reading them back through exec_arguments, so a wrong literal would show too. desktop_entry_text
// gets its Exec= value already quoted, as quote_exec_argument produces it.
TEST(DesktopEntryText, IsByteForByteWithAndWithoutAnIcon) {
    EXPECT_EQ(zephr::desktop_entry_text("Quorvex", "Play Quorvex", "\"/opt/q/quorvex-launcher\" --play", ""),
              "[Desktop Entry]\nType=Application\nName=Quorvex\nComment=Play Quorvex\n"
              "Exec=\"/opt/q/quorvex-launcher\" --play\nTerminal=false\nCategories=Game;\n");
    EXPECT_EQ(zephr::desktop_entry_text("Quorvex Launcher", "Game file, features and controllers for Quorvex",
                                        "\"/a/Q.AppImage\"", "/home/u/.local/share/icons/quorvex.png"),
              "[Desktop Entry]\nType=Application\nName=Quorvex Launcher\n"
              "Comment=Game file, features and controllers for Quorvex\nExec=\"/a/Q.AppImage\"\n"
              "Icon=/home/u/.local/share/icons/quorvex.png\nTerminal=false\nCategories=Game;\n");
    // The optional last argument adds the StartupWMClass= line at the end; the calls above leave
    // it out and get no such line.
    EXPECT_EQ(zephr::desktop_entry_text("Quorvex Launcher", "L", "\"/a/q\"", "", zephr::kLauncherAppId),
              "[Desktop Entry]\nType=Application\nName=Quorvex Launcher\nComment=L\nExec=\"/a/q\"\n"
              "Terminal=false\nCategories=Game;\nStartupWMClass=org.quorvex.launcher\n");
}

// Two layers of escaping add up. Quoting puts a backslash before a double quote, backtick, dollar
// sign or backslash, then the entry value doubles each backslash. So $ gets two backslashes in the
// file, and one backslash in a path becomes four. A percent sign is doubled instead.
TEST(ExecQuoting, EscapesByTheEntryRulesAndLeavesPlainPathsAsTheyAre) {
    struct Case {
        std::string path;
        std::string line;  // as it stands in the file
    } cases[] = {
        {"/opt/quorvex/quorvex-launcher", "\"/opt/quorvex/quorvex-launcher\""},
        {"/home/u/My Games/Quorvex 1.0.AppImage", "\"/home/u/My Games/Quorvex 1.0.AppImage\""},
        {"/home/u/jeux/équipe/q;&|<>*?#()'~", "\"/home/u/jeux/équipe/q;&|<>*?#()'~\""},
        {"/a\"b", "\"/a\\\\\"b\""},
        {"/a$HOME", "\"/a\\\\$HOME\""},
        {"/a`id`", "\"/a\\\\`id\\\\`\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/100%/q %f", "\"/100%%/q %%f\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) {
        std::string out = "untouched";
        ASSERT_TRUE(zephr::quote_exec_argument(c.path, out)) << c.path;
        EXPECT_EQ(out, c.line) << c.path;
        // Getting --play back as its own argument shows that the closing quote ended the path. The
        // empty path must also survive, as an empty first argument.
        EXPECT_EQ(exec_arguments(out + " --play"), (std::vector<std::string>{c.path, "--play"})) << out;
    }
}

TEST(ExecQuoting, RefusesWhatNoEntryLineCanCarry) {
    // The explicit length keeps the NUL inside the string; built from the bare literal, the path
    // would end at "/a" and be accepted.
    const std::string paths[] = {"/a\nb", "/a\rb", "/a\tb", std::string("/a\x01", 3), "/a\x7f",
                                 std::string("/a\0b", 4)};
    for (const std::string& path : paths) {
        std::string out = "untouched";
        EXPECT_FALSE(zephr::quote_exec_argument(path, out));
        EXPECT_EQ(out, "untouched");
    }
}

// Only the value layer applies here, so one backslash becomes two, not the four of an Exec=
// argument.
TEST(EntryValue, DoublesBackslashesAndRefusesLineBreaks) {
    std::string out;
    ASSERT_TRUE(zephr::escape_entry_value("/home/a\\b/icons/q.png", out));
    EXPECT_EQ(out, "/home/a\\\\b/icons/q.png");
    ASSERT_TRUE(zephr::escape_entry_value("", out));
    EXPECT_EQ(out, "");
    out = "untouched";
    EXPECT_FALSE(zephr::escape_entry_value("/home/a\nExec=x/q.png", out));
    EXPECT_EQ(out, "untouched");
}

// Encoding goes by byte, not character: é is two bytes in UTF-8 and gives %C3%A9, and a lone 0xFF
// is encoded as well. The slash is not among the kept marks.
TEST(SteamLink, EncodesEveryByteButLettersDigitsAndFourMarks) {
    struct Case {
        std::string path, link;
    } cases[] = {
        {"/home/u/x.desktop", "steam://addnonsteamgame/%2Fhome%2Fu%2Fx.desktop"},
        {"/a b/Az09-._~", "steam://addnonsteamgame/%2Fa%20b%2FAz09-._~"},
        {"/é%+?&#:", "steam://addnonsteamgame/%2F%C3%A9%25%2B%3F%26%23%3A"},
        {std::string("\x01\xff\n", 3), "steam://addnonsteamgame/%01%FF%0A"},
        {"", "steam://addnonsteamgame/"},
    };
    for (const Case& c : cases) EXPECT_EQ(zephr::steam_link(c.path), c.link) << c.path;
}

TEST(LastPathComponent, IsTheFileNameOrEmpty) {
    EXPECT_EQ(zephr::last_path_component("/home/u/Quorvex-1.0.AppImage"), "Quorvex-1.0.AppImage");
    EXPECT_EQ(zephr::last_path_component("quorvex-launcher"), "quorvex-launcher");
    // A trailing slash gives an empty name, not the folder's "q".
    EXPECT_EQ(zephr::last_path_component("/opt/q/"), "");
    EXPECT_EQ(zephr::last_path_component(""), "");
}

}  // namespace
