// SPDX-License-Identifier: MIT
// Asking the game program for its feature list: once per launcher start, before the window
// shows, so the query is bounded in time and size.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/child_process.h"
#include "features/feature_list.h"

namespace zephr {

// A real list arrives in milliseconds and holds a few kilobytes; a program that takes
// longer or writes more is broken and must not keep the window from opening.
inline constexpr OutputLimits kFeatureQueryLimits = {3000, size_t{1} << 20};

// The list `program --list-features` prints. When there is no file at `program`, the list is
// empty and `error` is `missing_text` (the sentence the Game page shows too); otherwise `error`
// is empty and so is the list of a program that cannot run, prints nothing usable or
// oversteps the limits.
void query_feature_list(const std::filesystem::path& program, std::string_view missing_text,
                        std::vector<FeatureInfo>& features, std::string& error);

}  // namespace zephr
