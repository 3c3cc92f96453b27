#include "shell/app.h"
#include "shell/look.h"

namespace zephr {

void draw_controllers_page(App&, float) {
    draw_text("Controllers", kSemibold, theme_colors()[kText], 28);
}

}  // namespace zephr
