#include "render/src/truetype_hinting.h"

#include "font/src/ttf/truetype_hinting_glyph.h"

#include <utility>

namespace zarn::render {

namespace {

// The machine of the font at the size, created and sized on first use.
// Null when the font program fails or the size cannot be set; nothing is
// kept then.
font::HintVm* sized_machine(FontCache& cache, std::string_view name, const font::TrueTypeFont& font,
                            std::uint16_t ppem) {
    font::HintVm* vm = cache.hint_vms.find(name, ppem);
    if (!vm) {
        auto created = font::hint_vm_new(font);
        if (!created.ok())
            return nullptr;
        vm = &cache.hint_vms.insert(name, ppem, std::move(created).value());
    }
    if (vm->active_ppem != ppem) {
        if (font::hint_vm_set_size(*vm, ppem, font.units_per_em) != font::hint_vm_size_set)
            return nullptr;
        vm->active_ppem = ppem;
    }
    return vm;
}

}  // namespace

const font::HintedGlyph* hint_truetype_glyph_cached(FontCache& cache, std::string_view name, std::uint16_t gid,
                                                    std::uint16_t ppem) {
    const std::uint32_t key = hinted_glyph_key(gid, ppem);
    if (const font::HintedGlyph* kept = cache.hinted_glyphs.find(name, key))
        return kept;
    if (ppem == 0 || !truetype_has_hinting(cache, name))
        return nullptr;
    const font::TrueTypeFont& font = cache.truetype_fonts.find(name)->second;
    const std::optional<font::HintGlyph> glyph = font::truetype_glyph_for_hinting(font, gid);
    if (!glyph || (glyph->points.empty() && glyph->instructions.empty()))
        return nullptr;
    font::HintVm* vm = sized_machine(cache, name, font, ppem);
    if (!vm)
        return nullptr;
    return &cache.hinted_glyphs.insert(name, key, font::hint_vm_hint_glyph(*vm, *glyph));
}

}  // namespace zarn::render
