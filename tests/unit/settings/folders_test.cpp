// SPDX-License-Identifier: MIT
// Where the launcher keeps its files: QUORVEX_HOME, else the preference folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "settings/folders.h"

namespace fs = std::filesystem;

namespace {

// Sets one environment variable for the life of the object, then puts the old value back.
struct ScopedEnv {
    std::string name;
    std::string old;
    // Tells a variable that was unset from one set to "": the first is removed again at the end,
    // the second put back as "".
    bool had;
    ScopedEnv(const char* n, const char* value) : name(n) {
        const char* o = std::getenv(n);
        had = o != nullptr;
        // Copied before the change below, since setenv or unsetenv may invalidate the pointer
        // getenv returned.
        if (had) old = o;
        if (value) setenv(n, value, 1);
        else unsetenv(n);
    }
    ~ScopedEnv() {
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

}  // namespace

TEST(DataFolder, QuorvexHomeIsTakenVerbatimAndReadAfreshOnEachCall) {
    const char* values[] = {"/abs/data", "relative/data", "./here/", "with space/$x"};
    for (const char* value : values) {
        // Ends with each pass, so a path remembered from "/abs/data" would fail at
        // "relative/data".
        ScopedEnv home("QUORVEX_HOME", value);
        EXPECT_EQ(zephr::data_folder_path(), fs::path(value));
    }
}

TEST(DataFolder, EmptyOrUnsetQuorvexHomeUsesThePreferenceFolder) {
    std::string pattern = (fs::temp_directory_path() / "folders_test.XXXXXX").string();
    fs::path xdg = mkdtemp(pattern.data());
    ScopedEnv data_home("XDG_DATA_HOME", xdg.c_str());
    // The cast gives both elements one type, without which the list's type can't be deduced; null
    // makes ScopedEnv unset the variable.
    for (const char* value : {"", static_cast<const char*>(nullptr)}) {
        ScopedEnv home("QUORVEX_HOME", value);
        fs::path folder = zephr::data_folder_path();
        // Appending "" adds a trailing slash, which path comparison counts: "Quorvex" without it
        // would not be equal.
        EXPECT_EQ(folder, xdg / "Quorvex" / "");
        // The temporary folder started empty, so the call itself must have made this one.
        EXPECT_TRUE(fs::is_directory(folder));
    }
    fs::remove_all(xdg);
}

TEST(BaseFolder, IsTheFolderOfTheRunningProgram) {
    fs::path base = zephr::base_folder_path();
    EXPECT_TRUE(fs::equivalent(base, fs::read_symlink("/proc/self/exe").parent_path()));
    EXPECT_EQ(base.native().back(), '/');
}
