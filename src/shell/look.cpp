// SPDX-License-Identifier: MIT
#include "shell/look.h"

#include <imgui_internal.h>

#include <cmath>
#include <unordered_map>

#include "shell/embedded_fonts.h"
#include "shell/frame_pacing.h"

namespace zephr {
namespace {

// Turns a theme table and a scale into ImGui's style, and gives drawing code its fonts, pixel
// lengths, colour arithmetic, animations and focus control. The scale, the theme flag, the two
// faces and the animation values are plain shared variables without locks. set_dark_theme only
// flips the flag that theme_colors reads, so apply_style must follow before ImGui's own colours
// change. face_font gives null until load_fonts has run.
constexpr ImU32 rgba(uint32_t v) {  // #RRGGBBAA to ImGui's packed colour
    return IM_COL32((v >> 24) & 0xff, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
}

// Entries follow the order of ThemeColor, which indexes them. A missing entry would shift the
// later roles and leave the last one zero, a fully transparent black.
constexpr ThemeColors kDark = {{
    rgba(0x121214ff), rgba(0x1a1a1dff), rgba(0x1c1c1fff), rgba(0xf5f5f7ff), rgba(0xa1a1a6ff),
    rgba(0x636366ff), rgba(0x2c2c30ff), rgba(0x26262aff), rgba(0x303035ff), rgba(0x3a3a40ff),
    rgba(0xf5f5f7ff), rgba(0xffffffff), rgba(0x121214ff), rgba(0xff4f9aff), rgba(0xff4f9a28),
    rgba(0xff453aff), rgba(0x30d158ff), rgba(0x00000080),
}};
constexpr ThemeColors kLight = {{
    rgba(0xffffffff), rgba(0xf5f5f7ff), rgba(0xf5f5f7ff), rgba(0x1d1d1fff), rgba(0x6e6e73ff),
    rgba(0xaeaeb2ff), rgba(0xe5e5eaff), rgba(0xededf0ff), rgba(0xe3e3e8ff), rgba(0xd6d6dcff),
    rgba(0x1d1d1fff), rgba(0x3a3a3cff), rgba(0xffffffff), rgba(0xe0287dff), rgba(0xe0287d24),
    rgba(0xd70015ff), rgba(0x248a3dff), rgba(0x00000048),
}};

float interface_scale = 1.0f;
bool dark = false;
ImFont* faces[2] = {nullptr, nullptr};
// The last value of each animation by key; an absent key is what makes the first use jump.
std::unordered_map<ImGuiID, float> animation_states;

ImVec4 vec(ImU32 c) { return ImGui::ColorConvertU32ToFloat4(c); }

}  // namespace

float px(float v) { return std::round(v * interface_scale); }
Units units_of_px(float pixels) { return Units(pixels / interface_scale); }
float ui_scale() { return interface_scale; }

void set_dark_theme(bool on) { dark = on; }
bool dark_theme() { return dark; }
const ThemeColors& theme_colors() { return dark ? kDark : kLight; }

void apply_style(float scale) {
    interface_scale = scale;
    const ThemeColors& t = theme_colors();
    // Starts from a fresh style because ScaleAllSizes multiplies what it finds: applying scale 2
    // twice to the live style would give four times the size.
    ImGuiStyle style;  // the library's defaults, with its dark colours
    ImGui::StyleColorsDark(&style);
    style.WindowPadding = ImVec2(0, 0);
    style.WindowRounding = 0;
    style.WindowBorderSize = 0;
    style.ChildBorderSize = 0;
    style.PopupRounding = 12;
    style.PopupBorderSize = 1;
    style.FramePadding = ImVec2(0, 0);
    style.FrameRounding = 10;
    style.ItemSpacing = ImVec2(0, 0);
    style.ItemInnerSpacing = ImVec2(0, 0);
    style.ScrollbarSize = 10;
    style.ScrollbarRounding = 5;
    // This ImGui version has no scrollbar inner margin setting; its fixed margin stands in.
    style.GrabMinSize = 32;
    // Scales the unscaled sizes above, rounding down where px() rounds to nearest: 10 at 1.25
    // becomes 12 here and 13 there. The font fields below are outside its reach, so the scale goes
    // in separately.
    style.ScaleAllSizes(scale);
    style.FontSizeBase = 14;
    style.FontScaleDpi = scale;

    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = vec(t[kText]);
    c[ImGuiCol_WindowBg] = vec(t[kBackground]);
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_PopupBg] = vec(dark ? rgba(0x242428ff) : rgba(0xffffffff));
    c[ImGuiCol_Border] = vec(t[kDivider]);
    c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_ScrollbarGrab] = vec(with_alpha(t[kFaintText], 0.55f));
    c[ImGuiCol_ScrollbarGrabHovered] = vec(t[kFaintText]);
    c[ImGuiCol_ScrollbarGrabActive] = vec(t[kSecondaryText]);
    c[ImGuiCol_NavCursor] = vec(t[kAccent]);
    c[ImGuiCol_ModalWindowDimBg] = vec(t[kOverlay]);
    c[ImGuiCol_TextSelectedBg] = vec(t[kAccentWash]);
    // Replaces the whole live style, so no style colour or variable may be pushed across this
    // call: its pop would bring back an old value.
    ImGui::GetStyle() = style;
}

