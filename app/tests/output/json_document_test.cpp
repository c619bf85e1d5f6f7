#include "app/src/output/json_document.h"

#include "app/tests/output/golden.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace zarn::app {
namespace {

using core::Block;
using core::Inline;

std::string document_json(const core::Document& document, const JsonDocumentOptions& options) {
    std::string text;
    StringSink sink(text);
    EXPECT_TRUE(write_document_json(document, sink, options).ok());
    return text;
}

JsonDocumentOptions compact() { return {JsonStyle::Compact, true, false}; }
JsonDocumentOptions pretty() { return {JsonStyle::Pretty, true, false}; }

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
    core::Document without_layer = core::new_document();

    struct Case {
        std::string name;
        const core::Document* document;
        JsonDocumentOptions options;
        bool has_presentation;
        bool has_span_text;
    };
    const Case cases[] = {
        {"layer, spans not asked for", &document, {JsonStyle::Compact, true, false}, true, false},
        {"layer, spans asked for", &document, {JsonStyle::Compact, true, true}, true, true},
        {"layer, presentation not asked for", &document, {JsonStyle::Compact, false, true}, false, false},
        {"no layer", &without_layer, {JsonStyle::Compact, true, true}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = document_json(*c.document, c.options);
        EXPECT_EQ(text.find(R"("content":[],"presentation":{)") != std::string::npos, c.has_presentation);
        EXPECT_EQ(text.find("span-text") != std::string::npos, c.has_span_text);
        if (c.has_presentation && !c.has_span_text) {
            EXPECT_NE(text.find(R"("raw_spans":[])"), std::string::npos);
        }
    }
}

// Accepts the first `accepted_writes` writes, then refuses every one.
class FailingSink final : public ByteSink {
public:
    explicit FailingSink(std::size_t accepted_writes) : m_accepted_writes(accepted_writes) {}
    core::Result<void> write_all(std::string_view bytes) override {
        ++calls;
        if (calls > m_accepted_writes)
            return core::Error("disk full");
        accepted.append(bytes);
        return {};
    }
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
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text(), "disk full: disk full");
        EXPECT_EQ(sink.calls, c.accepted_writes + 1);
        EXPECT_EQ(sink.accepted.empty(), c.accepted_writes == 0);
        EXPECT_LT(sink.accepted.size(), full.size());
        EXPECT_EQ(sink.accepted, full.substr(0, sink.accepted.size()));
    }
}

// ---- one document holding every record kind, as golden files --------------

Inline text(core::NodeId id, std::string value, core::TextStyle style = {}) {
    return Inline{core::TextInline{id, std::move(value), style}};
}

Block paragraph(core::NodeId id, std::vector<Inline> content) {
    return Block{core::ParagraphBlock{id, std::move(content)}};
}

core::TableCell cell(core::NodeId id, std::vector<Block> content, std::optional<core::CellValue> value,
                     std::uint64_t col_span = 1) {
    return core::TableCell{id, std::move(content), col_span, 1, std::move(value)};
}

core::CellValue formula(std::string expression, std::optional<core::CellValue> result) {
    core::FormulaCellValue value{std::move(expression), std::nullopt};
    if (result)
        value.result.emplace(std::move(*result));
    return core::CellValue{std::move(value)};
}

std::vector<Block> every_block_kind() {
    std::vector<Block> blocks;
    blocks.push_back(Block{core::HeadingBlock{0, 1, {text(1, "Report \"Q3\"", {.bold = true})}}});
    blocks.push_back(paragraph(
        2, {text(3, "Tab\there", {.italic = true, .underline = true}), Inline{core::SoftBreak{4}},
            Inline{core::CodeInline{5, "x<y"}}, Inline{core::LineBreak{6}},
            Inline{core::LinkInline{7, "https://example.com/a?b=1&c=2", {text(8, "site", {.underline = true})}}},
            Inline{core::FootnoteRefInline{9, "1"}}, Inline{core::InlineImage{10, core::ImageRef{0}, "icon"}},
            Inline{core::InlineImage{11, core::ImageRef{5}, std::nullopt}},
            text(12, "caf\xc3\xa9 / na\xc3\xafve \x01", {.strikethrough = true, .superscript = true, .subscript = true})}));

    core::ListBlock inner{18, {}, core::ListKind::Unordered, 1};
    inner.items.push_back(core::ListItem{19, {paragraph(20, {text(21, "nested")})}});
    core::ListBlock outer{13, {}, core::ListKind::Ordered, 1};
    outer.items.push_back(core::ListItem{14, {paragraph(15, {text(16, "first")})}});
    outer.items.push_back(core::ListItem{17, {Block{std::move(inner)}}});
    blocks.push_back(Block{std::move(outer)});

    core::Table table;
    table.rows.push_back(core::TableRow{23,
                                        {cell(24, {paragraph(25, {text(26, "Name")})}, core::CellValue{core::TextCellValue{"Name"}}),
                                         cell(27, {paragraph(28, {text(29, "Value")})}, std::nullopt),
                                         cell(34, {}, std::nullopt)},
                                        true});
    table.rows.push_back(core::TableRow{30,
                                        {cell(31, {}, core::CellValue{core::NumberCellValue{1.5}}),
                                         cell(32, {}, formula("B2*2", core::CellValue{core::NumberCellValue{3}})),
                                         cell(33, {}, core::CellValue{core::BooleanCellValue{true}})},
                                        false});
    table.rows.push_back(core::TableRow{35,
                                        {cell(36, {}, core::CellValue{core::DateCellValue{"2024-05-01"}}),
                                         cell(37, {}, formula("NOW()", std::nullopt)),
                                         cell(38, {}, core::CellValue{core::NumberCellValue{std::nan("")}})},
                                        false});
    table.rows.push_back(
        core::TableRow{39, {cell(40, {}, core::CellValue{core::ErrorCellValue{"#REF!"}}, 3)}, false});
    table.num_columns = 3;
    table.header_row_count = 1;
    table.may_continue_from_previous = true;
    blocks.push_back(Block{core::TableBlock{22, std::move(table)}});

    blocks.push_back(Block{core::CodeBlock{41, "fn main() {}\n", "rust"}});
    blocks.push_back(Block{core::CodeBlock{42, "plain", std::nullopt}});
    blocks.push_back(Block{core::ImageBlock{43, core::ImageRef{1}, "diagram"}});
    blocks.push_back(Block{core::ImageBlock{44, core::ImageRef{0}, std::nullopt}});
    blocks.push_back(Block{core::PageBreakBlock{45}});
    blocks.push_back(Block{core::ThematicBreakBlock{46}});
    blocks.push_back(Block{core::SectionBlock{47, std::nullopt, {paragraph(48, {text(49, "aside")})}}});

    core::ShapeBlock cloud{52, core::ShapeKind::custom("cloud"), {paragraph(53, {text(54, "in shape")})}, "callout"};
    core::SectionBlock appendix{51, core::SectionRole::named("Appendix A"), {}};
    appendix.children.push_back(Block{std::move(cloud)});
    core::SectionBlock header{50, core::SectionRole{core::SectionRoleKind::Header, ""}, {}};
    header.children.push_back(Block{std::move(appendix)});
    blocks.push_back(Block{std::move(header)});

    blocks.push_back(Block{core::ShapeBlock{55, core::ShapeKind{core::ShapeKindCode::Rectangle, ""}, {}, std::nullopt}});
    blocks.push_back(Block{core::ShapeBlock{56, core::ShapeKind{core::ShapeKindCode::Group, ""},
                                            {Block{core::ImageBlock{57, core::ImageRef{1}, std::nullopt}}},
                                            std::nullopt}});
    return blocks;
}

