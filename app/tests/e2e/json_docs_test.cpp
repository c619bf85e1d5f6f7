// docs/json.md documents the chunk records and the JSON of the reports: every
// key the program writes for them, at any depth, must appear as `"key"` in
// the section of the page that describes that output, so a key added to a
// writer cannot go undocumented.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace json_docs_test {

using nlohmann::json;

std::string json_docs() { return read_source_file("docs/json.md"); }

// The lines of the page from `heading` (a whole line, such as "## Chunk
// records") to the next heading of the same or a higher level, so that a
// section holds its subsections; empty when the heading is missing.
std::string section(const std::string& page, const std::string& heading) {
    const std::size_t start = page.find("\n" + heading + "\n");
    if (start == std::string::npos)
        return {};
    const std::size_t level = heading.find(' ');
    std::size_t end = start + heading.size() + 2;
    while (end < page.size()) {
        const std::size_t next = page.find('\n', end);
        const std::string line = page.substr(end, next == std::string::npos ? std::string::npos : next - end);
        const std::size_t hashes = line.find_first_not_of('#');
        if (hashes != std::string::npos && hashes > 0 && hashes <= level && line[hashes] == ' ')
            break;
        end = next == std::string::npos ? page.size() : next + 1;
    }
    return page.substr(start, end - start);
}

// Every object key at every depth, except those inside "properties", whose
// keys are the document's own property names.
void collect_keys(const json& value, std::set<std::string>& keys) {
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            keys.insert(key);
            if (key != "properties")
                collect_keys(member, keys);
        }
    } else if (value.is_array()) {
        for (const json& element : value)
            collect_keys(element, keys);
    }
}

struct Case {
    std::string name;
    std::vector<std::string> arguments;
    std::string stdin_bytes;
    bool json_lines = false;  // one object per line rather than one object
    // The sections the keys must appear in, any of them.
    std::vector<std::string> sections;
};

std::set<std::string> keys_written(const Case& c) {
    RunOptions options = bounded(120);
    options.stdin_bytes = c.stdin_bytes;
    const RunOutput run = run_zarn(c.arguments, options);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    std::set<std::string> keys;
    if (!c.json_lines) {
        collect_keys(json::parse(run.out), keys);
        return keys;
    }
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        collect_keys(json::parse(line), keys);
    return keys;
}

TEST(JsonDocs, EveryKeyOfChunksAndReportsIsDocumentedInItsSection) {
    const std::string page = json_docs();
    const TempDir dir;
    const std::string markdown = "# Intro\n\nFirst words.\n\n### Detail\n\nMore words here.\n\n# Next\n\nLast.\n";
    const std::string pdf = source_file("pdf/tests/data/ghostscript.pdf");
    const std::vector<std::string> chunks{"## Chunk records"};
    const std::vector<std::string> fonts{"### `zarn fonts`"};
    const std::vector<Case> cases = {
        {"chunks by page", {"--out", "chunks", "--chunk-by", "page", pdf}, "", true, chunks},
        {"chunks by heading", {"-F", "md", "--out", "chunks", "--chunk-by", "heading", "-"}, markdown, true, chunks},
        {"chunks by section", {"-F", "md", "--out", "chunks", "--chunk-by", "section", "-"}, markdown, true, chunks},
        {"chunks by size",
         {"-F", "md", "--out", "chunks", "--chunk-by", "size", "--chunk-size", "12", "-"},
         markdown,
         true,
         chunks},
        {"images",
         {"images", "--extract", dir.path("pictures"), source_file("rtf/tests/data/libreoffice.rtf")},
         "",
         false,
         {"### `zarn images`"}},
        // The report's metadata object is the document's, documented once.
        {"metadata",
         {"metadata", source_file("app/tests/data/report/report.docx")},
         "",
         false,
         {"### `zarn metadata`", "## Metadata"}},
        {"inspect", {"inspect", pdf}, "", false, {"### `zarn inspect`"}},
        {"inspect --full", {"inspect", "--full", pdf}, "", false, {"### `zarn inspect`"}},
        {"fonts", {"fonts", pdf}, "", false, fonts},
        {"fonts --trace", {"fonts", "--trace", pdf}, "", false, fonts},
        {"fonts --audit", {"fonts", "--audit", pdf}, "", false, fonts},
        {"features", {"features", "--format", "json"}, "", false, {"### `zarn features`"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string documented;
        for (const std::string& heading : c.sections) {
            const std::string text = section(page, heading);
            EXPECT_FALSE(text.empty()) << "no section " << heading;
            documented += text;
        }
        const std::set<std::string> keys = keys_written(c);
        EXPECT_FALSE(keys.empty());
        for (const std::string& key : keys)
            EXPECT_NE(documented.find("`\"" + key + "\"`"), std::string::npos) << "undocumented key " << key;
    }
}

// The section finder itself: a section runs to the next heading of its level
// or above and keeps its subsections.
TEST(JsonDocs, SectionRunsToTheNextHeadingOfItsLevel) {
    const std::string page = "# Top\n\n## A\na\n### A1\na1\n## B\nb\n";
    EXPECT_EQ(section(page, "## A"), "\n## A\na\n### A1\na1\n");
    EXPECT_EQ(section(page, "### A1"), "\n### A1\na1\n");
    EXPECT_EQ(section(page, "## B"), "\n## B\nb\n");
    EXPECT_EQ(section(page, "## C"), "");
}

}  // namespace json_docs_test
}  // namespace zarn::app::testing
