// The entry points of the fuzz targets under fuzz/, shared with the test that
// replays the inputs they found (pdf/tests/fuzz_regression_test.cpp). Each
// takes arbitrary bytes, drives one layer of the reader over them, and checks
// the contracts of that layer's interface that hold for every input. It
// returns what broke, or nothing; crashes, leaks and undefined behaviour are
// left to the sanitizers.
#pragma once

#include "pdf/src/convert/annotation_appearances.h"
#include "pdf/src/convert/page_extraction.h"
#include "pdf/src/convert/page_records.h"
#include "pdf/src/document/annotations.h"
#include "pdf/src/document/links.h"
#include "pdf/src/document/open_document.h"
#include "pdf/src/document/outline.h"
#include "pdf/src/document/page.h"
#include "pdf/src/font/loader/font_loader.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/filters/buffer_pool.h"
#include "pdf/src/object/filters/filter_chain.h"
#include "pdf/src/object/filters/image_bilevel.h"
#include "pdf/src/object/filters/filter_params.h"
#include "pdf/src/object/filters/filter_warnings.h"
#include "pdf/src/object/filters/stream_limits.h"
#include "pdf/src/object/object.h"
#include "pdf/src/parse/document_parser.h"
#include "pdf/src/parse/lexer.h"
#include "pdf/src/parse/object_parser.h"
#include "pdf/src/parse/repair.h"
#include "pdf/src/resolve/resolver.h"
#include "pdf/src/resolve/stream_data.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarn::pdf::fuzzing {

using Bytes = std::span<const std::uint8_t>;
using Violation = std::optional<std::string>;

// Counts what it receives and builds nothing, so warnings cost the fuzzer no
// memory however many an input provokes; touching the message makes the
// sanitizers check the text the reader built.
class CountingSink final : public PdfDiagnosticsSink {
public:
    void warning(PdfWarning record) override { note(record); }
    void info(PdfWarning record) override { note(record); }
    std::uint64_t records = 0;
    std::uint64_t message_bytes = 0;

private:
    void note(const PdfWarning& record) {
        ++records;
        message_bytes += record.message.size();
    }
};

class CountingFilterWarnings final : public FilterWarnings {
public:
    void warning(FilterWarningKind, std::string message) override { message_bytes += message.size(); }
    std::uint64_t message_bytes = 0;
};

// Empties this thread's pool of Flate buffers. Run after each input, so no
// input depends on the ones before it and the leak check, which runs when an
// input ends with more allocations than it began with, never scans the pool.
inline void drain_flate_pool() {
    while (flate_pool_count() > 0)
        (void)take_flate_buffer();
}
struct DrainFlatePoolOnExit {
    DrainFlatePoolOnExit() = default;
    DrainFlatePoolOnExit(const DrainFlatePoolOnExit&) = delete;
    DrainFlatePoolOnExit& operator=(const DrainFlatePoolOnExit&) = delete;
    ~DrainFlatePoolOnExit() { drain_flate_pool(); }
};

inline bool views_into(std::string_view part, std::string_view whole) {
    if (part.empty())
        return true;
    auto whole_begin = reinterpret_cast<std::uintptr_t>(whole.data());
    auto part_begin = reinterpret_cast<std::uintptr_t>(part.data());
    return part_begin >= whole_begin && part.size() <= whole.size() && part_begin - whole_begin <= whole.size() - part.size();
}

// The bytes a token views, if it views any.
inline std::optional<std::string_view> token_bytes(const Token& token) {
    if (auto* t = std::get_if<token::Name>(&token.value))
        return t->bytes;
    if (auto* t = std::get_if<token::LiteralString>(&token.value))
        return t->bytes;
    if (auto* t = std::get_if<token::HexString>(&token.value))
        return t->bytes;
    if (auto* t = std::get_if<token::Keyword>(&token.value))
        return t->bytes;
    return std::nullopt;
}

