/*
 * Turns a cross-reference stream into a section of entries plus a trailer. One parser reads the
 * object header and then the stream behind it. The dictionary gives the row layout (read_widths)
 * and the object numbers the rows stand for (read_index); the filters then decode the data, which
 * is cut into rows of equal width. A bad layout ends the parse with an error, while an odd value
 * inside a row goes to the sink as a warning and the next row is read. The dictionary is moved out
 * as the trailer last, because the earlier steps still read it.
 */
#include "pdf/src/parse/xref_stream.h"

#include "core/src/byte_reader.h"
#include "core/src/checked.h"
#include "core/src/format.h"
#include "core/src/unicode.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/filters/stream_limits.h"
#include "pdf/src/object/object.h"
#include "pdf/src/object/stream_filters.h"
#include "pdf/src/parse/object_parser.h"

#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::pdf {

namespace {

// Entries hold 32-bit object numbers, so 4294967295 is the highest one a row can be stored under.
constexpr std::uint64_t max_object_number = std::numeric_limits<std::uint32_t>::max();

// Callers here pass the offset of the whole section, not that of the dictionary entry at fault.
PdfError invalid(std::uint64_t offset, std::string message) {
    return PdfError::structure(offset, std::move(message));
}

// A value of another type gives nullptr just as an absent key does, so callers report both as
// missing.
const PdfInteger* integer_entry(const PdfDictionary& dict, std::string_view key) {
    const PdfObject* value = dict.find(key);
    return value ? std::get_if<PdfInteger>(&value->value) : nullptr;
}

// The three column widths of /W, each 0 to 4 and not all 0.
core::Result<std::array<std::uint32_t, 3>, PdfError> read_widths(const PdfDictionary& dict, std::uint64_t o) {
    const PdfObject* w = dict.find("W");
    const auto* array = w ? std::get_if<PdfArray>(&w->value) : nullptr;
    if (!array)
        return invalid(o, "xref stream missing required /W array");
    if (array->items.size() != 3)
        return invalid(o, core::format("xref stream /W has {} elements, expected 3", array->items.size()));
    std::array<std::uint32_t, 3> widths{};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto* width = std::get_if<PdfInteger>(&array->items[i].value);
        if (!width)
            return invalid(o, core::format("xref stream /W[{}] is not an integer", i));
        // Checked before the cast below, which would turn a negative width into a huge unsigned
        // one.
        if (width->value < 0 || width->value > 4)
            return invalid(o, core::format("xref stream /W[{}] = {}, must be 0-4", i, width->value));
        widths[i] = std::uint32_t(width->value);
    }
    // The sum is at most 12, so it cannot overflow. Refusing 0 here matters later: the row budget
    // is found by dividing the data size by this total.
    if (widths[0] + widths[1] + widths[2] == 0)
        return invalid(o, "xref stream /W total width is 0");
    return widths;
}

// Kept in 64 bits so that adding a row index to `first` can be compared with the 32-bit limit
// instead of wrapping.
struct IndexPair {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
};

// The (first object number, count) pairs of /Index; (0, /Size) without one.
core::Result<std::vector<IndexPair>, PdfError> read_index(const PdfDictionary& dict, std::int64_t size,
                                                          std::uint64_t o) {
    const PdfObject* index = dict.find("Index");
    const auto* array = index ? std::get_if<PdfArray>(&index->value) : nullptr;
    // An /Index that is not an array is treated like an absent one. With /Size 6 the single pair
    // is (0, 6), covering objects 0 to 5.
    if (!array)
        return std::vector<IndexPair>{{0, std::uint64_t(size)}};
    // Numbers are taken two at a time: [0 3 10 2] covers objects 0, 1, 2, 10 and 11. An empty
    // array passes and gives no pairs, hence a section with a trailer but no entries.
    if (array->items.size() % 2 != 0)
        return invalid(o, core::format("xref stream /Index has odd length ({})", array->items.size()));
    std::vector<IndexPair> pairs;
    pairs.reserve(array->items.size() / 2);
    for (std::size_t i = 0; i < array->items.size(); i += 2) {
        const auto* first = std::get_if<PdfInteger>(&array->items[i].value);
        const auto* count = std::get_if<PdfInteger>(&array->items[i + 1].value);
        if (!first || !count)
            return invalid(o, "xref stream /Index element is not an integer");
        // Both must be non-negative before the casts to unsigned, or -1 would become a count near
        // 2^64.
        if (first->value < 0 || count->value < 0)
            return invalid(o, core::format("xref stream /Index has negative value ({}, {})", first->value,
                                           count->value));
        pairs.push_back({std::uint64_t(first->value), std::uint64_t(count->value)});
    }
    return pairs;
}

}  // namespace

