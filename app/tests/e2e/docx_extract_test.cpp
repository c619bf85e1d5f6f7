// DOCX extraction end to end: the real program on the documents of
// docx/tests/data (see its README for what each holds). The plain text must
// hold the words of the reference text beside each file and add only the
// headers, footers, note labels and what the reference leaves out; notes,
// tables, headings, lists and links must come out whole; hostile files end
// with their warning or error.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/output/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace docx_extract_test {

std::string fixture(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/docx/tests/data/" + name; }

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Words as a multiset: white-space separated, with the note marks of the
// reference ("[1]") and of zarn ("[^fn:2]") and the link syntax of zarn's
// text ("](url)") removed, and punctuation and table-grid characters
// stripped from each word's ends.
std::map<std::string, int> words_of(std::string text) {
    text = std::regex_replace(text, std::regex(R"(\[\^?[a-z]*:?-?[0-9]+\])"), " ");
    text = std::regex_replace(text, std::regex(R"(\]\([^)\s]*\))"), " ");
    const std::string marks = ".,;:!?()[]|+-*#=_\"'";
    std::map<std::string, int> words;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of(" \t\n\r", at);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        std::size_t first = word.find_first_not_of(marks);
        if (first == std::string::npos)
            continue;
        std::size_t last = word.find_last_not_of(marks);
        ++words[word.substr(first, last - first + 1)];
    }
    return words;
}

struct Coverage {
    double recall = 0;
    std::set<std::string> extra;  // words zarn has more often than the reference
};

Coverage coverage(const std::string& expected, const std::string& actual) {
    std::map<std::string, int> want = words_of(expected);
    std::map<std::string, int> got = words_of(actual);
    int total = 0, kept = 0;
    for (const auto& [word, count] : want) {
        total += count;
        auto found = got.find(word);
        kept += std::min(count, found == got.end() ? 0 : found->second);
    }
    Coverage result;
    result.recall = total == 0 ? 1.0 : double(kept) / total;
    for (const auto& [word, count] : got) {
        auto found = want.find(word);
        if (found == want.end() || found->second < count)
            result.extra.insert(word);
    }
    return result;
}

