// Headings of a converted PDF: which lines become headings, and at what
// level. Each page leaves a record of every line it made a block of that
// may become a heading, and of its neighbours above and below in its
// column (its size and weight, where it stands, a key of its text), and
// the whole document decides after the last page, with what only the
// document tells: its body size and line pitch, the furniture repeated
// from page to page, and the outline titles. The other lines, most of a
// long document, leave their sizes and pitches in histograms and what
// finding furniture needs of them in a temporary file, so that the memory
// held grows with the lines that may be headings, not with the pages.
//
// A line is a heading when it shows an outline title (at the title's depth),
// or when it is short, set apart from its neighbours and larger or bolder
// than the body: above 1.2, 1.5 or 1.8 times the body size for levels 3, 2
// and 1, or wholly bold at about the body size for level 3. In a document
// whose outline titles were found, a line outside the outline needs level 1
// or 2 by size, and is level 1 when larger than every title found. Furniture
// is never a heading, nor is a page number in the top or bottom margin.
#pragma once

#include "app/src/format/pdf/outline_headings.h"
#include "app/src/format/pdf/page_furniture.h"
#include "app/src/output/spill_buffer.h"
#include "core/src/document/document.h"
#include "core/src/document/page_records.h"
#include "core/src/values.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::app {

// The body size where no visible span of 0.5 pt or more was counted.
inline constexpr double default_body_size = 12.0;

// Font sizes in tenths of a point (rounded halves away from zero, saturated
// to 32 bits, NaN as 0), each weighted by the characters set in it. Sizes
// below 0.5 pt are not counted.
class SizeHistogram {
public:
    void add(double size, std::uint64_t weight);
    void add(const SizeHistogram& other);
    bool empty() const { return m_total == 0; }
    // The size of the largest weight, of equal weights the smallest;
    // `fallback` when nothing was counted.
    double most_frequent(double fallback) const;

private:
    // Sums the weights of equal larger keys.
    void merge_other();

    std::vector<std::uint64_t> m_flat;  // keys below 4096, by key
    // The keys of m_flat counted so far lie in [m_flat_low, m_flat_high),
    // so that a page's few sizes are read without the whole table.
    std::size_t m_flat_low = SIZE_MAX;
    std::size_t m_flat_high = 0;
    std::vector<std::pair<std::int32_t, std::uint64_t>> m_other;  // the rare larger keys, merged from time to time
    std::size_t m_other_merged = 0;  // the size of m_other after its equal keys were last merged
    std::uint64_t m_total = 0;
};

// The characters of a span that weigh its size: its code points other than
// white space.
std::uint64_t weighed_characters(std::string_view text);

// The most frequent size of the visible spans, weighted by their
// characters; 12.0 without one.
double page_body_size(std::span<const core::TextLine> lines);

// 1, 2, 3 or 0 (paragraph) for a line of this size against this body size:
// above 1.8, 1.5 or 1.2 times the body size, strictly. A body size that is
// not positive, or a NaN on either side, gives a paragraph.
std::uint8_t heading_level(double mean_size, double body_size);

// The texts of a line's spans joined, with a space between two spans that
// a gap of more than a sixth of the size parts and no white space does: a
// section number set in a span of its own reads "2 Methods".
std::string line_text(std::span<const core::TextSpan> spans);

// What is measured of one line before its spans become inlines.
struct LineShape {
    double size = 0;      // the spans' sizes weighted by their characters
    double baseline = 0;  // of the span with most characters
    double top = 0;       // the highest y + size
    double left = 0;
    double right = 0;
    std::uint64_t furniture_key = 0;
    EdgeNumbers edge_numbers;
    std::uint32_t words = 0;
    std::uint32_t letters = 0;  // letters and digits
    bool bold = false;        // every span with characters in a bold face
    bool breaks_off = false;  // ends in a hyphen or a comma: prose running on
    bool page_number = false;
    bool vertical = false;    // set in vertical writing: no neighbours measured
};

// Measures a line of visible spans, whose text `text` is (line_text), and
// counts their sizes into `page_sizes`.
LineShape measure_line(std::span<const core::TextSpan> spans, std::string_view text, bool vertical,
                       SizeHistogram& page_sizes);

class HeadingEvidence {
public:
    HeadingEvidence() = default;
    explicit HeadingEvidence(const std::vector<pdf::OutlineItem>& outline) : m_titles(outline) {}

