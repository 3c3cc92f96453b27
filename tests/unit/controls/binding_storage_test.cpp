// SPDX-License-Identifier: MIT
// The binding sections of settings.ini: what each text reads as, the names written back, and
// that writing keeps every other line of the file.
#include <SDL3/SDL_gamepad.h>
#include <gtest/gtest.h>

#include <functional>

#include "controls/binding_storage.h"
#include "profile/game_profile.h"
#include "settings/ini.h"
#include "unit/test_files.h"

namespace {

namespace fs = std::filesystem;
using zephr::BindingTable;
using zephr::PadBinding;

const zephr::GameProfile& profile() { return zephr::game_profile(); }

enum Action { kUp, kDown, kLeft, kRight, kLp, kMp, kHp, kLk, kMk, kHk, kStart, kCoin };

// A settings file that is not read whole gives the defaults, however much of it could have
// been read: the launcher never writes over it, so it must not show half of it either.
TEST(BindingStorage, SettingsNotReadWholeGiveTheDefaults) {
    TempFolder folder;
    const fs::path file = folder.path / "settings.ini";
    const std::string keys = "[keyboard1]\nlp=Q\n";
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"no file", [] {}},
        {"a folder", [&] { fs::create_directories(file / "inside"); }},
        {"keys first, then more than the cap",
         [&] { write_bytes(file, keys + std::string(zephr::Ini::kMaxFileSize, '#') + "\n"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(file);
        c.make();
        zephr::Ini settings(file);
        settings.load();
        EXPECT_EQ(zephr::load_bindings(settings, profile()), zephr::default_bindings(profile()));
    }
}

TEST(BindingStorage, EachTextReadsAsTheStorageRulesSay) {
    const BindingTable d = zephr::default_bindings(profile());
    const struct Case {
        const char* text;
        int player, action;
        zephr::ControlBinding expected;
    } cases[] = {
        {"[gamepad1]\nhk=righttrigger\n", 0, kHk, {6, {-1, 5}}},
        {"[gamepad1]\nhk=lefttrigger\n", 0, kHk, {6, {-1, 4}}},
        {"[gamepad1]\nlp=leftx\n", 0, kLp, {4, {}}},
        {"[gamepad1]\nlp=none\n", 0, kLp, {4, {}}},
        {"[gamepad1]\nlp=whatever\n", 0, kLp, {4, {}}},
        {"[gamepad1]\nlp=\n", 0, kLp, {4, {}}},
        {"[gamepad2]\nlp = rightshoulder\n", 1, kLp, {0, {10, -1}}},
        {"[keyboard1]\nup=none\n", 0, kUp, {0, {11, -1}}},
        {"[keyboard1]\nup=Frobnicate\n", 0, kUp, {82, {11, -1}}},
        {"[keyboard1]\nup=\n", 0, kUp, {82, {11, -1}}},
        {"[keyboard2]\nstart=Left Ctrl\r\n", 1, kStart, {224, {6, -1}}},
        {"[keyboard2]\ncoin=Keypad 1\n", 1, kCoin, {89, {4, -1}}},
        // Sections and keys are what the settings reader takes them for, as the write goes
        // where that reader finds them: the first of a repeated key, trimmed headers, comments.
        {"[keyboard1]\nlp=Q\nlp=W\n", 0, kLp, {20, {2, -1}}},
        {"[keyboard1]\nlp=Q\n[gamepad1]\n[keyboard1]\nlp=E\n", 0, kLp, {20, {2, -1}}},
        {"lp=Q\n[keyboard3]\nlp=Q\n[Keyboard1]\nlp=Q\n", 0, kLp, {4, {2, -1}}},
        {"[ keyboard1 ]\nlp=Q\n", 0, kLp, {20, {2, -1}}},
        {"  [keyboard1]\t\r\n  lp \t=  Q \r\n", 0, kLp, {20, {2, -1}}},
        {"[keyboard1\nlp=Q\n", 0, kLp, {4, {2, -1}}},            // no header without its "]"
        {"[keyboard1] more\nlp=Q\n", 0, kLp, {4, {2, -1}}},      // nor with text after it
        {"[keyboard1]\n#lp=Q\n;lp=Q\n", 0, kLp, {4, {2, -1}}},  // comments
        {"\xEF\xBB\xBF[keyboard1]\nlp=Q\n", 0, kLp, {20, {2, -1}}},  // a byte-order mark first
    };
    for (const Case& c : cases) {
        const BindingTable t = zephr::bindings_from_text(c.text, profile());
        for (int p = 0; p < zephr::kMaxPlayers; ++p)
            for (int a = 0; a < zephr::kMaxActions; ++a) {
                const zephr::ControlBinding want =
                    p == c.player && a == c.action ? c.expected : d[p][a];
                EXPECT_EQ(t[p][a].key, want.key) << c.text << "player " << p + 1 << " action " << a;
                EXPECT_EQ(t[p][a].pad, want.pad) << c.text << "player " << p + 1 << " action " << a;
            }
    }
}

TEST(BindingStorage, NamesWrittenAreSdlsAndNoneForNothing) {
    EXPECT_STREQ(zephr::key_text(4), "A");
    EXPECT_STREQ(zephr::key_text(224), "Left Ctrl");
    EXPECT_STREQ(zephr::key_text(0), "none");
    EXPECT_STREQ(zephr::key_text(-3), "none");
    EXPECT_STREQ(zephr::key_text(100000), "none");
    EXPECT_STREQ(zephr::pad_text({2, -1}), "x");
    EXPECT_STREQ(zephr::pad_text({-1, 5}), "righttrigger");
    EXPECT_STREQ(zephr::pad_text({}), "none");
    EXPECT_STREQ(zephr::pad_text({999, -1}), "none");
    EXPECT_STREQ(zephr::pad_display_name({11, -1}), "D-pad up");
    EXPECT_STREQ(zephr::pad_display_name({-1, 4}), "Left trigger");
    EXPECT_STREQ(zephr::pad_display_name({}), "Not set");
    EXPECT_STREQ(zephr::pad_display_name({0, -1}, zephr::FaceLabels::Shapes), "Cross (bottom)");
    EXPECT_STREQ(zephr::pad_display_name({16, -1}), "Back paddle 1 (upper right)");
    EXPECT_STREQ(zephr::pad_display_name({20, -1}), "Touchpad");
}

// The labels of a gamepad follow what SDL says its type prints on the bottom button.
TEST(BindingStorage, GamepadTypesGiveTheirFaceLabels) {
    const struct {
        SDL_GamepadType type;
        zephr::FaceLabels labels;
    } cases[] = {
        {SDL_GAMEPAD_TYPE_XBOXONE, zephr::FaceLabels::Letters},
        {SDL_GAMEPAD_TYPE_STANDARD, zephr::FaceLabels::Letters},
        {SDL_GAMEPAD_TYPE_UNKNOWN, zephr::FaceLabels::Letters},
        {SDL_GAMEPAD_TYPE_PS4, zephr::FaceLabels::Shapes},
        {SDL_GAMEPAD_TYPE_PS5, zephr::FaceLabels::Shapes},
        {SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO, zephr::FaceLabels::SwappedLetters},
    };
    for (const auto& c : cases) EXPECT_EQ(zephr::face_labels_of_type(c.type), c.labels) << c.type;
}

TEST(BindingStorage, WritingFillsAllFourSectionsAndKeepsEveryOtherLine) {
    const std::string before =
        "# written by hand\n"
        "[features]\n"
        "preset=custom\n"
        "\n"
        "[keyboard1]\n"
        ";  lp = B   (an old idea)\n"
        "lp = Z   \n"
        "extra=kept\n"
        "\n"
        "[video]\n"
        "scanlines=1\n";
    zephr::Ini ini("settings.ini");
    ini.load_text(before);
    BindingTable t = zephr::bindings_from_text(before, profile());
    zephr::assign_key(t, profile(), 1, kHk, 224);
    zephr::assign_pad(t, profile(), 0, kLp, {-1, 5});
    zephr::store_bindings(t, profile(), ini);

    // Every line that is not a binding line stands as it was, in the same order.
    size_t at = 0;
    for (const char* kept : {"# written by hand", "[features]", "preset=custom", "[keyboard1]",
                             ";  lp = B   (an old idea)", "extra=kept", "[video]", "scanlines=1"}) {
        auto found = std::find(ini.lines.begin() + at, ini.lines.end(), kept);
        ASSERT_NE(found, ini.lines.end()) << kept;
        at = found - ini.lines.begin();
    }
    // Twelve keys in each of the four sections, and the file reads back as the table.
    for (const char* section : {"keyboard1", "gamepad1", "keyboard2", "gamepad2"})
        for (int a = 0; a < 12; ++a)
            EXPECT_FALSE(ini.get(section, profile().buttons[a].key).empty()) << section << " " << a;
    EXPECT_EQ(ini.get("keyboard1", "lp"), "Z");
    EXPECT_EQ(ini.get("keyboard2", "hk"), "Left Ctrl");
    EXPECT_EQ(ini.get("keyboard2", "up"), "none");
    EXPECT_EQ(ini.get("gamepad1", "lp"), "righttrigger");
    EXPECT_EQ(ini.get("gamepad1", "hk"), "x");  // swapped
    EXPECT_EQ(ini.get("gamepad2", "hk"), "righttrigger");
    EXPECT_EQ(zephr::bindings_from_text(ini.text(), profile()), t);
}

// Every key SDL names, written into settings.ini and read back, is the same key: names such
// as "=" or "Keypad =" survive the "key=value" line. SDL gives a few keys the name of another
// (the second Return is "Return"); those read back as the key that owns the name.
TEST(BindingStorage, EveryNamedKeyAndGamepadInputReadsBackAsItself) {
    int named = 0;
    for (int32_t code = 1; code < 512; ++code) {
        if (std::string(zephr::key_text(code)) == "none") continue;
        ++named;
        BindingTable t = zephr::default_bindings(profile());
        zephr::assign_key(t, profile(), 0, kLp, code);
        zephr::Ini ini("settings.ini");
        zephr::store_bindings(t, profile(), ini);
        const BindingTable back = zephr::bindings_from_text(ini.text(), profile());
        if (back[0][kLp].key != code) {
            EXPECT_STREQ(zephr::key_text(back[0][kLp].key), zephr::key_text(code));
            EXPECT_LT(back[0][kLp].key, code) << zephr::key_text(code);
        }
    }
    EXPECT_GT(named, 200);
    for (PadBinding pad : {PadBinding{-1, 4}, PadBinding{-1, 5}})
        EXPECT_EQ(zephr::read_pad_text(zephr::pad_text(pad)), pad);
    for (int32_t button = 0; button < 26; ++button)
        EXPECT_EQ(zephr::read_pad_text(zephr::pad_text({button, -1})), (PadBinding{button, -1}));
}

// The user's keys after a long stretch of the game's own data are read, and a rebinding
// written into a spaced header's section keeps the other keys there.
TEST(BindingStorage, KeysAreReadFromTheWholeFileAndWrittenWhereTheyWereRead) {
    TempFolder folder;
    const fs::path file = folder.path / "settings.ini";
    std::string game_data = "[game_data]\n";
    while (game_data.size() < 1700000) game_data += "blob=" + std::string(90, 'x') + "\n";
    write_bytes(file, game_data + "[ keyboard1 ]\nup=W\nlp=Q\n");
    zephr::Ini settings(file);
    settings.load();
    BindingTable t = zephr::load_bindings(settings, profile());
    EXPECT_EQ(t[0][kUp].key, 26);
    EXPECT_EQ(t[0][kLp].key, 20);

    zephr::assign_key(t, profile(), 0, kMp, 8);  // E
    zephr::store_bindings(t, profile(), settings);
    ASSERT_TRUE(settings.save());
    const std::string after = read_bytes(file);
    EXPECT_EQ(after.compare(0, game_data.size(), game_data), 0);
    EXPECT_EQ(after.find("[keyboard1]"), std::string::npos) << "a second keyboard1 section";
    settings.load();
    EXPECT_EQ(settings.get("keyboard1", "up"), "W");
    EXPECT_EQ(settings.get("keyboard1", "mp"), "E");
    EXPECT_EQ(zephr::load_bindings(settings, profile()), t);
}

}  // namespace
