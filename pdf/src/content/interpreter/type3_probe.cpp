#include "pdf/src/content/interpreter/type3_probe.h"

#include "pdf/src/content/new_content_interpreter.h"
#include "pdf/src/resolve/stream_data.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/unicode.h"
#include "font/src/font_decode.h"

#include <utility>

namespace zarn::pdf {
namespace {

// Everything of the run that a glyph procedure must neither see nor change:
// its output, the text object, the marked-content stacks, and the graphics
// state with its save stack. The procedure starts with a copy of the current
// state on a save stack of its own, so unbalanced q and Q inside it cannot
// reach the caller's states.
struct SetAside {
    std::vector<PdfTextSpan> spans;
    bool collect_images = false;
    GraphicsState state;
    std::vector<GraphicsState> saved_states;
    bool in_text_object = false;
    Matrix text_matrix = identity_matrix;
    Matrix line_matrix = identity_matrix;
    std::uint64_t marked_content_depth = 0;
    std::vector<std::optional<std::uint32_t>> mcid_stack;
    std::vector<ActualTextEntry> actual_text_stack;
    std::optional<NamedResourceRefs> tables;  // the caller's, while the procedure's are in force
};

SetAside set_aside(ContentInterpreter& run, std::optional<NamedResourceRefs> procedure_tables) {
    SetAside aside;
    aside.spans = std::exchange(run.spans, {});
    aside.collect_images = std::exchange(run.collect_images, false);
    aside.state = run.state;
    aside.saved_states = std::exchange(run.saved_states, {});
    run.saved_states.push_back(run.state);
    aside.in_text_object = std::exchange(run.in_text_object, false);
    aside.text_matrix = std::exchange(run.text_matrix, identity_matrix);
    aside.line_matrix = std::exchange(run.line_matrix, identity_matrix);
    aside.marked_content_depth = std::exchange(run.marked_content_depth, 0);
    aside.mcid_stack = std::exchange(run.mcid_stack, {});
    aside.actual_text_stack = std::exchange(run.actual_text_stack, {});
    if (procedure_tables) {
        swap_named_resource_refs(run.resources, *procedure_tables);
        aside.tables = std::move(procedure_tables);
    }
    return aside;
}

// Puts back what set_aside took; what the procedure left is dropped.
void restore(ContentInterpreter& run, SetAside& aside) {
    run.spans = std::move(aside.spans);
    run.collect_images = aside.collect_images;
    run.state = std::move(aside.state);
    run.saved_states = std::move(aside.saved_states);
    run.in_text_object = aside.in_text_object;
    run.text_matrix = aside.text_matrix;
    run.line_matrix = aside.line_matrix;
    run.marked_content_depth = aside.marked_content_depth;
    run.mcid_stack = std::move(aside.mcid_stack);
    run.actual_text_stack = std::move(aside.actual_text_stack);
    if (aside.tables)
        swap_named_resource_refs(run.resources, *aside.tables);
}

// The tables of the font's /Resources; none when it has none or it does not
// resolve, and the procedure uses the caller's tables.
std::optional<NamedResourceRefs> procedure_tables(ContentInterpreter& run, std::optional<ObjRef> resources) {
    if (!resources)
        return std::nullopt;
    auto dictionary = resolve_dict(*run.resolver, *resources);
    if (!dictionary.ok())
        return std::nullopt;
    // Reported like a Form XObject's own resources: to the run's sink,
    // without a page.
    const PdfDictionary& dict = dictionary.value();
    PdfResolver& resolver = *run.resolver;
    PdfDiagnosticsSink& sink = *run.sink;
    return load_named_resource_refs(dict, resolver, sink);
}

std::optional<std::string> run_glyph_procedure(ContentInterpreter& run, const Type3GlyphProcedure& item) {
    if (run.type3_depth > max_type3_depth || run.type3_runs >= max_type3_runs ||
        run.running_glyph_procedures.contains(item.procedure))
        return std::nullopt;
    auto stream = resolve_stream(*run.resolver, item.procedure);
    if (!stream.ok())
        return std::nullopt;
    auto data = decode_stream_data(*run.resolver, stream.value(), item.procedure);
    if (!data.ok())
        return std::nullopt;
    const std::vector<std::uint8_t>& bytes = data.value();

    ++run.type3_depth;
    ++run.type3_runs;
    run.running_glyph_procedures.insert(item.procedure);
    SetAside aside = set_aside(run, procedure_tables(run, item.resources));
    interpret_content(run, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::string text;
    for (const PdfTextSpan& span : run.spans)
        text += span.text;
    restore(run, aside);
    --run.type3_depth;
    run.running_glyph_procedures.erase(item.procedure);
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
    if (auto cached = run.type3_glyph_texts.find(key); cached != run.type3_glyph_texts.end())
        return cached->second;
    std::optional<std::string> text = run_glyph_procedure(run, item);
    // A procedure that probed its own glyph (and was refused inside) left a
    // refusal here; the outcome of the outer probe replaces it.
    run.type3_glyph_texts.insert_or_assign(std::move(key), text);
    return text;
}

void append_type3_text(ContentInterpreter& run, ObjRef font, std::string_view bytes, std::string& out) {
    auto found = run.loaded_fonts.find(font);
    if (found == run.loaded_fonts.end()) {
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