    // Whether the pages should give their lines' title keys.
    bool wants_title_keys() const { return m_titles.item_count() > 0; }

    // Records one converted page: its lines in reading order with the
    // index of each one's block in the document's content, their title keys
    // and the keys of their text before a wide gap (none unless wanted) and
    // the page's counted sizes. A page without lines is recorded too: it was
    // converted.
    void add_page(std::uint64_t page_index, std::span<const LineShape> lines, std::span<const std::size_t> blocks,
                  std::span<const TitleKey> title_keys, std::span<const TitleKey> title_leads,
                  const SizeHistogram& page_sizes, const core::BoundingBox& page_rect);

    // The document's body size: its most frequent size by characters.
    double body_size() const { return m_sizes.most_frequent(default_body_size); }

    // The level of every recorded line in the order recorded, 0 for a
    // paragraph. It reads back what the pages set aside, so it is asked
    // once, as is heading_blocks().
    std::vector<std::uint8_t> levels();

    // A line that may be a heading: its block in the document's content and
    // its level, 0 for a paragraph. Every other line is a paragraph.
    struct BlockLevel {
        std::size_t block = 0;
        std::uint8_t level = 0;
    };
    std::vector<BlockLevel> heading_blocks();

private:
    static constexpr std::uint32_t no_line = 0xFFFFFFFF;
    // Kept until the last page for a line that may be a heading (a
    // candidate), and for the neighbours above and below it, whose size and
    // furniture its rules read. Every other line is a paragraph whatever the
    // document decides; it leaves its counts in the histograms and, set
    // aside, what finding furniture needs of it.
    struct Line {
        std::uint64_t furniture_key = 0;
        EdgeNumbers edge_numbers;       // read only in the margin
        std::uint32_t number = 0;       // among all lines recorded, as their blocks below the limit
        std::uint32_t block = 0;        // below the node identifier limit
        std::uint32_t page = 0;         // into m_pages
        std::uint32_t above = no_line;  // the line above in its column, when it is kept
        std::uint32_t below = no_line;
        float size = 0;
        float baseline = 0;
        float top = 0;
        float gap_above = 0;  // between baselines, when there is a line above
        float gap_below = 0;
        std::uint16_t words = 0;    // saturated
        std::uint16_t letters = 0;  // saturated
        bool bold = false;
        bool breaks_off = false;
        bool justified = false;  // shares both edges with a neighbour: a line of prose
        bool page_number = false;
        bool in_margin = false;  // in its page's top or bottom band, or its outer tenths
        bool candidate = false;  // may be a heading; a neighbour kept for one is not, unless it is too
    };
    // A line not kept whose edge numbers may print its page's number.
    struct MarginNumbers {
        std::uint32_t page = 0;  // into m_pages
        float size = 0;
        EdgeNumbers numbers;
    };
    struct Page {
        std::uint64_t index = 0;
        double body_size = 0;  // 0 when nothing was counted
    };

    // Sets a line not kept aside: its furniture key, page, baseline, size
    // and whether it is in the margin.
    void set_aside(const LineShape& shape, std::uint32_t page, bool in_margin);

    // Which kept lines are furniture.
    std::vector<bool> find_kept_furniture(double body);

    // The outline's titles found among the kept lines that are not
    // `excluded`.
    OutlineHeadings outline_titles(const std::vector<bool>& excluded) const;

    // The level of each kept line.
    std::vector<std::uint8_t> kept_levels();

    // Deques, one record a line or page each: they grow with the document
    // and never copy what they hold to a buffer twice its size.
    std::deque<Line> m_lines;
    std::deque<MarginNumbers> m_margin_numbers;
    std::deque<Page> m_pages;
    std::uint64_t m_line_count = 0;
    std::uint64_t m_pages_with_lines = 0;
    std::optional<std::uint64_t> m_last_page_with_lines;  // its index
    // The lines not kept, a fixed record each, in a buffer that goes to a
    // temporary file past a bound: only the lines of the keys a kept line
    // has are read back.
    std::unique_ptr<SpillBuffer> m_set_aside;
    std::uint64_t m_set_aside_count = 0;
    SizeHistogram m_sizes;    // every page's
    SizeHistogram m_pitches;  // baseline gaps between body lines, one per line
    OutlineTitles m_titles;
};

// Makes every recorded line block a heading of its level or a paragraph.
void settle_heading_levels(core::Document& document, HeadingEvidence& evidence);

}  // namespace zarn::app
