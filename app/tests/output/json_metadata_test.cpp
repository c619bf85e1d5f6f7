/*
 * Checks the JSON written for the records around a document's content: metadata, relationships,
 * interactions, enumeration names, comments and image assets. The expected texts are compact and
 * mostly compared whole, so member names, order and the choice between null and empty are all
 * pinned. Metadata has two routes, one streamed straight to the writer and one through a JsonValue
 * tree, and they order their members differently. The longer tests collect named cases first and
 * then run them in one loop, with the name traced on failure.
 */
#include "app/src/output/json_metadata.h"

#include "app/tests/output/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zarn::app {
namespace json_metadata_test {

using testing::json_text;

// Turns a value tree into text, so that tests of the tree route can compare strings just as the
// streaming tests do.
std::string compact_value(const JsonValue& value) {
    return json_text([&](JsonWriter& json) { write_json_value(json, value); });
}

// The title contains quotes to exercise escaping, and the subject is present but empty, so it must
// be written as "" and not as null.
core::DocumentMetadata full_metadata() {
    core::DocumentMetadata metadata = core::new_metadata();
    metadata.title = "Q\"3\"";
    metadata.author = "Ann";
    metadata.subject = "";
    metadata.creator = "Writer";
    metadata.producer = "Press";
    metadata.creation_date = "D:20240101";
    metadata.modification_date = "2024-01-02";
    metadata.page_count = 12;
    metadata.properties.emplace("dept", "R&D");
    return metadata;
}

// The streamed form keeps a fixed order that starts with title, while the tree form sorts members
// by name, so author comes first and title last. Both carry the same values, and a new metadata
// field needs its place in both expected texts.
TEST(JsonMetadata, MetadataInStreamedAndSortedForm) {
    struct Case {
        std::string name;
        core::DocumentMetadata metadata;
        std::string streamed;
        std::string sorted;
    };
    const Case cases[] = {
        {"new", core::new_metadata(),
         R"({"title":null,"author":null,"subject":null,"creator":null,"producer":null,"creation_date":null,"modification_date":null,"page_count":0,"properties":{}})",
         R"({"author":null,"creation_date":null,"creator":null,"modification_date":null,"page_count":0,"producer":null,"properties":{},"subject":null,"title":null})"},
        {"every field", full_metadata(),
         R"({"title":"Q\"3\"","author":"Ann","subject":"","creator":"Writer","producer":"Press","creation_date":"D:20240101","modification_date":"2024-01-02","page_count":12,"properties":{"dept":"R&D"}})",
         R"({"author":"Ann","creation_date":"D:20240101","creator":"Writer","modification_date":"2024-01-02","page_count":12,"producer":"Press","properties":{"dept":"R&D"},"subject":"","title":"Q\"3\""})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json_text([&](JsonWriter& json) { write_metadata_json(json, c.metadata); }), c.streamed);
        EXPECT_EQ(compact_value(metadata_to_json_value(c.metadata)), c.sorted);
    }
}

// Names are inserted out of order and must come out by byte value: "B" (0x42) before "a" (0x61)
// before "b" (0x62).
TEST(JsonMetadata, PropertyValuesSortTheirNames) {
    core::DocumentMetadata metadata = core::new_metadata();
    metadata.properties.emplace("b", "2");
    metadata.properties.emplace("a", "1");
    metadata.properties.emplace("B", "3");
    const JsonValue value = metadata_to_json_value(metadata);
    // This pointer and the one found through it refer into the value above, which must stay alive
    // and unchanged until the last comparison. Both are checked fatally before they are
    // dereferenced.
    const auto* object = std::get_if<JsonObject>(&value.value);
    ASSERT_NE(object, nullptr);
    const JsonValue* properties = object->find("properties");
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(compact_value(*properties), R"({"B":"3","a":"1","b":"2"})");
}

