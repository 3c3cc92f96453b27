// SPDX-License-Identifier: MIT
#include "shell/shown_frame.h"

#include <cstring>

namespace zephr {
namespace {

void append(std::vector<unsigned char>& out, const void* data, size_t size) {
    const size_t at = out.size();
    out.resize(at + size);
    if (size) std::memcpy(out.data() + at, data, size);
}

// Everything the renderer reads from a frame: its geometry, its commands (clip rectangles,
// textures, ranges) and where and how large it is drawn.
void flatten(const ImDrawData& draw_data, ImU32 clear, std::vector<unsigned char>& out) {
    out.clear();
    append(out, &clear, sizeof clear);
    append(out, &draw_data.DisplayPos, sizeof draw_data.DisplayPos);
    append(out, &draw_data.DisplaySize, sizeof draw_data.DisplaySize);
    append(out, &draw_data.FramebufferScale, sizeof draw_data.FramebufferScale);
    for (const ImDrawList* list : draw_data.CmdLists) {
        const int counts[3] = {list->CmdBuffer.Size, list->VtxBuffer.Size, list->IdxBuffer.Size};
        append(out, counts, sizeof counts);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            append(out, &cmd.ClipRect, sizeof cmd.ClipRect);
            const ImTextureID texture = cmd.GetTexID();
            append(out, &texture, sizeof texture);
            const unsigned int ranges[3] = {cmd.VtxOffset, cmd.IdxOffset, cmd.ElemCount};
            append(out, ranges, sizeof ranges);
            const bool callback = cmd.UserCallback != nullptr;
            append(out, &callback, sizeof callback);
        }
        append(out, list->VtxBuffer.Data, sizeof(ImDrawVert) * list->VtxBuffer.Size);
        append(out, list->IdxBuffer.Data, sizeof(ImDrawIdx) * list->IdxBuffer.Size);
    }
}

bool textures_settled(const ImDrawData& draw_data) {
    if (!draw_data.Textures) return true;
    for (const ImTextureData* texture : *draw_data.Textures)
        if (texture->Status != ImTextureStatus_OK) return false;
    return true;
}

bool has_callbacks(const ImDrawData& draw_data) {
    for (const ImDrawList* list : draw_data.CmdLists)
        for (const ImDrawCmd& cmd : list->CmdBuffer)
            if (cmd.UserCallback) return true;
    return false;
}

}  // namespace

bool ShownFrame::unchanged(const ImDrawData& draw_data, ImU32 clear) {
    // A callback may draw anything: such a frame always counts as changed.
    if (!valid || !textures_settled(draw_data) || has_callbacks(draw_data)) return false;
    flatten(draw_data, clear, scratch);
    return scratch.size() == shown.size() && std::memcmp(scratch.data(), shown.data(), shown.size()) == 0;
}

void ShownFrame::record(const ImDrawData& draw_data, ImU32 clear) {
    flatten(draw_data, clear, shown);
    // Grown here, on a frame that is drawn anyway, so that comparing at rest never allocates.
    if (scratch.capacity() < shown.capacity()) scratch.reserve(shown.capacity());
    valid = true;
}

}  // namespace zephr
