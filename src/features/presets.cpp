#include "features/presets.h"

#include "settings/ini.h"

namespace zephr {

void settle_first_run_preset(Ini& launcher_settings, Ini& game_settings) {
    if (!launcher_settings.get("launcher", "preset_chosen").empty()) return;
    if (game_settings.get("features", "preset").empty()) {
        game_settings.set("features", "preset", "enhanced");
        game_settings.save();
    }
    launcher_settings.set("launcher", "preset_chosen", "1");
    launcher_settings.save();
}

}  // namespace zephr
