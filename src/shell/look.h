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
// A card's distance below its heading, and the next heading's below the card.
constexpr Units kCardTopGap = 10_u;
constexpr Units kCardBottomGap = 24_u;

// The page area right of the sidebar: its inner margins (the top one is also the room left
// under the page) and the widest the page's column gets.
constexpr Units kPageMarginX = 44_u;
constexpr Units kPageMarginY = 40_u;
constexpr Units kPageColumnWidth = 720_u;

// The sidebar: where its title, subtitle and footer line sit, and its entries.
constexpr Units kSidebarTextLeft = 24_u;
constexpr Units kSidebarTitleTop = 28_u;
constexpr Units kSidebarSubtitleTop = 50_u;
constexpr Units kSidebarFooterRise = 36_u;  // the footer line's top above the window's bottom
constexpr Units kSidebarEntryLeft = 20_u;
constexpr Units kSidebarEntriesTop = 100_u;
constexpr Units kSidebarEntryPitch = 38_u;
constexpr Units kSidebarEntryWidth = 180_u;
// What the focus keeps between itself and the page's edges when it moves (a row's worth),
// and how far the right stick scrolls the page in a second when pushed all the way.
constexpr Units kFocusViewMargin = 48_u;
constexpr Units kStickScrollPerSecond = 1100_u;

// The widgets' shared shapes: the height of a control (a sidebar entry, a search field, a
// choice list) and its corners, a list row's corners, the inset of a control's label (the
// compact one in list rows and binding buttons), the room a button leaves around its label,
// a switch, a binding button, the focus ring, and the lines of the check and cross marks
// (and the search lens's handle) and of the chevron (and the lens).
constexpr Units kControlHeight = 36_u;
constexpr Units kControlRounding = 10_u;
constexpr Units kListRowRounding = 8_u;
constexpr Units kControlTextInset = 14_u;
constexpr Units kCompactTextInset = 12_u;
constexpr Units kButtonTextRoom = 40_u;
constexpr Units kSwitchWidth = 42_u;
constexpr Units kSwitchHeight = 24_u;
constexpr Units kBindingButtonHeight = 34_u;
constexpr Units kFocusRingWidth = 2.5_u;
constexpr Units kFocusRingGap = 3_u;  // outside the item, for a ring that is not inset
constexpr Units kMarkLine = 1.8_u;
constexpr Units kThinLine = 1.6_u;
// The search field's room for its lens on the left and its clear button on the right.
constexpr Units kSearchIconRoom = 34_u;
// A choice list's open list: the most it is high, and its inner margin.
constexpr Units kChoiceListMaxHeight = 320_u;
constexpr Units kChoiceListPadding = 6_u;

// The launcher's own file chooser: the most it is wide and high, the least it leaves of the
// window around it, its inner margin and corners, and the room under its list for buttons.
constexpr Units kChooserMaxWidth = 640_u;
constexpr Units kChooserMaxHeight = 520_u;
constexpr Units kChooserWindowMargin = 48_u;
constexpr Units kChooserPadding = 18_u;
constexpr Units kChooserRounding = 14_u;
constexpr Units kChooserButtonRoom = 48_u;
// Between two buttons side by side in a popup.
constexpr Units kPopupButtonGap = 10_u;

// The Game page's check or cross for the set: its centre left of and below the card's
// top-left corner, in the page's margin.
constexpr Units kStatusMarkLeft = 14_u;
constexpr Units kStatusMarkDown = 24_u;

// The Controllers page's binding rows: a binding button's width and the step from the key
// column to the gamepad column.
constexpr Units kBindingButtonWidth = 170_u;
constexpr Units kBindingColumnStep = 180_u;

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
