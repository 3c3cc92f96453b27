// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary bytes as settings.ini, through the bindings' reading.
//  - Every used entry reads as a key SDL has (or none) and at most one gamepad input (a
//    button SDL has, or a trigger); every unused entry stays empty.
//  - The table, written back into the same settings and read again, is the same table, and
//    every line that is not a binding line is still there, in its order.
// Built with QUORVEX_FUZZ by tools/fuzz_bindings.sh, not by the main build.
#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_scancode.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/binding_storage.h"
#include "profile/game_profile.h"
#include "settings/ini.h"

namespace {

bool valid(const zephr::ControlBinding& b) {
    if (b.key < 0 || b.key >= SDL_SCANCODE_COUNT) return false;
    const zephr::PadBinding& p = b.pad;
    if (p.button >= 0 && p.axis >= 0) return false;
    if (p.button < -1 || p.button >= SDL_GAMEPAD_BUTTON_COUNT) return false;
    return p.axis == -1 || p.axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER || p.axis == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const zephr::GameProfile& profile = zephr::game_profile();
    zephr::Ini settings{std::filesystem::path()};
    settings.load_text(std::string_view(reinterpret_cast<const char*>(data), size));
    const zephr::BindingTable table = zephr::load_bindings(settings, profile);

    const zephr::BindingTable defaults = zephr::default_bindings(profile);
    for (int p = 0; p < zephr::kMaxPlayers; ++p)
        for (int a = 0; a < zephr::kMaxActions; ++a) {
            const bool used = p < zephr::used_players(profile) && a < zephr::used_actions(profile);
            if (!valid(table[p][a])) __builtin_trap();
            if (!used && !(table[p][a] == defaults[p][a])) __builtin_trap();
        }

    const std::vector<std::string> before = settings.lines;
    zephr::store_bindings(table, profile, settings);
    zephr::Ini again{std::filesystem::path()};
    again.load_text(settings.text());
    if (!(zephr::load_bindings(again, profile) == table)) __builtin_trap();

    // The lines of the input survive in order; only key lines may have been rewritten.
    size_t at = 0;
    for (const std::string& line : before) {
        if (line.find('=') != std::string::npos) continue;
        while (at < settings.lines.size() && settings.lines[at] != line) ++at;
        if (at == settings.lines.size()) __builtin_trap();
        ++at;
    }
    return 0;
}
