// RTF extraction end to end: the real program on documents written by
// LibreOffice and pandoc (rtf/tests/data), on one with headers, footers and
// notes, and on RTF given on standard input.
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app::testing {
namespace rtf_extract_test {

// Joins the fixture directory onto ZARN_SOURCE_DIR, so the path handed to the program does not
// depend on where the test is started.
std::string fixture(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/rtf/tests/data/" + name; }

// Checks that the fragments appear in the output in this order.
TEST(RtfExtractE2e, WrittenDocumentsAsTextJsonAndTables) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> fragments;
    };
    std::vector<Case> cases;
    // Both writers' files are held to the same fragments, so a fixture made again must keep the
    // same wording, link, table, picture and footnote as the other.
    for (const std::string name : {"libreoffice.rtf", "pandoc.rtf"}) {
        std::string path = fixture(name);
        cases.push_back({{path},
                         {"Quarterly Report", "Plain text with **bold words** and *italic words*.",
                          "Non-ASCII: Gr\u00FC\u00DFe, \u041F\u0440\u0438\u0432\u0435\u0442, "
                          "Za\u017C\u00F3\u0142\u0107, \u65E5\u672C\u8A9E.",
                          "Visit [the example site](https://example.org/report) today.",
                          "A claim[^fn:1] with a note.", "Name\tValue\nApples\t42", "Between table and picture.",
                          "[Image]", "Closing paragraph.", "The footnote text.\n"}});
        // The footnotes role stands after the closing paragraph here, so the JSON must place note
        // text behind the body as the plain output does.
        cases.push_back({{"--out", "json", path},
                         {"\"text\":\"Quarterly Report\"", "\"type\":\"link\"",
                          "\"url\":\"https://example.org/report\"", "\"text\":\"the example site\"",
                          "\"type\":\"table\"", "\"num_columns\":2", "\"text\":\"Between table and picture.\"",
                          "\"type\":\"image\"", "\"image_ref\":{\"index\":0}", "\"text\":\"Closing paragraph.\"",
                          "\"role\":\"footnotes\"", "The footnote text."}});
        cases.push_back(
            {{"--out", "markdown", path}, {"A claim[^fn:1] with a note.", "[^fn:1]: The footnote text.\n"}});
        // Images, and hyperlinks below, get runs of their own: within one case the fragments are
        // ordered, which would also fix where these arrays stand relative to the body.
        cases.push_back({{"--out", "json", path},
                         {"\"images\":[{\"data_length\":99,\"filter\":\"png\",\"width\":4,\"height\":3"}});
        cases.push_back({{"--out", "json", path}, {"\"hyperlinks\":[\"https://example.org/report\"]"}});
        cases.push_back({{"-t", path}, {"2 columns, 2 rows", "Name\tValue\nApples\t42\n"}});
    }
    // Headers before the body, notes after it and footers last, in every output.
    const std::string notes = fixture("notes.rtf");
    // The notes are grouped by kind here: the footnotes, including the one from a table cell, come
    // before the endnote. The space that starts each note's text is part of what is expected.
    cases.push_back({{notes},
                     {"Left page header\n", "First page header\n", "Body with a footnote[^fn:1] and an endnote[^en:1].",
                      "Second paragraph[^fn:2] goes on.", "Closing paragraph.", " First footnote text.",
                      "Its second paragraph.", " Note from a cell.", " The endnote text.", "Left page footer\n",
                      "First page footer\n"}});
    // The definitions are one fragment, so they must be adjacent. They follow the order of
    // reference in the body, fn:1, en:1, fn:2, not the grouping by kind of the plain output, and
    // the two paragraphs of fn:2 are joined by a space.
    cases.push_back({{"--out", "markdown", notes},
                     {"Left page header", "Body with a footnote[^fn:1] and an endnote[^en:1].", "First page footer",
                      "[^fn:1]: First footnote text.\n[^en:1]: The endnote text.\n"
                      "[^fn:2]: Second footnote, bold part. Its second paragraph.\n"}});
    // The last two fragments match an object keyed by label. Its opening brace keeps "footnotes"
    // from matching the role value of the same name.
    cases.push_back({{"--out", "json", notes},
                     {"\"role\":\"header\"", "\"text\":\"Left page header\"",
                      "\"type\":\"footnote_ref\",\"id\":8,\"label\":\"fn:1\"",
                      "\"role\":\"footnotes\"", "\"text\":\" First footnote text.\"", "\"role\":\"endnotes\"",
                      "\"role\":\"footer\"", "\"text\":\"First page footer\"", "\"footnotes\":{", "\"en:1\":{"}});
    cases.push_back({{"--out", "json", fixture("libreoffice.rtf")},
                     {"\"title\":\"Fixture report\",\"author\":\"Ann Writer\",\"subject\":\"RTF reading\""}});
    // The checks in the loop are EXPECTs, so one failing case does not hide the rest, and the
    // trace tells which arguments failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        // These fixtures must be read without a single message, so a new warning fails the test
        // even when the output is right.
        EXPECT_EQ(run.err, "");
        expect_in_order(run.out, c.fragments);
    }
}

TEST(RtfExtractE2e, StandardInputAndWarnings) {
    RunOptions options;
    // In code page 1251 the bytes cf f0 e8 e2 e5 f2 are the six Cyrillic letters expected below.
    // The unknown group is closed but the outer one is not, which gives the count of 1 in the
    // second warning.
    options.stdin_bytes = "{\\rtf1\\ansi\\ansicpg1251 {\\*\\unknown x}\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\par"
                          "\\trowd\\pard\\intbl a\\cell\\pard\\intbl b\\cell\\row\\pard end";
    RunOutput run = run_zarn({"-v", "-"}, options);
    // Neither the skipped destination nor the missing brace is an error: the exit status stays 0
    // and the text up to the end of input is still written.
    EXPECT_EQ(run.exit_status, 0) << run.err;
    // The x of the skipped group must be absent, and the row becomes one tab-separated line with a
    // blank line on either side.
    EXPECT_EQ(run.out, "\u041F\u0440\u0438\u0432\u0435\u0442\n\na\tb\n\nend\n");
    expect_in_order(run.err, {"skipping unknown \\* destination: \\unknown", "1 unclosed group(s) at end of document"});
}

}  // namespace rtf_extract_test
}  // namespace zarn::app::testing
