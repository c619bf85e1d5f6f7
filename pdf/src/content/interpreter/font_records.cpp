#include "pdf/src/content/interpreter/font_records.h"

#include "pdf/src/content/interpreter/font_selection.h"

#include "font/src/font_glyph_names.h"
#include "font/src/font_widths.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

namespace zarn::pdf {
namespace {

using RunFont = std::pair<ObjRef, const LoadedFont*>;

// The run's fonts by reference, object number first: within one run this
// order decides which of two fonts with the same name reaches a registry.
std::vector<RunFont> run_fonts(const ContentInterpreter& run) {
    std::vector<RunFont> fonts;
    fonts.reserve(run.fonts.loaded.size());
    for (const auto& [ref, loaded] : run.fonts.loaded)
        fonts.emplace_back(ref, loaded.get());
    std::sort(fonts.begin(), fonts.end(), [](const RunFont& a, const RunFont& b) { return a.first < b.first; });
    return fonts;
}

struct EmbeddedProgram {
    const font::ProgramBytes* bytes = nullptr;
    font::ProgramKind kind = font::ProgramKind::None;
};

// The embedded program of a simple font, or of a composite font's
// descendant; none for Type 3 fonts, whose glyphs are content streams.
EmbeddedProgram embedded_program(const font::PdfFont& font) {
    auto usable = [](const font::ProgramBytes& program, font::ProgramKind kind) {
        return program && kind != font::ProgramKind::None ? EmbeddedProgram{&program, kind} : EmbeddedProgram{};
    };
    return std::visit(core::Overloaded{
                          [&](const font::SimpleFont& simple) { return usable(simple.program, simple.program_kind); },
                          [&](const font::CompositeFont& composite) {
                              return usable(composite.cid_font.program, composite.cid_font.program_kind);
                          },
                          [](const font::Type3Font&) { return EmbeddedProgram{}; },
                      },
                      font.value);
}

// The font's registry key, from the document's name cache when the run has
// one (the key is worked out once per font there).
std::string registry_key(const ContentInterpreter& run, ObjRef ref, const font::PdfFont& font) {
    if (run.fonts.name_cache)
        return *intern_font_strings(*run.fonts.name_cache, ref, font).key;
    return font_registry_name(ref, font);
}

// Adds a record for each of `fonts` whose key the registry lacks. The keys
// are looked up before a record is made, so a font that an earlier page
// published costs a lookup, not a copy of its program that the registry
// would throw away.
template <class Record, class MakeRecord>
void publish_missing(const ContentInterpreter& run, Guarded<std::unordered_map<std::string, Record>>& registry,
                     const std::vector<RunFont>& fonts, MakeRecord make_record) {
    if (fonts.empty())
        return;
    std::vector<std::string> keys;
    keys.reserve(fonts.size());
    for (const auto& [ref, loaded] : fonts)
        keys.push_back(registry_key(run, ref, loaded->font));
    std::lock_guard lock(registry.mutex);
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        if (registry.value.find(keys[i]) != registry.value.end())
            continue;
        registry.value.emplace(keys[i], make_record(keys[i], *fonts[i].second));
    }
}

bool has_embedded_program(const LoadedFont& loaded) { return embedded_program(loaded.font).bytes != nullptr; }

bool is_type3(const LoadedFont& loaded) { return std::holds_alternative<font::Type3Font>(loaded.font.value); }

std::vector<RunFont> run_fonts_where(const ContentInterpreter& run, bool (*keep)(const LoadedFont&)) {
    std::vector<RunFont> fonts = run_fonts(run);
    std::erase_if(fonts, [&](const RunFont& font) { return !keep(*font.second); });
    return fonts;
}

PdfFontAsset font_asset(const std::string& key, const LoadedFont& loaded) {
    EmbeddedProgram program = embedded_program(loaded.font);
    PdfFontAsset asset;
    asset.name = key;
    asset.program = *program.bytes;  // shared, not copied
    asset.code_glyph_names = font::simple_font_glyph_names(loaded.font);
    asset.program_kind = program.kind;
    if (auto widths = font::cid_width_entries(loaded.font); widths && !widths->entries.empty())
        asset.cid_widths = std::move(*widths);
    return asset;
}

Type3FontResources type3_resources(const std::string& key, const LoadedFont& loaded) {
    const auto& type3 = std::get<font::Type3Font>(loaded.font.value);
    Type3FontResources record;
    record.name = key;
    if (loaded.type3_procedures) {
        record.char_procs = loaded.type3_procedures->char_procs;
        record.resources = loaded.type3_procedures->resources;
    }
    record.code_glyph_names = type3.glyph_names;
    record.font_matrix = type3.font_matrix;
    return record;
}

}  // namespace

std::vector<PdfFontAsset> collect_font_decoders(const ContentInterpreter& run) {
    std::vector<PdfFontAsset> assets;
    for (const auto& [ref, loaded] : run_fonts_where(run, has_embedded_program))
        assets.push_back(font_asset(registry_key(run, ref, loaded->font), *loaded));
    return assets;
}

std::vector<Type3FontResources> collect_font_resources(const ContentInterpreter& run) {
    std::vector<Type3FontResources> records;
    for (const auto& [ref, loaded] : run_fonts_where(run, is_type3))
        records.push_back(type3_resources(registry_key(run, ref, loaded->font), *loaded));
    return records;
}

void publish_font_records(const ContentInterpreter& run, FontAssetRegistry& assets, FontResourceRegistry& resources) {
    // Each registry is locked on its own: never two maps at once.
    publish_missing(run, assets, run_fonts_where(run, has_embedded_program), font_asset);
    publish_missing(run, resources, run_fonts_where(run, is_type3), type3_resources);
}

}  // namespace zarn::pdf
