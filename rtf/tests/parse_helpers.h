// Small helpers of the reader's tests: parse a text and describe what came
// out in a form a table of cases can state in one line.
#pragma once

#include "rtf/src/document.h"
#include "rtf/src/parser/parser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zarn::rtf::testing {

inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline RtfDocument parse(std::string_view input) {
    auto parsed = rtf_parse(bytes_of(input));
    EXPECT_TRUE(parsed.ok());
    return std::move(parsed).value();
}

inline std::string run_texts(const std::vector<RtfRun>& runs) {
    std::string text;
    for (const RtfRun& run : runs)
        text += run.text;
    return text;
}

// The paragraphs' texts joined with "|".
inline std::string paragraph_texts(const RtfDocument& document) {
    std::string text;
    for (std::size_t i = 0; i < document.paragraphs.size(); ++i) {
        if (i > 0)
            text += '|';
        text += run_texts(document.paragraphs[i].runs);
    }
    return text;
}

// Rows joined with "/", cells with ",", tables with " + ".
inline std::string table_texts(const RtfDocument& document) {
    std::string text;
    for (std::size_t t = 0; t < document.tables.size(); ++t) {
        if (t > 0)
            text += " + ";
        const auto& rows = document.tables[t].rows;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (r > 0)
                text += '/';
            for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
                if (c > 0)
                    text += ',';
                text += run_texts(rows[r].cells[c]);
            }
        }
    }
    return text;
}

// The body order as letters: P paragraph, T table, I picture.
inline std::string order_of(const RtfDocument& document) {
    std::string text;
    for (const RtfBlockRef& ref : document.order) {
        switch (ref.kind) {
        case RtfBlockKind::Paragraph: text += 'P'; break;
        case RtfBlockKind::Table: text += 'T'; break;
        case RtfBlockKind::Picture: text += 'I'; break;
        }
    }
    return text;
}

}  // namespace zarn::rtf::testing