core::Document full_document() {
    core::Document document = core::new_document();
    document.content = every_block_kind();

    // At most one entry in each text-keyed map: their order is the hash map's.
    document.metadata.title = "Quarterly report";
    document.metadata.author = "Ann Example";
    document.metadata.subject = "Figures";
    document.metadata.creator = "Editor 2";
    document.metadata.producer = "Exporter 7";
    document.metadata.creation_date = "D:20240501120000Z";
    document.metadata.modification_date = "2024-05-02T08:00:00Z";
    document.metadata.page_count = 3;
    document.metadata.properties.emplace("department", "R&D");

    core::Relationships& relationships = core::relationships_mut(document);
    relationships.footnotes.emplace("1", core::Footnote{"1", {paragraph(58, {text(59, "A note.")})}});
    relationships.bookmarks.emplace("intro", core::Anchor{core::ResolvedAnchor{0}});
    relationships.hyperlinks = {"https://example.com/a?b=1&c=2"};
    relationships.captions = {{43, 48}, {22, 2}, {9, 53}};
    relationships.toc_entries = {core::TocEntry{1, "Report", 0}, core::TocEntry{2, "Appendix A", std::nullopt}};
    relationships.component_refs.emplace(52, core::ComponentRef{"cloud-1", {{"color", "blue"}, {"size", "L"}}});
    relationships.component_refs.emplace(7, core::ComponentRef{"link", {}});

    core::Interactions& interactions = document.interactions.emplace();
    interactions.form_fields.push_back(
        core::FormField{12, "email", core::FormFieldType::Text, "a@b.example", core::BoundingBox{72, 700, 300, 714.5}, 0});
    interactions.form_fields.push_back(core::FormField{std::nullopt, "sign", core::FormFieldType::Signature,
                                                       std::nullopt, std::nullopt, std::nullopt});
    interactions.form_fields.push_back(
        core::FormField{std::nullopt, "choice", core::FormFieldType::Dropdown, "b", std::nullopt, 2});
    core::Comment reply{2, "Bo", std::nullopt, "Done", {}, std::nullopt, std::nullopt};
    interactions.comments.push_back(
        core::Comment{2, "Ann", "2024-05-02T10:00:00Z", "Check\nthis", {reply}, core::BoundingBox{0, 0, 10, 10}, 0});
    interactions.tracked_changes.push_back(
        core::TrackedChange{3, core::ChangeType::Insertion, "Ann", std::nullopt, std::nullopt});
    interactions.tracked_changes.push_back(core::TrackedChange{
        12, core::ChangeType::Deletion, std::nullopt, "2024", std::vector<Inline>{text(60, "old", {.bold = true})}});
    interactions.tracked_changes.push_back(
        core::TrackedChange{48, core::ChangeType::FormatChange, std::nullopt, std::nullopt, std::vector<Inline>{}});

    document.images.push_back(core::ImageAsset{std::vector<std::uint8_t>(1024, 0x89), core::ImageFormat::Png, 10, 20, 8});
    document.images.push_back(core::ImageAsset{{0xff, 0xd8, 0xff}, core::ImageFormat::Jpeg, 640, 480, 8});
    document.images.push_back(core::ImageAsset{{}, core::ImageFormat::Raw, 0, 0, 0});
    return document;
}

TEST(JsonDocument, EveryRecordKindMatchesGoldenFiles) {
    const core::Document document = full_document();
    testing::expect_golden("json_document_compact.json", document_json(document, compact()));
    testing::expect_golden("json_document_pretty.json", document_json(document, pretty()));
}

}  // namespace
}  // namespace zarn::app
