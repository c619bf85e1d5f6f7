/*
 * Turns a document's metadata, relationships, interactions and image records into JSON through
 * token calls on a shared JsonWriter. The relationship and interaction writers open the outer
 * object and hand each record to its own writer, which leaves one complete value at the current
 * position; a key must therefore come just before such a call, unless an array is open. Footnote
 * bodies and the old content of tracked changes go on to the block and inline writers.
 * metadata_to_json_value is the exception: it builds a value tree and writes nothing.
 */
#include "app/src/output/json_metadata.h"

#include "app/src/output/json_content.h"
#include "app/src/output/json_values.h"
#include "core/src/limits.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zarn::app {

namespace {

using namespace std::string_view_literals;

// Keeps "absent" and "empty" apart: no value gives null, an empty string gives "".
void write_optional_string(JsonWriter& json, const std::optional<std::string>& text) {
    if (text)
        json.string(*text);
    else
        json.null();
}

// Zero counts as a value, so a page_index of 0 is written as 0 and only a missing one as null.
void write_optional_uint(JsonWriter& json, const std::optional<std::uint64_t>& value) {
    if (value)
        json.uint(*value);
    else
        json.null();
}

void write_optional_box(JsonWriter& json, const std::optional<core::BoundingBox>& box) {
    if (box)
        write_bounding_box_json(json, *box);
    else
        json.null();
}

// A NodeId as an object key: its decimal digits.
void write_node_id_key(JsonWriter& json, core::NodeId id) { json.key(std::uint64_t(id)); }

// The entries of a NodeId-keyed map by ascending id; the values stay in the map.
template <class T>
std::vector<std::pair<core::NodeId, const T*>> sorted_by_node_id(const std::unordered_map<core::NodeId, T>& map) {
    // Holds pointers into the map instead of copies, so the result must not outlive the map or the
    // removal of an entry.
    std::vector<std::pair<core::NodeId, const T*>> entries;
    entries.reserve(map.size());
    // The binding has to be a reference: with a copy, &value would point at a loop variable that
    // is gone after each round.
    for (const auto& [id, value] : map)
        entries.emplace_back(id, &value);
    // Ids are compared as numbers, so 30, 4 and 100 come out as 4, 30, 100, where text order would
    // give 100, 30, 4. Keys in the map are unique, so no tie can arise.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}

// Writes one comment and, by recursion, its replies. `depth` is 0 for a top-level comment and
// grows by one per reply level, which bounds the call stack on deeply nested threads.
void write_comment(JsonWriter& json, const core::Comment& comment, std::uint32_t depth) {
    // Tested before the object is opened, so the early return leaves no unclosed object. A comment
    // at exactly max_nesting_depth is still written in full; its direct replies are the first to
    // become null.
    if (depth > core::limits::max_nesting_depth) {
        json.null();
        return;
    }
    json.begin_object();
    json.key("anchor");
    json.uint(comment.anchor);
    json.key("author");
    write_optional_string(json, comment.author);
    json.key("date");
    write_optional_string(json, comment.date);
    json.key("text");
    json.string(comment.text);
    json.key("replies");
    // A reply past the limit still takes its place in the array: three such replies give
    // [null,null,null], so the count survives although the contents do not.
    json.begin_array();
    for (const core::Comment& reply : comment.replies)
        write_comment(json, reply, depth + 1);
    json.end_array();
    json.key("bbox");
    write_optional_box(json, comment.bbox);
    json.key("page_index");
    write_optional_uint(json, comment.page_index);
    json.end_object();
}

// The tree counterpart of write_optional_string: absence becomes an explicit null, so the key
// stays in the object.
JsonValue optional_string_value(const std::optional<std::string>& text) {
    if (text)
        return JsonValue(*text);
    return JsonValue(JsonNull{});
}

}  // namespace

// These texts are part of the output format, so they are spelled out here and do not follow a
// renamed enumerator. A new enumerator needs its own case, or it would be reported as "text".
std::string_view form_field_type_json_text(core::FormFieldType type) {
    switch (type) {
    case core::FormFieldType::Text: return "text"sv;
    case core::FormFieldType::Checkbox: return "checkbox"sv;
    case core::FormFieldType::Radio: return "radio"sv;
    case core::FormFieldType::Dropdown: return "dropdown"sv;
    case core::FormFieldType::Signature: return "signature"sv;
    case core::FormFieldType::Button: return "button"sv;
    }
    return "text"sv;  // unreachable: every enumerator is listed
}

// Multi-word names use an underscore, as in "format_change". A new enumerator without a case would
// come out as "insertion".
std::string_view change_type_json_text(core::ChangeType type) {
    switch (type) {
    case core::ChangeType::Insertion: return "insertion"sv;
    case core::ChangeType::Deletion: return "deletion"sv;
    case core::ChangeType::FormatChange: return "format_change"sv;
    }
    return "insertion"sv;  // unreachable: every enumerator is listed
}

// The order of the calls is the order of the keys in the output. metadata_to_json_value lists the
// same fields, so a field added here belongs there too.
void write_metadata_json(JsonWriter& json, const core::DocumentMetadata& metadata) {
    json.begin_object();
    json.key("title");
    write_optional_string(json, metadata.title);
    json.key("author");
    write_optional_string(json, metadata.author);
    json.key("subject");
    write_optional_string(json, metadata.subject);
    json.key("creator");
    write_optional_string(json, metadata.creator);
    json.key("producer");
    write_optional_string(json, metadata.producer);
    json.key("creation_date");
    write_optional_string(json, metadata.creation_date);
    json.key("modification_date");
    write_optional_string(json, metadata.modification_date);
    json.key("page_count");
    json.uint(metadata.page_count);
    json.key("properties");
    json.begin_object();
    // Property names sit in an object of their own, so a property called "title" cannot clash with
    // the fixed key above.
    for (const auto& [name, value] : metadata.properties) {
        json.key(name);
        json.string(value);
    }
    json.end_object();
    json.end_object();
}

// The label is repeated inside the record, so a footnote still names itself when written apart
// from the map keyed by label. A footnote without blocks gets an empty "content" array.
void write_footnote_json(JsonWriter& json, const core::Footnote& footnote) {
    json.begin_object();
    json.key("label");
    json.string(footnote.label);
    json.key("content");
    json.begin_array();
    for (const core::Block& block : footnote.content)
        write_block_json(json, block);
    json.end_array();
    json.end_object();
}

// The two cases differ in shape: a resolved anchor to node 12 is {"Resolved":12}, a positional one
// is the bare string "Positional". A reader has to accept both an object and a string here.
void write_anchor_json(JsonWriter& json, const core::Anchor& anchor) {
    std::visit(core::Overloaded{
                   [&](const core::ResolvedAnchor& resolved) {
                       json.begin_object();
                       json.key("Resolved");
                       json.uint(resolved.node);
                       json.end_object();
                   },
                   [&](const core::PositionalAnchor&) { json.string("Positional"sv); },
               },
               anchor.value);
}

void write_toc_entry_json(JsonWriter& json, const core::TocEntry& entry) {
    json.begin_object();
    json.key("level");
    json.uint(entry.level);
    json.key("text");
    json.string(entry.text);
    json.key("target");
    write_optional_uint(json, entry.target);
    json.end_object();
}

// Overrides are [name, value] arrays inside an array, such as [["a","1"],["b","2"]], and not
// object members, so their order is carried by the array and does not depend on how a reader
// treats keys.
void write_component_ref_json(JsonWriter& json, const core::ComponentRef& ref) {
    json.begin_object();
    json.key("component_id");
    json.string(ref.component_id);
    json.key("overrides");
    json.begin_array();
    for (const auto& [name, value] : ref.overrides) {
        json.begin_array();
        json.string(name);
        json.string(value);
        json.end_array();
    }
    json.end_array();
    json.end_object();
}

// All six members are written even when their containers are empty, as {} for the keyed ones and
// [] for the lists.
void write_relationships_json(JsonWriter& json, const core::Relationships& relationships) {
    json.begin_object();
    json.key("footnotes");
    json.begin_object();
    for (const auto& [label, footnote] : relationships.footnotes) {
        json.key(label);
        write_footnote_json(json, footnote);
    }
    json.end_object();
    json.key("bookmarks");
    json.begin_object();
    for (const auto& [name, anchor] : relationships.bookmarks) {
        json.key(name);
        write_anchor_json(json, anchor);
    }
    json.end_object();
    json.key("hyperlinks");
    json.begin_array();
    for (const std::string& url : relationships.hyperlinks)
        json.string(url);
    json.end_array();
    json.key("captions");
    json.begin_object();
    // Both key and value are numbers in the document, but JSON keys are strings: an entry from 7
    // to 12 becomes "7":12.
    for (const auto& [id, caption] : sorted_by_node_id(relationships.captions)) {
        write_node_id_key(json, id);
        json.uint(*caption);
    }
    json.end_object();
    json.key("toc_entries");
    json.begin_array();
    for (const core::TocEntry& entry : relationships.toc_entries)
        write_toc_entry_json(json, entry);
    json.end_array();
    json.key("component_refs");
    json.begin_object();
    for (const auto& [id, ref] : sorted_by_node_id(relationships.component_refs)) {
        write_node_id_key(json, id);
        write_component_ref_json(json, *ref);
    }
    json.end_object();
    json.end_object();
}

// The anchor may be null here, whereas comments and tracked changes write theirs without a null
// case.
void write_form_field_json(JsonWriter& json, const core::FormField& field) {
    json.begin_object();
    json.key("anchor");
    write_optional_uint(json, field.anchor);
    json.key("name");
    json.string(field.name);
    json.key("field_type");
    json.string(form_field_type_json_text(field.field_type));
    json.key("value");
    write_optional_string(json, field.value);
    json.key("bbox");
    write_optional_box(json, field.bbox);
    json.key("page_index");
    write_optional_uint(json, field.page_index);
    json.end_object();
}

void write_comment_json(JsonWriter& json, const core::Comment& comment) { write_comment(json, comment, 0); }

void write_tracked_change_json(JsonWriter& json, const core::TrackedChange& change) {
    json.begin_object();
    json.key("anchor");
    json.uint(change.anchor);
    json.key("change_type");
    json.string(change_type_json_text(change.change_type));
    json.key("author");
    write_optional_string(json, change.author);
    json.key("date");
    write_optional_string(json, change.date);
    json.key("old_content");
    // Null says that no old content was recorded; an empty array says that it was recorded and
    // holds no inline nodes.
    if (change.old_content) {
        json.begin_array();
        for (const core::Inline& node : *change.old_content)
            write_inline_json(json, node);
        json.end_array();
    } else {
        json.null();
    }
    json.end_object();
}

// Starts each top-level comment at depth 0, so every thread gets the full nesting allowance
// whatever its position in the list.
void write_interactions_json(JsonWriter& json, const core::Interactions& interactions) {
    json.begin_object();
    json.key("form_fields");
    json.begin_array();
    for (const core::FormField& field : interactions.form_fields)
        write_form_field_json(json, field);
    json.end_array();
    json.key("comments");
    json.begin_array();
    for (const core::Comment& comment : interactions.comments)
        write_comment(json, comment, 0);
    json.end_array();
    json.key("tracked_changes");
    json.begin_array();
    for (const core::TrackedChange& change : interactions.tracked_changes)
        write_tracked_change_json(json, change);
    json.end_array();
    json.end_object();
}

// Only the size of the image data is written, not the bytes, so the record stays small however
// large the image is.
void write_image_asset_json(JsonWriter& json, const core::ImageAsset& image) {
    json.begin_object();
    json.key("data_length");
    json.uint(image.data.size());
    json.key("filter");
    json.string(image_format_json_text(image.filter));
    json.key("width");
    json.uint(image.width);
    json.key("height");
    json.uint(image.height);
    json.key("bits_per_component");
    json.uint(image.bits_per_component);
    json.end_object();
}

// Must carry the same fields as write_metadata_json. The order of the set() calls has no effect on
// the output, because the object's keys come out sorted.
JsonValue metadata_to_json_value(const core::DocumentMetadata& metadata) {
    // The generic object sorts the property names whatever the map's order.
    JsonObject properties;
    for (const auto& [name, value] : metadata.properties)
        properties.set(name, value);
    JsonObject object;
    object.set("author", optional_string_value(metadata.author));
    object.set("creation_date", optional_string_value(metadata.creation_date));
    object.set("creator", optional_string_value(metadata.creator));
    object.set("modification_date", optional_string_value(metadata.modification_date));
    object.set("page_count", metadata.page_count);
    object.set("producer", optional_string_value(metadata.producer));
    // Moved, since the local object is not used after this; reading `properties` below this line
    // would be a mistake.
    object.set("properties", std::move(properties));
    object.set("subject", optional_string_value(metadata.subject));
    object.set("title", optional_string_value(metadata.title));
    return object;
}

}  // namespace zarn::app
