// SPDX-License-Identifier: MIT
// The navigation step with a text field being edited, in a headless ImGui context: the keys
// and buttons that move the focus between sidebar and page must leave it alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "headless_context.h"
#include "shell/app.h"
#include "shell/frame_pacing.h"
#include "shell/look.h"
#include "shell/sidebar.h"
#include "shell/widgets.h"

namespace {

using zephr::operator""_u;

// Runs an App on page 1 in a headless ImGui context and feeds it queued key and mouse events. Each
// frame calls the navigation step before it submits the search field, so what the step knows of
// the editing comes from earlier frames. One test clicks into the field and expects a list of keys
// to change nothing in the navigation; the other leaves the field alone and expects a page switch.
class EditingNavigation : public ::testing::Test {
protected:
    void SetUp() override {
        home = std::filesystem::temp_directory_path() / ("nav-editing-" + std::to_string(getpid()));
        std::filesystem::create_directories(home);
        setenv("QUORVEX_HOME", home.c_str(), 1);
        create_headless_context(ImVec2(980, 660));
        ImGuiIO& io = ImGui::GetIO();
        // ImGui takes gamepad navigation only with both this backend flag and the config flag
        // below.
        io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
        zephr::apply_style(1);
        app = std::make_unique<zephr::App>();
        app->attach_window(nullptr);
        // Page 1 has a neighbour on either side, so a wrong step to the left shows as 0 and one to
        // the right as 2.
        app->page = 1;
    }
    void TearDown() override {
        // The app goes first, while the ImGui context and the home directory it was made with
        // still exist.
        app.reset();
        ImGui::DestroyContext();
        unsetenv("QUORVEX_HOME");
        std::filesystem::remove_all(home);
    }

    // One frame: the navigation step, then a window holding a search field at its top.
    void frame() {
        ImGui::GetIO().DeltaTime = 1.0f / 60;
        zephr::begin_ui_frame(1.0f / 60);
        ImGui::NewFrame();
        zephr::navigation_step(*app);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("##root", nullptr, ImGuiWindowFlags_NoDecoration);
        zephr::search_field("##search", text, sizeof text, "Search", 400_u);
        ImGui::End();
        ImGui::Render();
    }
    // Press and release reach separate frames, and a third runs with the key up, so an effect that
    // comes a frame late still shows.
    void press(ImGuiKey key) {
        ImGui::GetIO().AddKeyEvent(key, true);
        frame();
        ImGui::GetIO().AddKeyEvent(key, false);
        frame();
        frame();
    }

    std::filesystem::path home;
    std::unique_ptr<zephr::App> app;
    char text[64] = "";
};

TEST_F(EditingNavigation, NoKeyOrButtonMovesTheFocusWhileTheFieldIsEdited) {
    ImGuiIO& io = ImGui::GetIO();
    frame();
    io.AddMousePosEvent(100, 18);  // on the field
    frame();
    frame();
    io.AddMouseButtonEvent(0, true);
    frame();
    io.AddMouseButtonEvent(0, false);
    frame();
    // Without editing under way the checks below would prove nothing, so the test stops here.
    ASSERT_TRUE(io.WantTextInput) << "the field did not start editing";

    // Escape comes last because it may end the editing, and the keys before it need the field
    // still edited.
    const ImGuiKey moves[] = {ImGuiKey_LeftArrow,   ImGuiKey_RightArrow, ImGuiKey_GamepadR1,
                              ImGuiKey_GamepadL1,   ImGuiKey_GamepadDpadLeft,
                              ImGuiKey_GamepadDpadRight, ImGuiKey_Escape};
    for (ImGuiKey key : moves) {
        SCOPED_TRACE(ImGui::GetKeyName(key));
        press(key);
        EXPECT_EQ(app->page, 1);
        EXPECT_FALSE(app->navigation.focus_sidebar_requested);
        EXPECT_FALSE(app->navigation.enter_page_requested);
        EXPECT_FALSE(app->navigation.scroll_page_to_top);
        EXPECT_EQ(app->navigation.left_press_nav_id, 0u);
        if (key != ImGuiKey_Escape) {
            EXPECT_TRUE(io.WantTextInput);  // still editing
        }
    }
}

TEST_F(EditingNavigation, TheShouldersSwitchPagesOnceTheFieldIsLeft) {
    frame();
    press(ImGuiKey_GamepadR1);
    EXPECT_EQ(app->page, 2);
    // Still set after the three frames of press(), none of which draws a sidebar.
    EXPECT_TRUE(app->navigation.focus_sidebar_requested);
}

}  // namespace
