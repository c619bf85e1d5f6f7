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

    void run(std::string_view op) {
        if (op == "m") {
            double y = pop(), x = pop();
            finish_contour();
            m_current_point = {x, y};
            append({{x, y, true}});
        } else if (op == "l") {
            double y = pop(), x = pop();
            append({{x, y, true}});
            m_current_point = {x, y};
        } else if (op == "c") {
            double y3 = pop(), x3 = pop(), y2 = pop(), x2 = pop(), y1 = pop(), x1 = pop();
            append({{x1, y1, false}, {x2, y2, false}, {x3, y3, true}});
            m_current_point = {x3, y3};
        } else if (op == "v") {
            double y3 = pop(), x3 = pop(), y2 = pop(), x2 = pop();
            append({{m_current_point.x, m_current_point.y, false}, {x2, y2, false}, {x3, y3, true}});
            m_current_point = {x3, y3};
        } else if (op == "y") {
            double y3 = pop(), x3 = pop(), y1 = pop(), x1 = pop();
            append({{x1, y1, false}, {x3, y3, false}, {x3, y3, true}});
            m_current_point = {x3, y3};
        } else if (op == "re") {
            double h = pop(), w = pop(), y = pop(), x = pop();
            finish_contour();
            append({{x, y, true}, {x + w, y, true}, {x + w, y + h, true}, {x, y + h, true}});
            finish_contour();
            m_current_point = {x, y};
        } else if (op == "h" || op == "f" || op == "F" || op == "f*" || op == "S" || op == "s" || op == "B" ||
                   op == "B*" || op == "b" || op == "b*") {
            finish_contour();
        } else if (op == "n") {
            discard_contour();
        } else {
            // "cm" included: a glyph's path is taken untransformed.
            m_operands.clear();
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
    core::Point m_current_point;
    std::size_t m_points = 0;  // in the finished contours and the current one
    bool m_stopped = false;
};

}  // namespace

std::optional<GlyphOutline> type3_outline(std::span<const std::uint8_t> procedure, const core::Transform& font_matrix) {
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
            builder.run(text(i, end));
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
