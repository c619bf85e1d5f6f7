// Word 97-2003 extraction end to end: the real program on LibreOffice's
// exports in doc/tests/data (features.doc: headings, styled runs in two
// fonts, a hyperlink before a 2x2 table, notes, header and footer, Greek,
// Japanese and Latin-1 text; structure.doc: tracked changes, hidden text,
// headings, nested lists and a link) in every output mode, and on damaged
// copies of story.doc, which end with their error or open with their warning.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"
#include "doc/tests/overlapping_pieces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace doc_extract_test {

std::string fixture(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/doc/tests/data/" + name; }

TEST(DocExtractE2e, DocumentsInEveryMode) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> fragments;
        std::vector<std::string> absent;
    };
    const std::string features = fixture("features.doc");
    const Case cases[] = {
        // The hyperlink shows its text and target, not its field
        // instruction; the table stands between the paragraphs around it;
        // the non-breaking hyphen is U+2011; the page header comes first and
        // the footer last.
        {{features},
         {"Report header", "# Survey results", "Plain words, **bold sans words** and *italic mono words* together.", "## Scripts",
          "Greek Καλημέρα κόσμε, Japanese 日本語のテキスト, French café naïve, price 5 € each.",
          "well\u2011known.", "## Grid", "See the [grid page](https://example.com/grid) first.",
          "Alpha\tBeta\nGamma\tDelta", "Below the grid.", "Counted by hand.", "Closing remark.", "Report footer"},
         {"HYPERLINK"}},
        {{"-t", features}, {"# Table 1 (page 1, 2 columns, 2 rows)\nAlpha\tBeta\nGamma\tDelta\n"}, {}},
        {{"-O", "tsv", features}, {"Alpha\tBeta\nGamma\tDelta\n"}, {"Survey results"}},
        {{"-j", features},
         {"\"role\":\"header\"", "\"text\":\"Report header\"", "\"type\":\"heading\"", "\"level\":1",
          "\"text\":\"Survey results\"",
          "\"text\":\"bold sans words\",\"style\":{\"bold\":true}",
          "\"text\":\"italic mono words\",\"style\":{\"italic\":true}", "\"level\":2", "\"text\":\"Scripts\"",
          "\"level\":2", "\"text\":\"Grid\"", "\"type\":\"table\"", "\"text\":\"Alpha\"", "\"text\":\"Beta\"",
          "\"text\":\"Gamma\"", "\"text\":\"Delta\"", "\"num_columns\":2", "\"text\":\"Below the grid.\"",
          "\"role\":\"footnotes\"", "\"text\":\"Counted by hand.\"", "\"role\":\"endnotes\"",
          "\"text\":\"Closing remark.\"", "\"role\":\"footer\"", "\"text\":\"Report footer\"", "\"font_name\":\"Liberation Sans\",\"font_size\":14.0",
          "\"font_name\":\"Liberation Mono\",\"font_size\":9.0",
          "\"title\":\"Field report\",\"author\":\"Grace Hopper\",\"subject\":\"Formatting, notes and scripts\"",
          "\"page_count\":1"},
         {"\"level\":3"}},
        {{"-m", features},
         {"Report header", "# Survey results", "Plain words, **bold sans words** and _italic mono words_ together.", "## Scripts",
          "## Grid", "See the [grid page](https://example.com/grid) first.", "| Alpha | Beta |", "| Gamma | Delta |", "Below the grid.",
          "Counted by hand.", "Closing remark.", "Report footer"},
         {}},
        {{"-J", features},
         {"\"format\":\"DOC\"", "\"subject\":\"Formatting, notes and scripts\",\"title\":\"Field report\"",
          "\"zarn\":\"header\"", "Survey results", "\"level\":2", "Below the grid.", "Counted by hand.",
          "Report footer"},
         {}},
        // The page header stands before the first heading, a chunk of its own.
        {{"-O", "chunks", "--chunk-by", "heading", features},
         {"Report header", "\"heading_path\":[]", "\"chunk_index\":0", "Plain words, bold sans words",
          "\"heading_path\":[\"Survey results\"]", "\"chunk_index\":1", "Greek",
          "\"heading_path\":[\"Survey results\",\"Scripts\"]", "\"chunk_index\":2",
          "See the grid page first.\\nAlpha\\tBeta\\nGamma\\tDelta\\nBelow the grid.",
          "\"heading_path\":[\"Survey results\",\"Grid\"]", "\"chunk_index\":3"},
         {"\"chunk_index\":4"}},
        {{"-O", "chunks", "--chunk-by", "page", features},
         {"Survey results\\nPlain words", "Report footer", "\"chunk_index\":0"},
         {"\"chunk_index\":1"}},
        {{fixture("story.doc")},
         {"Running head", "# Opening words", "Plain then **bold** and *italic* words.", "North\tSouth\nEast\tWest",
          "After the table.", "A footnote."},
         {}},
        // Deleted and hidden text stays out; headings by style, by a style's
        // outline level and by the paragraph's own; nested numbered and
        // bulleted lists; the link keeps its target.
        {{"-m", fixture("structure.doc")},
         {"# First heading", "Kept words then INSERTED text.", "Visible words and more.", "## Second heading",
          "3. One", "1. One a", "4. Two", "### Third heading", "- Dot", "- Inner dot", "- Last dot",
          "# Chapter heading", "See [the guide](https://example.com/guide) now.", "## Outline heading", "The end."},
         {"DELETED", "HIDDEN", "CONCEALED", "HYPERLINK"}},
        {{"-j", fixture("structure.doc")},
         {"\"type\":\"list\"", "\"text\":\"One\"", "\"type\":\"list\"", "\"text\":\"One a\"",
          "\"kind\":\"ordered\",\"start\":1", "\"kind\":\"ordered\",\"start\":3",
          "\"hyperlinks\":[\"https://example.com/guide\"]", "\"author\":\"Ada Lovelace\"",
          "\"creation_date\":\"2021-03-04T05:06:07Z\",\"modification_date\":\"2022-08-09T10:11:12Z\"",
          "\"properties\":{"},
         {"DELETED", "HIDDEN", "CONCEALED"}},
        {{"metadata", fixture("structure.doc")},
         {"\"keywords\": \"lists, headings\"", "\"lastModifiedBy\": \"Grace Hopper\""},
         {}},
        {{"-j", fixture("story.doc")},
         {"\"title\":\"Quarterly notes\",\"author\":\"Ada Lovelace\",\"subject\":\"DOC reader fixture\""},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        expect_in_order(run.out, c.fragments);
        for (const std::string& fragment : c.absent)
            EXPECT_EQ(count_of(run.out, fragment), 0u) << fragment;
    }
}

