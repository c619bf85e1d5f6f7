#include "app/src/format/pdf/headings.h"

#include "core/src/document/heading_bold.h"
#include "core/src/unicode.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace zarn::app {

namespace {

// Sizes up to 409.5 pt are counted in a flat table indexed by key; the rare
// larger ones are kept apart and sorted when asked for.
constexpr std::size_t flat_key_count = 4096;

constexpr double minimum_counted_size = 0.5;

// A heading is a few words; a line of prose holds more.
constexpr std::uint32_t max_heading_words = 12;

// A line is set apart when the gap to its neighbour's baseline exceeds the
// document's line pitch, scaled to the larger of the two lines, by these
// factors: lines of one paragraph keep to the pitch, and a heading has
// room above it (or, at the head of a column, below it).
constexpr double apart_above = 1.2;
constexpr double apart_below = 1.1;

// A wholly bold line is a heading down to this share of the body size:
// some classes set their section titles in bold a point smaller than the
// text.
constexpr double smallest_bold_heading = 0.85;

// A second or third line of a heading follows it this close, at its size
// and weight.
constexpr double continuation_gap = 1.6;
constexpr int max_continued_lines = 2;
constexpr double continuation_size_tolerance = 0.5;

// Lines whose left and right edges agree within this are two lines of one
// justified paragraph.
constexpr double edge_tolerance = 1.5;

// Neighbours are looked for among this many lines above and below a line
// in height order, so a page of very many lines costs a bounded scan each.
constexpr std::size_t neighbour_reach = 64;

// The band at the top and bottom of a page, and the outer part of its
// height, that count as its margins.
constexpr double margin_band = 2.0;
constexpr double margin_share = 0.1;

// Lines not kept are gathered this many bytes at a time before they go to
// a temporary file.
constexpr std::size_t set_aside_memory = 16 * 1024;

// The larger sizes a histogram counts are merged by size once they reach
// this many.
constexpr std::size_t merged_other_sizes = 64;

std::int32_t size_key(double font_size) {
    return pdf::saturating_cast<std::int32_t>(std::round(font_size * 10.0));
}

// Bold faces whose names the converter does not mark: TeX's bold extended
// fonts and the semibold, demibold, medium and heavy cuts.
bool heavy_face(const core::TextSpan& span) {
    if (span.is_bold)
        return true;
    const std::optional<std::string>& name = *span.font_name;
    if (!name)
        return false;
    static constexpr std::string_view marks[] = {"CMBX", "CMSSBX", "SFBX", "Semibold", "SemiBold",
                                                 "Demi", "Heavy",  "-Medi"};
    return std::any_of(std::begin(marks), std::end(marks),
                       [&](std::string_view mark) { return name->find(mark) != std::string::npos; });
}

bool ends_with_white_space(std::string_view text) {
    return !text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n');
}

bool starts_with_white_space(std::string_view text) {
    return !text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n');
}

// Whether the last character other than white space is a hyphen or a comma.
bool runs_on(std::string_view text) {
    std::size_t position = 0;
    char32_t last = 0;
    while (position < text.size()) {
        const char32_t c = core::next_code_point(text, position);
        if (!core::is_white_space(c))
            last = c;
    }
    return last == '-' || last == ',' || last == 0x2010 || last == 0xAD;
}

// What finding furniture needs of a line not kept, written as 21 bytes:
// its key, page, baseline and size (lowest byte first) and whether it is in
// the margin.
struct SetAsideLine {
    std::uint64_t key = 0;
    std::uint32_t page = 0;
    float baseline = 0;
    float size = 0;
    bool in_margin = false;
};
constexpr std::size_t set_aside_record_size = 21;

void write_bytes(std::uint64_t value, std::size_t count, char* out) {
    for (std::size_t k = 0; k < count; ++k)
        out[k] = char(std::uint8_t(value >> (8 * k)));
}

std::uint64_t read_bytes(const char* in, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < count; ++k)
        value |= std::uint64_t(std::uint8_t(in[k])) << (8 * k);
    return value;
}

