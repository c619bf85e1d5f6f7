/*
 * Reads a classic cross-reference table, moving one position forward through the file.
 * parse_xref_table loops over subsections, each a header of two integers followed by rows, until
 * it meets "trailer", whose dictionary completes the section. Rows are cut into fields by fixed
 * columns, while headers and the trailer are found by skipping white space. Damage in a single row
 * costs that object's entry and a warning as long as a full row's width remains; damage in a
 * header or the trailer ends the parse.
 */
#include "pdf/src/parse/xref_table.h"

#include "core/src/checked.h"
#include "core/src/format.h"
#include "core/src/unicode.h"
#include "pdf/src/parse/object_parser.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::pdf {

namespace {

constexpr std::uint64_t max_object_number = std::numeric_limits<std::uint32_t>::max();
// The nominal row width. It serves to judge whether a count can fit and to step over a damaged
// row; a good row advances by its real length instead.
constexpr std::uint64_t row_size = 20;

// A view without a copy, valid as long as the bytes behind it.
std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool is_valid_utf8(std::string_view text) {
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t start = position;
        // The decoder gives U+FFFD for malformed bytes, but also for a correctly encoded U+FFFD.
        // Comparing the consumed bytes with EF BF BD tells the two apart.
        if (core::next_code_point(text, position) == 0xFFFD && text.substr(start, position - start) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

// A fixed-width decimal field of a table row: white space around the digits
// is allowed, as is a "+"; anything else, or a value above `max`, is an error
// naming the field.
core::Result<std::uint64_t, PdfError> read_row_field(std::string_view field, std::uint64_t max,
                                                     std::string_view expected, std::uint64_t offset) {
    // The error further down quotes the field, so bytes that are not valid UTF-8 are turned away
    // here with a fixed text.
    if (!is_valid_utf8(field))
        return PdfError::parse(offset, std::string(expected), "non-ASCII bytes");
    std::string_view text = core::trim_white_space(field);
    // from_chars does not take a "+", so it is cut off first: "+000000017" reads as 17.
    std::string_view digits = text.starts_with('+') ? text.substr(1) : text;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Only digits may follow the optional "+".
    bool all_digits = !digits.empty() && digits.front() >= '0' && digits.front() <= '9';
    // `all_digits` looks at the first character alone; comparing `end` with the end of the field
    // is what rejects "12a" or a space between digits.
    if (!all_digits || error != std::errc() || end != digits.data() + digits.size() || value > max)
        return PdfError::parse(offset, std::string(expected), core::format("'{}'", text));
    return value;
}

// Two upper-case digits, high half first: 0x0A gives "0A".
std::string hex_byte(std::uint8_t byte) {
    constexpr char digits[] = "0123456789ABCDEF";
    return {digits[byte >> 4], digits[byte & 0x0F]};
}

// One row at `p`; `p + 18` is inside the file.
core::Result<XrefEntry, PdfError> parse_row(std::span<const std::uint8_t> file, PdfDiagnosticsSink* sink,
                                            std::uint64_t p, std::uint32_t number) {
    auto warn = [&](std::uint64_t at, std::string message) {
        if (sink)
            sink->warning(pdf_warning_at(at, PdfWarningKind::MalformedXref, std::move(message)));
    };
    // Columns 0-9 hold the offset, 10 a space, 11-15 the generation, 16 a space and 17 the type.
    // "0000000017 00000 n" is an object in use at offset 17 with generation 0. The line ending is
    // left to the caller.
    std::string_view row = as_text(file.subspan(p, 18));
    ZARN_TRY_ASSIGN(std::uint64_t offset,
                    read_row_field(row.substr(0, 10), std::numeric_limits<std::uint64_t>::max(), "10-digit offset", p));
    // A wrong separator is worth a warning and no more, because the fields are found by column and
    // not by splitting at spaces.
    if (row[10] != ' ')
        warn(p + 10, core::format("expected space after offset in xref entry for object {}, got 0x{}", number,
                                  hex_byte(std::uint8_t(row[10]))));
    ZARN_TRY_ASSIGN(std::uint64_t gen, read_row_field(row.substr(11, 5), 0xFFFF, "5-digit generation", p + 11));
    if (row[16] != ' ')
        warn(p + 16, core::format("expected space before type marker in xref entry for object {}, got 0x{}", number,
                                  hex_byte(std::uint8_t(row[16]))));
    switch (row[17]) {
        case 'n':
            return XrefEntry(xref::InUse{offset, std::uint16_t(gen)});
        case 'f':
            // In a free entry the first field is the next free object number. Ten digits reach
            // 9999999999, well past 32 bits, so the value is checked before it is narrowed.
            if (offset > max_object_number) {
                warn(p, core::format("free entry next_free {} exceeds u32, clamping to 0", offset));
                offset = 0;
            }
            return XrefEntry(xref::Free{std::uint32_t(offset), std::uint16_t(gen)});
    }
    return PdfError::parse(p + 17, "'n' or 'f'", "0x" + hex_byte(std::uint8_t(row[17])));
}

}  // namespace

// Differs from std::isspace, which leaves out NUL and accepts the vertical tab (0x0B).
bool is_pdf_white_space(std::uint8_t byte) {
    return byte == 0x00 || byte == 0x09 || byte == 0x0A || byte == 0x0C || byte == 0x0D || byte == 0x20;
}

// A position already past the end comes back unchanged, so callers must still compare the result
// with the file size.
std::uint64_t skip_pdf_white_space(std::span<const std::uint8_t> file, std::uint64_t position) {
    while (position < file.size() && is_pdf_white_space(file[position]))
        ++position;
    return position;
}

core::Result<IntegerAt, PdfError> read_integer_at(std::span<const std::uint8_t> file, std::uint64_t position) {
    if (position >= file.size())
        return PdfError::parse(position, "integer", "end of file");
    std::uint64_t p = position;
    // The sign is read by hand because from_chars refuses "+".
    bool negative = file[p] == '-';
    if (file[p] == '+' || file[p] == '-')
        ++p;
    if (p >= file.size())
        return PdfError::parse(position, "digit", "end of file");
    std::uint64_t start = p;
    while (p < file.size() && file[p] >= '0' && file[p] <= '9')
        ++p;
    if (p == start)
        return PdfError::parse(position, "digit", "byte 0x" + hex_byte(file[start]));
    std::string_view digits = as_text(file.subspan(start, p - start));
    // Holds the magnitude, which is not negative, so negating it below cannot overflow. The price
    // is that -9223372036854775808 is refused, as its magnitude does not fit.
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return PdfError::parse(position, "integer value", core::format("'{}'", digits));
    // What follows the digits is not examined: "12abc" gives 12 and an end 2 bytes on.
    return IntegerAt{negative ? -value : value, p};
}

core::Result<PdfDictionary, PdfError> parse_dictionary_at(std::span<const std::uint8_t> file,
                                                          const std::shared_ptr<PdfDiagnosticsSink>& sink,
                                                          std::uint64_t position) {
    if (position >= file.size())
        return PdfError::parse(position, "dictionary", "end of file");
    PdfObjectParser parser(file.subspan(position), sink);
    auto object = add_result_context(parser.parse_object(), "parsing dictionary object");
    if (!object.ok())
        return std::move(object).error();
    auto* dict = std::get_if<PdfDictionary>(&object.value().value);
    if (!dict)
        return PdfError::parse(position, "dictionary", display(object.value()));
    return std::move(*dict);
}

core::Result<XrefSection, PdfError> parse_xref_table(std::span<const std::uint8_t> file,
                                                     const std::shared_ptr<PdfDiagnosticsSink>& sink,
                                                     std::uint64_t offset) {
    const std::uint64_t size = file.size();
    XrefSection section;
    // Steps over the 4 letters of "xref" without comparing them, so the caller must already have
    // found the keyword there. The saturating sum keeps an offset near 2^64 from wrapping to the
    // start of the file; it ends as "end of file" below.
    std::uint64_t pos = skip_pdf_white_space(file, core::saturating_add(offset, 4));
    for (;;) {
        pos = skip_pdf_white_space(file, pos);
        if (pos >= size)
            return PdfError::parse(pos, "'trailer' keyword", "end of file");
        // Tested before a header is read, since the same spot holds either a subsection or the
        // trailer. `pos` is below `size` here, so the subtraction cannot wrap.
        if (size - pos >= 7 && as_text(file.subspan(pos, 7)) == "trailer") {
            pos = skip_pdf_white_space(file, pos + 7);
            auto trailer = add_result_context(parse_dictionary_at(file, sink, pos), "parsing trailer dictionary");
            if (!trailer.ok())
                return std::move(trailer).error();
            section.trailer = std::move(trailer).value();
            return section;
        }

        auto first = add_result_context(read_integer_at(file, pos), "parsing xref subsection first object number");
        if (!first.ok())
            return std::move(first).error();
        pos = skip_pdf_white_space(file, first.value().end);
        auto count_read = add_result_context(read_integer_at(file, pos), "parsing xref subsection count");
        if (!count_read.ok())
            return std::move(count_read).error();
        pos = skip_pdf_white_space(file, count_read.value().end);

        std::int64_t first_number = first.value().value;
        std::int64_t declared = count_read.value().value;
        if (first_number < 0 || std::uint64_t(first_number) > max_object_number)
            return PdfError::parse(pos, "valid first object number (0..2^32)", core::format("{}", first_number));
        if (declared < 0 || std::uint64_t(declared) > max_object_number)
            return PdfError::parse(pos, "valid count (0..2^32)", core::format("{}", declared));
        // First number 4294967295 with count 1 is still allowed, with count 2 it is not. Without
        // the test for a count above 0, an empty subsection starting at 0 would compute 0 + 0 - 1,
        // wrap around and be refused.
        if (declared > 0 && std::uint64_t(first_number) + std::uint64_t(declared) - 1 > max_object_number)
            return PdfError::parse(pos, "valid object number range",
                                   core::format("first_obj {} + count {} would overflow u32", first_number, declared));

        // Both values are below 2^32, so count * 20 cannot overflow.
        std::uint64_t count = std::uint64_t(declared);
        if (count * row_size > size - pos) {
            if (sink)
                sink->warning(pdf_warning_at(
                    pos, PdfWarningKind::MalformedXref,
                    core::format("xref subsection count {} * 20 bytes exceeds remaining data, clamping to available space",
                                 count)));
            // With 70 bytes left, a declared count of 5 (100 bytes) becomes 3.
            count = (size - pos) / row_size;
        }

        std::uint64_t p = pos;
        for (std::uint64_t i = 0; i < count; ++i) {
            // The range check on the header guarantees that this fits in 32 bits.
            auto number = std::uint32_t(std::uint64_t(first_number) + i);
            // Starts out as the end-of-file error and is replaced once 18 bytes are known to
            // remain, which parse_row requires. A last row without its line ending can thus still
            // be read.
            core::Result<XrefEntry, PdfError> entry = PdfError::parse(p, "20-byte xref entry", "end of file");
            if (p <= size && size - p >= 18)
                entry = parse_row(file, sink.get(), p, number);
            if (!entry.ok()) {
                // A damaged row is skipped at the standard width, so one bad
                // digit does not lose the rest of the subsection.
                if (p > size || size - p < row_size)
                    return std::move(entry).error().with_context(
                        core::format("parsing xref entry for object {}", number));
                if (sink)
                    sink->warning(pdf_warning_at(
                        p, PdfWarningKind::MalformedXref,
                        core::format("malformed xref entry for object {}: {}", number, entry.error().text())));
                // The loop index advances too, so the rows after a damaged one keep their own
                // object numbers.
                p += row_size;
                continue;
            }
            section.entries.emplace_back(number, std::move(entry).value());
            // Writers end rows with CR LF, space LF, space CR, LF alone or
            // space CR LF; take whichever of the three stands here.
            std::uint64_t q = p + 18;
            // Each byte is optional but the order is fixed. As rows may be 19 or 21 bytes long,
            // the next start has to be found from this row and cannot be computed as 20 times the
            // index.
            if (q < size && file[q] == ' ')
                ++q;
            if (q < size && file[q] == '\r')
                ++q;
            if (q < size && file[q] == '\n')
                ++q;
            p = q;
        }
        // Continues with the next header or the trailer right after the last row read.
        pos = p;
    }
}

}  // namespace zarn::pdf
