// The launcher's command line.
#pragma once

#include <string>

namespace zephr {

struct CommandLine {
    int width = 980;
    int height = 660;
    std::string screenshot_prefix;
    std::string press_script;
    bool script_given = false;
    bool play = false;
    bool help = false;
    bool version = false;
    bool check_given = false;
    std::string check_path;
};

// Arguments are taken in order; unknown ones are skipped one at a time, and an option that
// needs a value but stands last is ignored.
CommandLine parse_command_line(int argc, const char* const* argv);

// One line per option, for --help.
extern const char* const kUsageText;

}  // namespace zephr
