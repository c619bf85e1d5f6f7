#include "font/src/type3_outline.h"

#include "font/src/types/glyph_outline_bytes.h"
#include "font/src/types/saturating_cast.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::font {
namespace {

bool is_digit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }
bool is_letter(std::uint8_t byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }
bool is_space(std::uint8_t byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }
bool starts_number(std::uint8_t byte) { return is_digit(byte) || byte == '+' || byte == '-' || byte == '.'; }
bool in_operator(std::uint8_t byte) { return is_letter(byte) || byte == '*' || byte == '\''; }

// A number token as a decimal floating-point number; none when the whole
// token does not read as one ("-", "1.2.3", "1e").
std::optional<double> read_number(std::string_view token) {
    const char* first = token.data();
    const char* last = token.data() + token.size();
    // from_chars takes no "+" sign.
    if (*first == '+')
        ++first;
    if (first == last)
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (end != last)
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: strtod gives the infinity or
        // zero the value rounds to. Rare enough to copy the token for it.
        std::string copy(first, last);
        return std::strtod(copy.c_str(), nullptr);
    }
    if (error != std::errc())
        return std::nullopt;
    return value;
}

// The extent of the points on one axis. NaN takes no part; an axis of NaN
// alone spans 0 to 0.
class Range {
public:
    void add(double value) {
        if (std::isnan(value))
            return;
        m_low = m_seen ? std::min(m_low, value) : value;
        m_high = m_seen ? std::max(m_high, value) : value;
        m_seen = true;
    }
    // The minimum truncated, the maximum rounded up, both within 16 bits.
    std::int16_t low() const { return saturating_cast<std::int16_t>(m_low); }
    std::int16_t high() const { return saturating_cast<std::int16_t>(std::ceil(m_high)); }

private:
    double m_low = 0;
    double m_high = 0;
    bool m_seen = false;
};

class OutlineBuilder {
public:
    OutlineBuilder() { m_operands.reserve(2 * max_type3_operands); }

    bool stopped() const { return m_stopped; }

    void push(double value) {
        // Keep the most recent operands: drop the older half once the stack
        // is twice the cap, so each value is moved at most once.
        if (m_operands.size() == 2 * max_type3_operands)
            m_operands.erase(m_operands.begin(), m_operands.begin() + std::ptrdiff_t(max_type3_operands));
        m_operands.push_back(value);
    }

    void clear_operands() { m_operands.clear(); }

    // The last name read, for "Do".
    void set_name(std::string_view name) { m_name.assign(name); }
    const std::string& name() const { return m_name; }

    void run(std::string_view op) {
        if (op == "m") {
            double y = pop(), x = pop();
            finish_contour();
            m_current_point = at(x, y, true);
            append({m_current_point});
        } else if (op == "l") {
            double y = pop(), x = pop();
            m_current_point = at(x, y, true);
            append({m_current_point});
        } else if (op == "c") {
            double y3 = pop(), x3 = pop(), y2 = pop(), x2 = pop(), y1 = pop(), x1 = pop();
            const OutlinePoint end = at(x3, y3, true);
            append({at(x1, y1, false), at(x2, y2, false), end});
            m_current_point = end;
        } else if (op == "v") {
            double y3 = pop(), x3 = pop(), y2 = pop(), x2 = pop();
            const OutlinePoint end = at(x3, y3, true);
            append({{m_current_point.x, m_current_point.y, false}, at(x2, y2, false), end});
            m_current_point = end;
        } else if (op == "y") {
            double y3 = pop(), x3 = pop(), y1 = pop(), x1 = pop();
            const OutlinePoint end = at(x3, y3, true);
            append({at(x1, y1, false), at(x3, y3, false), end});
            m_current_point = end;
        } else if (op == "re") {
            double h = pop(), w = pop(), y = pop(), x = pop();
            finish_contour();
            append({at(x, y, true), at(x + w, y, true), at(x + w, y + h, true), at(x, y + h, true)});
            finish_contour();
            m_current_point = at(x, y, true);
        } else if (op == "cm") {
            double f = pop(), e = pop(), d = pop(), c = pop(), b = pop(), a = pop();
            m_ctm = core::multiply(core::Transform{a, b, c, d, e, f}, m_ctm);
        } else if (op == "q") {
            if (m_saved.size() < max_saved_states)
                m_saved.push_back(m_ctm);
            m_operands.clear();
        } else if (op == "Q") {
            if (!m_saved.empty()) {
                m_ctm = m_saved.back();
                m_saved.pop_back();
            }
            m_operands.clear();
        } else if (op == "h" || op == "f" || op == "F" || op == "f*" || op == "S" || op == "s" || op == "B" ||
                   op == "B*" || op == "b" || op == "b*") {
            finish_contour();
        } else if (op == "n") {
            discard_contour();
        } else {
            m_operands.clear();
        }
    }

