// PPTX extraction end to end: the real program on the decks of
// pptx/tests/data (see its README for what each holds). Titles become
// headings, bullets lists with their links, notes a section of their own,
// tables tables; the page selection and the hostile decks behave.
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app::testing {
namespace pptx_extract_test {

// Runs zarn on fixture decks and looks for expected pieces of text in what it prints. Both tests
// are tables of cases: a row's arguments or deck name go to run_zarn, the exit status must be 0,
// and expect_in_order takes the captured output with the row's fragments. Each row starts a run of
// its own, so rows share no state and can be added or moved freely.
std::string fixture(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/pptx/tests/data/" + name; }

TEST(PptxExtractE2e, SlidesInEveryMode) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> fragments;
    };
    // Fragments stand in the order of the output, so text printed earlier than a row's other
    // fragments goes before them or into a row of its own. Pages count from 1 in the arguments and
    // table titles but from 0 in the JSON: "-p 2" gives "index":1. The page_count stays 2 there,
    // since it counts the deck's slides and not the selected ones.
    const Case cases[] = {
        // Real placeholders, and the same deck after a trip through ODP.
        {{fixture("placeholders.pptx")},
         {"# Slide One Title\n\n- First bullet point\n- Read the [project page](https://example.org/deck) today\n",
          "Note one\nNote two", "# Second Slide", "Cell A1\tCell B1\nCell A2\tCell B2"}},
        {{fixture("roundtrip.pptx")}, {"# Slide One Title", "Note one", "# Second Slide", "Cell A2\tCell B2"}},
        // Text boxes without placeholders: no headings, no notes.
        {{fixture("libreoffice.pptx")}, {"Slide One Title\n", "- First bullet point", "Second Slide\n"}},
        {{"-t", fixture("placeholders.pptx")}, {"# Table 1 (page 2, 2 columns, 2 rows)\nCell A1\tCell B1\n"}},
        {{"-j", fixture("placeholders.pptx")},
         {"\"type\":\"heading\"", "\"text\":\"Slide One Title\"", "\"type\":\"list\"",
          "\"url\":\"https://example.org/deck\"", "\"role\":\"notes\"", "\"text\":\"Note one\\nNote two\"",
          "\"type\":\"page_break\"", "\"text\":\"Second Slide\"", "\"type\":\"table\"",
          "\"hyperlinks\":[\"https://example.org/deck\"]", "\"page_count\":2"}},
        {{"-J", fixture("placeholders.pptx")},
         {"\"format\":\"PPTX\"", "Slide One Title", "page_break", "Second Slide"}},
        {{"-m", fixture("placeholders.pptx")}, {"# Slide One Title", "---", "# Second Slide"}},
        // The second slide alone, its page sized as presentation.xml says.
        {{"-p", "2", "-j", fixture("placeholders.pptx")},
         {"\"text\":\"Second Slide\"",
          "\"pages\":[{\"index\":1,\"width\":793.75,\"height\":446.5,\"rotation\":0,\"origin_x\":0.0,"
          "\"origin_y\":0.0}]",
          "\"page_count\":2"}},
        {{"-m", fixture("placeholders.pptx")}, {"**Notes:**\n\nNote one"}},
        {{fixture("placeholders.pptx")}, {"today\n\nNotes:\nNote one\nNote two\n"}},
        {{"--max-pages", "1", "-j", fixture("placeholders.pptx")}, {"\"text\":\"Slide One Title\""}},
        {{"-O", "chunks", "--chunk-by", "page", fixture("placeholders.pptx")},
         {"Slide One Title", "\"chunk_index\":0", "Second Slide", "\"chunk_index\":1"}},
    };
    for (const Case& c : cases) {
        // Several rows use the same deck, so the whole argument list is traced to tell which one
        // failed.
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        expect_in_order(run.out, c.fragments);
    }
    // The rows above only ask for text that must appear; the "--max-pages 1" row would pass even
    // if the limit were ignored. These two runs check that the other slide's text is absent.
    RunOutput first = run_zarn({"--max-pages", "1", fixture("placeholders.pptx")});
    EXPECT_EQ(count_of(first.out, "Second Slide"), 0u);
    RunOutput second = run_zarn({"-p", "2", fixture("placeholders.pptx")});
    EXPECT_EQ(count_of(second.out, "Slide One Title"), 0u);
}

TEST(PptxExtractE2e, HostileDecksEndWithTheirWarning) {
    struct Case {
        std::string name;
        std::vector<std::string> out;
        std::vector<std::string> err;
    };
    // The first two decks are one over their limit, 10001 against 10000 and 100001 against 100000.
    // Warnings number slides from 0, so "slide 0" is the first; losing it must not stop "# Second
    // Slide" from being printed, and in broken_run.pptx the notes still come out.
    const Case cases[] = {
        {"slides_10001.pptx", {"# Slide One Title"}, {"presentation has 10001 slides, capping at 10000"}},
        {"shapes_100001.pptx", {"Last kept shape\nFirst shape"}, {"has 100001 shapes, capping at 100000"}},
        {"offsets_limits.pptx", {"Clamped low", "Clamped high"}, {}},
        {"zip_bomb.pptx", {"# Second Slide"}, {"failed to read slide 0", "compression ratio"}},
        {"broken_run.pptx", {"Note one\nNote two", "# Second Slide"},
         {"failed to parse slide 0", "expected '>' in end tag </a:t>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutput run = run_zarn({"-v", fixture(c.name)});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        expect_in_order(run.out, c.out);
        expect_in_order(run.err, c.err);
    }
}

}  // namespace pptx_extract_test
}  // namespace zarn::app::testing
