#include "doc/src/stylesheet.h"

#include "doc/src/limits.h"

#include "core/src/byte_reader.h"
#include "core/src/format.h"

#include <algorithm>

namespace zarn::doc {
namespace {

// The fixed part of a style (StdfBase) every version writes; Word 2000 and
// later add 8 bytes the reader skips by the size the header gives.
constexpr std::uint16_t min_std_base_size = 10;
// istd is 12 bits wide and 0x0FFF means none, so a sheet holds fewer.
constexpr std::uint32_t max_styles = 0x0FFE;

// The style of `std` (without its size word); nothing for a style too
// short for its fixed part.
std::optional<DocStyle> read_style(std::span<const std::uint8_t> std_bytes, std::uint16_t base_size) {
    core::ByteReader in(std_bytes);
    const std::uint16_t word0 = in.u16_le();
    const std::uint16_t word1 = in.u16_le();
    const std::uint16_t word2 = in.u16_le();
    if (in.failed() || std_bytes.size() < base_size)
        return std::nullopt;
    DocStyle style;
    style.sti = word0 & 0x0FFF;
    const std::uint16_t stk = word1 & 0x000F;
    style.kind = stk == 1 ? DocStyleKind::Paragraph : stk == 2 ? DocStyleKind::Character : DocStyleKind::Other;
    style.base = word1 >> 4;
    const std::uint16_t upx_count = word2 & 0x000F;

    // The name: a count of UTF-16 units, the units and a terminating zero.
    in.seek(base_size);
    const std::uint16_t name_length = in.u16_le();
    in.skip(2 * std::uint64_t(name_length) + 2);
    if (in.failed() || style.kind == DocStyleKind::Other)
        return style;

    // The property groups follow, each a size word and its bytes padded to
    // an even length: a paragraph style's PAPX (istd, then sprms) and CHPX,
    // a character style's CHPX.
    for (std::uint16_t k = 0; k < upx_count; ++k) {
        const std::uint16_t size = in.u16_le();
        const std::span<const std::uint8_t> upx = in.bytes(size);
        if (in.failed())
            break;
        if (size % 2 != 0)
            in.skip(1);
        const bool papx = style.kind == DocStyleKind::Paragraph && k == 0;
        const bool chpx = (style.kind == DocStyleKind::Paragraph && k == 1) ||
                          (style.kind == DocStyleKind::Character && k == 0);
        if (papx && upx.size() >= 2) {
            apply_paragraph_format_sprms(upx.subspan(2), style.paragraph);
        } else if (chpx) {
            DocCharRun run;
            apply_char_sprms(upx, run);
            style.vanish = run.vanish;
        }
    }
    return style;
}

const DocStyle* find_style(const DocStyleSheet& sheet, std::uint16_t istd) {
    if (istd >= sheet.styles.size() || !sheet.styles[istd])
        return nullptr;
    return &*sheet.styles[istd];
}

// Calls visit(style) along the based-on chain of `istd` until it returns
// true, the chain ends or limits::max_style_chain styles were seen.
template <class Visit>
void walk_chain(const DocStyleSheet& sheet, std::uint16_t istd, Visit&& visit) {
    for (std::uint32_t seen = 0; seen < limits::max_style_chain; ++seen) {
        const DocStyle* style = find_style(sheet, istd);
        if (!style || visit(*style))
            return;
        istd = style->base;
    }
}

}  // namespace

core::Result<DocStyleSheet> parse_stylesheet(std::span<const std::uint8_t> table, std::uint32_t fc,
                                             std::uint32_t lcb) {
    DocStyleSheet sheet;
    if (lcb == 0)
        return sheet;
    if (fc > table.size() || table.size() - fc < lcb)
        return core::Error(core::format("STSH out of bounds: offset {}..{}, table stream length {}", fc,
                                        std::uint64_t(fc) + lcb, table.size()));
    core::ByteReader in(table.subspan(fc, lcb));
    const std::uint16_t header_size = in.u16_le();
    const std::uint16_t count = in.u16_le();
    const std::uint16_t base_size = in.u16_le();
    if (in.failed() || header_size < 4)
        return core::Error(core::format("STSH header too short: {} bytes", lcb));
    if (base_size < min_std_base_size)
        return core::Error(
            core::format("STSH style base too small: {} bytes, need at least {}", base_size, min_std_base_size));
    if (count > max_styles)
        return core::Error(core::format("STSH has too many styles: {}, maximum is {}", count, max_styles));

    in.seek(2 + std::uint64_t(header_size));
    sheet.styles.reserve(std::min<std::uint64_t>(count, in.remaining() / 2));
    for (std::uint16_t istd = 0; istd < count; ++istd) {
        const std::uint16_t size = in.u16_le();
        const std::span<const std::uint8_t> std_bytes = in.bytes(size);
        // A sheet cut short keeps the styles before the cut.
        if (in.failed())
            break;
        sheet.styles.push_back(size == 0 ? std::nullopt : read_style(std_bytes, base_size));
    }
    return sheet;
}

std::optional<std::uint8_t> doc_style_heading_level(const DocStyleSheet& sheet, std::uint16_t istd) {
    std::optional<std::uint8_t> level;
    walk_chain(sheet, istd, [&](const DocStyle& style) {
        if (style.paragraph.outline_level) {
            const std::uint8_t outline = *style.paragraph.outline_level;
            if (outline < 9)
                level = std::uint8_t(std::min(outline + 1, 6));
            return true;
        }
        if (style.sti >= 1 && style.sti <= 9) {
            level = std::uint8_t(std::min<std::uint16_t>(style.sti, 6));
            return true;
        }
        return false;
    });
    return level;
}

DocParagraphFormat doc_resolve_paragraph_format(const DocStyleSheet& sheet, std::uint16_t istd,
                                                DocParagraphFormat own) {
    walk_chain(sheet, istd, [&](const DocStyle& style) {
        if (!own.outline_level)
            own.outline_level = style.paragraph.outline_level;
        if (!own.list_format)
            own.list_format = style.paragraph.list_format;
        if (!own.list_level)
            own.list_level = style.paragraph.list_level;
        return own.outline_level && own.list_format && own.list_level;
    });
    return own;
}

bool doc_style_hides_text(const DocStyleSheet& sheet, std::uint16_t istd) {
    bool hidden = false;
    walk_chain(sheet, istd, [&](const DocStyle& style) {
        if (!style.vanish)
            return false;
        hidden = *style.vanish;
        return true;
    });
    return hidden;
}

void add_hidden_range(std::vector<CpRange>& ranges, const DocCharRun& run, const DocStyleSheet& sheet) {
    const bool hidden =
        run.deleted.value_or(false) || run.vanish.value_or(run.style && doc_style_hides_text(sheet, *run.style));
    if (!hidden)
        return;
    if (!ranges.empty() && ranges.back().cp_end == run.cp_start)
        ranges.back().cp_end = run.cp_end;
    else
        ranges.push_back({run.cp_start, run.cp_end});
}

std::vector<CpRange> doc_hidden_ranges(std::span<const DocCharRun> runs, const DocStyleSheet& sheet) {
    std::vector<CpRange> ranges;
    for (const DocCharRun& run : runs)
        add_hidden_range(ranges, run, sheet);
    return ranges;
}

}  // namespace zarn::doc
