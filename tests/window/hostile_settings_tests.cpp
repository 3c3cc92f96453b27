// SPDX-License-Identifier: MIT
// Settings files that are not what they should be: a folder, a FIFO or a file that starts with
// a byte-order mark, in place of either settings file. The launcher still starts, with its
// window and with --play, ends within its deadline and keeps the user's preset.
#include <sys/stat.h>

#include <fstream>
#include <ostream>
#include <string>

#include "harness.h"

namespace {

namespace fs = std::filesystem;
using harness::LauncherTest;

enum class Kind { folder, fifo, byte_order_mark };

struct HostileFile {
    const char* file;  // "launcher.ini" or "settings.ini"
    Kind kind;
};

void PrintTo(const HostileFile& f, std::ostream* os) {
    const char* kinds[] = {"a folder", "a FIFO", "byte-order-marked"};
    *os << f.file << " " << kinds[static_cast<int>(f.kind)];
}

std::string name_of(const ::testing::TestParamInfo<HostileFile>& info) {
    const char* kinds[] = {"Folder", "Fifo", "ByteOrderMark"};
    std::string name = std::string(info.param.file[0] == 'l' ? "Launcher" : "Settings") + "Ini" +
                       kinds[static_cast<int>(info.param.kind)];
    return name;
}

const char* const kMark = "\xEF\xBB\xBF";

class HostileSettings : public LauncherTest, public ::testing::WithParamInterface<HostileFile> {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        launcher = launcher_copy(dir / "l");
        ASSERT_NO_FATAL_FAILURE(harness::make_rom_set(dir / "set"));
        launcher_text = "[launcher]\npreset_chosen=1\n\n[game]\nrom=" + (dir / "set" / "quorvex.zip").string() + "\n";
        settings_text = "[features]\npreset=pure\n";
        std::ofstream(home() / "launcher.ini") << launcher_text;
        std::ofstream(home() / "settings.ini") << settings_text;

        const fs::path hostile = home() / GetParam().file;
        std::string& text = GetParam().file[0] == 'l' ? launcher_text : settings_text;
        switch (GetParam().kind) {
        case Kind::folder:
            fs::remove(hostile);
            fs::create_directories(hostile / "inside");
            break;
        case Kind::fifo:
            fs::remove(hostile);
            ASSERT_EQ(mkfifo(hostile.c_str(), 0644), 0);
            break;
        case Kind::byte_order_mark:
            text = kMark + text;
            std::ofstream(hostile) << text;
            break;
        }
    }

    // With `window` false there is no display, as for a terminal: a message box of --play
    // then fails at once instead of waiting for a click.
    harness::Outcome run(std::vector<std::string> args, bool with_game_program, bool window) {
        const fs::path program = dir / "l" / "quorvex_app";
        if (with_game_program) fs::copy_file(harness::bin_dir() / "quorvex_app", program, fs::copy_options::overwrite_existing);
        else fs::remove(program);
        harness::Launch l = launch_of(std::move(args), {}, launcher);
        if (!window) {
            l.env.erase("SDL_VIDEO_DRIVER");
            l.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEO_DRIVER"};
        }
        l.timeout_seconds = 60;
        return harness::run(l);
    }

    // The hostile file is what it was, and (with `both`) the other one still holds what the
    // user wrote.
    void expect_files_kept(bool both) {
        for (const char* name : {"launcher.ini", "settings.ini"}) {
            SCOPED_TRACE(name);
            const fs::path p = home() / name;
            const bool hostile = std::string(name) == GetParam().file;
            if (!hostile && !both) continue;
            if (hostile && GetParam().kind == Kind::folder) {
                EXPECT_TRUE(fs::is_directory(p / "inside"));
            } else if (hostile && GetParam().kind == Kind::fifo) {
                EXPECT_TRUE(fs::is_fifo(p));
            } else {
                EXPECT_EQ(read_file(p), name[0] == 'l' ? launcher_text : settings_text);
            }
        }
    }

    fs::path launcher;
    std::string launcher_text, settings_text;
};

TEST_P(HostileSettings, TheWindowStartsAndThePresetIsKept) {
    const fs::path prefix = dir / "shot";
    harness::Outcome r = run({"--press", "", "--screenshot", prefix.string()}, true, true);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(harness::load_png(prefix.string() + ".png").empty());
    expect_files_kept(true);
}

TEST_P(HostileSettings, PlayStartsAndEnds) {
    // --play reads only launcher.ini; the game reads settings.ini itself, so with a hostile
    // settings.ini there is no game program: the launcher must still check and end by itself.
    const bool settings = GetParam().file[0] == 's';
    const bool launcher_readable = settings || GetParam().kind == Kind::byte_order_mark;
    harness::Outcome r = run({"--play"}, !settings || GetParam().kind == Kind::byte_order_mark, false);
    if (!launcher_readable) {
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find("The game isn't set up yet."), std::string::npos) << r.output;
    } else if (settings && GetParam().kind != Kind::byte_order_mark) {
        EXPECT_EQ(r.status, 1) << r.output;  // the game program is missing
        EXPECT_EQ(r.output.find("The game isn't set up yet."), std::string::npos) << r.output;
    } else {
        EXPECT_EQ(r.status, 0) << r.output;  // the game ran with the stored set
    }
    // The game counts its runs in settings.ini, so only the hostile file is looked at; a
    // marked settings.ini is the game's to rewrite.
    if (GetParam().kind != Kind::byte_order_mark || !settings) expect_files_kept(false);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileSettings,
    ::testing::Values(HostileFile{"launcher.ini", Kind::folder}, HostileFile{"launcher.ini", Kind::fifo},
                      HostileFile{"launcher.ini", Kind::byte_order_mark},
                      HostileFile{"settings.ini", Kind::folder}, HostileFile{"settings.ini", Kind::fifo},
                      HostileFile{"settings.ini", Kind::byte_order_mark}),
    name_of);

}  // namespace