void write_set_aside(const SetAsideLine& line, char* out) {
    write_bytes(line.key, 8, out);
    write_bytes(line.page, 4, out + 8);
    write_bytes(std::bit_cast<std::uint32_t>(line.baseline), 4, out + 12);
    write_bytes(std::bit_cast<std::uint32_t>(line.size), 4, out + 16);
    out[20] = line.in_margin ? 1 : 0;
}

SetAsideLine read_set_aside(std::string_view record) {
    const char* in = record.data();
    return SetAsideLine{read_bytes(in, 8), std::uint32_t(read_bytes(in + 8, 4)),
                        std::bit_cast<float>(std::uint32_t(read_bytes(in + 12, 4))),
                        std::bit_cast<float>(std::uint32_t(read_bytes(in + 16, 4))), in[20] != 0};
}

// Whether a short line may become a heading by the rule, whatever body
// size the document turns out to have. The body size it is measured
// against is never below its page's, so a line no larger than 1.2 times its
// page's body size is never a heading by size, and a bold one smaller than
// the least bold heading is none by weight either.
bool may_head(const LineShape& shape, double page_body) {
    const auto size = double(float(shape.size));
    if (!(page_body > 0) || std::isnan(size))
        return true;
    if (shape.bold)
        return !(size < smallest_bold_heading * page_body);
    return size > 1.2 * page_body;
}

// Whether a line may continue the heading above it: of its weight, and of
// its size within the tolerance (compared as the kept lines compare them).
bool may_continue(const LineShape& line, const LineShape& heading) {
    return line.bold == heading.bold &&
           !(std::abs(float(line.size) - float(heading.size)) > continuation_size_tolerance);
}

bool overlap_horizontally(const LineShape& a, const LineShape& b) {
    return std::min(a.right, b.right) - std::max(a.left, b.left) > 0;
}

}  // namespace

void SizeHistogram::add(double size, std::uint64_t weight) {
    if (size < minimum_counted_size || weight == 0)
        return;
    const std::int32_t key = size_key(size);
    m_total += weight;
    if (key >= 0 && std::size_t(key) < flat_key_count) {
        if (m_flat.empty())
            m_flat.resize(flat_key_count);
        m_flat[std::size_t(key)] += weight;
        m_flat_low = std::min(m_flat_low, std::size_t(key));
        m_flat_high = std::max(m_flat_high, std::size_t(key) + 1);
    } else {
        m_other.emplace_back(key, weight);
        if (m_other.size() >= std::max(merged_other_sizes, 2 * m_other_merged))
            merge_other();
    }
}

void SizeHistogram::merge_other() {
    std::sort(m_other.begin(), m_other.end());
    std::size_t kept = 0;
    for (std::size_t start = 0; start < m_other.size();) {
        std::uint64_t weight = 0;
        std::size_t end = start;
        for (; end < m_other.size() && m_other[end].first == m_other[start].first; ++end)
            weight += m_other[end].second;
        m_other[kept++] = {m_other[start].first, weight};
        start = end;
    }
    m_other.resize(kept);
    m_other_merged = kept;
}

void SizeHistogram::add(const SizeHistogram& other) {
    if (!other.m_flat.empty()) {
        if (m_flat.empty())
            m_flat.resize(flat_key_count);
        for (std::size_t key = other.m_flat_low; key < other.m_flat_high; ++key)
            m_flat[key] += other.m_flat[key];
        m_flat_low = std::min(m_flat_low, other.m_flat_low);
        m_flat_high = std::max(m_flat_high, other.m_flat_high);
    }
    m_other.insert(m_other.end(), other.m_other.begin(), other.m_other.end());
    if (m_other.size() >= std::max(merged_other_sizes, 2 * m_other_merged))
        merge_other();
    m_total += other.m_total;
}

