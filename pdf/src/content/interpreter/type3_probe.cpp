#include "pdf/src/content/interpreter/type3_probe.h"

#include "pdf/src/content/interpreter/nested_run.h"
#include "pdf/src/content/new_content_interpreter.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/stream_data.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/unicode.h"
#include "font/src/font_decode.h"

#include <utility>

namespace zarn::pdf {
namespace {

// The tables of the font's /Resources; none when it has none or it does not
// resolve, and the procedure uses the caller's tables.
std::optional<NamedResourceRefs> procedure_tables(ContentInterpreter& run, std::optional<ObjRef> resources) {
    if (!resources)
        return std::nullopt;
    auto dictionary = resolve_dict(*run.environment.resolver, *resources);
    if (!dictionary.ok())
        return std::nullopt;
    // Reported like a Form XObject's own resources: to the run's sink,
    // without a page.
    const PdfDictionary& dict = dictionary.value();
    PdfResolver& resolver = *run.environment.resolver;
    PdfDiagnosticsSink& sink = *run.environment.sink;
    return load_named_resource_refs(dict, resolver, sink, *run.fonts.direct);
}

std::optional<std::string> run_glyph_procedure(ContentInterpreter& run, const Type3GlyphProcedure& item) {
    if (run.guards.type3_depth > limits::max_type3_depth || run.guards.type3_runs >= limits::max_type3_runs ||
        run.guards.running_glyph_procedures.contains(item.procedure))
        return std::nullopt;
    auto stream = resolve_stream(*run.environment.resolver, item.procedure);
    if (!stream.ok())
        return std::nullopt;
    auto data = decode_stream_data(*run.environment.resolver, stream.value(), item.procedure, StreamUse::Content);
    if (!data.ok())
        return std::nullopt;
    const std::vector<std::uint8_t>& bytes = data.value();

    ++run.guards.type3_depth;
    ++run.guards.type3_runs;
    run.guards.running_glyph_procedures.insert(item.procedure);
    std::string text;
    {
        // The procedure neither sees nor changes the caller's spans, text
        // object, marked content or graphics state: it starts with a copy
        // of the current state on a save stack of its own, so unbalanced q
        // and Q inside it cannot reach the caller's states. It places no
        // images, and its paths join the run's path output.
        NestedRunParts parts;
        parts.text.emplace();
        parts.marked.emplace();
        parts.graphics = GraphicsStack{run.graphics.state, {run.graphics.state}};
        parts.collect = run.collect;
        parts.collect->images = false;
        parts.spans.emplace();
        parts.named_resources = procedure_tables(run, item.resources);
        NestedRun nested(run, std::move(parts));
        interpret_content(run, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        for (const PdfTextSpan& span : run.output.spans)
            text += span.text;
    }
    --run.guards.type3_depth;
    run.guards.running_glyph_procedures.erase(item.procedure);
    if (text.empty())
        return std::nullopt;
    return text;
}

}  // namespace

std::vector<Type3GlyphItem> type3_glyph_items(const font::PdfFont& font, const Type3Procedures& procedures,
                                              std::string_view bytes) {
    const auto* type3 = std::get_if<font::Type3Font>(&font.value);
    std::vector<Type3GlyphItem> items;
    items.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string text = font::decode_font_code(font, bytes.substr(i, 1));
        if (text != core::replacement_character_utf8) {
            items.push_back({Type3GlyphText{std::move(text)}});
            continue;
        }
        const std::string* name = nullptr;
        if (type3) {
            auto named = type3->glyph_names.find(std::uint8_t(bytes[i]));
            if (named != type3->glyph_names.end())
                name = &named->second;
        }
        auto procedure = name ? procedures.char_procs.find(*name) : procedures.char_procs.end();
        if (procedure == procedures.char_procs.end()) {
            items.push_back({Type3GlyphUnmapped{}});
            continue;
        }
        items.push_back({Type3GlyphProcedure{*name, procedure->second, procedures.resources}});
    }
    return items;
}

std::optional<std::string> probe_type3_glyph(ContentInterpreter& run, ObjRef font, const Type3GlyphProcedure& item) {
    auto key = std::make_pair(font, item.glyph_name);
    if (auto cached = run.showing.type3_glyph_texts.find(key); cached != run.showing.type3_glyph_texts.end())
        return cached->second;
    std::optional<std::string> text = run_glyph_procedure(run, item);
    // A procedure that probed its own glyph (and was refused inside) left a
    // refusal here; the outcome of the outer probe replaces it.
    run.showing.type3_glyph_texts.insert_or_assign(std::move(key), text);
    return text;
}

void append_type3_text(ContentInterpreter& run, ObjRef font, std::string_view bytes, std::string& out) {
    auto found = run.fonts.loaded.find(font);
    if (found == run.fonts.loaded.end()) {
        out += core::replacement_character_utf8;
        return;
    }
    // Held here: the procedures run by the probe may load further fonts.
    std::shared_ptr<const LoadedFont> loaded = found->second;
    if (!loaded->type3_procedures) {
        out += font::decode_font_string(loaded->font, bytes);
        return;
    }
    for (const Type3GlyphItem& item : type3_glyph_items(loaded->font, *loaded->type3_procedures, bytes)) {
        std::visit(core::Overloaded{
                       [&](const Type3GlyphText& text) { out += text.text; },
                       [&](const Type3GlyphUnmapped&) { out += core::replacement_character_utf8; },
                       [&](const Type3GlyphProcedure& procedure) {
                           auto text = probe_type3_glyph(run, font, procedure);
                           out += text ? std::string_view(*text) : core::replacement_character_utf8;
                       },
                   },
                   item.value);
    }
}

}  // namespace zarn::pdf
