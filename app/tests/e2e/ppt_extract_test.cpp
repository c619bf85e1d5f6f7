// PowerPoint 97-2003 extraction end to end: the real program on LibreOffice's
// exports in ppt/tests/data (see make_fixtures.py: a deck with bullets, a
// hyperlink, speaker notes and a table, and two of LibreOffice's templates,
// one of them without any text) in every output mode.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace ppt_extract_test {

std::string fixture(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/ppt/tests/data/" + name; }

TEST(PptExtractE2e, DecksInEveryMode) {
    const std::string deck = fixture("deck.ppt");
    const std::string yellow = fixture("yellow_idea.ppt");
    const OutputCase cases[] = {
        // LibreOffice keeps the text in the slides' drawings; the notes of
        // the third slide follow its text.
        {{deck},
         {"Quarterly Review\nHarbour Office\n", "Highlights\nRevenue grew steadily\nRead the annual report online\n",
          "Outlook\nCautious optimism\n\nNotes:\nMention the new warehouse lease.\nThank the logistics team.\n",
          "Figures\nRegion\nSales\nNorth\n1200"},
         {}},
        {{"-j", deck},
         {"\"text\":\"Quarterly Review\"", "\"type\":\"page_break\"", "\"role\":\"notes\"",
          "\"text\":\"Mention the new warehouse lease.\\nThank the logistics team.\"", "\"text\":\"1200\"",
          "\"page_count\":4"},
         {}},
        // A template's title slide gives the metadata title and a heading.
        {{"-J", yellow}, {"\"format\":\"PPT\"", "\"page_count\":9", "\"title\":\"YELLOW IDEA\\nTEMPLATE\""}, {}},
        {{"-m", yellow}, {"Lorem Ipsum", "# **YELLOW IDEA"}, {}},
        {{"-O", "chunks", "--chunk-by", "page", deck},
         {"\"text\":\"Quarterly Review\\nHarbour Office\"", "\"chunk_index\":0",
          "\"text\":\"Outlook\\nCautious optimism\\nMention the new warehouse lease.\\nThank the logistics team.\"",
          "\"chunk_index\":2", "\"chunk_index\":3"},
         {"\"chunk_index\":4"}},
        {{"--max-pages", "1", deck}, {"Quarterly Review"}, {"Highlights", "warehouse"}},
        // A selection converts its slides alone, each its own page, sized as
        // the document atom says.
        {{"-p", "2", "-j", deck},
         {"\"text\":\"Highlights\"", "\"pages\":[{\"index\":1,\"width\":793.75,\"height\":446.5,",
          "\"page_count\":4"},
         {"Quarterly Review", "Outlook"}},
        {{"-p", "3-4", deck},
         {"Outlook\nCautious optimism\n\nNotes:\nMention", "Figures"},
         {"Quarterly Review", "Highlights"}},
        {{"-m", "-p", "3", deck}, {"Cautious optimism\n\n", "**Notes:**\n\nMention the new warehouse lease."}, {}},
        // A deck without text ends cleanly with nothing to show.
        {{"-j", fixture("midnightblue.ppt")}, {"\"content\":[]", "\"page_count\":3"}, {}},
    };
    expect_outputs(cases);
}

// Every word of each slide's source text, slide by slide in order (the
// .words files that make_fixtures.py wrote beside the decks).
TEST(PptExtractE2e, EverySourceWordInSlideOrder) {
    for (const std::string name : {"deck", "yellow_idea"}) {
        SCOPED_TRACE(name);
        std::ifstream words(fixture(name + ".words"));
        std::vector<std::string> expected;
        for (std::string line; std::getline(words, line);) {
            std::istringstream split(line);
            for (std::string word; split >> word;)
                expected.push_back(word);
        }
        ASSERT_FALSE(expected.empty());
        RunOutput run = run_zarn({"-O", "text", fixture(name + ".ppt")});
        ASSERT_EQ(run.exit_status, 0) << run.err;
        expect_in_order(run.out, expected);
    }
}

TEST(PptExtractE2e, NoControlCharacterButTabAndLineFeedInAnyOutput) {
    const std::vector<std::vector<std::string>> modes = {
        {}, {"-j"}, {"-m"}, {"-J"}, {"-O", "chunks", "--chunk-by", "page"}};
    for (const std::string name : {"deck.ppt", "yellow_idea.ppt"}) {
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

// A deck cut short loses its streams: the open fails with the reader's
// error, nothing on standard output.
TEST(PptExtractE2e, ACutDeckEndsWithItsError) {
    const std::string bytes = read_source_file("ppt/tests/data/deck.ppt");
    TempDir dir;
    const std::string path = dir.write("cut.ppt", bytes.substr(0, 100'000));
    RunOutput run = run_zarn({"--errors", "json", path}, bounded());
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, "");
    expect_in_order(run.err, {"{\"code\":\"E_PARSE_ERROR\"", "PowerPoint Document stream not found"});
}

}  // namespace ppt_extract_test
}  // namespace zarn::app::testing