double SizeHistogram::most_frequent(double fallback) const {
    std::int32_t best_key = 0;
    std::uint64_t best_weight = 0;
    auto offer = [&](std::int32_t key, std::uint64_t weight) {
        if (weight > best_weight || (weight == best_weight && weight > 0 && key < best_key)) {
            best_key = key;
            best_weight = weight;
        }
    };
    // Keys outside the range ever counted weigh nothing and are never chosen.
    for (std::size_t key = m_flat_low; key < m_flat_high; ++key)
        offer(std::int32_t(key), m_flat[key]);
    std::vector<std::pair<std::int32_t, std::uint64_t>> other = m_other;
    std::sort(other.begin(), other.end());
    for (std::size_t start = 0; start < other.size();) {
        std::uint64_t weight = 0;
        std::size_t end = start;
        for (; end < other.size() && other[end].first == other[start].first; ++end)
            weight += other[end].second;
        offer(other[start].first, weight);
        start = end;
    }
    if (best_weight == 0)
        return fallback;
    return double(best_key) / 10.0;
}

std::uint64_t weighed_characters(std::string_view text) {
    std::uint64_t count = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        if (!core::is_white_space(core::next_code_point(text, position)))
            ++count;
    }
    return count;
}

double page_body_size(std::span<const core::TextLine> lines) {
    SizeHistogram sizes;
    for (const core::TextLine& line : lines) {
        for (const core::TextSpan& span : line.spans) {
            if (!span.is_invisible)
                sizes.add(span.font_size, weighed_characters(span.text));
        }
    }
    return sizes.most_frequent(default_body_size);
}

std::uint8_t heading_level(double mean_size, double body_size) {
    if (!(body_size > 0))
        return 0;
    if (mean_size > 1.8 * body_size)
        return 1;
    if (mean_size > 1.5 * body_size)
        return 2;
    if (mean_size > 1.2 * body_size)
        return 3;
    return 0;
}

std::string line_text(std::span<const core::TextSpan> spans) {
    std::string text;
    const core::TextSpan* previous = nullptr;
    for (const core::TextSpan& span : spans) {
        if (previous) {
            const double gap = span.x - (previous->x + previous->width);
            const double size = std::max(span.font_size, previous->font_size);
            if (gap > size / 6 && !ends_with_white_space(text) && !starts_with_white_space(span.text))
                text += ' ';
        }
        text += span.text;
        previous = &span;
    }
    return text;
}

LineShape measure_line(std::span<const core::TextSpan> spans, std::string_view text, bool vertical,
                       SizeHistogram& page_sizes) {
    LineShape shape;
    shape.vertical = vertical;
    shape.top = -std::numeric_limits<double>::infinity();
    shape.left = std::numeric_limits<double>::infinity();
    shape.right = -std::numeric_limits<double>::infinity();
    double weighted_sum = 0;
    double plain_sum = 0;
    std::uint64_t weight = 0;
    std::uint64_t most_characters = 0;
    bool any_weighed = false;
    bool all_bold = true;
    if (!spans.empty())
        shape.baseline = spans.front().y;
    for (const core::TextSpan& span : spans) {
        const double size = std::isnan(span.font_size) ? 0.0 : span.font_size;
        const std::uint64_t characters = weighed_characters(span.text);
        page_sizes.add(span.font_size, characters);
        weighted_sum += size * double(characters);
        plain_sum += size;
        weight += characters;
        if (characters > most_characters) {
            most_characters = characters;
            shape.baseline = span.y;
        }
        if (characters > 0) {
            any_weighed = true;
            all_bold = all_bold && heavy_face(span);
        }
        shape.top = pdf::fold_max(shape.top, span.y + span.font_size);
        shape.left = pdf::fold_min(shape.left, span.x);
        shape.right = pdf::fold_max(shape.right, span.x + span.width);
    }
    shape.size = weight > 0 ? weighted_sum / double(weight) : spans.empty() ? 0.0 : plain_sum / double(spans.size());
    shape.bold = any_weighed && all_bold;
    shape.furniture_key = furniture_key(text);
    shape.edge_numbers = edge_numbers(text);
    shape.page_number = is_page_number_text(text);
    shape.breaks_off = runs_on(text);
    bool in_word = false;
    std::size_t position = 0;
    while (position < text.size()) {
        const char32_t c = core::next_code_point(text, position);
        const bool space = core::is_white_space(c);
        if (!space && !in_word)
            ++shape.words;
        in_word = !space;
        if ((c >= '0' && c <= '9') || core::is_letter(c))
            ++shape.letters;
    }
    return shape;
}