TEST(DocExtractE2e, DamagedFilesEndWithTheirErrorOrWarning) {
    struct Case {
        std::string name;
        int exit_status;
        std::string code;  // of the error, for a file that does not open
        std::vector<std::string> out;
        std::vector<std::string> err;
    };
    const Case cases[] = {
        {"encrypted.doc", 1, "E_ENCRYPTION_REQUIRED", {}, {"encrypted DOC files are not supported"}},
        {"nfib_c0.doc", 2, "E_FORMAT_UNSUPPORTED", {},
         {"parsing FIB from WordDocument: Word 95 format not supported: nFib=0x00C0, minimum is 0x00C1"}},
        {"bad_magic.doc", 1, "E_PARSE_ERROR", {},
         {"parsing FIB from WordDocument: not a Word document: magic 0x1234, expected 0xA5EC"}},
        {"piece_past_stream.doc", 1, "E_EXTRACTION_FAILED", {},
         {"extracting body paragraphs: assembling body text from piece table: piece byte range 8257..8437 exceeds "
          "WordDocument stream length 4161"}},
        {"lcbclx_zero.doc", 0, "", {},
         {"CLX is empty (lcbClx == 0), using fast-save text extraction fallback"}},
        // Without character runs the text stays, unstyled.
        {"crun127.doc", 0, "", {"# Opening words", "Plain then bold and italic words.", "North\tSouth"},
         {"failed to parse character properties: parsing ChpxFkp page 0 at offset 0xA00: ChpxFkp rgfc exceeds "
          "page: need 512 bytes for 128 FCs"}},
        {"crun128.doc", 0, "", {"# Opening words", "Plain then bold and italic words.", "North\tSouth"},
         {"failed to parse character properties: parsing ChpxFkp page 0 at offset 0xA00: ChpxFkp crun too large: "
          "128, maximum is 127"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutput run = run_zarn({"--errors", "json", "-v", fixture(c.name)}, bounded());
        EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
        if (!c.code.empty()) {
            EXPECT_TRUE(run.err.starts_with("{\"code\":\"" + c.code + "\"")) << run.err;
            EXPECT_EQ(run.out, "");
        }
        expect_in_order(run.out, c.out);
        expect_in_order(run.err, c.err);
    }
}

// A million pieces over one large range would assemble 500 MB of body
// text: the program stops at the story limit, in bounded time and memory.
TEST(DocExtractE2e, MillionOverlappingPiecesEndAtTheStoryLimit) {
    const std::string story = read_source_file("doc/tests/data/story.doc");
    const std::vector<std::uint8_t> bytes =
        doc::testing::million_overlapping_pieces({reinterpret_cast<const std::uint8_t*>(story.data()), story.size()});
    ASSERT_FALSE(bytes.empty());
    TempDir dir;
    const std::string path = dir.write("overlapping.doc", std::string(bytes.begin(), bytes.end()));
    RunOutput run = run_zarn({path}, bounded());
    EXPECT_EQ(run.exit_status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    expect_in_order(run.err, {"extracting body paragraphs: body text too large: 52428801 bytes, maximum is 52428800"});
}

TEST(DocExtractE2e, NoControlCharacterButTabAndLineFeedInAnyOutput) {
    const std::vector<std::vector<std::string>> modes = {
        {}, {"-t"}, {"-j"}, {"-m"}, {"-J"}, {"-O", "chunks", "--chunk-by", "heading"}};
    for (const std::string name : {"features.doc", "story.doc", "lcbclx_zero.doc", "crun127.doc", "crun128.doc"}) {
        for (std::vector<std::string> arguments : modes) {
            arguments.push_back(fixture(name));
            SCOPED_TRACE(::testing::PrintToString(arguments));
            RunOutput run = run_zarn(arguments);
            EXPECT_EQ(run.exit_status, 0) << run.err;
            const std::optional<std::string> control = stray_control(run.out);
            EXPECT_FALSE(control) << ::testing::PrintToString(*control) << " in " << run.out;
        }
    }
}

}  // namespace doc_extract_test
}  // namespace zarn::app::testing