TEST(JsonMetadata, Relationships) {
    struct Case {
        std::string name;
        core::Relationships relationships;
        std::string text;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {},
                     R"({"footnotes":{},"bookmarks":{},"hyperlinks":[],"captions":{},"toc_entries":[],"component_refs":{}})"});

    core::Relationships captions;
    // Ids become strings in JSON but are sorted as numbers: 3 comes before 12, whereas text order
    // would put "12" first.
    captions.captions = {{12, 5}, {3, 40}};
    cases.push_back({"captions by numeric id", std::move(captions),
                     R"({"footnotes":{},"bookmarks":{},"hyperlinks":[],"captions":{"3":40,"12":5},"toc_entries":[],"component_refs":{}})"});

    core::Relationships refs;
    refs.component_refs.emplace(100, core::ComponentRef{"logo", {}});
    refs.component_refs.emplace(10, core::ComponentRef{"card", {{"k", "v"}, {"title", "A\tB"}}});
    // The ids 9, 10 and 100 tell the two orders apart again, since as text they would run 10, 100,
    // 9. An empty component id is kept as "", and each override is written as a two-element array
    // rather than as an object member.
    refs.component_refs.emplace(9, core::ComponentRef{"", {}});
    cases.push_back({"component refs by numeric id", std::move(refs),
                     R"({"footnotes":{},"bookmarks":{},"hyperlinks":[],"captions":{},"toc_entries":[],"component_refs":{)"
                     R"("9":{"component_id":"","overrides":[]},)"
                     R"("10":{"component_id":"card","overrides":[["k","v"],["title","A\tB"]]},)"
                     R"("100":{"component_id":"logo","overrides":[]}}})"});

    core::Relationships positional;
    // The two kinds of anchor have different JSON shapes: a positional one is the bare string
    // "Positional", while a resolved one is an object whose single member holds the node id, as in
    // {"Resolved":7}. A reader has to accept both.
    positional.bookmarks.emplace("intro", core::Anchor{core::PositionalAnchor{}});
    cases.push_back({"positional bookmark", std::move(positional),
                     R"({"footnotes":{},"bookmarks":{"intro":"Positional"},"hyperlinks":[],"captions":{},"toc_entries":[],"component_refs":{}})"});

    core::Relationships resolved;
    resolved.bookmarks.emplace("intro", core::Anchor{core::ResolvedAnchor{7}});
    cases.push_back({"resolved bookmark", std::move(resolved),
                     R"({"footnotes":{},"bookmarks":{"intro":{"Resolved":7}},"hyperlinks":[],"captions":{},"toc_entries":[],"component_refs":{}})"});

    core::Relationships lists;
    // Footnote content takes the block and inline form with type and id members, so a change to
    // how paragraphs or text are written also changes this case.
    lists.footnotes.emplace(
        "1", core::Footnote{"1", {core::Block{core::ParagraphBlock{4, {core::Inline{core::TextInline{5, "See", {}}}}}}}});
    lists.hyperlinks = {"https://b.example/", "mailto:a@b.example"};
    // The entries keep their list order, level 2 before level 0. A missing target is null, and an
    // empty text is still written.
    lists.toc_entries = {core::TocEntry{2, "Scope", std::nullopt}, core::TocEntry{0, "", 4}};
    cases.push_back({"footnote, hyperlinks and contents entries", std::move(lists),
                     R"({"footnotes":{"1":{"label":"1","content":[{"type":"paragraph","id":4,"content":[{"type":"text","id":5,"text":"See","style":{}}]}]}},)"
                     R"("bookmarks":{},"hyperlinks":["https://b.example/","mailto:a@b.example"],"captions":{},)"
                     R"("toc_entries":[{"level":2,"text":"Scope","target":null},{"level":0,"text":"","target":4}],"component_refs":{}})"});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json_text([&](JsonWriter& json) { write_relationships_json(json, c.relationships); }), c.text);
    }
}

TEST(JsonMetadata, Interactions) {
    struct Case {
        std::string name;
        core::Interactions interactions;
        std::string text;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, R"({"form_fields":[],"comments":[],"tracked_changes":[]})"});

    core::Interactions fields;
    // The first field has its optional parts unset, and each must show as null instead of being
    // dropped. The second sets them, with page index 0, which must be written as 0 and not be
    // taken for a missing value. Box coordinates are reals, so 1 becomes 1.0.
    fields.form_fields.push_back(core::FormField{std::nullopt, "", core::FormFieldType::Text, std::nullopt,
                                                 std::nullopt, std::nullopt});
    fields.form_fields.push_back(core::FormField{3, "agree", core::FormFieldType::Checkbox, "Yes",
                                                 core::BoundingBox{1, 2, 3.5, 4}, 0});
    cases.push_back({"form fields", std::move(fields),
                     R"({"form_fields":[)"
                     R"({"anchor":null,"name":"","field_type":"text","value":null,"bbox":null,"page_index":null},)"
                     R"({"anchor":3,"name":"agree","field_type":"checkbox","value":"Yes","bbox":{"x_min":1.0,"y_min":2.0,"x_max":3.5,"y_max":4.0},"page_index":0}],)"
                     R"("comments":[],"tracked_changes":[]})"});

    core::Interactions comments;
    // Replies are full comment records of the same shape, so this one carries its own empty
    // replies list and null members inside the outer comment.
    core::Comment reply{5, std::nullopt, std::nullopt, "ok", {}, std::nullopt, std::nullopt};
    comments.comments.push_back(
        core::Comment{4, "Ann", "2024-03-01", "why?", {reply}, core::BoundingBox{0, 0, 1, 1}, 2});
    cases.push_back({"comment with reply", std::move(comments),
                     R"({"form_fields":[],"comments":[{"anchor":4,"author":"Ann","date":"2024-03-01","text":"why?","replies":[)"
                     R"({"anchor":5,"author":null,"date":null,"text":"ok","replies":[],"bbox":null,"page_index":null}],)"
                     R"("bbox":{"x_min":0.0,"y_min":0.0,"x_max":1.0,"y_max":1.0},"page_index":2}],"tracked_changes":[]})"});

    core::Interactions changes;
    // Old content has three cases here: an empty list gives [], an absent one gives null, and a
    // filled one gives the inline records. Merging the first two would lose the difference between
    // recorded as empty and not recorded.
    changes.tracked_changes.push_back(
        core::TrackedChange{6, core::ChangeType::Deletion, "Bo", "2024", std::vector<core::Inline>{}});
    changes.tracked_changes.push_back(core::TrackedChange{7, core::ChangeType::FormatChange, std::nullopt,
                                                          std::nullopt, std::nullopt});
    changes.tracked_changes.push_back(
        core::TrackedChange{8, core::ChangeType::Insertion, std::nullopt, std::nullopt,
                            std::vector<core::Inline>{core::Inline{core::CodeInline{9, "x"}}}});
    cases.push_back({"tracked changes", std::move(changes),
                     R"({"form_fields":[],"comments":[],"tracked_changes":[)"
                     R"({"anchor":6,"change_type":"deletion","author":"Bo","date":"2024","old_content":[]},)"
                     R"({"anchor":7,"change_type":"format_change","author":null,"date":null,"old_content":null},)"
                     R"({"anchor":8,"change_type":"insertion","author":null,"date":null,"old_content":[{"type":"code","id":9,"text":"x"}]}]})"});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json_text([&](JsonWriter& json) { write_interactions_json(json, c.interactions); }), c.text);
    }
}

