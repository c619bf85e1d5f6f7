/*
 * Checks the JSON text written for a whole document: exact text for small documents, substrings or
 * prefixes for others, and golden files for one full document. A typical test starts from
 * core::new_document, changes a few fields and goes through document_json, which gathers the
 * sink's bytes in a string. The expected texts fix the order of the top-level members, so optional
 * ones must appear at one exact place. The sink failure test also calls the writer directly, since
 * it needs the failed result and the bytes accepted before it.
 */
#include "app/src/output/json_document.h"

#include "app/tests/output/full_document.h"
#include "app/tests/output/golden.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zarn::app {
namespace json_document_test {

using core::Block;
using core::Inline;

// The check on the result is non-fatal, so a failed write still returns the text gathered so far
// and the caller's comparison shows how far the writer got.
std::string document_json(const core::Document& document, const JsonDocumentOptions& options) {
    std::string text;
    StringSink sink(text);
    EXPECT_TRUE(write_document_json(document, sink, options).ok());
    return text;
}

// The values are positional: style, then whether the presentation member is written, then whether
// raw spans are listed inside it. The source stays unset, and the output then has no source
// member.
JsonDocumentOptions compact() { return {JsonStyle::Compact, true, false}; }
JsonDocumentOptions pretty() { return {JsonStyle::Pretty, true, false}; }

// Holds the member without commas on either side, so a test can splice it between whichever
// neighbours it expects. Absent strings are written as null rather than left out.
constexpr std::string_view new_metadata_json =
    R"("metadata":{"title":null,"author":null,"subject":null,"creator":null,"producer":null,)"
    R"("creation_date":null,"modification_date":null,"page_count":0,"properties":{}})";

TEST(JsonDocument, EmptyDocumentCompact) {
    EXPECT_EQ(document_json(core::new_document(), compact()),
              std::string(R"({"version":1,"content":[],)") + std::string(new_metadata_json) + R"(,"images":[]})" +
                  "\n");
}

TEST(JsonDocument, EmptyDocumentPretty) {
    EXPECT_EQ(document_json(core::new_document(), pretty()),
              "{\n"
              "  \"version\": 1,\n"
              "  \"content\": [],\n"
              "  \"metadata\": {\n"
              "    \"title\": null,\n"
              "    \"author\": null,\n"
              "    \"subject\": null,\n"
              "    \"creator\": null,\n"
              "    \"producer\": null,\n"
              "    \"creation_date\": null,\n"
              "    \"modification_date\": null,\n"
              "    \"page_count\": 0,\n"
              "    \"properties\": {}\n"
              "  },\n"
              "  \"images\": []\n"
              "}\n");
}

// The source names the input right after the version, so that each object
// of a batch can be matched to its file; a failed input's object has the
// same two members first.
TEST(JsonDocument, SourceAndErrorRecord) {
    JsonDocumentOptions options = compact();
    // The quotes inside the name must come out escaped while the slash stays as it is.
    options.source = "dir/a \"b\".md";
    EXPECT_EQ(document_json(core::new_document(), options),
              std::string(R"({"version":1,"source":"dir/a \"b\".md","content":[],)") +
                  std::string(new_metadata_json) + R"(,"images":[]})" + "\n");
    // The error record is returned as a string, with no sink or options involved. In the expected
    // text the \n inside the raw literal is a backslash and a letter, the escaped form of the
    // message's line break; the separate "\n" is the real newline that ends the record.
    EXPECT_EQ(json_error_record("-", "E_PARSE_ERROR", "bad\nline"),
              R"({"version":1,"source":"-","error":{"code":"E_PARSE_ERROR","message":"bad\nline"}})"
              "\n");
}

// Shows indentation growing by two spaces per level once an array has an element, while empty
// arrays and objects stay on one line.
TEST(JsonDocument, PrettyPageBreak) {
    core::Document document = core::new_document();
    document.content.push_back(Block{core::PageBreakBlock{0}});
    EXPECT_EQ(document_json(document, pretty()),
              "{\n"
              "  \"version\": 1,\n"
              "  \"content\": [\n"
              "    {\n"
              "      \"type\": \"page_break\",\n"
              "      \"id\": 0\n"
              "    }\n"
              "  ],\n"
              "  \"metadata\": {\n"
              "    \"title\": null,\n"
              "    \"author\": null,\n"
              "    \"subject\": null,\n"
              "    \"creator\": null,\n"
              "    \"producer\": null,\n"
              "    \"creation_date\": null,\n"
              "    \"modification_date\": null,\n"
              "    \"page_count\": 0,\n"
              "    \"properties\": {}\n"
              "  },\n"
              "  \"images\": []\n"
              "}\n");
}

// An optional part that is present but empty is still written, with its empty collections; in a
// new document the same member is missing altogether. Relationships go between content and
// metadata, interactions between metadata and images. The image's three bytes appear only as
// data_length 3.
TEST(JsonDocument, OptionalPartsStandBetweenTheFixedMembers) {
    core::Document document = core::new_document();
    document.relationships.emplace();
    document.interactions.emplace();
    document.images.push_back(core::ImageAsset{{1, 2, 3}, core::ImageFormat::Jpeg, 4, 5, 8});
    EXPECT_EQ(document_json(document, compact()),
              std::string(R"({"version":1,"content":[],)")
                  + R"("relationships":{"footnotes":{},"bookmarks":{},"hyperlinks":[],"captions":{},"toc_entries":[],"component_refs":{}},)"
                  + std::string(new_metadata_json)
                  + R"(,"interactions":{"form_fields":[],"comments":[],"tracked_changes":[]},)"
                  + R"("images":[{"data_length":3,"filter":"jpeg","width":4,"height":5,"bits_per_component":8}]})" + "\n");
}

// Compares against the text of an untouched new document, so a trace of one of these four fields
// anywhere in the output fails the test.
TEST(JsonDocument, FontsWarningsCounterAndEncryptionNeverAppear) {
    core::Document document = core::new_document();
    document.font_assets.push_back(core::FontAsset{"Body", core::FontProgramKind::Cff, {1}, std::nullopt, std::nullopt});
    document.warnings.push_back(core::new_warning("Test", "lost glyph"));
    document.next_node_id = 41;
    document.encrypted = true;
    EXPECT_EQ(document_json(document, compact()), document_json(core::new_document(), compact()));
}

TEST(JsonDocument, PresentationMemberFollowsTheOptions) {
    core::Document document = core::new_document();
    core::RawSpan span;
    span.text = "span-text";
    core::presentation_mut(document).raw_spans.push_back(span);
    // Never passed to presentation_mut, so it has no presentation layer and the member must be
    // missing even when the options ask for it.
    core::Document without_layer = core::new_document();

    struct Case {
        std::string name;
        const core::Document* document;
        JsonDocumentOptions options;
        bool has_presentation;
        bool has_span_text;
    };
    // The third case asks for spans but not for the presentation: the spans live inside that
    // member, so neither may appear.
    const Case cases[] = {
        {"layer, spans not asked for", &document, {JsonStyle::Compact, true, false}, true, false},
        {"layer, spans asked for", &document, {JsonStyle::Compact, true, true}, true, true},
        {"layer, presentation not asked for", &document, {JsonStyle::Compact, false, true}, false, false},
        {"no layer", &without_layer, {JsonStyle::Compact, true, true}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = document_json(*c.document, c.options);
        // The search text begins with the content member, so this checks the position of the
        // presentation member as well as its presence.
        EXPECT_EQ(text.find(R"("content":[],"presentation":{)") != std::string::npos, c.has_presentation);
        EXPECT_EQ(text.find("span-text") != std::string::npos, c.has_span_text);
        if (c.has_presentation && !c.has_span_text) {
            // Spans that were not asked for leave an empty array behind; the raw_spans member
            // itself does not disappear.
            EXPECT_NE(text.find(R"("raw_spans":[])"), std::string::npos);
        }
    }
}

// Accepts the first `accepted_writes` writes, then refuses every one.
class FailingSink final : public ByteSink {
public:
    explicit FailingSink(std::size_t accepted_writes) : m_accepted_writes(accepted_writes) {}
    core::Result<void> write_all(std::string_view bytes) override {
        // Refused calls are counted too, so the test can see whether the writer tried again after
        // a failure. With a limit of 1, call 1 is stored and call 2 is refused.
        ++calls;
        if (calls > m_accepted_writes)
            return core::Error("disk full");
        accepted.append(bytes);
        return {};
    }
    // Holds the bytes of accepted writes only; a refused write adds nothing, not even a part of
    // its bytes.
    std::string accepted;
    std::size_t calls = 0;

private:
    std::size_t m_accepted_writes;
};

TEST(JsonDocument, SinkFailureKeepsWhatWasAcceptedAndWritesNothingAfter) {
    // Large enough for several buffer flushes.
    core::Document document = core::new_document();
    // Each paragraph is assigned in place: g++ 12 at -O2 takes a Block
    // temporary moved into the vector for maybe uninitialized.
    for (core::NodeId id = 0; id < 6000; id += 2)
        document.content.emplace_back().value =
            core::ParagraphBlock{id, {Inline{core::TextInline{id + 1, "some words of text", {}}}}};
    // The reference text from a sink that accepts everything. The 3000 paragraphs hold 54000 bytes
    // of words alone, before any JSON around them.
    const std::string full = document_json(document, compact());

    struct Case {
        std::string name;
        std::size_t accepted_writes;
    };
    const Case cases[] = {{"first write refused", 0}, {"second write refused", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FailingSink sink(c.accepted_writes);
        auto result = write_document_json(document, sink, compact());
        // Fatal, because the next line reads the error, which exists only in a failed result.
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text(), "disk full");
        // Exactly one call beyond the accepted ones: the writer must stop at the first refusal,
        // and a final flush must not reach the sink either.
        EXPECT_EQ(sink.calls, c.accepted_writes + 1);
        EXPECT_EQ(sink.accepted.empty(), c.accepted_writes == 0);
        EXPECT_LT(sink.accepted.size(), full.size());
        // What was accepted must be an unchanged prefix of the full text, with no bytes lost,
        // repeated or reordered between buffer flushes.
        EXPECT_EQ(sink.accepted, full.substr(0, sink.accepted.size()));
    }
}

// Both files are made from the same document, so a change to a record's members or their order has
// to be carried into the compact and the pretty file alike.
TEST(JsonDocument, EveryRecordKindMatchesGoldenFiles) {
    const core::Document document = testing::full_document();
    testing::expect_golden("json_document_compact.json", document_json(document, compact()));
    testing::expect_golden("json_document_pretty.json", document_json(document, pretty()));
}

}  // namespace json_document_test
}  // namespace zarn::app
