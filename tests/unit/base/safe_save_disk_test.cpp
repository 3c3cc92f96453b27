// SPDX-License-Identifier: MIT
// An in-place save on a disk that fails both the overwrite and the putting back, with the
// full-disk shim linked into this program: the result says the file may be damaged, and the
// copy of the old text is made only when asked for, readable by its owner alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/safe_save.h"
#include "unit/deadline.h"
#include "unit/test_files.h"

namespace fs = std::filesystem;

TEST(SaveFileDamaged, TheOldTextIsCopiedOnlyWhenAskedFor) {
    const std::string old_text = "; private\n[game]\nrom=/home/me/set.zip\n";
    for (const bool keep_copy : {true, false}) {
        SCOPED_TRACE(keep_copy ? "a copy asked for" : "no copy asked for");
        TempFolder tmp;
        const fs::path file = tmp.path / "settings.ini";
        write_bytes(file, old_text);
        fs::create_hard_link(file, tmp.path / "second.ini");  // keeps the save in place
        ChildOutcome outcome = run_with_deadline(
            [&] {
                zephr::SaveOptions options;
                options.old_size_limit = 1 << 20;
                options.keep_copy_when_damaged = keep_copy;
                setenv("FULL_DISK_FOLDER", tmp.path.c_str(), 1);
                setenv("FULL_DISK_FAIL", "pwrite:2,pwrite:3", 1);  // the overwrite, then the putting back
                const zephr::SaveResult out = zephr::save_file(file, old_text + "added=1\n", options);
                unsetenv("FULL_DISK_FOLDER");
                return out.reason + "|" + (out.damaged ? "damaged" : "restored") + "|" + out.old_text_copy;
            },
            10000);
        ASSERT_TRUE(outcome.finished);
        const std::string head = "no space left on device|damaged|";
        ASSERT_EQ(outcome.output.substr(0, head.size()), head) << outcome.output;
        const fs::path copy = outcome.output.substr(head.size());
        int copies = 0;
        for (const auto& entry : fs::directory_iterator(tmp.path))
            copies += entry.path().filename().string().rfind("settings.ini.bak-", 0) == 0;
        if (!keep_copy) {
            EXPECT_EQ(copy, fs::path());
            EXPECT_EQ(copies, 0);
            continue;
        }
        EXPECT_EQ(copies, 1);
        EXPECT_EQ(copy.parent_path(), tmp.path);
        const std::string name = copy.filename().string(), prefix = "settings.ini.bak-";
        EXPECT_TRUE(name.rfind(prefix, 0) == 0 &&
                    name.find_first_not_of("0123456789-", prefix.size()) == std::string::npos)
            << name;
        EXPECT_TRUE(read_bytes(copy) == old_text) << "the copy is not the old text";
        struct stat st {};
        ASSERT_EQ(stat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "the old text may be private";
    }
}
