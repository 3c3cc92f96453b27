// SPDX-License-Identifier: MIT
// Keeping what the user works with inside the window: the focused item inside the page's
// view with a margin, a popup list inside the window. Plain arithmetic on one axis, in pixels.
#pragma once

namespace zephr {

// The scroll at which the item [item_top, item_bottom) lies inside the view
// [view_top + margin, view_bottom - margin). Positions are on screen as drawn at `scroll`;
// the result is kept within 0 .. max_scroll. An item taller than the room shows its top. A
// move up to an item that fits in the room with the page shown from its top gives 0, so what
// is above the page's first items (its title) comes back into view.
float scroll_to_show(float item_top, float item_bottom, float view_top, float view_bottom,
                     float margin, float scroll, float max_scroll);

// Where a popup list opens beside its field: its top and its height. `wanted` is the list's
// whole height; it opens below the field after `gap` when it fits between the field and the
// window's bottom less `margin`, else above it, else as high as the window allows at the
// window's top, where it scrolls inside itself.
struct PopupPlace {
    float top = 0;
    float height = 0;
};
PopupPlace place_popup(float field_top, float field_bottom, float wanted, float gap,
                       float window_top, float window_bottom, float margin);

}  // namespace zephr
