#include "run/play_flow.h"

#include "settings/folders.h"
#include "shell/app.h"

namespace zephr {

std::filesystem::path game_program_path() {
    std::filesystem::path base = base_folder_path();
    std::error_code ec;
    if (std::filesystem::exists(base / "quorvex_app", ec)) return base / "quorvex_app";
    return base / "quorvex";
}

int direct_play() { return 1; }

void App::play() {}

}  // namespace zephr
