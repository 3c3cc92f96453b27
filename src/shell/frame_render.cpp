// SPDX-License-Identifier: MIT
#include "shell/frame_render.h"

#include <imgui_impl_sdlrenderer3.h>

#include <algorithm>
#include <cstddef>

namespace zephr {
namespace {

// Draws a frame in two steps. plan walks the commands in drawing order, cuts them into runs of
// triangles of one kind and marks as early the opaque fills that nothing before them touches; a
// run that stays in place adds its bounds to drawn_before, against which later runs are tested.
// render then walks the same lists in the same order and finds the plans and colours, stored one
// after another, by counting along. The two walks must therefore step alike, past callbacks and
// skipped commands too.
bool is_white(const ImDrawVert& v, ImVec2 white_uv) {
    return v.uv.x == white_uv.x && v.uv.y == white_uv.y;
}

bool is_opaque(const ImDrawVert& v) {
    return (v.col & IM_COL32_A_MASK) == IM_COL32_A_MASK;
}

// All three corners have to sit on the white pixel: only then is the texture coordinate the same
// across the whole triangle. One corner elsewhere makes it textured, whatever its colours.
TriangleKind kind_of(const ImDrawVert& a, const ImDrawVert& b, const ImDrawVert& c, ImVec2 white_uv) {
    if (!is_white(a, white_uv) || !is_white(b, white_uv) || !is_white(c, white_uv))
        return TriangleKind::kTextured;
    return is_opaque(a) && is_opaque(b) && is_opaque(c) ? TriangleKind::kOpaque : TriangleKind::kPlain;
}

// The bounds must already hold a real point. Growing a zeroed rectangle would stretch it to the
// origin.
void grow(ImVec4& bounds, ImVec2 p) {
    bounds.x = std::min(bounds.x, p.x);
    bounds.y = std::min(bounds.y, p.y);
    bounds.z = std::max(bounds.z, p.x);
    bounds.w = std::max(bounds.w, p.y);
}

// Rectangles that do not meet give an inverted result: x from 0 to 10 and from 20 to 30 give x =
// 20, z = 10. plan reads that as an empty clip. Among the obstacles it can still hold back a run
// that spans the gap, which costs only an early draw.
ImVec4 intersection(const ImVec4& a, const ImVec4& b) {
    return ImVec4(std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w));
}

ImVec4 triangle_bounds(const ImDrawVert* vertices, const ImDrawIdx* corners) {
    const ImVec2 a = vertices[corners[0]].pos;
    ImVec4 bounds(a.x, a.y, a.x, a.y);
    grow(bounds, vertices[corners[1]].pos);
    grow(bounds, vertices[corners[2]].pos);
    return bounds;
}

// Converts ImGui's packed colours to SDL's float ones, as the backend does.
SDL_FColor to_float(ImU32 c) {
    return SDL_FColor{static_cast<float>((c >> IM_COL32_R_SHIFT) & 0xFF) / 255.0f,
                      static_cast<float>((c >> IM_COL32_G_SHIFT) & 0xFF) / 255.0f,
                      static_cast<float>((c >> IM_COL32_B_SHIFT) & 0xFF) / 255.0f,
                      static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f};
}

}  // namespace

// A run ends where the kind changes, so the order of the triangles is kept: opaque, opaque,
// textured, opaque gives runs of first 0, 6 and 9 with counts 6, 3 and 3.
void split_triangles(const ImDrawVert* vertices, const ImDrawIdx* indices, unsigned count,
                     ImVec2 white_uv, std::vector<TriangleRun>& runs) {
    runs.clear();
    // Indices left over after the last whole triangle are ignored.
    for (unsigned i = 0; i + 3 <= count; i += 3) {
        const ImDrawVert& a = vertices[indices[i]];
        const ImDrawVert& b = vertices[indices[i + 1]];
        const ImDrawVert& c = vertices[indices[i + 2]];
        const TriangleKind kind = kind_of(a, b, c, white_uv);
        if (runs.empty() || runs.back().kind != kind) {
            TriangleRun run;
            run.first = i;
            run.kind = kind;
            // Starts at a corner of the run's own first triangle, as grow needs.
            run.bounds = ImVec4(a.pos.x, a.pos.y, a.pos.x, a.pos.y);
            runs.push_back(run);
        }
        TriangleRun& run = runs.back();
        run.count += 3;
        grow(run.bounds, a.pos);
        grow(run.bounds, b.pos);
        grow(run.bounds, c.pos);
    }
}

