#include "shell/app.h"
#include "shell/look.h"

namespace zephr {

void draw_game_page(App&, float) {
    draw_text("Quorvex", kSemibold, theme_colors()[kText], 28);
}

}  // namespace zephr