// Lexes to the end, decoding every payload and measuring every stream. Each
// call but the last must consume input and every view must lie inside it.
inline Violation run_lexer(Bytes input) {
    auto sink = std::make_shared<CountingSink>();
    PdfLexer lexer(input, sink);
    const std::string_view whole = lexer.input();
    for (;;) {
        std::uint64_t before = lexer.position();
        Token token = lexer.next_token();
        if (lexer.position() > lexer.size())
            return "position past the end of the input";
        if (token.is<token::Eof>())
            break;
        if (lexer.position() <= before)
            return "a token other than Eof consumed nothing: " + token_debug(token);
        if (auto bytes = token_bytes(token)) {
            if (!views_into(*bytes, whole))
                return "token views outside the input: " + token_debug(token);
        }
        if (auto* name = std::get_if<token::Name>(&token.value))
            (void)decode_name(name->bytes);
        else if (auto* literal = std::get_if<token::LiteralString>(&token.value))
            (void)decode_literal_string(literal->bytes);
        else if (auto* hex = std::get_if<token::HexString>(&token.value))
            (void)decode_hex_string(hex->bytes);
        else if (auto* error = std::get_if<token::Error>(&token.value))
            (void)lex_error_text(error->error);
        else if (token.is<token::Stream>()) {
            if (auto length = lexer.find_endstream(); length && *length > lexer.size() - lexer.position())
                return "stream length runs past the end of the input";
        }
        (void)token_debug(token);
        (void)describe_token(token);
    }
    if (!lexer.next_token().is<token::Eof>())
        return "a second call at the end did not give Eof";
    return std::nullopt;
}

// Parses objects one after another to the end, stepping over a byte after
// each error. Both printed forms of every object are built.
inline Violation run_object_parser(Bytes input) {
    auto sink = std::make_shared<CountingSink>();
    PdfObjectParser parser(input, sink);
    while (parser.position() < input.size()) {
        std::uint64_t before = parser.position();
        auto object = parser.parse_object();
        if (parser.position() > input.size())
            return "position past the end of the input";
        if (parser.depth() != 0)
            return "nesting depth not restored after an object";
        if (object.ok()) {
            (void)display(object.value());
            (void)debug_form(object.value());
        } else {
            (void)object.error().text();
        }
        if (parser.position() <= before)
            parser.set_position(before + 1);
    }
    return std::nullopt;
}

// Objects the structure entry parses at their xref offsets, so a huge table
// costs bounded time per input.
inline constexpr std::size_t max_fuzz_objects = 2000;

// Reads the document structure (which falls back on the repair scan), runs
// the repair scan on its own as well, and parses the object each in-use entry
// points at.
inline Violation run_document_structure(Bytes input) {
    DrainFlatePoolOnExit drain;
    auto sink = std::make_shared<CountingSink>();
    auto structure = parse_document_structure(input, sink);
    if (auto repaired = repair_scan(input, sink)) {
        XrefMap map = repaired_xref_map(repaired->objects);
        if (map.size() > repaired->objects.size())
            return "repaired map has more entries than headers";
        (void)debug_form(PdfObject(repaired->trailer));
    }
    if (!structure.ok()) {
        (void)structure.error().text();
        return std::nullopt;
    }
    (void)debug_form(PdfObject(structure.value().trailer));
    PdfObjectParser parser(input, sink);
    std::size_t parsed = 0;
    for (const auto& [number, entry] : structure.value().xref.rows()) {
        auto* in_use = std::get_if<xref::InUse>(&entry.value);
        if (!in_use)
            continue;
        if (++parsed > max_fuzz_objects)
            break;
        parser.set_position(in_use->offset);
        // "N G obj", then the object.
        for (int i = 0; i < 3; ++i)
            (void)parser.lexer().next_token();
        auto object = parser.parse_object();
        if (object.ok())
            (void)debug_form(object.value());
    }
    return std::nullopt;
}

// Resolves every object the cross-reference data lists (in-use and
// compressed, up to max_fuzz_objects) and decodes every stream among them.
inline void resolve_every_object(PdfResolver& resolver) {
    std::vector<ObjRef> refs;
    for (const auto& [number, entry] : resolver.xref.rows()) {
        if (const auto* in_use = std::get_if<xref::InUse>(&entry.value))
            refs.push_back(ObjRef{number, in_use->gen});
        else if (std::holds_alternative<xref::Compressed>(entry.value))
            refs.push_back(ObjRef{number, 0});
    }
    // The map's order depends on the standard library; sorting keeps runs
    // reproducible.
    std::sort(refs.begin(), refs.end(), [](ObjRef a, ObjRef b) { return a.num < b.num; });
    if (refs.size() > max_fuzz_objects)
        refs.resize(max_fuzz_objects);
    for (ObjRef ref : refs) {
        auto object = resolve_object(resolver, ref);
        if (!object.ok()) {
            (void)object.error().text();
            continue;
        }
        (void)display(object.value());
        if (const auto* stream = std::get_if<PdfStream>(&object.value().value)) {
            auto data = decode_stream_data(resolver, *stream, ref);
            if (!data.ok())
                (void)data.error().text();
        }
    }
}