void load_fonts() {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // Frees the fonts already in the atlas, so an ImFont pointer kept from before is invalid;
    // faces is refilled below.
    atlas->Clear();
    const char* names[2] = {"font_regular", "font_semibold"};
    for (int i = 0; i < 2; ++i) {
        size_t size = 0;
        const unsigned char* data = embedded_font(names[i], &size);
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;  // the bytes live in the program image
        config.OversampleH = 2;
        config.OversampleV = 2;
        faces[i] = atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(data),
                                               static_cast<int>(size), 14.0f, &config);
    }
}

ImFont* face_font(int face) { return faces[face == kSemibold ? 1 : 0]; }

// Pass size unscaled: ImGui multiplies it by FontScaleDpi, so a px() result would be scaled twice.
// The text is drawn literally, with % signs left alone.
void draw_text(const char* text, int face, ImU32 colour, float size, Units wrap) {
    ImGui::PushFont(face_font(face), size);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    const bool wraps = wrap > 0_u;
    if (wraps) ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + px(wrap));
    ImGui::TextUnformatted(text);
    if (wraps) ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

void gap(Units h) { ImGui::Dummy(ImVec2(0, px(h))); }

float animate_step(float state, float target, float speed, float dt, bool* settled) {
    // Exponential easing, so two half-length steps land where one full step does, whatever the
    // frame rate. From 0 to 1 at speed 10, a step of 0.1 s gives about 0.63.
    float v = state + (target - state) * (1.0f - std::exp(-speed * dt));
    *settled = std::fabs(target - v) < 0.002f;
    // The curve alone only approaches the target, so the last 0.002 is snapped. That distance is
    // absolute and suits values around 0 to 1.
    return *settled ? target : v;
}

float animate(ImGuiID key, float target, float speed) {
    auto [it, inserted] = animation_states.try_emplace(key, target);
    if (inserted) return target;
    bool settled = false;
    // Each call advances the value by a frame's time, so a key used twice in one frame moves twice
    // as fast.
    it->second = animate_step(it->second, target, speed, frame_time(), &settled);
    if (!settled) keep_drawing();
    return it->second;
}

// Creates the entry if needed, so the next animate eases from v instead of jumping to its target.
void set_animation(ImGuiID key, float v) { animation_states[key] = v; }

float ease_out(float t) {
    if (t < 0) return 0;
    if (t > 1) return 1;
    float u = 1 - t;
    return 1 - u * u * u;
}

ImU32 mix_colors(ImU32 a, ImU32 b, float t) {
    ImU32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float ca = static_cast<float>((a >> shift) & 0xff);
        float cb = static_cast<float>((b >> shift) & 0xff);
        ImU32 c = static_cast<ImU32>(std::lround(ca + (cb - ca) * t));
        // The mask wraps rather than clamps, so t must stay within 0 to 1: a channel of 300 would
        // become 44.
        out |= (c & 0xff) << shift;
    }
    return out;
}

ImU32 with_alpha(ImU32 colour, float f) {
    float a = static_cast<float>((colour >> IM_COL32_A_SHIFT) & 0xff) * f;
    // Clamped before packing, so a factor above 1 stops at opaque; 255 at 0.55 gives 140.
    ImU32 alpha = static_cast<ImU32>(std::lround(std::fmin(std::fmax(a, 0.0f), 255.0f)));
    return (colour & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
}

void focus_last_item() {
    ImGuiContext& g = *GImGui;
    // Call right after submitting the item, within its window, as both are read from ImGui's
    // current state; the item needs a nonzero ID.
    ImGui::SetFocusID(g.LastItemData.ID, g.CurrentWindow);
    show_nav_cursor(true);
}

void focus_next_item() { set_focus_next_item(true); }
void show_nav_cursor(bool visible) { ImGui::SetNavCursorVisible(visible); }
bool nav_cursor_visible() { return GImGui->NavCursorVisible; }

bool gamepad_navigating() {
    return GImGui->NavCursorVisible && GImGui->NavInputSource == ImGuiInputSource_Gamepad;
}

bool focused_item_pad_pressed(ImGuiKey key) {
    const ImGuiContext& g = *GImGui;
    // The zero test matters because a plain text item has ID 0 and would match when nothing is
    // focused. Passing false keeps a held button from repeating.
    return g.NavId != 0 && g.NavId == ImGui::GetItemID() && g.NavCursorVisible &&
           (g.IO.ConfigFlags & ImGuiConfigFlags_NavEnableGamepad) && ImGui::IsKeyPressed(key, false);
}

}  // namespace zephr
