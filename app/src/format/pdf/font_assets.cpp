#include "app/src/format/pdf/font_assets.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace zarn::app {
namespace {

// "type3:{font}:U+{code point}", the code point in upper-case hexadecimal
// with at least four digits.
std::string type3_asset_name(const std::string& font_name, char32_t unicode) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::uint32_t value = std::uint32_t(unicode); value != 0 || hex.size() < 4; value >>= 4)
        hex.insert(hex.begin(), digits[value & 0xF]);
    return "type3:" + font_name + ":U+" + hex;
}

core::FontAsset program_asset(std::string name, pdf::PdfFontAsset entry) {
    core::FontAsset asset;
    asset.name = std::move(name);
    // The program kinds share their numbers with the asset kinds.
    asset.kind = core::FontProgramKind(std::uint8_t(entry.program_kind));
    asset.program = *entry.program;  // the document's own record keeps sharing its bytes
    if (entry.code_glyph_names) {
        auto& names = asset.glyph_names.emplace();
        names.reserve(entry.code_glyph_names->size());
        for (auto& pair : *entry.code_glyph_names)
            names.emplace_back(pair.code, std::move(pair.name));
    }
    if (entry.cid_widths) {
        auto& widths = asset.cid_widths.emplace();
        widths.default_width = entry.cid_widths->default_width;
        widths.entries.reserve(entry.cid_widths->entries.size());
        for (const auto& width : entry.cid_widths->entries)
            widths.entries.emplace_back(width.cid, width.width);
    }
    return asset;
}

}  // namespace

std::vector<core::FontAsset> font_asset_list(std::unordered_map<std::string, pdf::PdfFontAsset> registry,
                                             std::vector<pdf::Type3Glyph> glyphs) {
    std::vector<std::pair<std::string, pdf::PdfFontAsset>> entries;
    entries.reserve(registry.size());
    for (auto& [name, entry] : registry)
        entries.emplace_back(name, std::move(entry));
    // Names are unique keys, so any sort gives the one byte order.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<core::FontAsset> assets;
    assets.reserve(entries.size() + glyphs.size());
    for (auto& [name, entry] : entries) {
        if (entry.program_kind == font::ProgramKind::None)
            continue;
        assets.push_back(program_asset(std::move(name), std::move(entry)));
    }
    for (auto& glyph : glyphs) {
        core::FontAsset asset;
        asset.name = type3_asset_name(glyph.font_name, glyph.unicode);
        asset.kind = core::FontProgramKind::Type3Glyph;
        asset.program = std::move(glyph.outline);
        // The code that shows the glyph: a Type 3 font draws by code, and
        // two codes may stand for one character.
        asset.glyph_names.emplace().emplace_back(glyph.code, std::move(glyph.glyph_name));
        assets.push_back(std::move(asset));
    }
    return assets;
}

void append_font_assets(pdf::PdfDocument& document, core::Document& converted) {
    std::vector<core::FontAsset> assets =
        font_asset_list(pdf::snapshot_font_assets(document), pdf::collect_type3_glyphs(document));
    converted.font_assets.insert(converted.font_assets.end(), std::make_move_iterator(assets.begin()),
                                 std::make_move_iterator(assets.end()));
}

}  // namespace zarn::app
