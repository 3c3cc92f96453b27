// SPDX-License-Identifier: MIT
// Where the launcher keeps its files, looked up afresh on every call.
#pragma once

#include <filesystem>

namespace zephr {

// QUORVEX_HOME, else SDL's preference folder, else "user" beside the launcher.
std::filesystem::path data_folder_path();
// The launcher's own folder (read only).
std::filesystem::path base_folder_path();

}  // namespace zephr