// Pages and fonts the document entry looks at, so a hostile page tree or
// font costs bounded time per input.
inline constexpr std::size_t max_fuzz_pages = 256;
inline constexpr std::size_t max_fuzz_fonts = 256;

// The box, rotation and resources of each page, and every font its /Font
// resources name, loaded once each. Page handles of listed pages must open.
inline Violation walk_pages_and_fonts(PdfDocument& document) {
    std::vector<ObjRef> fonts;
    const std::uint64_t pages = std::min<std::uint64_t>(pdf_page_count(document), max_fuzz_pages);
    for (std::uint64_t index = 0; index < pages; ++index) {
        auto page = pdf_page_handle(document, index);
        if (!page.ok()) {
            (void)page.error().text();
            continue;
        }
        PageRect box = page_box(page.value());
        // Comparisons with NaN are false: a corner may be NaN, never out of order.
        if (box.x0 > box.x1 || box.y0 > box.y1)
            return "page box corners out of order";
        std::uint32_t rotation = page_rotation(page.value());
        if (rotation % 90 != 0 || rotation >= 360)
            return "rotation other than 0, 90, 180 or 270";
        auto resources = inherited_resources(*document.resolver, page.value());
        if (!resources.ok()) {
            (void)resources.error().text();
            continue;
        }
        const PdfObject* font_entry = resources.value().find("Font");
        const PdfDictionary* font_dict = font_entry ? std::get_if<PdfDictionary>(&font_entry->value) : nullptr;
        if (!font_dict)
            continue;
        for (const auto& entry : font_dict->entries) {
            const auto* ref = std::get_if<ObjRef>(&entry.value.value);
            if (ref && fonts.size() < max_fuzz_fonts && std::find(fonts.begin(), fonts.end(), *ref) == fonts.end())
                fonts.push_back(*ref);
        }
    }
    for (ObjRef ref : fonts) {
        auto font = load_pdf_font(*document.resolver, ref);
        if (!font.ok())
            (void)font.error().text();
    }
    return std::nullopt;
}

// Opens the file with the empty password, then resolves every object, walks
// the pages and loads their fonts. A file the document layer refuses (no
// catalog, no page tree) still has its objects resolved through a resolver
// of its own.
inline Violation run_document_opener(Bytes input) {
    DrainFlatePoolOnExit drain;
    auto sink = std::make_shared<CountingSink>();
    PdfOpenOptions options;
    options.password = std::string();
    options.diagnostics = sink;
    auto document = open_pdf_document(std::vector<std::uint8_t>(input.begin(), input.end()), std::move(options));
    if (!document.ok()) {
        (void)convert_pdf_error(std::move(document).error()).text();
        auto structure = parse_document_structure(input, sink);
        if (!structure.ok())
            return std::nullopt;
        PdfResolver resolver =
            new_resolver(std::vector<std::uint8_t>(input.begin(), input.end()), std::move(structure).value(), sink);
        resolve_every_object(resolver);
        return std::nullopt;
    }
    resolve_every_object(*document.value().resolver);
    Violation violation = walk_pages_and_fonts(document.value());
    pdf_clear_caches(document.value());
    return violation;
}

// The filter entry reads a chain description from the front of its input:
//
//   byte 0        bits 0-1: steps - 1; bit 2: small limits (64 KiB) instead
//                 of 16 MiB, so runs stay fast while every limit is reached
//   per step      7 bytes: filter, predictor, colors, bits per component,
//                 columns (2 bytes, big-endian), flags
//   the rest      the raw stream data
//
// Values from 128 up pick from a table of hostile parameters (zero,
// negative, huge), so both sane and broken /DecodeParms are reached.
inline constexpr std::array<std::string_view, 18> fuzz_filter_names{
    "FlateDecode", "Fl",  "LZWDecode",      "LZW", "ASCII85Decode", "A85",       "ASCIIHexDecode", "AHx",   "RunLengthDecode",
    "RL",          "CCF", "CCITTFaxDecode", "DCT", "JBIG2Decode",   "JPXDecode", "Crypt",          "Bogus", "",
};
inline constexpr std::size_t fuzz_filter_step_size = 7;

