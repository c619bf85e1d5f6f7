// What a batch's output tells a script: every document and every failed
// input names its source, in input order, whatever the runner; "-o -" is
// standard output; the page limit never cuts a document silently; a reader
// that stops reading ends the run quietly.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

namespace zarn::app::testing {
namespace batch_records_test {

std::vector<nlohmann::json> json_lines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(nlohmann::json::parse(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> concat(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

struct Batch {
    TempDir dir;
    std::string a = dir.write("a.md", "# A\n\nalpha\n");
    std::string missing = dir.path("missing.md");
    std::string broken = dir.write("broken.docx", "not a package");
    std::string b = dir.write("b.md", "# B\n\nbeta\n");
    std::vector<std::string> files = {a, missing, broken, b};
};

const std::vector<std::vector<std::string>> runners = {{}, {"--jobs", "2"}, {"--jobs", "4"}, {"--processes", "2"}};

std::string runner_name(const std::vector<std::string>& runner) {
    return runner.empty() ? "sequential" : runner[0] + " " + runner[1];
}

// A failed input used to leave nothing in the output, so every later
// document was taken for the input before it.
TEST(BatchRecords, JsonObjectsNameTheirInputsAndFailuresKeepTheirPlace) {
    Batch batch;
    for (const auto& runner : runners) {
        for (std::string errors : {"human", "json"}) {
            SCOPED_TRACE(runner_name(runner) + ", --errors " + errors);
            RunOutput run = run_zarn(concat(concat({"-j", "-q", "--errors", errors}, runner), batch.files));
            EXPECT_EQ(run.exit_status, 3);
            const std::vector<nlohmann::json> objects = json_lines(run.out);
            ASSERT_EQ(objects.size(), 4u) << run.out;
            for (std::size_t i = 0; i < objects.size(); ++i) {
                EXPECT_EQ(objects[i]["version"], 1);
                EXPECT_EQ(objects[i]["source"], batch.files[i]);
                EXPECT_EQ(objects[i].contains("error"), i == 1 || i == 2);
            }
            EXPECT_EQ(objects[0]["content"][0]["content"][0]["text"], "A");
            EXPECT_EQ(objects[1]["error"]["code"], "E_FILE_NOT_FOUND");
            EXPECT_TRUE(objects[2]["error"]["code"].get<std::string>().starts_with("E_")) << objects[2];
            EXPECT_EQ(objects[3]["content"][0]["content"][0]["text"], "B");
            // The source follows the version, for a reader that streams.
            EXPECT_TRUE(run.out.starts_with("{\"version\":1,\"source\":")) << run.out;
            // The error lines stay as they were: one per failed input.
            const std::string line_start = errors == "json" ? "{\"code\":" : "zarn: ";
            EXPECT_EQ(count_of(run.err, line_start), 2u) << run.err;
            const std::string message = objects[1]["error"]["message"];
            EXPECT_NE(run.err.find(errors == "json" ? nlohmann::json(message).dump() : message), std::string::npos)
                << run.err;
        }
    }
}

TEST(BatchRecords, JsonLinesHeadersAndErrorRecordsNameTheirInputs) {
    Batch batch;
    for (const auto& runner : runners) {
        SCOPED_TRACE(runner_name(runner));
        RunOutput run = run_zarn(concat(concat({"-J", "-q"}, runner), batch.files));
        EXPECT_EQ(run.exit_status, 3);
        std::vector<std::string> sources;
        std::vector<std::string> kinds;
        for (const nlohmann::json& record : json_lines(run.out)) {
            const std::string kind = record["zarn"];
            if (kind == "header" || kind == "error") {
                sources.push_back(record["source"]);
                kinds.push_back(kind);
            }
            if (kind == "error") {
                EXPECT_EQ(record.size(), 4u) << record;
                EXPECT_TRUE(record["code"].is_string());
                EXPECT_TRUE(record["message"].is_string());
            }
        }
        EXPECT_EQ(sources, batch.files);
        EXPECT_EQ(kinds, (std::vector<std::string>{"header", "error", "error", "header"}));
        EXPECT_NE(run.out.find("{\"code\":\"E_FILE_NOT_FOUND\",\"message\":"), std::string::npos) << run.out;
    }
}

// One schema for one input as for many: the path as given, "-" for
// standard input, and a failed single input leaves its record too.
TEST(BatchRecords, SingleInputsAndStandardInput) {
    Batch batch;
    RunOptions in_dir;
    in_dir.working_directory = batch.dir.path("");
    EXPECT_TRUE(run_zarn({"-j", "a.md"}, in_dir).out.starts_with(R"({"version":1,"source":"a.md","content":)"));
    RunOptions from_stdin;
    from_stdin.stdin_bytes = "# S\n";
    RunOutput piped = run_zarn({"-J", "-F", "md", "-"}, from_stdin);
    EXPECT_EQ(json_lines(piped.out).front()["source"], "-");
    RunOutput lone_failure = run_zarn({"-J", batch.missing});
    EXPECT_EQ(lone_failure.exit_status, 3);
    ASSERT_EQ(json_lines(lone_failure.out).size(), 1u);
    EXPECT_EQ(json_lines(lone_failure.out)[0]["zarn"], "error");
    // Pretty documents and the compact error record read as one stream.
    RunOutput pretty = run_zarn({"-j", "--pretty", batch.a, batch.missing});
    std::vector<nlohmann::json> objects;
    std::istringstream stream(pretty.out);
    while (stream >> std::ws && !stream.eof()) {
        nlohmann::json object;
        stream >> object;
        objects.push_back(std::move(object));
    }
    ASSERT_EQ(objects.size(), 2u) << pretty.out;
    EXPECT_EQ(objects[1]["source"], batch.missing);
}

// Chunks carry their input in the citation; text-like outputs have nowhere
// to put a record, so a failed input adds nothing to them.
TEST(BatchRecords, ChunksNameTheirInputAndTextStaysPlain) {
    Batch batch;
    RunOutput chunks = run_zarn(concat({"--out", "chunks", "--chunk-by", "page", "-q"}, batch.files));
    std::vector<std::string> sources;
    for (const nlohmann::json& chunk : json_lines(chunks.out))
        sources.push_back(chunk["citation"]["source"]);
    EXPECT_EQ(sources, (std::vector<std::string>{batch.a, batch.b}));
    for (std::string mode : {"text", "markdown"}) {
        RunOutput text = run_zarn(concat({"--out", mode, "-q"}, batch.files));
        EXPECT_EQ(text.out.find("E_FILE_NOT_FOUND"), std::string::npos) << mode;
    }
}

TEST(BatchRecords, DashOutputIsStandardOutput) {
    Batch batch;
    RunOptions in_dir;
    in_dir.working_directory = batch.dir.path("");
    const std::string expected = run_zarn({"-j", "a.md", "b.md"}, in_dir).out;
    ASSERT_FALSE(expected.empty());
    for (std::vector<std::string> options : {std::vector<std::string>{"-o", "-"}, std::vector<std::string>{"--output", "-"},
                                              std::vector<std::string>{"--output=-", "--jobs", "2"},
                                              std::vector<std::string>{"-o", "-", "--processes", "2"}}) {
        SCOPED_TRACE(::testing::PrintToString(options));
        RunOutput run = run_zarn(concat(concat({"-j"}, options), {"a.md", "b.md"}), in_dir);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.out, expected);
        EXPECT_FALSE(std::filesystem::exists(batch.dir.path("-")));
    }
}

// Multi-page fixtures of every format the page limit applies to.
struct PagedFixture {
    std::string path;  // below the source tree
    std::uint64_t count;
    std::string unit;
};

const PagedFixture paged_fixtures[] = {
    {"pdf/tests/data/columns-two.pdf", 3, "pages"},   {"xlsx/tests/data/libreoffice.xlsx", 2, "sheets"},
    {"xls/tests/data/xlwt.xls", 2, "sheets"},         {"odf/tests/data/libreoffice.ods", 3, "sheets"},
    {"pptx/tests/data/libreoffice.pptx", 2, "slides"}, {"ppt/tests/data/deck.ppt", 4, "slides"},
    {"odf/tests/data/libreoffice.odp", 2, "slides"},
};

std::string cut_line(const PagedFixture& fixture, std::uint64_t kept) {
    return "zarn: warning: " + fixture.path + ": only the first " + std::to_string(kept) + " of " +
           std::to_string(fixture.count) + " " + fixture.unit + " were read (--max-pages " + std::to_string(kept) +
           "); pass --max-pages " + std::to_string(fixture.count) + " to read them all\n";
}

// --max-pages used to cut documents with no word even under -v.
TEST(BatchRecords, PageLimitCutIsNeverSilent) {
    RunOptions in_tree;
    in_tree.working_directory = ZARN_SOURCE_DIR;
    for (const PagedFixture& fixture : paged_fixtures) {
        SCOPED_TRACE(fixture.path);
        RunOutput cut = run_zarn({"--max-pages", "1", fixture.path}, in_tree);
        EXPECT_EQ(cut.exit_status, 0);
        EXPECT_EQ(cut.err, cut_line(fixture, 1));
        EXPECT_EQ(run_zarn({"--max-pages", std::to_string(fixture.count), fixture.path}, in_tree).err, "");
        EXPECT_EQ(run_zarn({"-q", "--max-pages", "1", fixture.path}, in_tree).err, "");
    }
    // Pages the selection leaves out anyway are no loss.
    EXPECT_EQ(run_zarn({"--max-pages", "1", "--pages", "1", paged_fixtures[0].path}, in_tree).err, "");
    EXPECT_EQ(run_zarn({"--max-pages", "2", "--pages", "2-3", paged_fixtures[0].path}, in_tree).err,
              cut_line(paged_fixtures[0], 2));
    // The environment's limit cuts the same way.
    RunOptions limited = in_tree;
    limited.environment = {{"ZARN_MAX_PAGES", "1"}};
    EXPECT_EQ(run_zarn({paged_fixtures[1].path}, limited).err, cut_line(paged_fixtures[1], 1));
    // Every runner reports it, in input order, and JSON Lines counts it.
    const std::vector<std::string> pair = {paged_fixtures[0].path, paged_fixtures[4].path};
    for (const auto& runner : runners) {
        SCOPED_TRACE(runner_name(runner));
        RunOutput run = run_zarn(concat(concat({"-J", "--max-pages", "1"}, runner), pair), in_tree);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.err, cut_line(paged_fixtures[0], 1) + cut_line(paged_fixtures[4], 1));
    }
}

// A reader that stops reading is no failure: no "Broken pipe" line, and the
// status is what the inputs before earned.
TEST(BatchRecords, ClosedPipeEndsTheRunQuietly) {
    Batch batch;
    std::vector<std::string> many;
    for (int i = 0; i < 30; ++i)
        many.push_back(batch.dir.write("doc" + std::to_string(i) + ".md", "# Doc\n\n" + std::string(5000, 'x') + "\n"));
    RunOptions closed;
    closed.stdout_kind = StdoutKind::ClosedPipe;
    closed.timeout_seconds = 60;
    for (const auto& runner : runners) {
        for (std::string mode : {"text", "json"}) {
            SCOPED_TRACE(runner_name(runner) + ", " + mode);
            RunOutput run = run_zarn(concat(concat({"--out", mode}, runner), many), closed);
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.exit_status, 0);
            // A failure met before the output closed keeps its line and status.
            RunOutput failed = run_zarn(concat(concat({"--out", mode}, runner), concat({batch.missing}, many)), closed);
            EXPECT_EQ(count_of(failed.err, "\n"), 1u) << failed.err;
            EXPECT_NE(failed.err.find(batch.missing), std::string::npos) << failed.err;
            EXPECT_EQ(failed.exit_status, 3);
        }
    }
    RunOutput single = run_zarn({many[0]}, closed);
    EXPECT_EQ(single.err, "");
    EXPECT_EQ(single.exit_status, 0);
}

}  // namespace batch_records_test
}  // namespace zarn::app::testing
