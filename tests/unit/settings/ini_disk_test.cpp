// Saves on a disk that fails part-way, with the full-disk shim linked into this program (its
// write, pwrite, fsync, ftruncate and read stand in for the system's below FULL_DISK_FOLDER):
// an in-place save that fails after its first write puts every old byte back; where even that
// fails, the page says the file may be damaged and names a copy of the old text. And another
// program's save landing right after the read is not written over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "settings/ini.h"
#include "settings/settings_notice.h"
#include "unit/deadline.h"
#include "unit/test_files.h"

namespace fs = std::filesystem;
using zephr::Ini;

namespace {

// Files of ten seconds ago, so that a stamp is not unsettled by a write the test just made.
void age(const fs::path& file) {
    const time_t then = time(nullptr) - 10;
    const utimbuf times{then, then};
    ASSERT_EQ(utime(file.c_str(), &times), 0);
}

}  // namespace

// Each case is a fault of the shim at one step of an in-place save (a second hard link keeps
// the file in place), run in a child of its own so the shim counts calls from zero.
TEST(IniInPlaceFaults, AFailureAfterTheFirstWriteLeavesTheOldBytesOrSaysWhereTheyAre) {
    const std::string old_text = "; hand-made\n[features]\npreset=custom\nwidescreen=1\n[game_data]\nhi=ABC\n";
    const struct Case {
        const char* what;
        const char* fail;        // FULL_DISK_FAIL
        const char* free_bytes;  // FULL_DISK_FREE
        bool longer;             // the new text is longer than the old
        bool damaged;            // the old text cannot be put back
        bool copy_beside;        // its copy is beside the file (else in the data folder)
        const char* error;
    } cases[] = {
        {"the overwrite after the room fails", "pwrite:2", "", true, false, false, "No space left on device"},
        {"the room's sync fails", "fsync:1", "", true, false, false, "Input/output error"},
        {"the last sync fails", "fsync:2", "", true, false, false, "Input/output error"},
        {"the overwrite of a shorter text fails", "pwrite:1", "", false, false, false, "No space left on device"},
        {"the cut to a shorter length fails", "ftruncate:1", "", false, false, false, "No space left on device"},
        {"the room itself does not fit", "", "", true, false, false, "No space left on device"},
        {"copy-on-write: the room fits, the overwrite does not", "", "40", true, true, false,
         "No space left on device"},
        {"the overwrite and the putting back fail", "pwrite:2,pwrite:3", "", true, true, true,
         "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        const fs::path home = tmp.path / "home", disk = tmp.path / "disk";
        fs::create_directories(home);
        write_bytes(disk / "settings.ini", old_text);
        fs::create_hard_link(disk / "settings.ini", disk / "other-link.ini");
        fs::create_symlink(disk / "settings.ini", home / "settings.ini");
        ChildOutcome outcome = run_with_deadline(
            [&] {
                Ini ini(home / "settings.ini");
                ini.load();
                if (c.longer) ini.set("keyboard1", "lp", "A");
                else ini.load_text("[features]\npreset=pure\n");
                setenv("FULL_DISK_FOLDER", disk.c_str(), 1);
                if (*c.fail) setenv("FULL_DISK_FAIL", c.fail, 1);
                if (*c.free_bytes) setenv("FULL_DISK_FREE", c.free_bytes, 1);
                const bool saved = ini.save();
                unsetenv("FULL_DISK_FOLDER");
                char notice[1024];
                zephr::settings_notice(ini, notice, sizeof notice);
                return std::string(saved ? "saved" : "failed") + "|" + ini.save_error + "|" +
                       (ini.save_damaged ? "damaged" : "restored") + "|" + ini.old_text_copy + "|" + notice;
            },
            10000);
        ASSERT_TRUE(outcome.finished);
        const std::string& out = outcome.output;
        const size_t bar = out.find('|', out.find('|', out.find('|') + 1) + 1);
        const size_t last = out.find('|', bar + 1);
        ASSERT_NE(last, std::string::npos) << out;
        const std::string copy = out.substr(bar + 1, last - bar - 1);
        const std::string notice = out.substr(last + 1);
        EXPECT_EQ(out.substr(0, bar), std::string("failed|") + c.error + (c.damaged ? "|damaged" : "|restored"));
        if (!c.damaged) {
            EXPECT_TRUE(read_bytes(disk / "settings.ini") == old_text) << read_bytes(disk / "settings.ini");
            EXPECT_EQ(copy, "");
            EXPECT_EQ(notice, std::string("Couldn't save the settings: ") + c.error + ".");
            continue;
        }
        const fs::path expected_folder = c.copy_beside ? disk : home;
        EXPECT_EQ(fs::path(copy).parent_path(), expected_folder) << copy;
        EXPECT_EQ(fs::path(copy).filename().string().rfind("settings.ini.bak-", 0), 0u) << copy;
        EXPECT_TRUE(read_bytes(copy) == old_text) << "the copy is not the old text";
        EXPECT_EQ(notice, std::string("Couldn't save the settings (") + c.error +
                              "), and settings.ini may be damaged: its old text is in " + copy + ".");
    }
}

// A save that lands between the read and the stamp (the shim renames the other program's file
// in as the read ends): the next change goes onto the other program's keys.
TEST(IniChanges, AFileReplacedRightAfterTheReadIsReadAgainBeforeTheNextSave) {
    TempFolder tmp;
    const fs::path file = tmp.path / "settings.ini", theirs = tmp.path / "theirs.ini";
    write_bytes(file, "[keyboard1]\nup=Up\n");
    write_bytes(theirs, "[keyboard1]\nup=I\ndown=K\n");
    age(file);
    age(theirs);
    ChildOutcome outcome = run_with_deadline(
        [&] {
            Ini ini(file);
            setenv("FULL_DISK_FOLDER", tmp.path.c_str(), 1);
            setenv("FULL_DISK_SWAP_IN", theirs.c_str(), 1);
            ini.load();
            unsetenv("FULL_DISK_FOLDER");
            const std::string first = ini.get("keyboard1", "up");
            if (ini.changed_on_disk()) ini.load();
            ini.set("keyboard1", "lp", "A");
            return first + "|" + (ini.save() ? "saved" : ini.save_error);
        },
        10000);
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.output, "Up|saved") << "the read was before the other program's save";
    EXPECT_EQ(read_bytes(file), "[keyboard1]\nup=I\ndown=K\nlp=A\n");
}
