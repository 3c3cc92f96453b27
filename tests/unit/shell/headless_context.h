// SPDX-License-Identifier: MIT
// A Dear ImGui context without a window or renderer, for tests of what the interface builds:
// the launcher's fonts are loaded and textures are taken as the renderer's business.
#pragma once

#include <imgui.h>

#include "shell/look.h"

inline void create_headless_context(ImVec2 display_size) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = display_size;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    zephr::load_fonts();
}
