// Synthetic text spans for the reading-order tests: span("word").at(72, 700)
// .width(20) gives an upright span in font "F1" at size 10; the setters name
// every field the reading order reads. The page makers lay out many spans at
// once for the larger tests.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/text/line_building.h"
#include "pdf/tests/text/line_text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zarn::pdf::testing {

class SpanBuilder {
public:
    explicit SpanBuilder(std::string text) {
        m_span.text = std::move(text);
        m_span.font_name = font_named("F1");
        m_span.font_size = 10.0;
        // Half an em per byte (per character of ASCII text) unless the test
        // says otherwise.
        m_span.width = 5.0 * double(m_span.text.size());
    }

    SpanBuilder& at(double x, double y) {
        m_span.x = x;
        m_span.y = y;
        return *this;
    }
    SpanBuilder& width(double width) {
        m_span.width = width;
        return *this;
    }
    SpanBuilder& size(double font_size) {
        m_span.font_size = font_size;
        return *this;
    }
    SpanBuilder& font(const std::string& name) {
        m_span.font_name = font_named(name);
        return *this;
    }
    SpanBuilder& space_width(double width) {
        m_span.space_width = width;
        return *this;
    }
    SpanBuilder& rotation(double degrees) {
        m_span.rotation = degrees;
        return *this;
    }
    SpanBuilder& vertical() {
        m_span.is_vertical = true;
        return *this;
    }
    SpanBuilder& mcid(std::int32_t id) {
        m_span.mcid = id;
        return *this;
    }

    PdfTextSpan build() const { return m_span; }
    operator PdfTextSpan() const { return m_span; }

private:
    // Each call makes a new string, so equal names are compared by their
    // bytes, never by pointer.
    static std::shared_ptr<const std::string> font_named(const std::string& name) {
        return std::make_shared<const std::string>(name);
    }

    PdfTextSpan m_span;
};

inline SpanBuilder span(std::string text) { return SpanBuilder(std::move(text)); }

// A span "w" of width `width` at (x, y): for geometry-only tests.
inline PdfTextSpan box_span(double x, double y, double width = 20.0, double font_size = 10.0) {
    return span("w").at(x, y).width(width).size(font_size);
}

inline std::vector<std::string> span_texts(const std::vector<PdfTextSpan>& spans) {
    std::vector<std::string> texts;
    texts.reserve(spans.size());
    for (const auto& s : spans)
        texts.push_back(s.text);
    return texts;
}

inline std::vector<std::string> line_texts(const std::vector<PdfTextLine>& lines) {
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const auto& line : lines)
        texts.push_back(line_text(line));
    return texts;
}

// A column of `lines` lines of `words_per_line` words, each word a span of 5
// characters ("l<line>w<word>" padded), 30 units apart, starting at
// (left, top) and going down 12 units a line, in stream order.
inline std::vector<PdfTextSpan> column_spans(std::size_t lines, std::size_t words_per_line, double left, double top) {
    std::vector<PdfTextSpan> spans;
    spans.reserve(lines * words_per_line);
    for (std::size_t line = 0; line < lines; ++line) {
        for (std::size_t word = 0; word < words_per_line; ++word) {
            spans.push_back(span("l" + std::to_string(line) + "w" + std::to_string(word))
                                .at(left + 30.0 * double(word), top - 12.0 * double(line))
                                .width(25.0));
        }
    }
    return spans;
}

}  // namespace zarn::pdf::testing