// Compares bounding boxes, not the triangles themselves, so it may refuse a run that could have
// moved.
bool may_draw_early(const TriangleRun& run, const ImVec4& clip, const std::vector<ImVec4>& drawn_before) {
    if (run.kind != TriangleKind::kOpaque) return false;
    const ImVec4& b = run.bounds;
    // The early pass sets no clip rectangle, so a fill that its clip would have cut must stay
    // where it is.
    if (b.x < clip.x || b.y < clip.y || b.z > clip.z || b.w > clip.w) return false;
    // A pixel's margin: a pixel is touched by a triangle that comes near its centre.
    for (const ImVec4& d : drawn_before)
        if (b.x - 1 < d.z && d.x < b.z + 1 && b.y - 1 < d.w && d.y < b.w + 1) return false;
    return true;
}

// Rebuilds the whole plan for one frame. The buffers are cleared, not freed, so their capacity
// carries over from frame to frame.
void FrameRenderer::plan(const ImDrawData& draw_data, ImVec2 clip_scale, float fb_width, float fb_height) {
    runs.clear();
    commands.clear();
    drawn_before.clear();
    any_early = false;
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const ImVec2 white_uv = atlas->TexUvWhitePixel;
    const ImVec2 off = draw_data.DisplayPos;
    // Moving fills across the interface's own callbacks could change what they see.
    bool moving = clip_scale.x == 1 && clip_scale.y == 1;
    // Looked up over the whole frame before any run is planned: a callback in the last list keeps
    // the fills of the first one in place as well.
    for (const ImDrawList* list : draw_data.CmdLists)
        for (const ImDrawCmd& cmd : list->CmdBuffer)
            if (cmd.UserCallback) moving = false;

    for (const ImDrawList* list : draw_data.CmdLists) {
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            CommandPlan plan;
            plan.first_run = static_cast<unsigned>(runs.size());
            // A callback gets an empty plan of its own, because render takes one plan per command
            // and would otherwise pair later commands with the wrong ones.
            if (cmd.UserCallback) {
                commands.push_back(plan);
                continue;
            }
            ImVec4 clip((cmd.ClipRect.x - off.x) * clip_scale.x, (cmd.ClipRect.y - off.y) * clip_scale.y,
                        (cmd.ClipRect.z - off.x) * clip_scale.x, (cmd.ClipRect.w - off.y) * clip_scale.y);
            // Keeps the clip inside the framebuffer, so its corner is not negative when it is cut
            // to whole pixels below.
            clip = intersection(clip, ImVec4(0, 0, fb_width, fb_height));
            plan.skip = clip.z <= clip.x || clip.w <= clip.y;
            // The casts cut off fractions: a clip from x = 10.6 to 20.4 becomes x = 10 and width
            // 9, so it ends at 19. The tests below use this rectangle, not the exact one.
            plan.clip = SDL_Rect{static_cast<int>(clip.x), static_cast<int>(clip.y),
                                 static_cast<int>(clip.z - clip.x), static_cast<int>(clip.w - clip.y)};
            // The clip as the renderer applies it, in whole pixels.
            const ImVec4 pixel_clip(static_cast<float>(plan.clip.x), static_cast<float>(plan.clip.y),
                                    static_cast<float>(plan.clip.x + plan.clip.w),
                                    static_cast<float>(plan.clip.y + plan.clip.h));
            const ImDrawIdx* indices = list->IdxBuffer.Data + cmd.IdxOffset;
            const ImDrawVert* vertices = list->VtxBuffer.Data + cmd.VtxOffset;
            bool whole_command = false;
            if (plan.skip) {
                // draws nothing
            } else if (moving && cmd.TexRef._TexData == atlas->TexData && cmd.VtxOffset == 0) {
                // Only commands on the font atlas are split, since white_uv is a position in that
                // texture and means nothing in another.
                split_triangles(vertices, indices, cmd.ElemCount, white_uv, scratch);
            } else {
                // Another texture: drawn as it is, and in the way of anything moved across it.
                TriangleRun whole;
                // The kind stays at its default, kTextured, which may_draw_early refuses.
                whole.count = cmd.ElemCount;
                whole.bounds = pixel_clip;
                scratch.assign(1, whole);
                whole_command = true;
            }
            // scratch still holds the previous command's runs here; left in, they would be planned
            // a second time.
            if (plan.skip) scratch.clear();
            for (TriangleRun& run : scratch) {
                // Early indices are counted from the list's first vertex and kept as ImDrawIdx, so
                // a command with a vertex offset, whose sums might not fit that type, is left out.
                run.early = moving && cmd.VtxOffset == 0 && may_draw_early(run, pixel_clip, drawn_before);
                if (run.early) {
                    // An early run is not recorded as an obstacle: early runs keep their order
                    // among themselves, so one may lie over another.
                    any_early = true;
                } else if (whole_command) {
                    drawn_before.push_back(intersection(run.bounds, pixel_clip));
                } else {
                    // Triangle by triangle: the thin edge of a rounded card would otherwise
                    // stand in the way of all that is drawn on the card.
                    for (unsigned i = run.first; i < run.first + run.count; i += 3)
                        drawn_before.push_back(intersection(
                            triangle_bounds(vertices, indices + i), pixel_clip));
                }
                runs.push_back(run);
            }
            plan.run_count = static_cast<unsigned>(runs.size()) - plan.first_run;
            commands.push_back(plan);
        }
    }
}

