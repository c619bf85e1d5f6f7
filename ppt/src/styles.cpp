/*
 * Finds the character runs in the bytes of a text style atom by walking two run lists that lie
 * back to back. parse_style_text_prop puts one PptDataReader over the data and takes it first
 * through the paragraph runs, which are measured and dropped, then through the character runs,
 * which are returned. The second list is found only by walking the first, so a wrong field size
 * would shift all later reads. Errors gain context on the way up, while damage that can be lived
 * with goes to the sink as warnings.
 */
#include "ppt/src/styles.h"

#include "core/src/format.h"
#include "ppt/src/ppt_common.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <string>

namespace zarn::ppt {
namespace {

// Fixed bytes before the optional fields of a run: count, indentLevel and
// pfMask for a paragraph run, count and cfMask for a character run.
constexpr std::uint64_t paragraph_run_header_size = 10;
constexpr std::uint64_t character_run_header_size = 8;

// An optional field, present when any of `bits` is set in the run's mask.
struct MaskedField {
    // Several bits may share one field: with 0xF here, a mask of 0x3 and a mask of 0xF both
    // announce the same single field.
    std::uint32_t bits;
    std::uint64_t size;
    const char* context;
};

// Paragraph fields up to the tab stops, in file order.
constexpr MaskedField paragraph_fields_before_tabs[] = {
    {0xF, 2, "skipping paragraph flags"}, {0x10, 2, "skipping bulletChar"},
    {0x20, 2, "skipping bulletFontRef"},  {0x40, 2, "skipping bulletSize"},
    {0x80, 4, "skipping bulletColor"},    {0x100, 2, "skipping alignment"},
    {0x200, 2, "skipping lineSpacing"},   {0x400, 2, "skipping spaceBefore"},
    {0x800, 2, "skipping spaceAfter"},    {0x1000, 2, "skipping leftMargin"},
    {0x2000, 2, "skipping indent"},       {0x4000, 2, "skipping defaultTabSize"},
};
// Kept out of the tables because its size is in the data: a 2-byte count, then 4 bytes for each
// tab stop, so 3 stops take 14 bytes.
constexpr std::uint32_t paragraph_tab_stops_bit = 0x8000;
constexpr std::uint64_t tab_stop_size = 4;
// Paragraph fields after the tab stops.
constexpr MaskedField paragraph_fields_after_tabs[] = {
    {0x10000, 2, "skipping fontAlign"},
    {0x60000, 2, "skipping wrapFlags"},
    {0x80000, 2, "skipping textDirection"},
};
// Exactly the bits that neither the two paragraph tables nor the tab stops bit claim. A bit given
// a field of its own must leave this mask, or its data would be skipped twice.
constexpr std::uint32_t paragraph_unknown_bits = 0xFFF00000;

constexpr std::uint32_t character_flags_bits = 0xF;
constexpr std::uint32_t character_font_ref_bit = 0x10;
// Font fields between fontRef and fontSize that the reader does not keep.
constexpr MaskedField character_font_fields_skipped[] = {
    {0x20, 2, "skipping oldFontRef"},
    {0x40, 2, "skipping ansiFont"},
    {0x80, 2, "skipping fontSymbol"},
};
constexpr std::uint32_t character_font_size_bit = 0x100;
constexpr MaskedField character_fields_after_size[] = {
    {0x200, 4, "skipping fontColor"},
    {0x400, 2, "skipping position"},
};
constexpr std::uint32_t character_unknown_bits = 0xFFFFF800;
// Unassigned mask bits are taken to announce one 2-byte field each.
constexpr std::uint64_t unknown_field_size = 2;

constexpr std::uint16_t flag_bold = 0x1;
constexpr std::uint16_t flag_italic = 0x2;

core::Error end_of_data(std::string message) { return core::Error(std::move(message), core::ErrorKind::Malformed); }

core::Error in_context(core::Error error, const char* context) {
    return core::error_add_context(std::move(error), context);
}

core::Result<std::uint16_t> read_u16_field(PptDataReader& in, const char* context) {
    auto value = ppt_read_u16(in);
    if (!value.ok())
        return in_context(std::move(value).error(), context);
    return value.value();
}

core::Result<std::uint32_t> read_u32_field(PptDataReader& in, const char* context) {
    auto value = ppt_read_u32(in);
    if (!value.ok())
        return in_context(std::move(value).error(), context);
    return value.value();
}

core::Result<void> skip_field(PptDataReader& in, std::uint64_t size, const char* context) {
    auto skipped = ppt_skip_bytes(in, size);
    if (!skipped.ok())
        return in_context(std::move(skipped).error(), context);
    return {};
}

// Walks the table in its own order, which must be the order of the fields in the data, since a
// skip only moves forward. With mask 0x1003 and the first paragraph table it skips 2 bytes for the
// flags, once for both low bits, and 2 for leftMargin.
core::Result<void> skip_masked_fields(PptDataReader& in, std::uint32_t mask, std::span<const MaskedField> fields) {
    for (const MaskedField& field : fields) {
        if ((mask & field.bits) != 0)
            ZARN_TRY(skip_field(in, field.size, field.context));
    }
    return {};
}

// Compares b with the room left above a before adding, so the sum stops at the maximum instead of
// wrapping to a small number that would look like too little coverage.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

core::Result<void> skip_paragraph_fields(PptDataReader& in, std::uint32_t mask, core::DiagnosticsSink& sink) {
    ZARN_TRY(skip_masked_fields(in, mask, paragraph_fields_before_tabs));
    if ((mask & paragraph_tab_stops_bit) != 0) {
        ZARN_TRY_ASSIGN(const std::uint16_t tab_count, read_u16_field(in, "reading tabStops count"));
        ZARN_TRY(skip_field(in, tab_stop_size * tab_count, "skipping tabStops data"));
    }
    ZARN_TRY(skip_masked_fields(in, mask, paragraph_fields_after_tabs));
    // Counts single bits, not groups of them: 0x00300000 has two set, so 4 bytes are skipped
    // below.
    const int unknown = std::popcount(mask & paragraph_unknown_bits);
    if (unknown == 0)
        return {};
    sink.warning(ppt_warning(
        "UnknownParagraphMaskBits",
        core::format("paragraph mask has {} unknown bits set (mask=0x{:08X}), skipping as u16 each", unknown, mask)));
    for (int bit = 0; bit < unknown; ++bit)
        ZARN_TRY(skip_field(in, unknown_field_size, "skipping unknown paragraph property"));
    return {};
}

// The optional fields of a character run, kept in `run` where the reader
// uses them.
core::Result<void> read_character_fields(PptDataReader& in, std::uint32_t mask, PptCharRun& run,
                                         core::DiagnosticsSink& sink) {
    // The mask bits only say that the field is there; the values come from the field itself. With
    // mask 0x1 and flags 0x1, bold becomes true and italic becomes false, not absent, though the
    // mask has just one bit set.
    if ((mask & character_flags_bits) != 0) {
        ZARN_TRY_ASSIGN(const std::uint16_t flags, read_u16_field(in, "reading character flags"));
        run.bold = (flags & flag_bold) != 0;
        run.italic = (flags & flag_italic) != 0;
    }
    if ((mask & character_font_ref_bit) != 0) {
        ZARN_TRY_ASSIGN(run.font_ref, read_u16_field(in, "reading fontRef"));
    }
    ZARN_TRY(skip_masked_fields(in, mask, character_font_fields_skipped));
    if ((mask & character_font_size_bit) != 0) {
        ZARN_TRY_ASSIGN(const std::uint16_t half_points, read_u16_field(in, "reading fontSize"));
        // Half points to points: 37 gives 18.5.
        run.font_size = half_points * 0.5;
    }
    ZARN_TRY(skip_masked_fields(in, mask, character_fields_after_size));
    const int unknown = std::popcount(mask & character_unknown_bits);
    if (unknown == 0)
        return {};
    sink.warning(ppt_warning(
        "UnknownCharacterMaskBits",
        core::format("character mask has {} unknown bits set (mask=0x{:08X}), skipping as u16 each", unknown, mask)));
    for (int bit = 0; bit < unknown; ++bit)
        ZARN_TRY(skip_field(in, unknown_field_size, "skipping unknown character property"));
    return {};
}

// Reads the paragraph runs only to find where the character runs begin.
core::Result<void> skip_paragraph_runs(PptDataReader& in, std::uint64_t expected, core::DiagnosticsSink& sink) {
    std::uint64_t covered = 0;
    std::uint64_t runs = 0;
    // A run with a zero count adds no coverage but still uses up at least 10 bytes and one of the
    // allowed runs, so the loop ends. When no characters are expected, nothing is read.
    while (covered < expected) {
        // Too few bytes for a header is only a warning, and past this check the three header reads
        // have their bytes. What is left stays unread, at the position where the character runs
        // are then looked for.
        if (in.remaining() < paragraph_run_header_size) {
            sink.warning(ppt_warning(
                "TruncatedParagraphRuns",
                core::format("paragraph runs truncated at offset {}: covered {}/{} chars, {} bytes remaining",
                             in.position, covered, expected, in.remaining())));
            break;
        }
        if (runs == max_paragraph_runs) {
            sink.warning(ppt_warning("TooManyParagraphRuns",
                                     core::format("exceeded {} paragraph runs, stopping", max_paragraph_runs)));
            break;
        }
        ZARN_TRY_ASSIGN(const std::uint32_t count, read_u32_field(in, "reading paragraph charCount"));
        ZARN_TRY(read_u16_field(in, "reading paragraph indentLevel"));
        ZARN_TRY_ASSIGN(const std::uint32_t mask, read_u32_field(in, "reading paragraph pfMask"));
        auto skipped = skip_paragraph_fields(in, mask, sink);
        if (!skipped.ok())
            return in_context(std::move(skipped).error(), "skipping paragraph properties");
        covered = saturating_add(covered, count);
        ++runs;
    }
    // The last run may overshoot: counts of 4 and 4 against an expected 6 give 8. A loop left
    // early by a break gets this warning as well as its own.
    if (covered != expected)
        sink.warning(ppt_warning("ParagraphCharCountMismatch",
                                 core::format("paragraph runs cover {} chars, expected {}", covered, expected)));
    return {};
}

// Needs the reader to stand just past the paragraph runs. A stop at the end of the data or at the
// cap returns the runs read so far, but a field that does not fit fails the call and drops them.
core::Result<std::vector<PptCharRun>> read_character_runs(PptDataReader& in, std::uint64_t expected,
                                                          core::DiagnosticsSink& sink) {
    std::vector<PptCharRun> runs;
    // Every run takes at least its header's bytes and a sound atom has no
    // more runs than characters, so this never reserves more than the data
    // could hold nor more than the text needs.
    runs.reserve(std::min({max_character_runs, expected, in.remaining() / character_run_header_size}));
    std::uint64_t covered = 0;
    while (covered < expected) {
        if (in.remaining() < character_run_header_size) {
            // Paragraph runs that end exactly at the end of the data leave
            // the character formatting to the defaults; that is no damage.
            if (runs.empty() && in.remaining() == 0)
                break;
            sink.warning(ppt_warning(
                "TruncatedCharacterRuns",
                core::format("character runs truncated at offset {}: covered {}/{} chars, {} bytes remaining",
                             in.position, covered, expected, in.remaining())));
            break;
        }
        if (runs.size() == max_character_runs) {
            sink.warning(ppt_warning("TooManyCharacterRuns",
                                     core::format("exceeded {} character runs, stopping", max_character_runs)));
            break;
        }
        // A fresh run each time, so fields that its mask does not announce stay absent instead of
        // repeating the previous run's values.
        PptCharRun run;
        ZARN_TRY_ASSIGN(run.char_count, read_u32_field(in, "reading character run charCount"));
        ZARN_TRY_ASSIGN(const std::uint32_t mask, read_u32_field(in, "reading character run cfMask"));
        auto fields = read_character_fields(in, mask, run, sink);
        if (!fields.ok())
            return in_context(std::move(fields).error(), "parsing character properties");
        covered = saturating_add(covered, run.char_count);
        runs.push_back(run);
    }
    // When characters are expected but no run was read, the loop has either ended quietly at the
    // end of the data or already warned of truncation, so a mismatch warning would add nothing.
    if (!runs.empty() && covered != expected)
        sink.warning(ppt_warning("CharRunCountMismatch",
                                 core::format("character runs cover {} chars, expected {}", covered, expected)));
    return runs;
}

}  // namespace

core::Result<std::uint16_t> ppt_read_u16(PptDataReader& in) {
    const std::optional<std::uint16_t> value = core::read_u16_at(in.data, in.position);
    if (!value)
        return end_of_data(
            core::format("unexpected end of data at offset {}: need 2 bytes, have {}", in.position, in.remaining()));
    in.position += 2;
    return *value;
}

core::Result<std::uint32_t> ppt_read_u32(PptDataReader& in) {
    const std::optional<std::uint32_t> value = core::read_u32_at(in.data, in.position);
    if (!value)
        return end_of_data(
            core::format("unexpected end of data at offset {}: need 4 bytes, have {}", in.position, in.remaining()));
    in.position += 4;
    return *value;
}

// Compares the count with what remains instead of adding it to the position first, so a huge count
// cannot wrap around. A count equal to the remainder succeeds and leaves the reader at the end.
core::Result<void> ppt_skip_bytes(PptDataReader& in, std::uint64_t count) {
    if (count > in.remaining())
        return end_of_data(core::format("unexpected end of data at offset {}: need to skip {} bytes, have {}",
                                        in.position, count, in.remaining()));
    in.position += count;
    return {};
}

core::Result<std::vector<PptCharRun>> parse_style_text_prop(std::span<const std::uint8_t> data,
                                                           std::uint64_t expected_chars, core::DiagnosticsSink& sink) {
    // Returns before the walk, which would otherwise warn of truncated paragraph runs whenever
    // characters are expected.
    if (data.empty())
        return std::vector<PptCharRun>();
    PptDataReader in{data, 0};
    // Must come first, because it moves the shared reader to the first character run. Both lists
    // are measured against the same count since both cover the whole text.
    ZARN_TRY(skip_paragraph_runs(in, expected_chars, sink));
    return read_character_runs(in, expected_chars, sink);
}

}  // namespace zarn::ppt
