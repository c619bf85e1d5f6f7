#include "pdf/src/parse/repair.h"

#include "core/src/format.h"
#include "pdf/src/limits.h"
#include "pdf/src/parse/lexer.h"
#include "pdf/src/parse/object_parser.h"
#include "pdf/src/parse/xref_table.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>

namespace zarn::pdf {

namespace {

// A catalog's /Type normally stands within a few bytes of its "obj"; looking
// no further keeps the test cheap on files with huge first objects.
constexpr std::uint64_t catalog_window = 200;
constexpr std::uint64_t catalog_min_tail = 30;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The window stops at the object's "endobj", so that a short object is not
// taken for the catalog that follows it.
bool looks_like(std::string_view window, std::string_view type) {
    window = window.substr(0, window.find("endobj"));
    return window.find("/Type") != std::string_view::npos && window.find(type) != std::string_view::npos;
}

}  // namespace

bool window_names_type(std::string_view window, std::string_view type) {
    window = window.substr(0, window.find("endobj"));
    for (std::size_t at = window.find("/Type"); at != std::string_view::npos; at = window.find("/Type", at + 5)) {
        std::size_t p = at + 5;
        while (p < window.size() && (window[p] == ' ' || window[p] == '\n' || window[p] == '\r' || window[p] == '\t'))
            ++p;
        if (p >= window.size() || window[p] != '/' || window.substr(p + 1, type.size()) != type)
            continue;
        std::size_t end = p + 1 + type.size();
        // The name ends there: "/Page" is not "/Pages".
        if (end == window.size() || !(std::isalnum(static_cast<unsigned char>(window[end])) || window[end] == '_'))
            return true;
    }
    return false;
}

namespace {

// The two latest tokens, for recognising "N G obj".
struct RecentInteger {
    bool valid = false;
    std::int64_t value = 0;
    std::uint64_t position = 0;
};

}  // namespace

namespace {

struct ScanOutcome {
    RepairResult result;
    std::optional<PdfDictionary> trailer;
    std::optional<std::uint32_t> catalog;
};

ScanOutcome scan_file(std::span<const std::uint8_t> file, const std::shared_ptr<PdfDiagnosticsSink>& sink) {
    PdfLexer lexer(file, sink);
    const std::shared_ptr<EndstreamIndex> endstreams = std::make_shared<EndstreamIndex>();
    lexer.share_endstream_index(endstreams);
    const std::string_view text = lexer.input();
    RepairResult result;
    std::optional<PdfDictionary> trailer;
    std::optional<std::uint32_t> catalog;
    RecentInteger before;  // the object number of a header
    RecentInteger latest;  // its generation

    for (;;) {
        if (result.objects.size() == limits::max_repair_objects) {
            if (sink)
                sink->warning(pdf_warning_at(lexer.position(), PdfWarningKind::ResourceLimit,
                                             core::format("repair scan hit object limit ({}), stopping",
                                                          limits::max_repair_objects)));
            break;
        }
        std::uint64_t position = lexer.position();
        Token token = lexer.next_token();
        if (token.is<token::Eof>())
            break;
        if (const auto* integer = std::get_if<token::Integer>(&token.value)) {
            // Record where the digits start rather than where the lexer was,
            // so the offset names the header itself and not the white space
            // or comment before it.
            std::uint64_t start = lexer.position();
            while (start > position && (is_digit(text[start - 1]) || text[start - 1] == '+' || text[start - 1] == '-'))
                --start;
            before = latest;
            latest = {true, integer->value, start};
            continue;
        }
        if (token.is<token::Obj>() && before.valid && latest.valid) {
            std::int64_t number = before.value;
            std::int64_t generation = latest.value;
            if (number >= 0 && number <= std::numeric_limits<std::uint32_t>::max() && generation >= 0 &&
                generation <= 0xFFFF) {
                result.objects.emplace_back(std::uint32_t(number),
                                            xref::InUse{before.position, std::uint16_t(generation)});
                std::uint64_t q = lexer.position();
                std::string_view window = text.substr(q, std::min(catalog_window, text.size() - q));
                if (!catalog && q + catalog_min_tail < text.size() && looks_like(window, "/Catalog"))
                    catalog = std::uint32_t(number);
                // Object streams hold the rest of the objects of files that
                // use them; the resolver opens them once the scan is done.
                if (window_names_type(window, "Page"))
                    result.pages.push_back(std::uint32_t(number));
                if (looks_like(window, "/ObjStm"))
                    result.object_streams.push_back(std::uint32_t(number));
                // A cross-reference stream's dictionary is that section's
                // trailer; taken in file order with the "trailer" ones.
                if (looks_like(window, "/XRef")) {
                    // The scan itself reported whatever the lexer finds here.
                    // One index serves every such stream, so streams without
                    // "endstream" do not each search to the end of the file.
                    PdfObjectParser parser(file, nullptr);
                    parser.lexer().share_endstream_index(endstreams);
                    parser.set_position(q);
                    auto object = parser.parse_object();
                    if (auto* stream = object.ok() ? std::get_if<PdfStream>(&object.value().value) : nullptr)
                        trailer = std::move(stream->dict);
                }
            }
        } else if (token.is<token::Stream>()) {
            // Stream data is not PDF syntax: a stray "(" or "<" in compressed
            // bytes would open a string that swallows the headers after it.
            // The data ends at the next "endstream", or at "endobj" when it
            // comes first (its own "endstream" is missing), or, with no
            // "endstream" after it at all, at the next "N G obj"; without
            // any, the file ends.
            auto length = lexer.find_endstream();
            auto boundary = lexer.find_object_boundary(length.has_value());
            if (boundary && (!length || *boundary < *length))
                length = boundary;
            if (!length)
                break;
            lexer.set_position(lexer.position() + *length);
        } else if (token.is<token::Trailer>()) {
            // The scan goes on through the dictionary's own tokens; a damaged
            // later trailer leaves the earlier one in place.
            auto dict = parse_dictionary_at(file, sink, lexer.position());
            if (dict.ok())
                trailer = std::move(dict).value();
        }
        before.valid = false;
        latest.valid = false;
    }

    return {std::move(result), std::move(trailer), catalog};
}

}  // namespace

std::optional<RepairResult> repair_scan(std::span<const std::uint8_t> file,
                                        const std::shared_ptr<PdfDiagnosticsSink>& sink) {
    auto [result, trailer, catalog] = scan_file(file, sink);
    if (result.objects.empty())
        return std::nullopt;
    if (trailer) {
        result.trailer = std::move(*trailer);
    } else if (catalog || !result.object_streams.empty()) {
        std::uint32_t largest = 0;
        for (const XrefRow& row : result.objects)
            largest = std::max(largest, row.first);
        result.trailer.insert("Size", PdfInteger{std::int64_t(largest) + 1});
        // Without one here, the catalog may still lie in an object stream.
        if (catalog)
            result.trailer.insert("Root", ObjRef{*catalog, 0});
    } else {
        return std::nullopt;
    }
    return result;
}

XrefMap scan_object_offsets(std::span<const std::uint8_t> file) {
    return repaired_xref_map(scan_file(file, nullptr).result.objects);
}

XrefMap repaired_xref_map(const std::vector<XrefRow>& objects) {
    XrefMap map;
    for (const XrefRow& row : objects)
        map.insert_or_assign(row.first, row.second);
    map.shrink_to_fit();
    return map;
}

}  // namespace zarn::pdf
