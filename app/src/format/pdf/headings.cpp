#include "app/src/format/pdf/headings.h"

#include "core/src/document/heading_bold.h"
#include "core/src/unicode.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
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

// Records made on demand from a list of indices.
template <class Make>
struct IndexedLines {
    const std::vector<std::uint32_t>& indices;
    Make make;
    std::size_t size() const { return indices.size(); }
    auto operator[](std::size_t k) const { return make(indices[k]); }
};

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
    } else {
        m_other.emplace_back(key, weight);
    }
}

void SizeHistogram::add(const SizeHistogram& other) {
    if (!other.m_flat.empty()) {
        if (m_flat.empty())
            m_flat.resize(flat_key_count);
        for (std::size_t key = 0; key < flat_key_count; ++key)
            m_flat[key] += other.m_flat[key];
    }
    m_other.insert(m_other.end(), other.m_other.begin(), other.m_other.end());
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
    for (std::size_t key = 0; key < m_flat.size(); ++key)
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
    const std::size_t first = m_lines.size();
    if (wants_title_keys() && title_keys.size() == lines.size())
        m_titles.match_page(title_keys, title_leads, first);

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

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineShape& shape = lines[i];
        Line line;
        line.block = std::uint32_t(i < blocks.size() ? blocks[i] : 0);
        line.page = page;
        line.furniture_key = shape.furniture_key;
        line.size = float(shape.size);
        line.baseline = float(shape.baseline);
        line.top = float(shape.top);
        line.words = std::uint16_t(std::min<std::uint32_t>(shape.words, 0xFFFF));
        line.letters = std::uint16_t(std::min<std::uint32_t>(shape.letters, 0xFFFF));
        line.bold = shape.bold;
        line.breaks_off = shape.breaks_off;
        line.page_number = shape.page_number;
        auto shares_edges = [&](std::uint32_t other) {
            const LineShape& neighbour = lines[other];
            return std::abs(neighbour.baseline - shape.baseline) <= continuation_gap * shape.size &&
                   std::abs(neighbour.left - shape.left) <= edge_tolerance &&
                   std::abs(neighbour.right - shape.right) <= edge_tolerance;
        };
        if (above[i] != no_line) {
            line.above = std::uint32_t(first + above[i]);
            line.gap_above = float(lines[above[i]].baseline - shape.baseline);
            line.justified = shares_edges(above[i]);
            if (page_body > 0 && std::abs(shape.size - page_body) <= 0.5 &&
                std::abs(lines[above[i]].size - page_body) <= 0.5)
                m_pitches.add(line.gap_above, 1);
        }
        if (below[i] != no_line) {
            line.below = std::uint32_t(first + below[i]);
            line.gap_below = float(shape.baseline - lines[below[i]].baseline);
            line.justified = line.justified || shares_edges(below[i]);
        }
        if (!shape.vertical && !std::isnan(shape.baseline)) {
            line.in_margin = shape.baseline >= highest - margin_band || shape.baseline <= lowest + margin_band ||
                             (height > 0 && (shape.baseline > page_rect.y_max - margin_share * height ||
                                             shape.baseline < page_rect.y_min + margin_share * height));
        }
        if (line.in_margin && (shape.edge_numbers.first || shape.edge_numbers.last))
            m_margin_numbers.push_back(MarginNumbers{std::uint32_t(m_lines.size()), shape.edge_numbers});
        m_lines.push_back(line);
    }
}

EdgeNumbers HeadingEvidence::margin_numbers(std::uint32_t index) const {
    auto found = std::lower_bound(m_margin_numbers.begin(), m_margin_numbers.end(), index,
                                  [](const MarginNumbers& entry, std::uint32_t line) { return entry.line < line; });
    return found != m_margin_numbers.end() && found->line == index ? found->numbers : EdgeNumbers{};
}

