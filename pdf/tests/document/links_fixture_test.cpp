// A pdfTeX document with hyperref links and bookmarks
// (pdf/tests/data/links/make_links_fixture.py), read back and compared with
// what pdfinfo and mutool read from it when the fixture was made.
#include "pdf/src/document/links.h"
#include "pdf/src/document/outline.h"

#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/support/poppler_oracles.h"
#include "pdf/tests/document/outline_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zarn::pdf {
namespace links_fixture_test {

using testing::fixture_path;
using testing::lines_of;
using testing::open_test_document;
using testing::read_file;
using testing::trim;

// Page index to URIs, in the order "pdfinfo -url" lists them.
std::map<std::uint64_t, std::vector<std::string>> recorded_uris() {
    std::map<std::uint64_t, std::vector<std::string>> uris;
    std::vector<std::string> lines = lines_of(read_file(fixture_path("links/links.pdfinfo-url")));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // "   1  Annotation    https://..."
        std::string line = trim(lines[i]);
        std::size_t page_end = line.find(' ');
        std::size_t kind_end = line.find("Annotation");
        if (page_end == std::string::npos || kind_end == std::string::npos)
            continue;
        std::uint64_t page = std::stoull(line.substr(0, page_end)) - 1;
        uris[page].push_back(trim(line.substr(kind_end + std::string_view("Annotation").size())));
    }
    return uris;
}

// The recorded outline as "A(B C) D": each line is a marker, one tab per
// level and one more, the quoted title, a tab and the target.
std::string recorded_outline() {
    struct Entry {
        std::size_t depth;
        std::string title;
    };
    std::vector<Entry> entries;
    for (const std::string& line : lines_of(read_file(fixture_path("links/links.outline")))) {
        std::size_t open = line.find('"');
        std::size_t close = line.rfind('"');
        if (open == std::string::npos || close <= open)
            continue;
        entries.push_back({open - 2, line.substr(open + 1, close - open - 1)});
    }
    std::string out;
    std::size_t depth = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (; depth > entries[i].depth; --depth)
            out += ')';
        if (i > 0 && out.back() != '(')
            out += ' ';
        out += entries[i].title;
        if (i + 1 < entries.size() && entries[i + 1].depth > entries[i].depth) {
            out += '(';
            ++depth;
        }
    }
    return out + std::string(depth, ')');
}

using testing::outline_text;

TEST(LinksFixture, UrisAsPdfinfoAndInternalLinksAsPageTargets) {
    auto [opened, sink] = open_test_document(read_file(fixture_path("links/links.pdf")));
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    PdfDocument& document = opened.value();
    ASSERT_EQ(pdf_page_count(document), 3u);
    std::map<std::uint64_t, std::vector<std::string>> uris = recorded_uris();
    ASSERT_EQ(uris.size(), 2u);
    // hyperref's \ref and \pageref go to named destinations whose
    // name-tree values are dictionaries, which are not opened: each gives
    // "#" and its name.
    const std::vector<std::string> internal[] = {
        {"#section.2"}, {"#section.1", "#subsection.1.1"}, {"#section.2"}};
    for (std::uint64_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        auto page = pdf_page_handle(document, index);
        ASSERT_TRUE(page.ok());
        std::vector<std::string> web;
        std::vector<std::string> named;
        for (const PdfLink& link : page_links(page.value())) {
            EXPECT_TRUE(link.rect);
            (link.target.starts_with("#") ? named : web).push_back(link.target);
        }
        EXPECT_EQ(web, uris[index]);
        EXPECT_EQ(named, internal[index]);
    }
    EXPECT_EQ(sink->records, std::vector<PdfWarning>{});
}

TEST(LinksFixture, OutlineAsMutoolReadIt) {
    auto [opened, sink] = open_test_document(read_file(fixture_path("links/links.pdf")));
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    const std::string expected = recorded_outline();
    EXPECT_EQ(expected, "Introduction(Background(Deep roots)) Details(Caf\xC3\xA9 & more) End");
    EXPECT_EQ(outline_text(document_outline(opened.value())), expected);
    EXPECT_EQ(sink->records, std::vector<PdfWarning>{});
}

// mutool writes each item's target as "#page=N&zoom=Z,X,Y", N counted from 1
// and Y measured down from the top of the 792 pt page.
TEST(LinksFixture, OutlineTargetsAsMutoolReadThem) {
    auto [opened, sink] = open_test_document(read_file(fixture_path("links/links.pdf")));
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    std::vector<std::pair<std::uint64_t, double>> expected;
    for (const std::string& line : lines_of(read_file(fixture_path("links/links.outline")))) {
        std::size_t page = line.find("#page=");
        std::size_t comma = line.rfind(',');
        if (page == std::string::npos || comma == std::string::npos)
            continue;
        expected.emplace_back(std::stoull(line.substr(page + 6)) - 1, 792.0 - std::stod(line.substr(comma + 1)));
    }
    std::vector<std::pair<std::uint64_t, double>> read;
    auto flatten = [&](auto& self, const std::vector<OutlineItem>& items) -> void {
        for (const OutlineItem& item : items) {
            read.emplace_back(item.page_index.value_or(99), item.top.value_or(-1));
            self(self, item.children);
        }
    };
    flatten(flatten, document_outline(opened.value()));
    ASSERT_EQ(read.size(), expected.size());
    ASSERT_EQ(expected.size(), 6u);
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].first, expected[i].first);
        EXPECT_NEAR(read[i].second, expected[i].second, 0.001);
    }
    EXPECT_EQ(sink->records, std::vector<PdfWarning>{});
}

}  // namespace links_fixture_test
}  // namespace zarn::pdf