// Draws with the renderer's viewport, clip and blend mode changed and puts them back at the end.
// The plan has to be made before the passes, which only read it.
void FrameRenderer::render(ImDrawData& draw_data, SDL_Renderer* renderer) {
    // Where the renderer already scales (the loop sets its scale to the framebuffer's), the
    // clip rectangles stay in window coordinates.
    float scale_x = 1, scale_y = 1;
    SDL_GetRenderScale(renderer, &scale_x, &scale_y);
    const ImVec2 clip_scale(scale_x == 1 ? draw_data.FramebufferScale.x : 1,
                            scale_y == 1 ? draw_data.FramebufferScale.y : 1);
    const float fb_width = static_cast<float>(static_cast<int>(draw_data.DisplaySize.x * clip_scale.x));
    const float fb_height = static_cast<float>(static_cast<int>(draw_data.DisplaySize.y * clip_scale.y));
    // Nothing to draw on, as with a minimised window. Returns before any renderer state is
    // touched.
    if (fb_width <= 0 || fb_height <= 0) return;

    // Has to come before the drawing: a command's texture id is asked for there, and a new texture
    // gets its id in this update.
    if (draw_data.Textures)
        for (ImTextureData* texture : *draw_data.Textures)
            if (texture->Status != ImTextureStatus_OK) ImGui_ImplSDLRenderer3_UpdateTexture(texture);

    const bool had_viewport = SDL_RenderViewportSet(renderer);
    const bool had_clip = SDL_RenderClipEnabled(renderer);
    SDL_Rect old_viewport{}, old_clip{};
    SDL_GetRenderViewport(renderer, &old_viewport);
    SDL_GetRenderClipRect(renderer, &old_clip);
    SDL_BlendMode old_blend = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer, &old_blend);
    // Vertex positions count from the target's corner, so a viewport left by the caller would
    // shift them. The early pass also relies on there being no clip.
    SDL_SetRenderViewport(renderer, nullptr);
    SDL_SetRenderClipRect(renderer, nullptr);

    plan(draw_data, clip_scale, fb_width, fb_height);
    // Every list's colours, converted once for both passes.
    colors.clear();
    // One entry per vertex, so a list's colours start at the sum of the vertex counts of the lists
    // before it.
    for (const ImDrawList* list : draw_data.CmdLists)
        for (const ImDrawVert& v : list->VtxBuffer) colors.push_back(to_float(v.col));

    // Two passes over the same lists: the early fills (one draw call, as SDL joins draws of
    // one state), then everything else in its order.
    for (int pass = any_early ? 0 : 1; pass < 2; ++pass) {
        // Geometry without a texture takes the renderer's draw blend mode, so this reaches the
        // early fills.
        if (pass == 0) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        // The command counter and the colour pointer start over in each pass, as both passes walk
        // all the lists.
        size_t command = 0;
        const SDL_FColor* list_colors = colors.data();
        for (const ImDrawList* list : draw_data.CmdLists) {
            const ImDrawVert* vertices = list->VtxBuffer.Data;
            if (pass == 0) early_indices.clear();
            for (const ImDrawCmd& cmd : list->CmdBuffer) {
                // Steps on before any of the exits below, so that callbacks and skipped commands
                // use up their plan too.
                const CommandPlan& plan = commands[command++];
                if (cmd.UserCallback) {
                    if (pass == 0) continue;
                    // This is a marker value, not a function that can be called, so it must be
                    // caught before the call below.
                    if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
                        SDL_SetRenderViewport(renderer, nullptr);
                        SDL_SetRenderClipRect(renderer, nullptr);
                    } else {
                        cmd.UserCallback(list, &cmd);
                    }
                    continue;
                }
                if (plan.skip) continue;
                const ImDrawIdx* indices = list->IdxBuffer.Data + cmd.IdxOffset;
                const ImDrawVert* first = vertices + cmd.VtxOffset;
                // The vertices from the command's offset to the list's end; its indices count from
                // that offset.
                const int vertex_count = list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset);
                // Positions and texture coordinates are read in place from ImGui's vertices, with
                // the size of a whole vertex as the step. Only the colours need a converted copy.
                const float* xy = reinterpret_cast<const float*>(reinterpret_cast<const char*>(first) + offsetof(ImDrawVert, pos));
                const float* uv = reinterpret_cast<const float*>(reinterpret_cast<const char*>(first) + offsetof(ImDrawVert, uv));
                const SDL_FColor* color = list_colors + cmd.VtxOffset;
                if (pass == 0) {
                    // Gathered per list in vertex numbers of the whole list.
                    for (unsigned r = plan.first_run; r < plan.first_run + plan.run_count; ++r) {
                        if (!runs[r].early) continue;
                        for (unsigned i = runs[r].first; i < runs[r].first + runs[r].count; ++i)
                            early_indices.push_back(static_cast<ImDrawIdx>(indices[i] + cmd.VtxOffset));
                    }
                    continue;
                }
                SDL_SetRenderClipRect(renderer, &plan.clip);
                SDL_Texture* texture = reinterpret_cast<SDL_Texture*>(cmd.GetTexID());
                // Consecutive runs left in place are one draw call: same texture, same clip.
                unsigned r = plan.first_run;
                const unsigned end = plan.first_run + plan.run_count;
                // With runs of counts 6, 3, 3 and 6 of which the second is early, this makes two
                // draws: indices 0 to 5, then 9 to 17.
                while (r < end) {
                    if (runs[r].early) {
                        ++r;
                        continue;
                    }
                    const unsigned from = runs[r].first;
                    unsigned count = 0;
                    while (r < end && !runs[r].early) count += runs[r++].count;
                    SDL_RenderGeometryRaw(renderer, texture, xy, sizeof(ImDrawVert), color, sizeof(SDL_FColor),
                                          uv, sizeof(ImDrawVert), vertex_count, indices + from,
                                          static_cast<int>(count), sizeof(ImDrawIdx));
                }
            }
            // One draw for the list's gathered fills, from its first vertex. With no texture there
            // are no texture coordinates to pass.
            if (pass == 0 && !early_indices.empty()) {
                const float* xy = reinterpret_cast<const float*>(reinterpret_cast<const char*>(vertices) + offsetof(ImDrawVert, pos));
                SDL_RenderGeometryRaw(renderer, nullptr, xy, sizeof(ImDrawVert), list_colors, sizeof(SDL_FColor),
                                      nullptr, 0, list->VtxBuffer.Size, early_indices.data(),
                                      static_cast<int>(early_indices.size()), sizeof(ImDrawIdx));
            }
            // Done in both passes and for lists that drew nothing, or the next list would take
            // this one's colours.
            list_colors += list->VtxBuffer.Size;
        }
        if (pass == 0) SDL_SetRenderDrawBlendMode(renderer, old_blend);
    }

    // Set once more, as a callback in the second pass may have changed it.
    SDL_SetRenderDrawBlendMode(renderer, old_blend);
    // A null pointer brings back the state of having none set, which a stored rectangle would
    // replace with a fixed one.
    SDL_SetRenderViewport(renderer, had_viewport ? &old_viewport : nullptr);
    SDL_SetRenderClipRect(renderer, had_clip ? &old_clip : nullptr);
}

}  // namespace zephr