core::Result<XrefSection, PdfError> parse_xref_stream(std::span<const std::uint8_t> file,
                                                      const std::shared_ptr<PdfDiagnosticsSink>& sink,
                                                      std::uint64_t o) {
    // Also keeps the subspan below within its bounds; an offset equal to the file size is refused
    // too.
    if (o >= file.size())
        return invalid(o, core::format("xref stream offset {} is beyond end of file", o));

    // Offsets the parser reports are relative to `o`.
    PdfObjectParser parser(file.subspan(o), sink);
    // The three header tokens are taken straight from the parser's lexer, so that parse_object
    // afterwards starts just behind "obj". The two numbers are checked for their kind alone; their
    // values are not used.
    Token number = parser.lexer().next_token();
    if (!number.is<token::Integer>())
        return PdfError::parse(o, "object number", describe_token(number));
    Token generation = parser.lexer().next_token();
    if (!generation.is<token::Integer>())
        return PdfError::parse(o, "generation number", describe_token(generation));
    Token keyword = parser.lexer().next_token();
    if (!keyword.is<token::Obj>())
        return PdfError::parse(o, "'obj' keyword", describe_token(keyword));

    auto parsed = add_result_context(parser.parse_object(), "parsing xref stream object");
    if (!parsed.ok())
        return std::move(parsed).error();
    // Points into `parsed`, as `dict` does below, so `parsed` has to stay alive and unmoved until
    // the end of the function.
    auto* stream = std::get_if<PdfStream>(&parsed.value().value);
    if (!stream)
        return PdfError::parse(o, "stream object", std::string(object_type_name(parsed.value())));
    const PdfDictionary& dict = stream->dict;

    // The sink may be null, in which case warnings are dropped and parsing goes on the same way.
    auto warn = [&](std::string message) {
        if (sink)
            sink->warning(pdf_warning_at(o, PdfWarningKind::MalformedXref, std::move(message)));
    };

    // A /Type that is not a name is handled as a missing one, with a warning; a name other than
    // XRef is an error.
    const PdfObject* type = dict.find("Type");
    const auto* type_name_value = type ? std::get_if<PdfName>(&type->value) : nullptr;
    if (!type_name_value)
        warn("xref stream missing /Type, assuming /XRef");
    else if (type_name_value->bytes != "XRef")
        return invalid(o, core::format("xref stream /Type is /{}, expected /XRef",
                                       core::to_valid_utf8(type_name_value->bytes)));

    const PdfInteger* size = integer_entry(dict, "Size");
    if (!size)
        return invalid(o, "xref stream missing required /Size");
    if (size->value < 0)
        return invalid(o, core::format("xref stream /Size is negative ({})", size->value));
    // /Size becomes the row count when there is no /Index, so it is bounded before read_index uses
    // it.
    if (size->value > limits::max_xref_stream_size)
        return invalid(o, core::format("xref stream /Size ({}) exceeds maximum allowed ({})", size->value,
                                       limits::max_xref_stream_size));

    // Layout errors are found before the data is decoded, so a bad /W or /Index costs no decoding.
    ZARN_TRY_ASSIGN(auto widths, read_widths(dict, o));
    ZARN_TRY_ASSIGN(std::vector<IndexPair> pairs, read_index(dict, size->value, o));

    // The parser saw the file from `o` on, so its data offset has to be moved back to a file
    // position. With `o` 1000, a data offset of 60 and a length of 200, the data spans 1060 to
    // 1260. Both sums are checked, since a wrapped end could pass the comparison with the file
    // size.
    auto start = core::checked_add(o, stream->data_offset);
    if (!start)
        return invalid(o, "xref stream data offset overflow");
    auto end = core::checked_add(*start, stream->data_length);
    if (!end)
        return invalid(o, "xref stream data end overflow");
    if (*end > file.size())
        return invalid(o, core::format("xref stream data extends beyond file (offset {}, length {})", *start,
                                       stream->data_length));

    auto decoded_result = add_result_context(
        decode_stream_filters(file.subspan(*start, stream->data_length), dict, StreamLimits{}, sink, *start),
        "decoding xref stream");
    if (!decoded_result.ok())
        return std::move(decoded_result).error();
    const std::vector<std::uint8_t>& data = decoded_result.value();

    // One count can be as large as 2^63 - 1, so three of them are enough to overflow 64 bits;
    // hence the checked sum.
    std::uint64_t total = 0;
    for (const IndexPair& pair : pairs) {
        auto sum = core::checked_add(total, pair.count);
        if (!sum)
            return invalid(o, "xref stream /Index total count overflow");
        total = *sum;
    }
    // Bytes per row: /W [1 2 1] gives rows of 4 bytes.
    const std::uint64_t width = widths[0] + widths[1] + widths[2];
    auto needed = core::checked_mul(total, width);
    if (!needed)
        return invalid(o, "xref stream size overflow");
    // Number of rows that may still be read, shared by all pairs. If 10 rows of 4 bytes are
    // declared but 30 bytes were decoded, it becomes 30 / 4 = 7 and the last 2 bytes are ignored.
    // It also bounds the reserve below by the real data rather than by a declared count.
    std::uint64_t budget = total;
    if (*needed > data.size()) {
        warn(core::format("xref stream declares {} entries ({} bytes) but decoded data is only {} bytes, clamping",
                          total, *needed, data.size()));
        budget = data.size() / width;
    }

    XrefSection section;
    section.entries.reserve(std::size_t(budget));
    // A row that does not fit fails the reader, and every later row with it.
    core::ByteReader rows(data);
    // Rows follow each other without gaps across pairs: the first row of a pair comes right after
    // the last row of the pair before it.
    for (const IndexPair& pair : pairs) {
        for (std::uint64_t i = 0; i < pair.count; ++i) {
            if (budget == 0)
                break;
            core::ByteReader row = rows.sub_reader(width);
            if (rows.failed())
                break;
            // Spent before the row is looked at, because a skipped row has used up its bytes as
            // well.
            --budget;
            // A first number of 2^32 or more overflows on every row rather
            // than wrapping onto low object numbers.
            std::uint64_t object = pair.first + i;
            // With a first number of 4294967295 and a count of 2, the first row is kept and the
            // second skipped. The row's bytes are already consumed, so the next row still starts
            // in the right place.
            if (object > max_object_number) {
                warn(core::format("xref stream object number overflow at {} + {}", pair.first, i));
                continue;
            }
            // Each width is at most 4 bytes, so every field fits in 32 bits;
            // a type column of width 0 means type 1.
            std::uint32_t type = widths[0] == 0 ? 1 : std::uint32_t(row.uint_be(widths[0]));
            // Each read advances the row reader, so the columns must be read in the order of /W,
            // even for a type that is skipped below.
            std::uint32_t field2 = std::uint32_t(row.uint_be(widths[1]));
            std::uint32_t field3 = std::uint32_t(row.uint_be(widths[2]));
            // Called for types 0 and 1 alone. In a type 2 row the third field is an index inside
            // an object stream, not a generation, and keeps its full 32 bits.
            auto generation_of = [&](std::string_view what) -> std::uint16_t {
                if (field3 <= 0xFFFF)
                    return std::uint16_t(field3);
                warn(core::format("{} entry gen {} exceeds u16, clamping to 0", what, field3));
                return 0;
            };
            // The type decides what the second field means: the next free object number for 0, a
            // file offset for 1, the number of the containing object stream for 2.
            switch (type) {
                case 0:
                    section.entries.emplace_back(std::uint32_t(object), xref::Free{field2, generation_of("free")});
                    break;
                case 1:
                    section.entries.emplace_back(std::uint32_t(object),
                                                 xref::InUse{field2, generation_of("uncompressed")});
                    break;
                case 2:
                    section.entries.emplace_back(std::uint32_t(object), xref::Compressed{field2, field3});
                    break;
                default:
                    warn(core::format("unknown xref entry type {} for object {}, skipping", type, object));
                    break;
            }
        }
        // The break above leaves just the inner loop; this one ends the walk over the remaining
        // pairs.
        if (budget == 0)
            break;
    }
    // Empties what `dict` refers to, so nothing may read `dict` after this line.
    section.trailer = std::move(stream->dict);
    return section;
}

}  // namespace zarn::pdf
