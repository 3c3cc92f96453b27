#include "shell/app.h"
#include "shell/look.h"

namespace zephr {

void draw_features_page(App&, float) {
    draw_text("Features", kSemibold, theme_colors()[kText], 28);
}

}  // namespace zephr