inline std::int64_t hostile_value(std::uint8_t byte) {
    static constexpr std::array<std::int64_t, 8> values{
        0, -1, INT64_MIN, INT64_MAX, 1LL << 32, 65535, 1LL << 20, -65536,
    };
    return values[byte % values.size()];
}

inline FilterParams fuzz_filter_params(Bytes step) {
    static constexpr std::array<std::int64_t, 5> bit_depths{1, 2, 4, 8, 16};
    FilterParams params;
    params.predictor = step[1] < 128 ? step[1] % 16 : hostile_value(step[1]);
    params.colors = step[2] < 128 ? step[2] % 8 : hostile_value(step[2]);
    params.bits_per_component = step[3] < 128 ? bit_depths[step[3] % bit_depths.size()] : hostile_value(step[3]);
    std::uint8_t flags = step[6];
    params.columns = (flags & 0x80) ? hostile_value(step[4]) : (std::int64_t(step[4]) << 8 | step[5]);
    params.early_change = flags & 0x01;
    params.black_is_1 = flags & 0x02;
    params.ccitt_k = (flags & 0x0C) == 0x04 ? -1 : (flags & 0x0C) == 0x08 ? 1 : 0;
    params.rows = (flags & 0x10) ? step[5] : 0;
    params.columns_given = !(flags & 0x40);
    params.image_width = step[4] * 16;
    params.image_height = (flags & 0x20) ? step[5] * 16 : 0;
    return params;
}

inline Violation run_filter_chain(Bytes input) {
    DrainFlatePoolOnExit drain;
    if (input.empty())
        return std::nullopt;
    std::size_t step_count = (input[0] & 0x03) + 1;
    StreamLimits limits;
    limits.max_decompressed_size = 16 << 20;
    limits.ratio_check_threshold = 1 << 20;
    if (input[0] & 0x04) {
        limits.max_decompressed_size = 65536;
        limits.ratio_check_threshold = 4096;
        limits.max_decompression_ratio = 10;
    }
    std::size_t at = 1;
    std::vector<FilterStep> steps;
    while (steps.size() < step_count && input.size() - at >= fuzz_filter_step_size) {
        Bytes step = input.subspan(at, fuzz_filter_step_size);
        steps.push_back({std::string(fuzz_filter_names[step[0] % fuzz_filter_names.size()]), fuzz_filter_params(step)});
        at += fuzz_filter_step_size;
    }
    Bytes raw = input.subspan(at);
    CountingFilterWarnings warnings;
    auto decoded = decode_filter_chain(raw, steps, limits, warnings, image_bilevel_decoders().get());
    if (!decoded.ok()) {
        (void)decoded.error().message();
        return std::nullopt;
    }
    // Every step is either capped or shrinks its input.
    if (decoded.value().size() > std::max<std::uint64_t>(raw.size(), limits.max_decompressed_size))
        return "decoded output larger than the size limit";
    return std::nullopt;
}

// Runs one page with every collection switch on and checks what page
// extraction promises: reading order moves spans into non-empty lines and
// cuts them at most into their characters; the text is the lines' texts.
inline Violation extract_every_output(PdfPage& page) {
    PageRunSwitches switches;
    switches.images = true;
    switches.paths = true;
    switches.paint = true;
    switches.lines = true;
    switches.line_glyphs = false;
    auto run = run_page(page, switches);
    if (!run.ok()) {
        (void)run.error().text();
        return std::nullopt;
    }
    std::size_t line_spans = 0;
    for (const auto& line : run.value().lines) {
        if (line.spans.empty())
            return "a line without spans";
        line_spans += line.spans.size();
    }
    // A span of mixed direction is cut at its direction changes, so a line
    // may hold more pieces than spans, but never more than the run's
    // spans and characters together.
    std::size_t characters = 0;
    for (const auto& span : run.value().spans)
        for (char byte : span.text)
            characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    if (line_spans > run.value().spans.size() + characters)
        return "more spans in the lines than the run's spans and characters";
    auto text = pdf_page_text(page);
    if (text.ok() && run.value().lines.empty() && !text.value().empty())
        return "text on a page without lines";
    auto lines = convert_pdf_lines(std::move(run.value().lines));
    auto spans = convert_pdf_spans(std::move(run.value().spans));
    (void)lines;
    (void)spans;
    // The page's annotations, each appearance run on its rectangle, and its
    // links: what the conversion asks of a page beside its content.
    std::vector<PdfAnnotation> annotations = page_annotations(page);
    if (annotations.size() > annotation_limit)
        return "more annotations than the page limit";
    for (const PdfAnnotation& annotation : annotations)
        (void)annotation_appearance_content(page, annotation);
    (void)page_links(page);
    return std::nullopt;
}

