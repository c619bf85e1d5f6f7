/*
 * Turns the reader's spans, lines, tables and images into document-model records by moving their
 * payloads and computing only what differs: bold and italic flags, ordered boxes, the image
 * format. List conversions reserve the final size, then convert element by element in input order.
 * Spans and lines also pass a SharedNameTable down the calls, so that spans whose names are the
 * same string object end up with one shared holder. The table lives only as long as the conversion
 * that made it, unless the caller supplies one to span more calls.
 */
#include "pdf/src/convert/page_records.h"

#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zarn::pdf {

namespace {

// Only A to Z change, whatever the locale; bytes of 0x80 and above pass through as they are.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// `pattern` is lower case.
bool contains_ignoring_case(std::string_view name, std::string_view pattern) {
    // Only the name's characters are lowered, so a capital letter in a pattern could never match.
    auto found = std::search(name.begin(), name.end(), pattern.begin(), pattern.end(),
                             [](char a, char b) { return ascii_lower(a) == b; });
    return found != name.end();
}

template <std::size_t N>
bool contains_any(std::string_view name, const std::array<std::string_view, N>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](std::string_view pattern) { return contains_ignoring_case(name, pattern); });
}

core::BoundingBox ordered_box(const TableBox& box) {
    // A box given with x0 = 50 and x1 = 10 comes out spanning 10 to 50, so code after this can
    // rely on the first corner being the smaller one.
    return core::BoundingBox{fold_min(box.x0, box.x1), fold_min(box.y0, box.y1), fold_max(box.x0, box.x1),
                             fold_max(box.y0, box.y1)};
}

core::PageTableRow convert_row(PdfTableRow row) {
    core::PageTableRow out;
    out.is_header = row.is_header;
    out.cells.reserve(row.cells.size());
    for (auto& cell : row.cells)
        out.cells.push_back(
            core::PageTableCell{ordered_box(cell.bbox), std::move(cell.text), cell.col_span, cell.row_span});
    return out;
}

}  // namespace

// Finds or creates the entry for a string, comparing pointers and not characters: two equal names
// held in separate strings get separate entries. The source must not be null, since a new entry
// dereferences it. The reference returned holds only until the next call that adds an entry,
// because the vector may then move its elements.
SharedNameTable::Entry& SharedNameTable::entry(const std::shared_ptr<const std::string>& source) {
    // A span asks for its font's name and its font's identifier in turn,
    // and the next span most often has the same two.
    for (std::size_t index : m_recent)
        if (index < m_entries.size() && m_entries[index].source == source)
            return m_entries[index];
    // `found` is one past the index under test, so 0 can mean "not there". With three entries and
    // a match at index 1, the loop stops at found = 2 and entry 1 is returned.
    std::size_t found = m_entries.size();
    while (found > 0 && m_entries[found - 1].source != source)
        --found;
    if (found == 0) {
        m_entries.push_back(Entry{source, core::SharedName(std::optional<std::string>(*source)), std::nullopt});
        found = m_entries.size();
    }
    // The newest find takes slot 0 and the one before it slot 1, so a font's name and identifier
    // asked for in turn both stay in reach. Hits in the recent slots return earlier and leave this
    // order alone. The initial SIZE_MAX values fail the bounds check above.
    m_recent[1] = m_recent[0];
    m_recent[0] = found - 1;
    return m_entries[found - 1];
}

const core::SharedName& SharedNameTable::get(const std::shared_ptr<const std::string>& source) {
    // A reference is returned, so the holder for a missing name has to outlive the call.
    static const core::SharedName absent;
    if (!source)
        return absent;
    return entry(source).name;
}

FontStyle SharedNameTable::style(const std::shared_ptr<const std::string>& font_name) {
    if (!font_name)
        return {};
    // The style is filled in on the first request and kept in the entry; strings looked up only
    // through get, such as font identifiers, never have one computed.
    Entry& found = entry(font_name);
    if (!found.style)
        found.style = FontStyle{font_name_is_bold(*font_name), font_name_is_italic(*font_name)};
    return *found.style;
}

bool font_name_is_bold(std::string_view name) {
    // These match anywhere in the name, so "SemiBold" counts as bold. The hyphen in "-bd" keeps
    // names that merely contain the letters "bd" from matching.
    static constexpr std::array<std::string_view, 3> patterns{"bold", "-bd", "black"};
    return contains_any(name, patterns);
}

bool font_name_is_italic(std::string_view name) {
    static constexpr std::array<std::string_view, 3> patterns{"italic", "oblique", "-it"};
    return contains_any(name, patterns);
}

namespace {

// Fills `out` (a default span) from `span`, whose run and placement move
// whole; the names are shared.
void convert_span_into(core::TextSpan& out, PdfTextSpan& span, bool bold, bool italic, SharedNameTable& names) {
    // The casts limit the move to the shared base part. The font name pointers lie outside it, so
    // they can still be read from `span` below.
    static_cast<core::PlacedTextRun&>(out) = std::move(static_cast<core::PlacedTextRun&>(span));
    out.font_name = names.get(span.font_name);
    out.font_id = names.get(span.font_id);
    out.is_bold = bold;
    out.is_italic = italic;
}

}  // namespace

