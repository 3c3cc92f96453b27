// SPDX-License-Identifier: MIT
#include "shell/in_view.h"

#include <algorithm>

namespace zephr {

float scroll_to_show(float item_top, float item_bottom, float view_top, float view_bottom,
                     float margin, float scroll, float max_scroll) {
    const float room_top = view_top + margin, room_bottom = view_bottom - margin;
    float target = scroll;
    if (item_top < room_top || item_bottom - item_top > room_bottom - room_top)
        target = scroll - (room_top - item_top);
    else if (item_bottom > room_bottom)
        target = scroll + (item_bottom - room_bottom);
    // Up to an item near the page's top (its first, say): the page from its top, title and
    // all, when the item fits in the view that way.
    if (target < scroll && item_bottom - view_top + scroll <= room_bottom - view_top) target = 0;
    return std::clamp(target, 0.0f, std::max(max_scroll, 0.0f));
}

PopupPlace place_popup(float field_top, float field_bottom, float wanted, float gap,
                       float window_top, float window_bottom, float margin) {
    const float lowest = window_bottom - margin, highest = window_top + margin;
    if (field_bottom + gap + wanted <= lowest) return {field_bottom + gap, wanted};
    if (field_top - gap - wanted >= highest) return {field_top - gap - wanted, wanted};
    // Neither side has the room: as much of the window as there is, the list scrolling.
    const float height = std::max(std::min(wanted, lowest - highest), 0.0f);
    const float top = std::clamp(field_bottom + gap, highest, std::max(lowest - height, highest));
    return {top, height};
}

}  // namespace zephr