TEST(DocxExtractE2e, PlainTextHoldsEveryWordOfTheReference) {
    const std::set<std::string> libreoffice_extra = {
        // header and footer
        "Running", "head", "of", "the", "survey", "Footer", "line",
        // the text box, which the reference drops
        "Text", "box", "words",
        // the placeholder of the picture, which the reference drops
        "Image"};
    const std::set<std::string> python_extra = {"Ω", "\xEF\x83\xA0"};  // w:sym characters the reference drops
    struct Case {
        std::string name;
        std::string expected;  // reference text file
        std::set<std::string> allowed_extra;
    };
    const Case cases[] = {
        {"libreoffice.docx", "libreoffice.expected.txt", libreoffice_extra},
        {"word_notes.docx", "word_notes.expected.txt", libreoffice_extra},
        {"strict.docx", "strict.expected.txt", libreoffice_extra},
        {"python_docx.docx", "python_docx.expected.txt", python_extra},
        {"no_styles.docx", "no_styles.expected.txt", python_extra},
        // pandoc's own title and author paragraphs, which its text takes as metadata
        {"pandoc.docx", "pandoc.expected.txt", {"Ferry", "timetable", "Fixture", "Maker"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutput run = run_zarn({fixture(c.name)});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        Coverage result = coverage(read_file(fixture(c.expected)), run.out);
        std::printf("%s keeps %.4f of the reference's words\n", c.name.c_str(), result.recall);
        EXPECT_GE(result.recall, 0.99) << run.out;
        for (const std::string& word : result.extra)
            EXPECT_TRUE(c.allowed_extra.count(word)) << "unexpected word " << word << " in " << run.out;
    }
}

TEST(DocxExtractE2e, NotesTablesHeadingsListsAndLinks) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> fragments;
    };
    std::vector<Case> cases;
    // Word numbers its notes from 1 after separators -1 and 0, LibreOffice
    // from 2 after 0 and 1: the same three notes either way, once each.
    for (const std::string name : {"libreoffice.docx", "word_notes.docx", "strict.docx"}) {
        const std::string path = fixture(name);
        cases.push_back({{path},
                         {"Running head of the survey\n", "Harbour survey", "in plain prose.[^fn:",
                          "Text box words\nAfter the box.", "First footnote about tides.",
                          "Second footnote about cranes.", "Endnote on the budget.", "Footer line of the survey\n"}});
        cases.push_back({{"-m", path},
                         {"# Harbour survey\n", "[harbour report](https://example.org/harbour)",
                          "## Steps and items\n", "1. Measure the depth\n2. Chart the channel\n",
                          "- Buoys\n- Beacons\n", "[^fn:", "]: First footnote about tides."}});
        cases.push_back({{"-t", path}, {"3 columns, 3 rows", "Wide A1-B1\t\tTall C1-C2\nA2\tB2\t\nA3\tOuter B3"}});
        cases.push_back({{"-j", path},
                         {"\"role\":\"header\"", "\"type\":\"heading\"", "\"level\":1",
                          "\"type\":\"list\"", "\"kind\":\"ordered\"", "\"type\":\"list\"", "\"kind\":\"unordered\"",
                          "\"text\":\"Wide A1-B1\"", "\"col_span\":2", "\"text\":\"Tall C1-C2\"",
                          "\"row_span\":2", "\"num_columns\":3", "\"role\":\"footnotes\"",
                          "\"role\":\"endnotes\"", "\"role\":\"footer\"",
                          "\"hyperlinks\":[\"https://example.org/harbour\"]"}});
    }
    cases.push_back({{"-j", fixture("python_docx.docx")},
                     {"\"text\":\"Item\"", "\"is_header\":true", "\"text\":\"Bolts and nuts\"", "\"col_span\":2",
                      "\"text\":\"Shelf A\"", "\"row_span\":2", "\"num_columns\":3", "\"header_row_count\":1"}});
    cases.push_back({{"-t", fixture("pandoc.docx")},
                     {"3 columns, 3 rows", "Route\tDeparts\tMinutes\nNorth\t07:00\t45\nSouth\t09:30\t60"}});
    cases.push_back({{"-m", fixture("pandoc.docx")},
                     {"# Crossings\n", "[port authority](https://example.com/port)", "- Tickets on board\n",
                      "[^fn:20]: Weekdays only.", "[^fn:21]: Fares change in spring."}});
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        expect_in_order(run.out, c.fragments);
    }
    // A note, and the text box of two branches, come out once.
    for (const std::string name : {"libreoffice.docx", "word_notes.docx"}) {
        RunOutput run = run_zarn({fixture(name)});
        for (const std::string once : {"Text box words", "First footnote about tides.",
                                       "Second footnote about cranes.", "Endnote on the budget."})
            EXPECT_EQ(count_of(run.out, once), 1u) << name << ": " << once;
    }
}

