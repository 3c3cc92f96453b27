// The launcher's own file chooser, usable with a gamepad.
#pragma once

#include <string>

namespace zephr {

struct ChooserEntry {
    std::string name;
    bool is_dir = false;  // a symbolic link counts as what it points to
};

}  // namespace zephr