    // Fills the image's unit square, placed by the current matrix, where
    // the mask paints: a rectangle for each run of painted pixels of a row,
    // carried down while the rows below repeat the run.
    void image_mask(const Type3ImageMask& mask) {
        m_operands.clear();
        const std::uint32_t width = mask.width;
        const std::uint32_t height = mask.height;
        if (width == 0 || height == 0 || mask.painted.size() / width < height)
            return;
        finish_contour();
        struct Open {
            std::uint32_t x0 = 0;
            std::uint32_t x1 = 0;
            std::uint32_t top = 0;
        };
        std::vector<Open> open;
        std::vector<Open> next;
        auto close = [&](const Open& run, std::uint32_t bottom) {
            // Row r spans 1 - (r + 1) / height to 1 - r / height of the square.
            const double x0 = double(run.x0) / width;
            const double x1 = double(run.x1) / width;
            const double y0 = 1.0 - double(bottom) / height;
            const double y1 = 1.0 - double(run.top) / height;
            append({at(x0, y0, true), at(x1, y0, true), at(x1, y1, true), at(x0, y1, true)});
            finish_contour();
        };
        for (std::uint32_t row = 0; row <= height && !m_stopped; ++row) {
            next.clear();
            std::size_t carried = 0;
            if (row < height) {
                const std::uint8_t* pixels = mask.painted.data() + std::size_t(row) * width;
                for (std::uint32_t x = 0; x < width;) {
                    if (!pixels[x]) {
                        ++x;
                        continue;
                    }
                    const std::uint32_t start = x;
                    while (x < width && pixels[x])
                        ++x;
                    // The open runs are in x order, so the match is found by
                    // walking them along with the row.
                    while (carried < open.size() && open[carried].x0 < start)
                        ++carried;
                    if (carried < open.size() && open[carried].x0 == start && open[carried].x1 == x) {
                        next.push_back(open[carried]);
                        open[carried].x1 = open[carried].x0;  // taken over
                    } else {
                        next.push_back(Open{start, x, row});
                    }
                }
            }
            for (const Open& run : open)
                if (run.x1 != run.x0 && !m_stopped)
                    close(run, row);
            open.swap(next);
        }
    }

    // The finished contours, through `matrix` and scaled to thousandths of
    // an em, with their box; none without a contour.
    std::optional<GlyphOutline> finish(const core::Transform& matrix) {
        finish_contour();
        if (m_outline.contours.empty())
            return std::nullopt;
        Range x;
        Range y;
        for (auto& contour : m_outline.contours) {
            for (OutlinePoint& point : contour) {
                const core::Point mapped = core::transform_point(matrix, point.x, point.y);
                point.x = 1000 * mapped.x;
                point.y = 1000 * mapped.y;
                x.add(point.x);
                y.add(point.y);
            }
        }
        m_outline.bbox = GlyphBox{x.low(), y.low(), x.high(), y.high()};
        return std::move(m_outline);
    }

private:
    static constexpr std::size_t max_saved_states = 64;

    OutlinePoint at(double x, double y, bool on_curve) const {
        // Most glyphs never set a matrix: their points pass as written.
        if (m_ctm == core::identity_transform)
            return {x, y, on_curve};
        const core::Point mapped = core::transform_point(m_ctm, x, y);
        return {mapped.x, mapped.y, on_curve};
    }

    double pop() {
        if (m_operands.empty())
            return 0;
        double value = m_operands.back();
        m_operands.pop_back();
        return value;
    }

    void append(std::initializer_list<OutlinePoint> points) {
        if (m_stopped)
            return;
        if (m_current.size() + points.size() > max_outline_bytes_points ||
            m_points + points.size() > max_type3_outline_points) {
            m_stopped = true;
            return;
        }
        m_current.insert(m_current.end(), points);
        m_points += points.size();
    }

    // A contour of at least two points joins the finished ones; a shorter one
    // is dropped. Either way the current contour is empty afterwards.
    void finish_contour() {
        if (m_current.size() < 2) {
            discard_contour();
            return;
        }
        if (m_outline.contours.size() == max_outline_bytes_contours) {
            m_stopped = true;
            discard_contour();
            return;
        }
        m_outline.contours.push_back(std::move(m_current));
        m_current = {};
    }

    void discard_contour() {
        m_points -= m_current.size();
        m_current.clear();
    }

