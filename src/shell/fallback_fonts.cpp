// SPDX-License-Identifier: MIT
#include "shell/fallback_fonts.h"

#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/look.h"

namespace zephr {
namespace {

// Bounds on what a hostile folder full of odd names can make the launcher do.
constexpr size_t kMaxLookedUp = 512;         // characters ever looked up
constexpr size_t kMaxFonts = 6;              // fonts ever merged
constexpr size_t kMaxFontBytes = 64u << 20;  // a font file read whole

std::vector<ImWchar> pending;      // noted, not yet looked up
std::vector<ImWchar> looked_up;    // noted once; never again
std::vector<std::string> merged;   // "file#index" of each font merged so far

// The file and face index of an installed scalable font that has `c`, or false.
bool find_covering_font(ImWchar c, std::string* file, int* index) {
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool found = false;
    if (match) {
        // The best match is returned even when nothing has the character: check it.
        FcCharSet* has = nullptr;
        FcBool scalable = FcFalse;
        FcChar8* path = nullptr;
        int face = 0;
        if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, c) &&
            FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &face);
            *file = reinterpret_cast<const char*>(path);
            *index = face & 0xffff;  // higher bits name a variable font's instance
            found = true;
        }
        FcPatternDestroy(match);
    }
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return found;
}

// AddFont merges into the atlas's last font; the target is put last for the call.
bool merge_into(ImFont* target, void* data, int size, int index) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    ImVector<ImFont*>& fonts = atlas->Fonts;
    ImFont** at = std::find(fonts.begin(), fonts.end(), target);
    if (at == fonts.end()) return false;
    std::swap(*at, fonts.back());
    ImFontConfig config;
    config.MergeMode = true;
    config.FontDataOwnedByAtlas = false;  // the atlas keeps its own copy
    config.FontNo = index;
    config.OversampleH = 2;
    config.OversampleV = 2;
    const bool added = atlas->AddFontFromMemoryTTF(data, size, 14.0f, &config) != nullptr;
    std::swap(*at, fonts.back());
    // Characters drawn before as missing were remembered as such by the baked sizes.
    if (added) ImFontAtlasFontDiscardBakes(atlas, target, 0);
    return added;
}

bool merge_font(const std::string& file, int index) {
    size_t size = 0;
    void* data = ImFileLoadToMemory(file.c_str(), "rb", &size);
    if (!data) return false;
    bool added = false;
    if (size <= kMaxFontBytes) {
        added = merge_into(face_font(kRegular), data, static_cast<int>(size), index);
        if (added) merge_into(face_font(kSemibold), data, static_cast<int>(size), index);
    }
    IM_FREE(data);
    return added;
}

}  // namespace

void want_glyphs(std::string_view utf8) {
    ImFont* face = face_font(kRegular);
    if (!face) return;
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        unsigned int c = 0;
        p += ImTextCharFromUtf8(&c, p, end);
        if (c > IM_UNICODE_CODEPOINT_MAX || c == IM_UNICODE_CODEPOINT_INVALID) continue;
        const ImWchar w = static_cast<ImWchar>(c);
        if (face->IsGlyphInFont(w)) continue;
        if (std::find(looked_up.begin(), looked_up.end(), w) != looked_up.end()) continue;
        if (looked_up.size() >= kMaxLookedUp) return;
        looked_up.push_back(w);
        pending.push_back(w);
    }
}

bool load_wanted_glyphs() {
    if (pending.empty()) return false;
    bool added = false;
    for (ImWchar c : pending) {
        if (merged.size() >= kMaxFonts) break;
        if (face_font(kRegular)->IsGlyphInFont(c)) continue;  // a font merged just now has it
        std::string file;
        int index = 0;
        if (!find_covering_font(c, &file, &index)) continue;
        const std::string key = file + "#" + std::to_string(index);
        if (std::find(merged.begin(), merged.end(), key) != merged.end()) continue;
        merged.push_back(key);  // also when it fails to load: never read it twice
        added |= merge_font(file, index);
    }
    pending.clear();
    return added;
}

}  // namespace zephr