std::vector<std::size_t> HeadingEvidence::block_indices() const {
    std::vector<std::size_t> blocks;
    blocks.reserve(m_lines.size());
    for (const Line& line : m_lines)
        blocks.push_back(line.block);
    return blocks;
}

OutlineHeadings HeadingEvidence::outline_titles(const std::vector<bool>& excluded) const {
    // Without an outline no line shows a title, and the lines' places,
    // a record each, are not gathered at the document's largest.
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

std::vector<std::uint64_t> HeadingEvidence::repeated_keys() const {
    std::vector<std::uint64_t> keys;
    keys.reserve(m_lines.size());
    for (const Line& line : m_lines)
        keys.push_back(line.furniture_key);
    std::sort(keys.begin(), keys.end());
    std::size_t kept = 0;
    for (std::size_t start = 0; start < keys.size();) {
        std::size_t end = start;
        while (end < keys.size() && keys[end] == keys[start])
            ++end;
        if (end - start >= 3)
            keys[kept++] = keys[start];
        start = end;
    }
    keys.resize(kept);
    keys.shrink_to_fit();
    return keys;
}

std::vector<std::uint8_t> HeadingEvidence::levels() const {
    const double body = body_size();
    double pitch = m_pitches.most_frequent(0.0);
    if (!(pitch > 0))
        pitch = 1.2 * body;
    const double pitch_ratio = body > 0 ? pitch / body : 1.2;
    auto page_body = [&](const Line& line) { return std::max(m_pages[line.page].body_size, body); };

    // Only two kinds of line can be furniture: one whose text repeats on
    // three lines or more, and one in the margin (a page number). The others
    // are left out of the search, which finds the same lines without them,
    // and the lines of prose cost no place each.
    const std::vector<std::uint64_t> repeated = repeated_keys();
    auto marginal = [&](const Line& line) { return line.in_margin && !(line.size > 1.05 * page_body(line)); };
    std::vector<std::uint32_t> place_lines;  // the lines searched, each read as its place when asked
    std::uint64_t pages_with_lines = 0;
    std::uint32_t last_page = no_line;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (pages_with_lines == 0 || m_pages[last_page].index != m_pages[line.page].index)
            ++pages_with_lines;
        last_page = line.page;
        if (marginal(line) || std::binary_search(repeated.begin(), repeated.end(), line.furniture_key))
            place_lines.push_back(std::uint32_t(i));
    }
    std::vector<bool> furniture(m_lines.size(), false);
    {
        auto place = [&](std::uint32_t index) {
            const Line& line = m_lines[index];
            // Only a marginal line's numbers are read.
            const bool in_margin = marginal(line);
            return FurnitureLine{line.furniture_key, m_pages[line.page].index, line.baseline,
                                 in_margin ? margin_numbers(index) : EdgeNumbers{}, in_margin};
        };
        const std::vector<bool> found =
            find_furniture_of(IndexedLines<decltype(place)>{place_lines, place}, pages_with_lines);
        for (std::size_t k = 0; k < found.size(); ++k)
            furniture[place_lines[k]] = found[k];
    }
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
        if (excluded[i])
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
            if (levels[i] > 0 || excluded[i] || above == no_line || !by_rule[above] ||
                continued[above] >= max_continued_lines || !short_line(line))
                continue;
            const Line& heading = m_lines[above];
            if (std::abs(line.size - heading.size) > 0.5 || line.bold != heading.bold ||
                line.gap_above > room(line, above, continuation_gap))
                continue;
            levels[i] = levels[above];
            by_rule[i] = true;
            continued[i] = std::uint8_t(continued[above] + 1);
        }
    }
    return levels;
}

void settle_heading_levels(core::Document& document, const HeadingEvidence& evidence) {
    const std::vector<std::uint8_t> levels = evidence.levels();
    const std::vector<std::size_t> blocks = evidence.block_indices();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (blocks[i] >= document.content.size())
            continue;
        core::Block& block = document.content[blocks[i]];
        const std::uint8_t level = levels[i];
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
