// SPDX-License-Identifier: MIT
#include "shell/shown_frame.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "headless_context.h"

namespace {

// Builds small ImGui frames without a renderer and asks a ShownFrame whether their draw data
// matches the picture it last recorded. record() sets what later frames are compared with, and
// unchanged() only compares. The tests vary the text, the background and a texture's status in
// turn, each against a recorded frame.
class ShownFrameTest : public ::testing::Test {
protected:
    void SetUp() override { create_headless_context(ImVec2(980, 660)); }
    void TearDown() override { ImGui::DestroyContext(); }

    // Builds one frame showing text. The renderer is played by marking every texture the
    // previous frames asked for as made.
    const ImDrawData& frame(const std::string& text) {
        textures_made();
        ImGui::GetIO().DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("page");
        ImGui::TextUnformatted(text.c_str());
        ImGui::End();
        ImGui::Render();
        // This is ImGui's own draw data, which the next frame() overwrites, so it must be used
        // before then.
        return *ImGui::GetDrawData();
    }
    static void textures_made() {
        for (ImTextureData* texture : ImGui::GetPlatformIO().Textures) {
            if (texture->Status == ImTextureStatus_OK) continue;
            // Nothing is drawn with the id; it only has to differ from 0, ImGui's invalid id.
            texture->SetTexID(static_cast<ImTextureID>(1));
            texture->SetStatus(ImTextureStatus_OK);
        }
    }

    zephr::ShownFrame shown;
};

TEST_F(ShownFrameTest, OnlyTheSamePictureCountsAsUnchanged) {
    const ImU32 white = IM_COL32(255, 255, 255, 255);
    EXPECT_FALSE(shown.unchanged(frame("Ready"), white)) << "nothing has been shown yet";
    frame("Ready");  // a window settles its size over its first frames
    shown.record(frame("Ready"), white);
    EXPECT_TRUE(shown.unchanged(frame("Ready"), white));
    EXPECT_TRUE(shown.unchanged(frame("Ready"), white)) << "asking does not change what is shown";
    EXPECT_FALSE(shown.unchanged(frame("Readz"), white)) << "one letter differs";
    EXPECT_FALSE(shown.unchanged(frame("Ready"), IM_COL32(20, 20, 20, 255))) << "another background";
    // The refused frames were not recorded, so the first picture still matches.
    EXPECT_TRUE(shown.unchanged(frame("Ready"), white));
}

TEST_F(ShownFrameTest, ATextureWaitingForTheRendererIsAChange) {
    const ImU32 white = IM_COL32(255, 255, 255, 255);
    frame("Ready");
    frame("Ready");
    shown.record(frame("Ready"), white);
    const ImDrawData& next = frame("Ready");
    // Set after the frame is built, since frame() begins by marking textures as made. The text and
    // background equal the recorded ones, which leaves the status as the only difference.
    ImGui::GetPlatformIO().Textures[0]->SetStatus(ImTextureStatus_WantUpdates);
    EXPECT_FALSE(shown.unchanged(next, white));
}

}  // namespace