    GlyphOutline m_outline;
    std::vector<OutlinePoint> m_current;
    std::vector<double> m_operands;
    OutlinePoint m_current_point;
    core::Transform m_ctm;
    std::vector<core::Transform> m_saved;
    std::string m_name;
    std::size_t m_points = 0;  // in the finished contours and the current one
    bool m_stopped = false;
};

bool is_white(std::uint8_t byte) { return is_space(byte) || byte == 0 || byte == '\f'; }
bool is_delimiter(std::uint8_t byte) {
    return byte == '%' || byte == '(' || byte == ')' || byte == '/' || byte == '<' || byte == '>' || byte == '[' ||
           byte == ']' || byte == '{' || byte == '}';
}
bool ends_token(std::span<const std::uint8_t> data, std::size_t at) {
    return at >= data.size() || is_white(data[at]) || is_delimiter(data[at]);
}

// The position of the keyword "ID" that ends an inline image's dictionary
// starting at `from`, or none.
std::optional<std::size_t> find_id(std::span<const std::uint8_t> data, std::size_t from) {
    for (std::size_t i = from; i + 1 < data.size(); ++i)
        if (data[i] == 'I' && data[i + 1] == 'D' && (i == from || is_white(data[i - 1]) || is_delimiter(data[i - 1])) &&
            ends_token(data, i + 2))
            return i;
    return std::nullopt;
}

struct EiMarker {
    std::size_t data_end = 0;
    std::size_t after = 0;
};

// Where samples that start at `start` end: "EI" right there, or the first
// white byte followed by "EI" and the end of a token.
std::optional<EiMarker> find_ei(std::span<const std::uint8_t> data, std::size_t start) {
    if (start + 2 <= data.size() && data[start] == 'E' && data[start + 1] == 'I' && ends_token(data, start + 2))
        return EiMarker{start, start + 2};
    for (std::size_t i = start; i + 2 < data.size(); ++i)
        if (is_white(data[i]) && data[i + 1] == 'E' && data[i + 2] == 'I' && ends_token(data, i + 3))
            return EiMarker{i, i + 3};
    return std::nullopt;
}

}  // namespace

std::optional<GlyphOutline> type3_outline(std::span<const std::uint8_t> procedure, const core::Transform& font_matrix,
                                          const Type3ImageSource& images) {
    OutlineBuilder builder;
    const std::uint8_t* data = procedure.data();
    const std::size_t size = procedure.size();
    const auto text = [&](std::size_t begin, std::size_t end) {
        return std::string_view(reinterpret_cast<const char*>(data + begin), end - begin);
    };
    std::size_t i = 0;
    while (i < size && !builder.stopped()) {
        const std::uint8_t byte = data[i];
        if (is_space(byte)) {
            ++i;
        } else if (byte == '%') {
            while (i < size && data[i] != '\n' && data[i] != '\r')
                ++i;
        } else if (starts_number(byte)) {
            std::size_t end = i + 1;
            while (end < size) {
                const std::uint8_t next = data[end];
                const bool exponent_sign =
                    (next == '+' || next == '-') && (data[end - 1] == 'E' || data[end - 1] == 'e');
                if (!is_digit(next) && next != '.' && next != 'E' && next != 'e' && !exponent_sign)
                    break;
                ++end;
            }
            if (auto value = read_number(text(i, end)))
                builder.push(*value);
            i = end;
        } else if (in_operator(byte)) {
            std::size_t end = i + 1;
            while (end < size && in_operator(data[end]))
                ++end;
            const std::string_view op = text(i, end);
            i = end;
            if (op == "BI") {
                // The samples are never read as tokens: the dictionary runs to
                // ID, the samples from one white byte after it to EI.
                const auto id = find_id(procedure, i);
                if (!id)
                    break;
                std::size_t start = *id + 2;
                if (start < size && is_white(data[start]))
                    ++start;
                const auto ei = find_ei(procedure, start);
                if (!ei)
                    break;
                if (images.inline_image) {
                    if (auto mask = images.inline_image(procedure.subspan(i, *id - i),
                                                        procedure.subspan(start, ei->data_end - start)))
                        builder.image_mask(*mask);
                }
                builder.clear_operands();
                i = ei->after;
            } else if (op == "Do") {
                if (images.xobject) {
                    if (auto mask = images.xobject(builder.name()))
                        builder.image_mask(*mask);
                }
                builder.clear_operands();
            } else {
                builder.run(op);
            }
        } else if (byte == '/') {
            std::size_t end = i + 1;
            while (!ends_token(procedure, end))
                ++end;
            builder.set_name(text(i + 1, end));
            builder.clear_operands();
            i = end;
        } else {
            // Brackets, names, strings and binary bytes: no operand survives them.
            builder.clear_operands();
            ++i;
        }
    }
    return builder.finish(font_matrix);
}

}  // namespace zarn::font