// Page content: the input is the content stream of a one-page file whose
// resources offer a standard font, a font with widths and a ToUnicode map,
// a Form XObject that draws text and calls itself, a graphics state and a
// pattern colour space, so operators reach every part of the interpreter.
inline Violation run_page_content(Bytes input) {
    DrainFlatePoolOnExit drain;
    const std::string content(input.begin(), input.end());
    const std::string form = "BT /F1 9 Tf 0 0 Td (form) Tj ET /X1 Do";
    const std::string to_unicode = "/CIDInit /ProcSet findresource begin 1 begincodespacerange <00> <FF> "
                                   "endcodespacerange 2 beginbfchar <41> <0042> <42> <D835DC00> endbfchar end";
    std::string file = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(file.size());
        file += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    auto stream = [&](const std::string& dict, const std::string& data) {
        object("<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << "
           "/Font << /F1 5 0 R /F2 6 0 R >> /XObject << /X1 7 0 R >> /ExtGState << /G1 8 0 R >> "
           "/ColorSpace << /P1 [/Pattern /DeviceRGB] >> /Properties << /M1 << /MCID 3 >> >> >> >>");
    stream("", content);
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    object("<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Body /FirstChar 65 /LastChar 66 "
           "/Widths [500 600] /ToUnicode 9 0 R >>");
    stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [1 0 0 1 5 5] "
           "/Resources << /Font << /F1 5 0 R >> /XObject << /X1 7 0 R >> >>",
           form);
    object("<< /Type /ExtGState /LW 2 /Font [6 0 R 12] /ca 0.5 >>");
    stream("", to_unicode);
    const std::size_t xref = file.size();
    file += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        std::string number = std::to_string(offset);
        file += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    file += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";

    auto sink = std::make_shared<CountingSink>();
    PdfOpenOptions options;
    options.diagnostics = sink;
    auto document = open_pdf_document(std::vector<std::uint8_t>(file.begin(), file.end()), std::move(options));
    if (!document.ok())
        return "the wrapper file did not open: " + document.error().text();
    auto page = pdf_page_handle(document.value(), 0);
    if (!page.ok())
        return "the wrapper page did not open";
    return extract_every_output(page.value());
}

// Whole documents: every page (up to the fuzzing cap) through page
// extraction. Inputs of odd length open for the first and third pages only,
// so that opening finds them by the tree's counts where it can and the later
// pages walk the whole tree then.
inline Violation run_page_extraction(Bytes input) {
    DrainFlatePoolOnExit drain;
    auto sink = std::make_shared<CountingSink>();
    PdfOpenOptions options;
    options.password = std::string();
    options.diagnostics = sink;
    if (input.size() % 2 == 1)
        options.pages = std::vector<std::uint64_t>{0, 2};
    auto document = open_pdf_document(std::vector<std::uint8_t>(input.begin(), input.end()), std::move(options));
    if (!document.ok())
        return std::nullopt;
    const std::uint64_t pages = std::min<std::uint64_t>(pdf_page_count(document.value()), max_fuzz_pages);
    for (std::uint64_t index = 0; index < pages; ++index) {
        auto page = pdf_page_handle(document.value(), index);
        if (!page.ok())
            continue;
        if (Violation violation = extract_every_output(page.value()))
            return violation;
    }
    (void)document_outline(document.value());
    return std::nullopt;
}

}  // namespace zarn::pdf::fuzzing
