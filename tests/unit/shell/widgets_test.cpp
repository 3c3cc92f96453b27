// SPDX-License-Identifier: MIT
// The widgets in a headless ImGui context: the room each takes at scale 2 and what a click does.
#include <gtest/gtest.h>

#include <functional>

#include "headless_context.h"
#include "shell/frame_pacing.h"
#include "shell/look.h"
#include "shell/question.h"
#include "shell/widgets.h"

namespace {

using zephr::operator""_u;

class Widgets : public ::testing::Test {
protected:
    void SetUp() override {
        create_headless_context(ImVec2(1200, 900));
        ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
        zephr::apply_style(2);
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // One frame with the widgets drawn by `draw` in a full-screen window at (0, 0).
    void frame(const std::function<void()>& draw) {
        ImGui::GetIO().DeltaTime = 1.0f / 60;
        zephr::begin_ui_frame(1.0f / 60);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("##test", nullptr, ImGuiWindowFlags_NoDecoration);
        draw();
        ImGui::End();
        ImGui::Render();
    }
    // Moves the mouse to p, presses and releases it; true when `draw` reported true on any frame.
    bool click(ImVec2 p, const std::function<bool()>& draw) {
        bool result = false;
        auto step = [&] { frame([&] { result |= draw(); }); };
        ImGui::GetIO().AddMousePosEvent(p.x, p.y);
        step();
        step();  // the window under the mouse is known from the frame after it appeared
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        step();
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        step();
        step();
        return result;
    }
};

TEST_F(Widgets, EachTakesItsHeightInWholePixelsAtScaleTwo) {
    char text[32] = "";
    int32_t index = 0;
    const std::vector<std::string> choices = {"One", "Two"};
    struct Case {
        const char* name;
        std::function<void()> draw;
        float height;
    } cases[] = {
        {"button", [] { zephr::button("Go", zephr::kButtonPrimary, true, 0_u, 36_u); }, 72},
        {"big button", [] { zephr::button("Play", zephr::kButtonPrimary, true, 200_u, 48_u); }, 96},
        {"toggle", [] { zephr::toggle_switch("##t", false); }, 48},
        {"search", [&] { zephr::search_field("##s", text, sizeof text, "Search", 400_u); }, 72},
        {"nav", [] { zephr::nav_button("Game", true, true, 180_u); }, 72},
        {"row", [] { zephr::list_row("Row", false, 300_u); }, 68},
        {"binding", [] { zephr::binding_button("Space", false, 120_u, nullptr); }, 68},
        {"choice", [&] { zephr::choice_list("##c", choices, index, 200_u); }, 72},
        {"divider", [] { zephr::divider(300_u); }, 2},
    };
    for (const auto& c : cases) {
        float before = 0, after = 0;
        frame([&] {
            before = ImGui::GetCursorPosY();
            c.draw();
            after = ImGui::GetCursorPosY();
        });
        EXPECT_EQ(after - before, c.height) << c.name;
    }
}

TEST_F(Widgets, AClickActivatesAnEnabledButtonOnly) {
    EXPECT_TRUE(click(ImVec2(20, 20), [] {
        return zephr::button("Go", zephr::kButtonSecondary, true, 100_u, 36_u);
    }));
    EXPECT_FALSE(click(ImVec2(20, 20), [] {
        return zephr::button("Stop", zephr::kButtonSecondary, false, 100_u, 36_u);
    }));
    EXPECT_TRUE(click(ImVec2(20, 20), [] { return zephr::toggle_switch("##t", false); }));
}

TEST_F(Widgets, TheClearButtonEmptiesTheSearchInOneClick) {
    char text[32] = "a";
    // The clear button is the last px(34) of the field, 200 units or 400 pixels wide.
    EXPECT_TRUE(click(ImVec2(400 - 30, 36), [&] {
        return zephr::search_field("##s", text, sizeof text, "Search", 200_u);
    }));
    EXPECT_STREQ(text, "");
}

TEST_F(Widgets, AChoiceIsPickedFromTheOpenedList) {
    const std::vector<std::string> choices = {"One", "Two", "Three"};
    int32_t index = 0;
    auto draw = [&] { return zephr::choice_list("##c", choices, index, 200_u); };
    EXPECT_FALSE(click(ImVec2(40, 36), draw));  // opens the list
    EXPECT_EQ(index, 0);
    // The list starts px(6) below the 72-pixel field, inside a px(6) margin; rows are 68 high.
    EXPECT_TRUE(click(ImVec2(60, 72 + 12 + 12 + 68 + 34), draw));
    EXPECT_EQ(index, 1);
    bool open = true;
    frame([&] {
        draw();
        open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
    });
    EXPECT_FALSE(open);
}

TEST_F(Widgets, TheFocusRequestGoesToTheNextFocusableWidget) {
    frame([] {});
    ImGuiID wanted = 0;
    frame([&] {
        zephr::focus_next_item();
        zephr::nav_button("Not focusable", false, false, 180_u);
        zephr::button("Focusable", zephr::kButtonPrimary, true, 100_u, 36_u);
        wanted = ImGui::GetItemID();
        zephr::button("Later", zephr::kButtonPrimary, true, 100_u, 36_u);
    });
    EXPECT_EQ(GImGui->NavId, wanted);
    EXPECT_TRUE(zephr::nav_cursor_visible());
}

}  // namespace

// Escape and the gamepad's east button take the safe answer, as the No button does; nothing
// pressed leaves the question open and unanswered.
TEST_F(Widgets, TheCancellingKeysAnswerNoAndCloseTheQuestion) {
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_HasGamepad;
    const struct {
        const char* name;
        ImGuiKey key;  // ImGuiKey_None: nothing pressed
        zephr::Answer answer;
    } cases[] = {
        {"Escape", ImGuiKey_Escape, zephr::Answer::No},
        {"east button", ImGuiKey_GamepadFaceRight, zephr::Answer::No},
        {"nothing", ImGuiKey_None, zephr::Answer::None},  // last: it leaves the question open
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zephr::Answer answer = zephr::Answer::None;
        bool open = false;
        auto step = [&](bool ask) {
            frame([&] {
                if (ask) zephr::open_question("##q");
                const zephr::Answer a = zephr::question("##q", "Reset?", "Reset", "Cancel");
                if (a != zephr::Answer::None) answer = a;
                open = ImGui::IsPopupOpen("##q");
            });
        };
        step(true);
        step(false);
        ASSERT_TRUE(open);
        if (c.key != ImGuiKey_None) ImGui::GetIO().AddKeyEvent(c.key, true);
        step(false);
        if (c.key != ImGuiKey_None) ImGui::GetIO().AddKeyEvent(c.key, false);
        step(false);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(open, c.answer == zephr::Answer::None);
    }
}
