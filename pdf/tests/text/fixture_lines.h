// The line texts of a real file under pdf/tests/data/text, page by page.
#pragma once

#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/support/poppler_oracles.h"
#include "pdf/tests/text/page_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zarn::pdf::testing {

// The texts of the lines of the fixture NAME.pdf, of its first `pages`
// pages (all of them by default), in reading order.
inline std::vector<std::string> text_fixture_lines(const std::string& name,
                                                   std::uint64_t pages = std::numeric_limits<std::uint64_t>::max()) {
    auto [opened, sink] = open_test_document(read_file(fixture_path("text/" + name + ".pdf")));
    EXPECT_TRUE(opened.ok()) << name;
    std::vector<std::string> texts;
    if (!opened.ok())
        return texts;
    for (std::uint64_t index = 0; index < std::min(pages, pdf_page_count(opened.value())); ++index) {
        auto lines = run_page_lines(opened.value(), index);
        EXPECT_TRUE(lines.ok()) << name << " page " << index;
        if (lines.ok())
            for (const auto& line : lines.value())
                texts.push_back(line_text(line));
    }
    return texts;
}

}  // namespace zarn::pdf::testing
