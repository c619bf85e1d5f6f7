#include "pdf/src/content/interpreter/font_selection.h"

#include "core/src/format.h"
#include "font/src/font_glyph_names.h"
#include "font/src/subset_prefix.h"

#include <mutex>
#include <utility>
#include <variant>

namespace zarn::pdf {
namespace {

// The document's copy of a font, when one of its runs loaded it already.
std::shared_ptr<const LoadedFont> document_font(LoadedFontCache& cache, ObjRef ref) {
    std::lock_guard lock(cache.mutex);
    auto found = cache.value.find(ref);
    return found == cache.value.end() ? nullptr : found->second;
}

// Offers a freshly loaded font to the document; when another run got there
// first, its copy is the one every run shares.
std::shared_ptr<const LoadedFont> share_font(LoadedFontCache& cache, ObjRef ref,
                                             std::shared_ptr<const LoadedFont> font) {
    std::lock_guard lock(cache.mutex);
    auto [entry, inserted] = cache.value.try_emplace(ref, std::move(font));
    return entry->second;
}

// Whether the font brings glyphs of its own, found through the glyph names
// of its codes.
bool draws_by_glyph_name(const font::PdfFont& font) {
    if (std::holds_alternative<font::Type3Font>(font.value))
        return true;
    const auto* simple = std::get_if<font::SimpleFont>(&font.value);
    return simple && simple->program && simple->program_kind != font::ProgramKind::None;
}

// The font's registry key: its id, unless an earlier font of the same name
// brought glyphs whose names its codes do not share.
std::shared_ptr<const std::string> registry_key(FontNames& names, ObjRef ref, const font::PdfFont& font,
                                                std::shared_ptr<const std::string> id) {
    if (!draws_by_glyph_name(font))
        return id;
    std::vector<font::CodeGlyphName> glyph_names = font::simple_font_glyph_names(font).value_or(std::vector<font::CodeGlyphName>{});
    auto first = names.first_glyph_names.find(*id);
    if (first == names.first_glyph_names.end()) {
        names.first_glyph_names.emplace(*id, std::move(glyph_names));
        return id;
    }
    if (first->second == glyph_names)
        return id;
    return std::make_shared<const std::string>(*id + "#" + std::to_string(ref.num));
}

// Loads the font `ref` keys: a dictionary written in place, or a reference.
core::Result<LoadedFont, PdfError> load_font(ContentInterpreter& run, ObjRef ref) {
    if (auto dictionary = direct_font_dictionary(*run.fonts.direct, ref))
        return load_pdf_font(*run.environment.resolver, *dictionary);
    return load_pdf_font(*run.environment.resolver, ref);
}

}  // namespace

void set_font(ContentInterpreter& run) {
    const std::string& name = run.graphics.state.font_name;
    auto found = run.resources.named.fonts.find(name);
    if (found == run.resources.named.fonts.end()) {
        run_warning(run, core::format("font /{} not found in page /Resources", name), PdfWarningKind::FontError);
        return;
    }
    ObjRef ref = found->second;
    if (run.fonts.loaded.contains(ref))
        return;

    std::shared_ptr<const LoadedFont> font;
    if (run.fonts.shared)
        font = document_font(*run.fonts.shared, ref);
    if (!font) {
        // Loaded outside the lock: loading resolves objects and may take a
        // while, and the cache is shared with the document's other pages.
        auto loaded = load_font(run, ref);
        if (!loaded.ok()) {
            run_warning(run, core::format("failed to load font /{}: {}", name, loaded.error().text()),
                        PdfWarningKind::FontError);
            return;
        }
        font = std::make_shared<const LoadedFont>(std::move(loaded).value());
        if (run.fonts.shared)
            font = share_font(*run.fonts.shared, ref, std::move(font));
    }
    run.fonts.loaded.emplace(ref, std::move(font));
}

const LoadedFont* current_loaded_font(const ContentInterpreter& run) {
    if (!run.graphics.state.font_ref)
        return nullptr;
    auto found = run.fonts.loaded.find(*run.graphics.state.font_ref);
    return found == run.fonts.loaded.end() ? nullptr : found->second.get();
}

std::string_view font_base_name(const font::PdfFont& font) {
    // Every kind of font carries its /BaseFont the same way.
    const std::optional<std::string>& base = std::visit(
        [](const auto& variant) -> const std::optional<std::string>& { return variant.base_font; }, font.value);
    return base ? std::string_view(*base) : std::string_view("unknown");
}

std::string font_registry_name(ObjRef ref, const font::PdfFont& font) {
    const bool named = std::visit([](const auto& variant) { return variant.base_font.has_value(); }, font.value);
    if (named)
        return std::string(font_base_name(font));
    return "unknown#" + std::to_string(ref.num);
}

FontNameStrings intern_font_strings(FontNameCache& cache, ObjRef ref, const font::PdfFont& font) {
    std::lock_guard lock(cache.mutex);
    auto found = cache.value.by_ref.find(ref);
    if (found != cache.value.by_ref.end())
        return found->second;
    std::string_view raw = font_base_name(font);
    std::string_view stripped = font::strip_subset_prefix(raw);
    auto id = std::make_shared<const std::string>(font_registry_name(ref, font));
    auto name = stripped.size() == id->size() ? id : std::make_shared<const std::string>(stripped);
    auto key = registry_key(cache.value, ref, font, id);
    FontNameStrings strings{std::move(name), std::move(id), std::move(key)};
    cache.value.by_ref.emplace(ref, strings);
    return strings;
}

}  // namespace zarn::pdf
