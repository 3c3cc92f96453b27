// SPDX-License-Identifier: MIT
// Hands a frame's draw data to the SDL renderer. Under software rendering a frame costs the
// pixels it shades and, nearly as much, the draw calls it makes (each one about a tenth of a
// millisecond). Dear ImGui draws every fill through the font texture's white pixel, blended,
// and most of the launcher's pixels are such fills: the sidebar, the cards, the rows. A fill
// that is opaque and that nothing drawn before it overlaps can be drawn first instead, with
// the fills like it, in one draw call without texture or blending, at about a quarter of the
// cost per pixel. The picture stays the same: the white texel multiplies by one, an opaque
// source replaces what is under it, and what it was moved in front of does not touch it.
#pragma once

#include <SDL3/SDL_render.h>
#include <imgui.h>

#include <vector>

namespace zephr {

enum class TriangleKind : unsigned char {
    kTextured,  // samples the texture (text, or anything that is not the white pixel)
    kPlain,     // the white pixel only, some corner not opaque: a colour, blended
    kOpaque,    // the white pixel only, every corner opaque: a colour that replaces
};

// A run of consecutive triangles of one kind: indices [first, first + count) of the command.
struct TriangleRun {
    unsigned first = 0;
    unsigned count = 0;
    TriangleKind kind = TriangleKind::kTextured;
    ImVec4 bounds;          // of its corners: min x, min y, max x, max y
    bool early = false;     // drawn before everything else
};

// Splits `count` indices (whole triangles) into runs of one kind, in drawing order, each with
// the bounds of its corners. `white_uv` is the texture's white pixel. Replaces what `runs`
// held; keeps its capacity.
void split_triangles(const ImDrawVert* vertices, const ImDrawIdx* indices, unsigned count,
                     ImVec2 white_uv, std::vector<TriangleRun>& runs);

// Whether the opaque run can be drawn before everything else with the same pixels: it lies
// within its clip rectangle, and no run drawn before it (its bounds in `drawn_before`)
// comes within a pixel of it.
bool may_draw_early(const TriangleRun& run, const ImVec4& clip, const std::vector<ImVec4>& drawn_before);

// Draws `draw_data` as the SDL renderer backend of Dear ImGui would (textures brought up to
// date first, one clip rectangle per command), with the opaque fills that may go first drawn
// first, as above. Owns its scratch buffers: after the first frames it allocates nothing.
class FrameRenderer {
public:
    void render(ImDrawData& draw_data, SDL_Renderer* renderer);

private:
    struct CommandPlan {
        unsigned first_run = 0;
        unsigned run_count = 0;
        bool skip = false;  // clipped away entirely
        SDL_Rect clip{};
    };
    void plan(const ImDrawData& draw_data, ImVec2 clip_scale, float fb_width, float fb_height);

    std::vector<SDL_FColor> colors;      // every list's vertex colours, one list after another
    std::vector<TriangleRun> runs;       // every command's, one after another
    std::vector<TriangleRun> scratch;    // one command's
    std::vector<CommandPlan> commands;   // every command of every list, in order
    std::vector<ImVec4> drawn_before;
    std::vector<ImDrawIdx> early_indices;
    bool any_early = false;
};

}  // namespace zephr
