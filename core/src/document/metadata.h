// Descriptive metadata of a document, the relationships between its parts
// (footnotes, bookmarks, hyperlinks, captions, table of contents, component
// references), its interactive elements, and its image and font assets.
#pragma once

#include "core/src/document/content.h"
#include "core/src/values.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::core {

struct DocumentMetadata {
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::optional<std::string> subject;
    std::optional<std::string> creator;
    std::optional<std::string> producer;
    // ISO 8601 as core/src/date_text.h writes it; a date the reader could
    // not read stays as the source wrote it.
    std::optional<std::string> creation_date;
    std::optional<std::string> modification_date;
    std::uint64_t page_count = 0;
    // Iteration order is unspecified; nothing may rely on it.
    std::unordered_map<std::string, std::string> properties;
    bool operator==(const DocumentMetadata&) const = default;
};

// Every text absent, no properties, page count 0.
DocumentMetadata new_metadata();
// The same with the page count set.
DocumentMetadata metadata_with_page_count(std::uint64_t page_count);

struct Footnote {
    std::string label;
    std::vector<Block> content;
    bool operator==(const Footnote&) const = default;
};

// The target of a bookmark: a node of the content tree, or a position known
// only in the source.
struct ResolvedAnchor {
    NodeId node = 0;
    bool operator==(const ResolvedAnchor&) const = default;
};
struct PositionalAnchor {
    bool operator==(const PositionalAnchor&) const = default;
};
struct Anchor {
    std::variant<ResolvedAnchor, PositionalAnchor> value;
    bool operator==(const Anchor&) const = default;
};

struct TocEntry {
    std::uint8_t level = 0;
    std::string text;
    std::optional<NodeId> target;
    bool operator==(const TocEntry&) const = default;
};

struct ComponentRef {
    std::string component_id;
    std::vector<std::pair<std::string, std::string>> overrides;
    bool operator==(const ComponentRef&) const = default;
};

// Links between the parts of a document. Footnotes, bookmarks and hyperlinks
// hold at most limits::max_relationship_entries entries each. The maps'
// iteration order is unspecified.
struct Relationships {
    std::unordered_map<std::string, Footnote> footnotes;
    std::unordered_map<std::string, Anchor> bookmarks;
    std::vector<std::string> hyperlinks;  // distinct targets, in the order first met
    std::unordered_map<NodeId, NodeId> captions;
    std::vector<TocEntry> toc_entries;
    std::unordered_map<NodeId, ComponentRef> component_refs;
    bool operator==(const Relationships&) const = default;
};

// Outcome of a guarded insert; the codes are part of the interface.
enum class InsertOutcome : std::uint8_t { Inserted = 0, AlreadyPresent = 1, Full = 2 };

// A full map answers Full before the name is looked up, so even a name it holds
// gets Full. Otherwise the first insert of a name wins.
InsertOutcome insert_bookmark(Relationships& relationships, std::string name, Anchor anchor);
InsertOutcome insert_footnote(Relationships& relationships, std::string label, Footnote footnote);

// The URLs one conversion has already offered to register_hyperlink.
using SeenUrls = std::unordered_set<std::string>;

enum class FormFieldType : std::uint8_t { Text = 0, Checkbox = 1, Radio = 2, Dropdown = 3, Signature = 4, Button = 5 };

struct FormField {
    std::optional<NodeId> anchor;
    std::string name;
    FormFieldType field_type = FormFieldType::Text;
    std::optional<std::string> value;
    std::optional<BoundingBox> bbox;
    std::optional<std::uint64_t> page_index;
    bool operator==(const FormField&) const = default;
};

struct Comment {
    NodeId anchor = 0;
    std::optional<std::string> author;
    std::optional<std::string> date;
    std::string text;
    std::vector<Comment> replies;
    std::optional<BoundingBox> bbox;
    std::optional<std::uint64_t> page_index;
    bool operator==(const Comment&) const = default;
};

enum class ChangeType : std::uint8_t { Insertion = 0, Deletion = 1, FormatChange = 2 };

struct TrackedChange {
    NodeId anchor = 0;
    ChangeType change_type = ChangeType::Insertion;
    std::optional<std::string> author;
    std::optional<std::string> date;
    std::optional<std::vector<Inline>> old_content;
    bool operator==(const TrackedChange&) const = default;
};

struct Interactions {
    std::vector<FormField> form_fields;
    std::vector<Comment> comments;
    std::vector<TrackedChange> tracked_changes;
    bool operator==(const Interactions&) const = default;
};

// One entry of the document's image list; blocks refer to it by position.
struct ImageAsset {
    std::vector<std::uint8_t> data;  // the encoded image as found in the source
    ImageFormat filter = ImageFormat::Raw;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bits_per_component = 0;
    bool operator==(const ImageAsset&) const = default;
};

// What a FontAsset's program holds. The codes are part of the interface.
enum class FontProgramKind : std::uint8_t { TrueType = 0, Cff = 1, Type1 = 2, Type3Glyph = 3 };

struct CidWidths {
    std::uint32_t default_width = 0;
    std::vector<std::pair<std::uint32_t, double>> entries;  // (CID, width), ascending CID
    bool operator==(const CidWidths&) const = default;
};

// One font program that the renderer needs to redraw pages. Never written to
// JSON.
struct FontAsset {
    std::string name;
    FontProgramKind kind = FontProgramKind::TrueType;
    std::vector<std::uint8_t> program;  // font program, or a Type 3 glyph's outline bytes
    std::optional<std::vector<std::pair<std::uint8_t, std::string>>> glyph_names;
    std::optional<CidWidths> cid_widths;
    bool operator==(const FontAsset&) const = default;
};

}  // namespace zarn::core
