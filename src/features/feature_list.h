// The optional features as the game program reports them on request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zephr {

struct FeatureInfo {
    std::string id;
    std::string group;
    std::string title;
    std::string description;
    int32_t flags = 0;
    std::vector<std::string> choices;  // empty: an on/off switch
};

}  // namespace zephr
