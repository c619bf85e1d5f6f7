/*
 * Reads the optional pieces of a font dictionary, each by a function that yields nothing when its
 * piece is absent or unusable, so a damaged entry costs the font that piece and no more. The
 * functions are independent of each other and share only the resolver, which follows references,
 * decodes streams and takes the messages. The widths and the embedded program are checked before
 * they are returned, so callers can rely on a bounded code range and on program bytes that are not
 * empty.
 */
#include "pdf/src/font/loader/font_parts.h"

#include "core/src/format.h"
#include "core/src/unicode.h"
#include "pdf/src/font/loader/load_messages.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/stream_data.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <array>
#include <string_view>

namespace zarn::pdf {

namespace {

// Looks at the direct value only: a reference, a real or a negative number counts as missing.
std::optional<std::uint32_t> non_negative_u32(const PdfDictionary& dict, std::string_view key) {
    const PdfObject* value = dict.find(key);
    const auto* integer = value ? std::get_if<PdfInteger>(&value->value) : nullptr;
    if (!integer || integer->value < 0)
        return std::nullopt;
    return std::uint32_t(integer->value);
}

}  // namespace

std::optional<std::string> read_base_font(PdfResolver& resolver, const PdfDictionary& font) {
    const PdfObject* value = font.find("BaseFont");
    if (!value)
        return std::nullopt;
    if (const auto* name = std::get_if<PdfName>(&value->value))
        return core::to_valid_utf8(name->bytes);
    auto resolved = dict_get_resolved(resolver, font, "BaseFont");
    // Two separate outcomes are ruled out here, a failed resolution and a successful one that
    // found no value; the dereference below needs both checks.
    if (!resolved.ok() || !resolved.value())
        return std::nullopt;
    if (const auto* name = std::get_if<PdfName>(&resolved.value()->value))
        return core::to_valid_utf8(name->bytes);
    return std::nullopt;
}

std::optional<font::ToUnicodeMap> load_tounicode(PdfResolver& resolver, const PdfDictionary& font) {
    const PdfObject* value = font.find("ToUnicode");
    const auto* ref = value ? std::get_if<ObjRef>(&value->value) : nullptr;
    if (!ref)
        return std::nullopt;
    auto stream = resolve_stream(resolver, *ref);
    if (!stream.ok()) {
        font_warning(resolver, PdfWarningKind::DecodeError,
                     core::format("failed to resolve /ToUnicode stream (obj {}): {}", reference_text(*ref),
                                  stream.error().text()));
        return std::nullopt;
    }
    auto data = decode_stream_data(resolver, stream.value(), *ref);
    if (!data.ok()) {
        font_warning(resolver, PdfWarningKind::DecodeError,
                     core::format("failed to decode /ToUnicode stream: {}", data.error().text()),
                     stream.value().data_offset);
        return std::nullopt;
    }
    font::ToUnicodeMap map = font::parse_tounicode(data.value());
    // A map without entries is treated as no map at all. Otherwise it would keep load_simple_font
    // from applying a math encoding table, which it does only for fonts without a map.
    if (map.exact.empty() && map.ranges.empty())
        return std::nullopt;
    return map;
}

std::optional<font::SimpleWidths> read_simple_widths(PdfResolver& resolver, const PdfDictionary& font) {
    auto first = non_negative_u32(font, "FirstChar");
    auto last = non_negative_u32(font, "LastChar");
    if (!first || !last)
        return std::nullopt;
    auto widths = dict_get_array(resolver, font, "Widths");
    if (!widths.ok() || !widths.value())
        return std::nullopt;
    // The order check comes first so that the unsigned subtraction cannot wrap. The span is
    // computed in 64 bits because 0 to 4294967295 covers 4294967296 codes, which would become 0 in
    // 32 bits and pass the limit. Codes 32 to 126 count as 95.
    if (*last < *first || std::uint64_t(*last) - *first + 1 > limits::max_simple_width_codes)
        return std::nullopt;
    font::SimpleWidths result;
    result.first_char = *first;
    result.widths.reserve(widths.value()->size());
    // Position carries the meaning: element i is the width of code first_char + i. An unusable
    // element is therefore stored as 0 instead of skipped: with /FirstChar 65, [500 null 600]
    // still gives 600 to code 67. The array's length is not compared with /LastChar.
    for (const PdfObject& element : *widths.value()) {
        if (const auto* integer = std::get_if<PdfInteger>(&element.value))
            result.widths.push_back(double(integer->value));
        else if (const auto* real = std::get_if<PdfReal>(&element.value))
            result.widths.push_back(real->value);
        else
            result.widths.push_back(0);
    }
    return result;
}

std::optional<EmbeddedProgram> load_embedded_program(PdfResolver& resolver, const PdfDictionary& font) {
    std::optional<PdfDictionary> descriptor = dict_get_dict_or_none(resolver, font, "FontDescriptor");
    if (!descriptor)
        return std::nullopt;
    static constexpr std::array<std::pair<std::string_view, font::ProgramKind>, 3> keys{{
        {"FontFile2", font::ProgramKind::FontFile2},
        {"FontFile3", font::ProgramKind::FontFile3},
        {"FontFile", font::ProgramKind::FontFile},
    }};
    // Every failure moves on to the next key, so a broken /FontFile2 does not hide a good
    // /FontFile. The kind returned is that of the key which worked.
    for (const auto& [key, kind] : keys) {
        const PdfObject* value = descriptor->find(key);
        const auto* ref = value ? std::get_if<ObjRef>(&value->value) : nullptr;
        if (!ref)
            continue;
        auto stream = resolve_stream(resolver, *ref);
        if (!stream.ok())
            continue;
        // Shared: the decoded-stream cache (for a small program) and the
        // font's asset record hold these same bytes, never a copy.
        auto data = decode_stream_shared(resolver, stream.value(), *ref);
        if (!data.ok() || data.value()->empty())
            continue;
        return EmbeddedProgram{font::ProgramBytes{std::move(data).value()}, kind};
    }
    // Also reached when streams were present but none could be used; probe_embedded_program is
    // what names the one that failed.
    font_info(resolver, "font descriptor present but no embedded font program (FontFile/FontFile2/FontFile3)");
    return std::nullopt;
}

}  // namespace zarn::pdf
