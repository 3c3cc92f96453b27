// SPDX-License-Identifier: MIT
// The launcher's own look: light and dark themes, the two Inter faces, the interface scale
// and the small helpers every widget and page draws with. Interface-thread only.
#pragma once

#include <imgui.h>

#include <cstdint>

namespace zephr {

// Theme colour roles, numbered as in the theme table.
enum ThemeColor : int {
    kBackground = 0, kSidebar, kCard, kText, kSecondaryText, kFaintText, kDivider, kControl,
    kControlHovered, kControlStrong, kPrimary, kPrimaryHovered, kOnPrimary, kAccent,
    kAccentWash, kError, kSuccess, kOverlay, kThemeColorCount
};

struct ThemeColors {
    ImU32 c[kThemeColorCount];
    ImU32 operator[](int i) const { return c[i]; }
};

enum Face : int { kRegular = 0, kSemibold = 1 };

// A length in interface units, the launcher's one convention for what a layout says (a
// button 36 high, a gap of 24): the widgets, the layout helpers and the pages take lengths as
// Units, and px() alone turns them into pixels at the display's scale. Nothing becomes Units
// by itself, so a pixel length (a px() result, a rectangle's width) handed to a widget does
// not compile instead of being scaled a second time. Write constants as 36_u.
struct Units {
    float v = 0;
    constexpr Units() = default;
    constexpr explicit Units(float value) : v(value) {}
};
constexpr Units operator""_u(unsigned long long v) { return Units(static_cast<float>(v)); }
constexpr Units operator""_u(long double v) { return Units(static_cast<float>(v)); }
constexpr Units operator+(Units a, Units b) { return Units(a.v + b.v); }
constexpr Units operator-(Units a, Units b) { return Units(a.v - b.v); }
constexpr Units operator*(Units a, float f) { return Units(a.v * f); }
constexpr Units operator*(float f, Units a) { return Units(f * a.v); }
constexpr Units operator/(Units a, float f) { return Units(a.v / f); }
constexpr bool operator==(Units a, Units b) { return a.v == b.v; }
constexpr bool operator!=(Units a, Units b) { return a.v != b.v; }
constexpr bool operator<(Units a, Units b) { return a.v < b.v; }
constexpr bool operator>(Units a, Units b) { return a.v > b.v; }
constexpr bool operator<=(Units a, Units b) { return a.v <= b.v; }
constexpr bool operator>=(Units a, Units b) { return a.v >= b.v; }

// Interface units to whole pixels: v x scale, halves rounded away from zero. The float form
// is for ImGui's own calls, which take pixels.
float px(float v);
inline float px(Units u) { return px(u.v); }
// A pixel length (a window's or a region's) in units, which px() turns back into it exactly.
Units units_of_px(float pixels);
float ui_scale();

// The lengths several pages and panels share: the sidebar beside every page, the corners of a
// card, and a row inside a card (its text inset and padding, the gap over its description and
// the room between the text and the control), which the Features page also measures ahead.
constexpr Units kSidebarWidth = 220_u;
constexpr Units kCardRounding = 14_u;
constexpr Units kRowInset = 18_u;
constexpr Units kRowPadding = 14_u;
constexpr Units kRowDescriptionGap = 3_u;
constexpr Units kRowControlGap = 24_u;

void set_dark_theme(bool dark);
bool dark_theme();
const ThemeColors& theme_colors();

// Stores the scale and rebuilds ImGui's style from the current theme.
void apply_style(float scale);
// Builds the regular and semibold faces from the embedded TrueType data.
void load_fonts();
ImFont* face_font(int face);

// One text at the cursor, `size` the face's size before scaling; wraps at cursor x + wrap
// when wrap > 0.
void draw_text(const char* text, int face, ImU32 colour, float size, Units wrap = Units());
// An empty item h high.
void gap(Units h);

// Eases towards target and asks for frames while it moves; the first use jumps.
float animate(ImGuiID key, float target, float speed);
// Puts an animation value at v without easing (a popup that starts to open, say).
void set_animation(ImGuiID key, float v);
// The arithmetic of one animation step, apart from the state map.
float animate_step(float state, float target, float speed, float dt, bool* settled);
// Ease-out: 0 before 0, 1 after 1, else 1 - (1 - t)^3.
float ease_out(float t);
// Mixes a towards b by t (0..1), channel by channel, alpha included.
ImU32 mix_colors(ImU32 a, ImU32 b, float t);
// Multiplies a colour's alpha by f (rounded to 8 bits).
ImU32 with_alpha(ImU32 colour, float f);

void focus_last_item();
void focus_next_item();
void show_nav_cursor(bool visible);
bool nav_cursor_visible();
// The navigation cursor shows and the last navigation input came from a gamepad.
bool gamepad_navigating();
// The last item has the navigation focus with its cursor shown, the gamepad drives the
// navigation, and the gamepad's `key` went down this frame.
bool focused_item_pad_pressed(ImGuiKey key);

}  // namespace zephr
