// The maps a PDF document shares with its page handles and content runs:
// Form XObjects known to draw nothing, the interned font-name strings, the
// two font registries that page runs fill, and the fonts runs loaded. Each sits behind its own
// mutex because every page handle and run holds a reference to it; nothing
// ever locks two of them at once.
#pragma once

#include "font/src/font_widths.h"
#include "font/src/pdf_font.h"
#include "pdf/src/font/loader/font_loader.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/object_cache.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zarn::pdf {

struct ObjRefHash {
    std::size_t operator()(ObjRef ref) const noexcept { return std::hash<std::uint64_t>{}(cache_key(ref)); }
};

// A value and the mutex that guards it.
template <class T>
struct Guarded {
    std::mutex mutex;
    T value;
};

// Replaces the value by an empty one, releasing its memory; the old entries
// are destroyed after the mutex is released.
template <class T>
void clear_guarded(Guarded<T>& guarded) {
    T emptied;
    {
        std::lock_guard lock(guarded.mutex);
        std::swap(guarded.value, emptied);
    }
}

// The two strings every text span of a font carries, shared among the spans
// of all pages: the name without a subset tag, and the name as written.
struct FontNameStrings {
    std::shared_ptr<const std::string> name;
    std::shared_ptr<const std::string> id;
    // The name of the font's drawing data in the document's registries: id,
    // or, for a font whose codes name other glyphs than those of the first
    // font of its name, id, "#" and its object number.
    std::shared_ptr<const std::string> key;
};

// The span strings of each font the document's runs used, and the glyph
// name of each code of the first font of each name that brings its own
// glyphs (an embedded program or Type 3 procedures).
struct FontNames {
    std::unordered_map<ObjRef, FontNameStrings, ObjRefHash> by_ref;
    std::unordered_map<std::string, std::vector<font::CodeGlyphName>> first_glyph_names;
};

// One embedded font program that a page run used.
struct PdfFontAsset {
    std::string name;                  // base font as written, or "unknown#" and the object number; the registry key
    font::ProgramBytes program;        // decoded program bytes, shared with the font
    std::optional<std::vector<font::CodeGlyphName>> code_glyph_names;
    font::ProgramKind program_kind = font::ProgramKind::None;  // never None in a registry
    std::optional<font::CidWidths> cid_widths;
};

// What drawing the glyphs of a Type 3 font needs.
struct Type3FontResources {
    std::string name;  // base font, or "unknown#" and the object number; the registry key
    std::map<std::string, ObjRef> char_procs;
    std::map<std::uint8_t, std::string> code_glyph_names;
    core::Transform font_matrix{0.001, 0, 0, 0.001, 0, 0};
    std::optional<ObjRef> resources;
};

// A Form XObject found to draw nothing, with what the run that found it
// collected and the font the form started with: a form that only strokes a
// rule draws nothing for a run that reads text alone, but does for one that
// collects paths, and text shown with the caller's font appears only where
// the caller has one. A verdict holds for runs that agree on all of these.
struct EmptyFormKey {
    ObjRef ref;
    bool collect_paths = false;
    bool collect_paint = false;
    bool collect_images = false;
    bool inherited_font = false;  // a font was selected when the form began
    bool operator==(const EmptyFormKey&) const = default;
};

struct EmptyFormKeyHash {
    std::size_t operator()(const EmptyFormKey& key) const noexcept {
        std::uint64_t flags = std::uint64_t(key.collect_paths) | std::uint64_t(key.collect_paint) << 1 |
                              std::uint64_t(key.collect_images) << 2 | std::uint64_t(key.inherited_font) << 3;
        return std::hash<std::uint64_t>{}(cache_key(key.ref) * 16 + flags);
    }
};

using EmptyFormXObjects = Guarded<std::unordered_set<EmptyFormKey, EmptyFormKeyHash>>;
using FontNameCache = Guarded<FontNames>;
using FontAssetRegistry = Guarded<std::unordered_map<std::string, PdfFontAsset>>;
using FontResourceRegistry = Guarded<std::unordered_map<std::string, Type3FontResources>>;
// Fonts loaded by the document's runs, so that each font dictionary is
// parsed, and reports what it loaded, once per document rather than once
// per page. Loaded fonts never change and are shared with the runs.
using LoadedFontCache = Guarded<std::unordered_map<ObjRef, std::shared_ptr<const LoadedFont>, ObjRefHash>>;

}  // namespace zarn::pdf
