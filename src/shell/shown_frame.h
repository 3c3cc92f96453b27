// SPDX-License-Identifier: MIT
// What is on screen: the last presented frame's draw data, kept as bytes so that a frame built
// at an idle wake-up can be told apart from it. An unchanged frame need not be drawn again;
// drawing it is most of what the launcher costs at rest under software rendering.
#pragma once

#include <imgui.h>

#include <vector>

namespace zephr {

class ShownFrame {
public:
    // Whether the frame in draw_data, cleared with clear, would show exactly the pixels on
    // screen. No texture may be waiting for the renderer. Does not change what is recorded.
    bool unchanged(const ImDrawData& draw_data, ImU32 clear);
    // The frame in draw_data is being presented.
    void record(const ImDrawData& draw_data, ImU32 clear);

private:
    // Both buffers keep their capacity: once grown, a frame is compared without allocating.
    std::vector<unsigned char> shown;
    std::vector<unsigned char> scratch;
    bool valid = false;
};

}  // namespace zephr