void HeadingEvidence::add_page(std::uint64_t page_index, std::span<const LineShape> lines,
                               std::span<const std::size_t> blocks, std::span<const TitleKey> title_keys,
                               std::span<const TitleKey> title_leads, const SizeHistogram& page_sizes,
                               const core::BoundingBox& page_rect) {
    const auto page = std::uint32_t(m_pages.size());
    const double page_body = page_sizes.most_frequent(0.0);
    m_pages.push_back(Page{page_index, page_body});
    m_sizes.add(page_sizes);
    if (!lines.empty()) {
        if (!m_last_page_with_lines || *m_last_page_with_lines != page_index)
            ++m_pages_with_lines;
        m_last_page_with_lines = page_index;
    }
    // A line that shows an outline title may be a heading whatever its size.
    std::vector<bool> candidate(lines.size(), false);
    const std::size_t first_match = m_titles.match_count();
    if (wants_title_keys() && title_keys.size() == lines.size()) {
        m_titles.match_page(title_keys, title_leads, 0);
        m_titles.mark_shown_lines(first_match, candidate);
    }

    // Neighbours in each line's column: the nearest line above and below
    // whose extent overlaps it, among the lines in height order.
    std::vector<std::size_t> by_height;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].vertical && !std::isnan(lines[i].baseline))
            by_height.push_back(i);
    }
    std::stable_sort(by_height.begin(), by_height.end(),
                     [&](std::size_t a, std::size_t b) { return lines[a].baseline > lines[b].baseline; });
    std::vector<std::uint32_t> above(lines.size(), no_line);
    std::vector<std::uint32_t> below(lines.size(), no_line);
    for (std::size_t k = 0; k < by_height.size(); ++k) {
        const LineShape& line = lines[by_height[k]];
        for (std::size_t j = k; j > 0 && k - j < neighbour_reach; --j) {
            const LineShape& other = lines[by_height[j - 1]];
            if (other.baseline - line.baseline > 0.5 && overlap_horizontally(line, other)) {
                above[by_height[k]] = std::uint32_t(by_height[j - 1]);
                break;
            }
        }
        for (std::size_t j = k + 1; j < by_height.size() && j - k <= neighbour_reach; ++j) {
            const LineShape& other = lines[by_height[j]];
            if (line.baseline - other.baseline > 0.5 && overlap_horizontally(line, other)) {
                below[by_height[k]] = std::uint32_t(by_height[j]);
                break;
            }
        }
    }
    const double highest = by_height.empty() ? 0.0 : lines[by_height.front()].baseline;
    const double lowest = by_height.empty() ? 0.0 : lines[by_height.back()].baseline;
    const double height = page_rect.y_max - page_rect.y_min;

    // What each line's place tells, for every line: the pitch counts it
    // whether it is kept or not.
    struct Place {
        float gap_above = 0;
        float gap_below = 0;
        bool justified = false;
        bool in_margin = false;
    };
    std::vector<Place> places(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineShape& shape = lines[i];
        Place& place = places[i];
        auto shares_edges = [&](std::uint32_t other) {
            const LineShape& neighbour = lines[other];
            return std::abs(neighbour.baseline - shape.baseline) <= continuation_gap * shape.size &&
                   std::abs(neighbour.left - shape.left) <= edge_tolerance &&
                   std::abs(neighbour.right - shape.right) <= edge_tolerance;
        };
        if (above[i] != no_line) {
            place.gap_above = float(lines[above[i]].baseline - shape.baseline);
            place.justified = shares_edges(above[i]);
            if (page_body > 0 && std::abs(shape.size - page_body) <= 0.5 &&
                std::abs(lines[above[i]].size - page_body) <= 0.5)
                m_pitches.add(place.gap_above, 1);
        }
        if (below[i] != no_line) {
            place.gap_below = float(shape.baseline - lines[below[i]].baseline);
            place.justified = place.justified || shares_edges(below[i]);
        }
        if (!shape.vertical && !std::isnan(shape.baseline)) {
            place.in_margin = shape.baseline >= highest - margin_band || shape.baseline <= lowest + margin_band ||
                              (height > 0 && (shape.baseline > page_rect.y_max - margin_share * height ||
                                              shape.baseline < page_rect.y_min + margin_share * height));
        }
    }
    // A short line may be a heading by the rule, or continue one the rule
    // may find; the lines continuing a heading are found a line a pass, as
    // the levels find them.
    auto short_line = [&](std::size_t i) {
        return lines[i].words <= max_heading_words && !lines[i].breaks_off && !places[i].justified;
    };
    for (std::size_t i = 0; i < lines.size(); ++i)
        candidate[i] = candidate[i] || (short_line(i) && may_head(lines[i], page_body));
    for (int pass = 0; pass < max_continued_lines; ++pass) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!candidate[i] && above[i] != no_line && candidate[above[i]] && short_line(i) &&
                may_continue(lines[i], lines[above[i]]))
                candidate[i] = true;
        }
    }

    // A candidate keeps its neighbours; the kept lines are numbered in
    // page order, so the two lines of a title stay consecutive.
    std::vector<bool> kept(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!candidate[i])
            continue;
        kept[i] = true;
        if (above[i] != no_line)
            kept[above[i]] = true;
        if (below[i] != no_line)
            kept[below[i]] = true;
    }
    std::vector<std::uint32_t> numbers(lines.size(), no_line);
    auto next = std::uint32_t(m_lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (kept[i])
            numbers[i] = next++;
    }
    m_titles.renumber_lines(first_match, numbers);

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineShape& shape = lines[i];
        const Place& place = places[i];
        if (!kept[i]) {
            set_aside(shape, page, place.in_margin);
            if (place.in_margin && (shape.edge_numbers.first || shape.edge_numbers.last))
                m_margin_numbers.push_back(MarginNumbers{page, float(shape.size), shape.edge_numbers});
            continue;
        }
        Line line;
        line.furniture_key = shape.furniture_key;
        line.edge_numbers = place.in_margin ? shape.edge_numbers : EdgeNumbers{};
        line.number = std::uint32_t(m_line_count + i);
        line.block = std::uint32_t(i < blocks.size() ? blocks[i] : 0);
        line.page = page;
        line.above = above[i] != no_line ? numbers[above[i]] : no_line;
        line.below = below[i] != no_line ? numbers[below[i]] : no_line;
        line.size = float(shape.size);
        line.baseline = float(shape.baseline);
        line.top = float(shape.top);
        line.gap_above = place.gap_above;
        line.gap_below = place.gap_below;
        line.words = std::uint16_t(std::min<std::uint32_t>(shape.words, 0xFFFF));
        line.letters = std::uint16_t(std::min<std::uint32_t>(shape.letters, 0xFFFF));
        line.bold = shape.bold;
        line.breaks_off = shape.breaks_off;
        line.justified = place.justified;
        line.page_number = shape.page_number;
        line.in_margin = place.in_margin;
        line.candidate = candidate[i];
        m_lines.push_back(line);
    }
    m_line_count += lines.size();
}

