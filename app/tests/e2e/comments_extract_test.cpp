// Comments end to end: one text document and one spreadsheet, each with
// comments, written by LibreOffice as ODT, DOCX, RTF, ODS and XLSX
// (odf/tests/data/make_comment_fixtures.py; its README says what each
// holds). Paragraph and cell texts must come out clean; each comment comes
// once, with its author, after the text it annotates, and in the JSON
// interactions anchored to the paragraph or cell it annotates. A comment is
// the same whether the document was saved as ODT or DOCX.
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace comments_extract_test {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::size_t occurrences(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

RunOutput extract(const std::vector<std::string>& arguments) {
    RunOutput run = run_zarn(arguments, bounded());
    EXPECT_EQ(run.exit_status, 0) << run.err.substr(0, 2000);
    return run;
}

TEST(CommentsE2e, TextDocumentsKeepCommentsApartFromTheirParagraphs) {
    for (const std::string file :
         {"odf/tests/data/comments.odt", "docx/tests/data/comments.docx", "rtf/tests/data/comments.rtf"}) {
        SCOPED_TRACE(file);
        const RunOutput run = extract({source_file(file)});
        const std::vector<std::string> lines = lines_of(run.out);
        // The annotated paragraphs and cell hold their own text only.
        for (const std::string clean : {"The first paragraph carries a comment.",
                                        "Before the range covered words after the range.", "Left cell\tRight cell",
                                        "A paragraph without comments.", "Closing paragraph."})
            EXPECT_EQ(std::count(lines.begin(), lines.end(), clean), 1) << clean << "\n" << run.out;
        // Each comment once, with its author, after the last paragraph.
        const auto closing = std::find(lines.begin(), lines.end(), "Closing paragraph.");
        for (const std::string comment : {"Reviewer: Check this sentence.", "Editor: Range comment.", "Second line.",
                                          "Reviewer: Cell remark."}) {
            EXPECT_EQ(std::count(lines.begin(), lines.end(), comment), 1) << comment << "\n" << run.out;
            EXPECT_GT(std::find(lines.begin(), lines.end(), comment), closing) << comment;
        }
        EXPECT_EQ(occurrences(run.out, "Check this sentence."), 1u);
        EXPECT_EQ(occurrences(run.out, "2024-03-0"), 0u) << "a comment's date in the text";

        const RunOutput markdown = extract({"-m", source_file(file)});
        EXPECT_EQ(occurrences(markdown.out, "Reviewer: Check this sentence."), 1u) << markdown.out;
        EXPECT_EQ(occurrences(markdown.out, "Check this sentence."), 1u);
    }
}

// The plain text of the node `id` of a JSON content tree: a paragraph's or
// heading's text inlines, a cell's paragraphs joined by "\n".
std::optional<std::string> node_text(const nlohmann::json& blocks, std::uint64_t id);

std::string inline_text(const nlohmann::json& inlines) {
    std::string text;
    for (const nlohmann::json& item : inlines) {
        if (item.contains("text") && item["text"].is_string())
            text += item["text"].get<std::string>();
        if (item.contains("content") && item["content"].is_array())
            text += inline_text(item["content"]);
    }
    return text;
}

std::string blocks_text(const nlohmann::json& blocks) {
    std::string text;
    for (const nlohmann::json& block : blocks) {
        if (!text.empty())
            text += "\n";
        text += block.contains("content") ? inline_text(block["content"]) : "";
    }
    return text;
}

std::optional<std::string> node_text(const nlohmann::json& blocks, std::uint64_t id) {
    for (const nlohmann::json& block : blocks) {
        if (block.value("id", std::uint64_t(-1)) == id)
            return block.contains("content") ? inline_text(block["content"]) : "";
        if (block.contains("table"))
            for (const nlohmann::json& row : block["table"]["rows"])
                for (const nlohmann::json& cell : row["cells"])
                    if (cell.value("id", std::uint64_t(-1)) == id)
                        return blocks_text(cell["content"]);
        if (block.contains("children"))
            if (auto found = node_text(block["children"], id))
                return found;
        if (block.contains("items"))
            for (const nlohmann::json& item : block["items"])
                if (auto found = node_text(item["content"], id))
                    return found;
    }
    return std::nullopt;
}

enum class Dates { Present, Absent };

// "author: text @ anchored text" for each comment of the JSON document;
// every comment's date is present or every one absent.
std::vector<std::string> json_comments(const std::string& file, Dates dates = Dates::Present) {
    const RunOutput run = extract({"-j", source_file(file)});
    const nlohmann::json document = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_FALSE(document.is_discarded());
    std::vector<std::string> comments;
    if (document.is_discarded() || !document.contains("interactions"))
        return comments;
    for (const nlohmann::json& comment : document["interactions"]["comments"]) {
        const std::optional<std::string> anchored = node_text(document["content"], comment["anchor"].get<std::uint64_t>());
        comments.push_back(comment["author"].get<std::string>() + ": " + comment["text"].get<std::string>() + " @ " +
                           anchored.value_or("<no node>"));
        EXPECT_EQ(comment["date"].is_null(), dates == Dates::Absent) << comment.dump();
    }
    return comments;
}

// RTF keeps neither a comment's date nor the cell a comment stands in, so
// the cell's comment points at its own line; the rest is as in ODT.
TEST(CommentsE2e, RtfCommentsKeepTheirAuthorsAndParagraphs) {
    EXPECT_EQ(json_comments("rtf/tests/data/comments.rtf", Dates::Absent),
              (std::vector<std::string>{"Reviewer: Check this sentence. @ The first paragraph carries a comment.",
                                        "Editor: Range comment.\nSecond line. @ Before the range covered words after "
                                        "the range.",
                                        "Reviewer: Cell remark. @ Reviewer: Cell remark."}));
    const RunOutput run = extract({"-v", source_file("rtf/tests/data/comments.rtf")});
    EXPECT_EQ(run.err.find("\\atn"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("\\atrf"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("\\annotation"), std::string::npos) << run.err;
}

TEST(CommentsE2e, OdtAndDocxGiveTheSameCommentsOnTheSameText) {
    const std::vector<std::string> expected = {
        "Reviewer: Check this sentence. @ The first paragraph carries a comment.",
        "Editor: Range comment.\nSecond line. @ Before the range covered words after the range.",
        "Reviewer: Cell remark. @ Right cell",
    };
    EXPECT_EQ(json_comments("odf/tests/data/comments.odt"), expected);
    EXPECT_EQ(json_comments("docx/tests/data/comments.docx"), expected);
}

TEST(CommentsE2e, SheetCellsKeepTheirOwnTextAndEachSheetItsComments) {
    const RunOutput run = extract({source_file("odf/tests/data/comments.ods")});
    const std::vector<std::string> lines = lines_of(run.out);
    const std::vector<std::string> expected_order = {
        "Header\tGreek\t42",
        "Alpha\t\tGamma",
        "Reviewer: Header comment on A1",
        "Checker: Typed value note.",
        "Reviewer: Comment on an empty cell.",
        "Only cell",
        "Editor: Second sheet remark.",
    };
    auto at = lines.begin();
    for (const std::string& line : expected_order) {
        at = std::find(at, lines.end(), line);
        EXPECT_NE(at, lines.end()) << line << " (in this order)\n" << run.out;
    }
    EXPECT_EQ(occurrences(run.out, "Header comment on A1"), 1u);

    // A stored cell's comment points at the cell; one on an empty cell, which
    // leaves no node, at its own line.
    EXPECT_EQ(json_comments("odf/tests/data/comments.ods"),
              (std::vector<std::string>{"Reviewer: Header comment on A1 @ Header", "Checker: Typed value note. @ 42",
                                        "Reviewer: Comment on an empty cell. @ Reviewer: Comment on an empty cell.",
                                        "Editor: Second sheet remark. @ Only cell"}));
}

// A workbook keeps its comments in parts of their own: its cells stay clean.
TEST(CommentsE2e, XlsxCellsStayClean) {
    const RunOutput sheet = extract({source_file("xlsx/tests/data/comments.xlsx")});
    const std::vector<std::string> lines = lines_of(sheet.out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Header\tGreek\t42"), 1) << sheet.out;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Only cell"), 1) << sheet.out;
}

}  // namespace comments_extract_test
}  // namespace zarn::app::testing
