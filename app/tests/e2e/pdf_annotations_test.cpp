// PDF annotations end to end: the real program on the documents of
// pdf/tests/data/annotations, made by make_annotation_fixtures.py there. The
// Writer export is compared with what pdfinfo and mutool read from it when it
// was made; the hand-built files push links, name trees, the outline and the
// annotation list past their limits.
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace pdf_annotations_test {

std::string fixture(const std::string& name) { return source_file("pdf/tests/data/annotations/" + name); }

std::string read_fixture(const std::string& name) { return read_source_file("pdf/tests/data/annotations/" + name); }

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The URIs of a `pdfinfo -url` listing ("   1  Annotation    https://..."),
// each once, in the order they first appear.
std::vector<std::string> recorded_uris(const std::string& listing) {
    std::vector<std::string> uris;
    const std::string kind = "Annotation";
    for (const std::string& line : lines_of(listing)) {
        const std::size_t at = line.find(kind);
        if (at == std::string::npos)
            continue;
        std::string uri = line.substr(line.find_first_not_of(' ', at + kind.size()));
        if (std::find(uris.begin(), uris.end(), uri) == uris.end())
            uris.push_back(uri);
    }
    return uris;
}

// The titles of a `mutool show FILE outline` listing, one per quoted line.
std::vector<std::string> recorded_titles(const std::string& listing) {
    std::vector<std::string> titles;
    for (const std::string& line : lines_of(listing)) {
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        if (open != std::string::npos && close > open)
            titles.push_back(line.substr(open + 1, close - open - 1));
    }
    return titles;
}

struct Converted {
    RunOutput run;
    nlohmann::json document;
};

// `zarn -v -j FILE`: the JSON document, with the warnings on stderr.
Converted convert(const std::string& file) {
    Converted converted{run_zarn({"-v", "-j", fixture(file)}, bounded()), {}};
    EXPECT_EQ(converted.run.exit_status, 0) << file << ": " << converted.run.err.substr(0, 2000);
    converted.document = nlohmann::json::parse(converted.run.out, nullptr, false);
    EXPECT_FALSE(converted.document.is_discarded()) << file;
    return converted;
}

std::vector<std::string> hyperlinks(const nlohmann::json& document) {
    std::vector<std::string> links;
    if (document.contains("relationships"))
        for (const nlohmann::json& link : document["relationships"]["hyperlinks"])
            links.push_back(link.get<std::string>());
    return links;
}

std::set<std::string> bookmark_titles(const nlohmann::json& document) {
    std::set<std::string> titles;
    if (document.contains("relationships"))
        for (const auto& [title, kind] : document["relationships"]["bookmarks"].items())
            titles.insert(title);
    return titles;
}

bool valid_utf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80            ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

TEST(PdfAnnotationsEndToEnd, WriterLinksAndBookmarksAgreeWithThePeers) {
    const Converted writer = convert("writer.pdf");
    std::vector<std::string> web;
    std::vector<std::string> internal;
    for (const std::string& link : hyperlinks(writer.document))
        (link.starts_with("#") ? internal : web).push_back(link);
    const std::vector<std::string> expected_web = recorded_uris(read_fixture("writer.pdfinfo-url"));
    EXPECT_EQ(expected_web.size(), 2u);
    EXPECT_EQ(web, expected_web);
    // The link to the "Results" bookmark is an explicit destination.
    EXPECT_EQ(internal, std::vector<std::string>{"#page/XYZ"});

    const std::vector<std::string> titles = recorded_titles(read_fixture("writer.outline"));
    EXPECT_EQ(titles, (std::vector<std::string>{"Overview", "Method", "Results", "Caf\xC3\xA9 figures"}));
    EXPECT_EQ(bookmark_titles(writer.document), std::set<std::string>(titles.begin(), titles.end()));
}

TEST(PdfAnnotationsEndToEnd, HostileFilesEndCleanlyWithTheirWarnings) {
    const struct {
        const char* file;
        std::vector<std::string> warnings;  // each a line of stderr
    } cases[] = {
        {"many.pdf", {"zarn: warning: page 1: annotations: link annotation limit (500) reached, skipping remaining"}},
        {"deep_outline.pdf", {"zarn: warning: bookmark depth limit (64) reached, truncating subtree"}},
        {"flat_outline.pdf", {"zarn: warning: bookmark count limit (10000) reached, skipping remaining"}},
        {"long_uri.pdf", {}},
        {"cyclic_names.pdf", {}},
        {"markup.pdf", {}},
        {"hidden.pdf", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Converted converted = convert(c.file);
        const std::vector<std::string> lines = lines_of(converted.run.err);
        for (const std::string& warning : c.warnings)
            EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1) << converted.run.err.substr(0, 2000);
        EXPECT_EQ(converted.run.err.find("AddressSanitizer"), std::string::npos);
    }
}

TEST(PdfAnnotationsEndToEnd, OutlinesAreCutAtTheirLimits) {
    // 70 levels, one item each: the first 64 become bookmarks.
    std::set<std::string> levels;
    for (int level = 1; level <= 64; ++level)
        levels.insert("Level " + std::to_string(level));
    EXPECT_EQ(bookmark_titles(convert("deep_outline.pdf").document), levels);

    // 12,000 items in one chain: the item limit counts the outline root too.
    const std::set<std::string> flat = bookmark_titles(convert("flat_outline.pdf").document);
    EXPECT_EQ(flat.size(), 9'999u);
    EXPECT_TRUE(flat.contains("Item 1"));
    EXPECT_TRUE(flat.contains("Item 9999"));
    EXPECT_FALSE(flat.contains("Item 10000"));
}

TEST(PdfAnnotationsEndToEnd, LinkTargetsOfEdgeFiles) {
    // The URI is 65,535 ASCII bytes and then two-byte characters: the cut at
    // 65,536 bytes must not leave half a character.
    const std::vector<std::string> long_uri = hyperlinks(convert("long_uri.pdf").document);
    ASSERT_EQ(long_uri.size(), 1u);
    EXPECT_LE(long_uri[0].size(), 65'536u);
    EXPECT_GE(long_uri[0].size(), 65'535u);
    EXPECT_TRUE(long_uri[0].starts_with("https://example.org/aaaa"));
    EXPECT_TRUE(valid_utf8(long_uri[0]));

    // A name tree whose kid points back at its root finds nothing for the
    // name, and the page's next link is still read.
    EXPECT_EQ(hyperlinks(convert("cyclic_names.pdf").document),
              (std::vector<std::string>{"#chapter", "https://example.org/after-cycle"}));
}

// The page text of `zarn FILE`.
std::string page_text(const std::string& file) {
    RunOutput run = run_zarn({fixture(file)}, bounded());
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return run.out;
}

// The Writer form fields' values and the comment come from annotation
// appearance streams.
TEST(PdfAnnotationsEndToEnd, WriterFormValuesAndCommentInThePageText) {
    const std::string text = page_text("writer.pdf");
    for (const char* value : {"Ada Lovelace", "Green", "Please recheck the margins"})
        EXPECT_NE(text.find(value), std::string::npos) << value << " in " << text;
}

// A hidden annotation adds no text, and the visible ones on either side of
// it still do.
TEST(PdfAnnotationsEndToEnd, HiddenAnnotationDrawsNothing) {
    const std::string text = page_text("hidden.pdf");
    expect_in_order(text, {"First visible note", "Second visible note"});
    EXPECT_EQ(text.find("Hidden note text"), std::string::npos) << text;
}

// The annotation readers stop after 500 annotations of a page: the text run
// and the annotation records each say so, and the two equal warnings are
// folded into one line.
TEST(PdfAnnotationsEndToEnd, AnnotationLimitWarnsOnce) {
    const Converted many = convert("many.pdf");
    EXPECT_EQ(count_of(many.run.err, "zarn: warning: page 1: annotations: annotation limit (500) reached, "
                                     "skipping remaining (repeated 2 times)\n"),
              1u)
        << many.run.err;
}

}  // namespace pdf_annotations_test
}  // namespace zarn::app::testing