core::TextSpan convert_pdf_span(PdfTextSpan span) {
    // A span without a font name is tested as an empty name, which contains none of the patterns
    // and so is neither bold nor italic.
    std::string_view name = span.font_name ? std::string_view(*span.font_name) : std::string_view();
    bool bold = font_name_is_bold(name);
    bool italic = font_name_is_italic(name);
    SharedNameTable names;
    core::TextSpan out;
    convert_span_into(out, span, bold, italic, names);
    return out;
}

std::vector<core::TextSpan> convert_pdf_spans(std::vector<PdfTextSpan> spans) {
    SharedNameTable names;
    return convert_pdf_spans(std::move(spans), names);
}

std::vector<core::TextSpan> convert_pdf_spans(std::vector<PdfTextSpan> spans, SharedNameTable& names) {
    std::vector<core::TextSpan> out;
    out.reserve(spans.size());
    for (auto& span : spans) {
        // Held by value, because the name lookups in the conversion may add entries and move the
        // table's storage.
        const FontStyle style = names.style(span.font_name);
        // Made in place: a span is moved once, not through a temporary.
        convert_span_into(out.emplace_back(), span, style.bold, style.italic, names);
    }
    // The emptied list goes now rather than with the caller's statement.
    std::vector<PdfTextSpan>().swap(spans);
    return out;
}

core::TextLine convert_pdf_line(PdfTextLine line) {
    SharedNameTable names;
    return convert_pdf_line(std::move(line), names);
}

core::TextLine convert_pdf_line(PdfTextLine line, SharedNameTable& names) {
    return core::TextLine{convert_pdf_spans(std::move(line.spans), names), line.baseline, line.is_vertical};
}

std::vector<core::TextLine> convert_pdf_lines(std::vector<PdfTextLine> lines) {
    std::vector<core::TextLine> out;
    out.reserve(lines.size());
    // One table serves the whole list, so a font used on many lines still gets a single holder.
    SharedNameTable names;
    for (auto& line : lines)
        out.push_back(convert_pdf_line(std::move(line), names));
    return out;
}

core::PageTable convert_pdf_table(PdfTable table) {
    std::vector<core::PageTableRow> rows;
    rows.reserve(table.rows.size());
    for (auto& row : table.rows)
        rows.push_back(convert_row(std::move(row)));
    // The rows are handed over whole, so they must all be converted before this call. The
    // continuation flags are not among its arguments and are set on the result.
    core::PageTable out = core::page_table_from_rows(std::move(rows), ordered_box(table.bbox));
    out.may_continue_from_previous = table.may_continue_from_previous;
    out.may_continue_to_next = table.may_continue_to_next;
    return out;
}

std::vector<core::PageTable> convert_pdf_tables(std::vector<PdfTable> tables) {
    std::vector<core::PageTable> out;
    out.reserve(tables.size());
    for (auto& table : tables)
        out.push_back(convert_pdf_table(std::move(table)));
    return out;
}

core::PageImage convert_pdf_image(PdfImage image) {
    core::PageImage out;
    // Width and height may be negative: x = 100 with w = -40 gives x1 = 60, and the box then runs
    // from 60 to 100.
    const double x1 = image.x + image.w;
    const double y1 = image.y + image.h;
    out.bbox = core::BoundingBox{fold_min(image.x, x1), fold_min(image.y, y1), fold_max(image.x, x1),
                                 fold_max(image.y, y1)};
    out.ctm = image.ctm;
    out.data = std::move(image.data);
    out.color_space = std::move(image.color_space);
    out.soft_mask = std::move(image.soft_mask);
    out.width = image.width;
    out.height = image.height;
    out.z_index = image.z_index;
    out.soft_mask_width = image.soft_mask_width;
    out.soft_mask_height = image.soft_mask_height;
    out.is_mask = image.is_mask;
    out.format = asset_format(image.filter);
    out.bits_per_component = image.bits_per_component;
    out.mask_color = image.mask_color;
    out.alpha = image.alpha;
    out.blend_mode = image.blend_mode;
    out.clip = std::move(image.clip);
    out.mask_group = std::move(image.mask_group);
    return out;
}

std::vector<core::PageImage> convert_pdf_images(std::vector<PdfImage> images) {
    std::vector<core::PageImage> out;
    out.reserve(images.size());
    for (PdfImage& image : images)
        out.push_back(convert_pdf_image(std::move(image)));
    return out;
}

std::vector<core::PageImage> convert_pdf_images_with_alt(std::vector<PdfImageWithAlt> images) {
    std::vector<core::PageImage> out;
    out.reserve(images.size());
    for (PdfImageWithAlt& image : images) {
        // Moving the image out leaves the pair's alternate text intact, and back() is the image
        // just appended.
        out.push_back(convert_pdf_image(std::move(image.image)));
        out.back().alt_text = std::move(image.alt_text);
    }
    return out;
}

}  // namespace zarn::pdf