TEST(DocxExtractE2e, HostileFilesEndWithTheirWarningOrError) {
    struct Case {
        std::string name;
        int exit_status;
        std::vector<std::string> out;
        std::vector<std::string> err;
    };
    const Case cases[] = {
        {"grid_span.docx", 0, {"Before the table", "zero span\tbeside zero", "huge span", "After the table"},
         {"gridSpan=0 is invalid"}},
        {"nesting_256.docx", 0, {"Shallow text\nDeep text"}, {}},
        {"nesting_257.docx", 1, {}, {"parsing DOCX document", "element nesting depth exceeds limit of 256"}},
        {"zip_bomb.docx", 1, {}, {"parsing DOCX document: reading document.xml", "compression ratio"}},
        {"zip_bomb_styles.docx", 0, {"Stock list", "Closing line."}, {"could not read styles.xml", "compression ratio"}},
        {"no_styles.docx", 0, {"Stock list", "Closing line."}, {"could not read styles.xml: OPC error: part not found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutput run = run_zarn({"-v", fixture(c.name)});
        EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
        expect_in_order(run.out, c.out);
        expect_in_order(run.err, c.err);
    }
}

// The JSON of two small files pins the order in which identifiers are given:
// header, body (lists after their items, tables row by row), notes, footer.
TEST(DocxExtractE2e, JsonIdentifiersInDocumentOrder) {
    for (const std::string name : {"libreoffice", "pandoc"}) {
        SCOPED_TRACE(name);
        // From the source tree, so that the "source" the golden holds is
        // the same path on every machine.
        RunOptions in_tree;
        in_tree.working_directory = ZARN_SOURCE_DIR;
        RunOutput run = run_zarn({"-j", "docx/tests/data/" + name + ".docx"}, in_tree);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        expect_golden("docx_" + name + ".json", run.out);
    }
}

// One report saved by LibreOffice as DOCX, ODT, DOC and RTF (from
// app/tests/data/header_rows/report.fodt; see make_fixtures.sh there): the
// table whose first row repeats on every page has that one header row in
// every format, the plain table none. LibreOffice writes no \trhdr to RTF,
// so the RTF with the mark is its file with \trhdr added as Word writes it.
TEST(DocxExtractE2e, HeaderRowsAlikeInEveryWordProcessingFormat) {
    const std::regex count_pattern("\"header_row_count\":([0-9]+)");
    for (const char* name : {"report.docx", "report.odt", "report.doc", "report_trhdr.rtf"}) {
        SCOPED_TRACE(name);
        const RunOutput run = run_zarn({"-j", source_file(std::string("app/tests/data/header_rows/") + name)}, bounded());
        ASSERT_EQ(run.exit_status, 0) << run.err;
        std::vector<std::string> counts;
        for (auto match = std::sregex_iterator(run.out.begin(), run.out.end(), count_pattern);
             match != std::sregex_iterator(); ++match)
            counts.push_back((*match)[1].str());
        EXPECT_EQ(counts, (std::vector<std::string>{"1", "0"}));
        EXPECT_NE(run.out.find("\"text\":\"Region\""), std::string::npos);
    }
}

// One table with merged cells saved by LibreOffice as DOCX, ODT, DOC and RTF
// (app/tests/data/merged_cells, see make_fixtures.sh there): every format
// gives the same TSV, each value under its column header and covered cells
// empty, and the same spans in the JSON.
TEST(DocxExtractE2e, MergedCellsAlikeInEveryWordProcessingFormat) {
    const std::string tsv = "# Table 1 (page 1, 4 columns, 5 rows)\n"
                            "Item\tJan\tFeb\tMar\n"
                            "Merged 2x2 block\t\tb1\tc1\n"
                            "\t\tb2\tc2\n"
                            "x\ttall\twide\t\n"
                            "y\t\tp\tq\n";
    const std::regex span_pattern("\"(col|row)_span\":([0-9]+)");
    for (const char* name : {"merged.docx", "merged.odt", "merged.doc", "merged.rtf"}) {
        SCOPED_TRACE(name);
        const std::string path = source_file(std::string("app/tests/data/merged_cells/") + name);
        const RunOutput table_run = run_zarn({"-t", path}, bounded());
        ASSERT_EQ(table_run.exit_status, 0) << table_run.err;
        EXPECT_EQ(table_run.out, tsv);
        const RunOutput json_run = run_zarn({"-j", path}, bounded());
        ASSERT_EQ(json_run.exit_status, 0) << json_run.err;
        std::vector<std::string> wide;
        for (auto match = std::sregex_iterator(json_run.out.begin(), json_run.out.end(), span_pattern);
             match != std::sregex_iterator(); ++match)
            if ((*match)[2].str() != "1")
                wide.push_back((*match)[1].str() + (*match)[2].str());
        EXPECT_EQ(wide, (std::vector<std::string>{"col2", "row2", "row2", "col2"}));
    }
}

}  // namespace docx_extract_test
}  // namespace zarn::app::testing
