// SPDX-License-Identifier: MIT
// The first launcher run settles the Enhanced preset once; later runs never touch it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "features/presets.h"
#include "settings/ini.h"
#include "unit/test_files.h"

namespace fs = std::filesystem;

namespace {

struct DataFolder : TempFolder {
    std::string read(const char* name) const { return read_bytes(path / name); }
    void write(const char* name, const std::string& text) const { write_bytes(path / name, text); }
    // Loads both files as the App does and settles the preset.
    void settle() const {
        zephr::Ini launcher(path / "launcher.ini"), game(path / "settings.ini");
        launcher.load();
        game.load();
        zephr::settle_first_run_preset(launcher, game);
    }
};

}  // namespace

TEST(FirstRunPreset, EmptyDataFolderGetsEnhancedAndTheMark) {
    DataFolder data;
    data.settle();
    EXPECT_EQ(data.read("launcher.ini"), "[launcher]\npreset_chosen=1\n");
    EXPECT_EQ(data.read("settings.ini"), "[features]\npreset=enhanced\n");
}

TEST(FirstRunPreset, LaterRunWithEmptyPresetLeavesBothFilesAlone) {
    DataFolder data;
    data.write("launcher.ini", "[launcher]\npreset_chosen=1\n");
    data.write("settings.ini", "[features]\npreset=\n");
    data.settle();
    EXPECT_EQ(data.read("launcher.ini"), "[launcher]\npreset_chosen=1\n");
    EXPECT_EQ(data.read("settings.ini"), "[features]\npreset=\n");
}

TEST(FirstRunPreset, StoredPresetIsKeptAndOnlyTheMarkIsAdded) {
    DataFolder data;
    data.write("launcher.ini", "; mine\n[launcher]\npreset_chosen=\n");
    data.write("settings.ini", "# kept\n[features]\n preset = custom \n");
    data.settle();
    EXPECT_EQ(data.read("launcher.ini"), "; mine\n[launcher]\npreset_chosen=1\n");
    EXPECT_EQ(data.read("settings.ini"), "# kept\n[features]\n preset = custom \n");
}

// A byte-order mark written by the user's editor hides nothing: the user's own preset stays,
// and no second [features] is added.
TEST(FirstRunPreset, ByteOrderMarkedFilesKeepTheUsersPreset) {
    DataFolder data;
    const std::string settings = "\xEF\xBB\xBF[features]\npreset=pure\n";
    data.write("launcher.ini", "\xEF\xBB\xBF[window]\nx=1\n");
    data.write("settings.ini", settings);
    data.settle();
    EXPECT_EQ(data.read("settings.ini"), settings);
    EXPECT_EQ(data.read("launcher.ini"), "\xEF\xBB\xBF[window]\nx=1\n\n[launcher]\npreset_chosen=1\n");
}