void HeadingEvidence::set_aside(const LineShape& shape, std::uint32_t page, bool in_margin) {
    // A line that stands nowhere is never furniture, nor, out of the
    // margin, makes any other line furniture.
    if (std::isnan(shape.baseline))
        return;
    if (!m_set_aside)
        m_set_aside = std::make_unique<SpillBuffer>(set_aside_memory);
    SetAsideLine line{shape.furniture_key, page, float(shape.baseline), float(shape.size), in_margin};
    char record[set_aside_record_size];
    write_set_aside(line, record);
    m_set_aside->append(std::string_view(record, sizeof record));
    ++m_set_aside_count;
}

std::vector<bool> HeadingEvidence::find_kept_furniture(double body) {
    // Marginal: in the margin and not larger than the body.
    auto marginal = [&](bool in_margin, float size, std::uint32_t page) {
        return in_margin && !(size > 1.05 * std::max(m_pages[page].body_size, body));
    };
    // The kept lines first, so that their furniture is the first found.
    std::vector<FurnitureLine> places;
    places.reserve(m_lines.size() + m_margin_numbers.size());
    std::vector<std::uint64_t> keys;
    keys.reserve(m_lines.size());
    for (const Line& line : m_lines) {
        const bool in_margin = marginal(line.in_margin, line.size, line.page);
        places.push_back(FurnitureLine{line.furniture_key, m_pages[line.page].index, line.baseline,
                                       in_margin ? line.edge_numbers : EdgeNumbers{}, in_margin});
        keys.push_back(line.furniture_key);
    }
    // The numbers of the marginal lines not kept, which may print their
    // pages' numbers: a baseline that is not a number keeps them out of the
    // places, where the lines set aside stand for them.
    for (const MarginNumbers& entry : m_margin_numbers) {
        if (marginal(true, entry.size, entry.page))
            places.push_back(FurnitureLine{0, m_pages[entry.page].index, std::numeric_limits<double>::quiet_NaN(),
                                           entry.numbers, true});
    }
    // A key's place is found among all its lines, so every line set aside
    // with a kept line's key joins them; lines of other keys do not change
    // what is found of the kept ones.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (!keys.empty() && m_set_aside) {
        std::string record;
        for (std::uint64_t n = 0; n < m_set_aside_count; ++n) {
            // A temporary file that cannot be read back leaves the kept
            // lines' keys to the lines kept.
            if (!m_set_aside->read(set_aside_record_size, record).ok())
                break;
            const SetAsideLine line = read_set_aside(record);
            if (line.page >= m_pages.size() || !std::binary_search(keys.begin(), keys.end(), line.key))
                continue;
            places.push_back(FurnitureLine{line.key, m_pages[line.page].index, line.baseline, EdgeNumbers{},
                                           marginal(line.in_margin, line.size, line.page)});
        }
    }
    m_set_aside.reset();
    std::vector<bool> furniture = find_furniture(places, m_pages_with_lines);
    furniture.resize(m_lines.size());
    return furniture;
}

