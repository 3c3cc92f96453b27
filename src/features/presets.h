// Presets of the optional features and their values in settings.ini.
#pragma once

namespace zephr {

class Ini;

// First run: when launcher.ini has no preset_chosen yet, store "enhanced" as the preset unless
// settings.ini already names one, then mark the choice as made. Saves each file it changes.
void settle_first_run_preset(Ini& launcher_settings, Ini& game_settings);

}  // namespace zephr