TEST(JsonMetadata, EnumerationTexts) {
    using core::ChangeType;
    using core::FormFieldType;
    // Only the pairs listed are compared, so a new enumerator is covered once it has a row here.
    // These texts also appear in the output as field_type values.
    const std::pair<FormFieldType, std::string_view> field_types[] = {
        {FormFieldType::Text, "text"},         {FormFieldType::Checkbox, "checkbox"},
        {FormFieldType::Radio, "radio"},       {FormFieldType::Dropdown, "dropdown"},
        {FormFieldType::Signature, "signature"}, {FormFieldType::Button, "button"},
    };
    for (const auto& [type, text] : field_types)
        EXPECT_EQ(form_field_type_json_text(type), text);
    const std::pair<ChangeType, std::string_view> change_types[] = {
        {ChangeType::Insertion, "insertion"},
        {ChangeType::Deletion, "deletion"},
        {ChangeType::FormatChange, "format_change"},
    };
    for (const auto& [type, text] : change_types)
        EXPECT_EQ(change_type_json_text(type), text);
}

// Builds the chain from the inside out: the innermost comment comes first, and each pass wraps it
// in a new parent. The loop body sees anchors 256 down to 0, so the outermost comment has anchor 0
// and an anchor equals its depth. That makes 258 comments, one more than the limit lets through.
TEST(JsonMetadata, CommentRepliesBelowTheNestingLimitBecomeNull) {
    // Depths 0 to 256 are written; the reply at depth 257 is not.
    core::Comment comment{257, std::nullopt, std::nullopt, "deepest", {}, std::nullopt, std::nullopt};
    for (core::NodeId anchor = 257; anchor-- > 0;) {
        core::Comment parent{anchor, std::nullopt, std::nullopt, "", {}, std::nullopt, std::nullopt};
        // The child is moved into the parent before the parent is moved back into the same
        // variable. In the other order the child would be overwritten, and the chain built so far
        // lost.
        parent.replies.push_back(std::move(comment));
        comment = std::move(parent);
    }
    const std::string text = json_text([&](JsonWriter& json) { write_comment_json(json, comment); });
    // The reply past the limit leaves a null in the list rather than an empty list, so the output
    // still shows that something stood there. The comment at depth 256 keeps its other members.
    EXPECT_NE(text.find(R"({"anchor":256,"author":null,"date":null,"text":"","replies":[null],)"), std::string::npos);
    EXPECT_EQ(text.find("deepest"), std::string::npos);
}

// The 1024 bytes are represented by their count alone. The whole text is compared, so an extra
// member holding the data would fail the test.
TEST(JsonMetadata, ImageAssetWritesDataLengthNotBytes) {
    core::ImageAsset image;
    image.data.assign(1024, 0x89);
    image.filter = core::ImageFormat::Png;
    image.width = 10;
    image.height = 20;
    image.bits_per_component = 8;
    EXPECT_EQ(json_text([&](JsonWriter& json) { write_image_asset_json(json, image); }),
              R"({"data_length":1024,"filter":"png","width":10,"height":20,"bits_per_component":8})");
}

}  // namespace json_metadata_test
}  // namespace zarn::app