OutlineHeadings HeadingEvidence::outline_titles(const std::vector<bool>& excluded) const {
    // Without an outline no line shows a title, and the lines' places,
    // a record each, are not gathered.
    if (m_titles.item_count() == 0)
        return OutlineHeadings{std::vector<std::uint8_t>(m_lines.size(), 0), 0};
    std::vector<TitleLine> title_lines;
    title_lines.reserve(m_lines.size());
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        title_lines.push_back(TitleLine{m_pages[m_lines[i].page].index, m_lines[i].top, !excluded[i]});
    std::vector<std::uint64_t> converted;
    converted.reserve(m_pages.size());
    for (const Page& page : m_pages)
        converted.push_back(page.index);
    std::sort(converted.begin(), converted.end());
    return m_titles.assign(title_lines, converted);
}

std::vector<std::uint8_t> HeadingEvidence::kept_levels() {
    const double body = body_size();
    double pitch = m_pitches.most_frequent(0.0);
    if (!(pitch > 0))
        pitch = 1.2 * body;
    const double pitch_ratio = body > 0 ? pitch / body : 1.2;
    auto page_body = [&](const Line& line) { return std::max(m_pages[line.page].body_size, body); };

    const std::vector<bool> furniture = find_kept_furniture(body);
    std::vector<bool> excluded(m_lines.size());
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        excluded[i] = furniture[i] || (m_lines[i].page_number && m_lines[i].in_margin);

    OutlineHeadings titles = outline_titles(excluded);
    const bool outline_found =
        titles.items_found > 0 && titles.items_found >= std::min<std::size_t>(3, m_titles.item_count());
    // A line larger than every title found (a paper's own title) heads them.
    float largest_title = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (titles.levels[i] > 0)
            largest_title = std::max(largest_title, m_lines[i].size);
    }

    // A neighbour that is furniture is no neighbour.
    auto neighbour = [&](std::uint32_t index) { return index != no_line && !furniture[index] ? index : no_line; };
    auto room = [&](const Line& line, std::uint32_t other, double factor) {
        return pitch_ratio * double(std::max(line.size, m_lines[other].size)) * factor;
    };
    auto short_line = [&](const Line& line) {
        return line.words <= max_heading_words && !line.breaks_off && !line.justified;
    };
    auto set_apart = [&](const Line& line) {
        if (std::uint32_t above = neighbour(line.above); above != no_line)
            return line.gap_above > room(line, above, apart_above);
        if (std::uint32_t below = neighbour(line.below); below != no_line)
            return line.gap_below > room(line, below, apart_below);
        return true;
    };

    std::vector<std::uint8_t> levels(m_lines.size(), 0);
    std::vector<bool> by_rule(m_lines.size(), false);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (!line.candidate || excluded[i])
            continue;
        if (titles.levels[i] > 0) {
            levels[i] = titles.levels[i];
            continue;
        }
        if (!short_line(line) || line.letters < 2 || !set_apart(line))
            continue;
        const double body_here = page_body(line);
        std::uint8_t level = heading_level(line.size, body_here);
        if (outline_found) {
            if (level == 3)
                level = 0;
            else if (level > 0 && line.size > largest_title)
                level = 1;
        } else if (level == 0 && line.bold && body_here > 0 && !(line.size < smallest_bold_heading * body_here)) {
            level = 3;
        }
        levels[i] = level;
        by_rule[i] = level > 0;
    }
    // The second and third lines of a heading the rule found: each counts
    // the lines before it, and a pass per line reaches those read out of
    // order.
    std::vector<std::uint8_t> continued(m_lines.size(), 0);
    for (int pass = 0; pass < max_continued_lines; ++pass) {
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            const Line& line = m_lines[i];
            const std::uint32_t above = neighbour(line.above);
            if (!line.candidate || levels[i] > 0 || excluded[i] || above == no_line || !by_rule[above] ||
                continued[above] >= max_continued_lines || !short_line(line))
                continue;
            const Line& heading = m_lines[above];
            if (std::abs(line.size - heading.size) > continuation_size_tolerance || line.bold != heading.bold ||
                line.gap_above > room(line, above, continuation_gap))
                continue;
            levels[i] = levels[above];
            by_rule[i] = true;
            continued[i] = std::uint8_t(continued[above] + 1);
        }
    }
    return levels;
}

