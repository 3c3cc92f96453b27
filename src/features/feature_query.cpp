// SPDX-License-Identifier: MIT
#include "features/feature_query.h"

#include "base/regular_file.h"

namespace zephr {

// Clears both outputs so nothing of an earlier query remains, then either reports the missing
// program in error or parses the output of one bounded run.
void query_feature_list(const std::filesystem::path& program, std::string_view missing_text,
                        std::vector<FeatureInfo>& features, std::string& error) {
    features.clear();
    error.clear();
    if (!any_file_at(program)) {
        error = missing_text;
        return;
    }
    features = parse_feature_list(run_and_read_output(program, {"--list-features"}, kFeatureQueryLimits));
}

}  // namespace zephr