std::vector<std::uint8_t> HeadingEvidence::levels() {
    const std::vector<std::uint8_t> kept = kept_levels();
    std::vector<std::uint8_t> levels(std::size_t(m_line_count), 0);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (m_lines[i].number < levels.size())
            levels[m_lines[i].number] = kept[i];
    }
    return levels;
}

std::vector<HeadingEvidence::BlockLevel> HeadingEvidence::heading_blocks() {
    const std::vector<std::uint8_t> kept = kept_levels();
    std::vector<BlockLevel> blocks;
    blocks.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
        blocks.push_back(BlockLevel{m_lines[i].block, kept[i]});
    return blocks;
}

void settle_heading_levels(core::Document& document, HeadingEvidence& evidence) {
    for (const HeadingEvidence::BlockLevel& line : evidence.heading_blocks()) {
        if (line.block >= document.content.size())
            continue;
        core::Block& block = document.content[line.block];
        const std::uint8_t level = line.level;
        // A heading set bold throughout is bold because it is a heading;
        // its runs are not emphasis, as in the word-processing formats.
        if (auto* heading = std::get_if<core::HeadingBlock>(&block.value)) {
            if (level == 0) {
                block = core::Block{core::ParagraphBlock{heading->id, std::move(heading->content)}};
            } else {
                heading->level = level;
                core::clear_uniform_heading_bold(heading->content);
            }
        } else if (auto* paragraph = std::get_if<core::ParagraphBlock>(&block.value); paragraph && level > 0) {
            core::clear_uniform_heading_bold(paragraph->content);
            block = core::Block{core::HeadingBlock{paragraph->id, level, std::move(paragraph->content)}};
        }
    }
}

}  // namespace zarn::app
