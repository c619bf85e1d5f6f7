// RtfDocument: what the RTF parser makes of a document. Paragraphs of
// formatted runs, tables of cells, pictures, the information texts and the
// parser's warnings, with the order in which the body met them. The page
// operations read it; the conversion turns it into a core Document.
#pragma once

#include "core/src/document/cell_merges.h"
#include "core/src/values.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::rtf {

// One immutable string referenced by many runs: a font name from the font
// table, or the target of a hyperlink field shared by all runs of its result.
using SharedText = std::shared_ptr<const std::string>;

// The codes are those of the document record: none means no alignment word
// since the last \pard.
enum class RtfAlignment : std::uint8_t { Left = 0, Center = 1, Right = 2, Justify = 3, None = 4 };

struct RtfRunFlags {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool superscript = false;
    bool subscript = false;
    bool hidden = false;
    bool operator==(const RtfRunFlags&) const = default;
};

struct RtfRun {
    std::string text;     // UTF-8
    SharedText hyperlink;  // null outside a hyperlink field's result
    SharedText font_name;  // null when the font table has no name for the font
    double font_size = 12;  // points
    std::optional<core::Color> color;
    std::optional<core::Color> background;
    RtfRunFlags flags;
    // A note or comment reference: the run stands where the note or comment
    // was anchored, holds no text and names the story by its index in the
    // document's stories.
    std::optional<std::size_t> note;
};

// Whether the run shows in the body's text: not hidden and not a note
// reference, which has no text of its own.
inline bool is_visible_text(const RtfRun& run) { return !run.flags.hidden && !run.note; }

// Whether two runs look the same, so text of the second may join the first.
// Shared texts compare by content.
bool same_formatting(const RtfRun& a, const RtfRun& b);

struct RtfParagraph {
    // List membership: the list override (\lsN) and level (\ilvlN) of a
    // numbered or bulleted paragraph, and the text of its number or bullet
    // as written for readers without lists (\listtext), trimmed.
    std::optional<std::uint32_t> list;
    std::uint8_t list_level = 0;
    std::string list_label;
    std::optional<std::uint8_t> outline_level;  // \outlinelevelN
    std::optional<std::uint32_t> style;          // \sN
    std::optional<double> space_before;  // points
    std::optional<double> space_after;
    std::optional<double> left_indent;
    std::optional<double> right_indent;
    std::vector<RtfRun> runs;
    RtfAlignment alignment = RtfAlignment::None;
};

// How a cell takes part in a horizontal merge.
enum class RtfMerge : std::uint8_t { None = 0, First = 1, Continue = 2 };

// The runs of one cell; paragraphs inside the cell are separated by runs
// whose text is "\n".
using RtfCell = std::vector<RtfRun>;

struct RtfRow {
    std::vector<RtfCell> cells;
    std::vector<RtfMerge> merges;  // parallel to cells
    bool header = false;           // \trhdr: repeated at the top of each page
    // The row definition's cells (\cellxN): right edges in twips and merges
    // down the column (\clvmgf, \clvmrg), one per cell definition.
    std::vector<std::int32_t> edges = {};
    std::vector<core::VerticalMerge> vertical = {};
};

struct RtfTable {
    std::vector<RtfRow> rows;
};

// The codes are those of the document record.
enum class RtfPictureFormat : std::uint8_t { Png = 0, Jpeg = 1, Emf = 2, Wmf = 3, Undeclared = 4 };

struct RtfPicture {
    std::vector<std::uint8_t> data;
    std::uint32_t width = 0;  // \picw, \pich
    std::uint32_t height = 0;
    std::uint32_t goal_width = 0;  // \picwgoal, \pichgoal, in twips
    std::uint32_t goal_height = 0;
    RtfPictureFormat format = RtfPictureFormat::Undeclared;
};

// One entry of the body in source order: a paragraph, a table or a picture,
// by its index in the document's list of that kind.
enum class RtfBlockKind : std::uint8_t { Paragraph, Table, Picture };
struct RtfBlockRef {
    RtfBlockKind kind = RtfBlockKind::Paragraph;
    std::size_t index = 0;
    bool operator==(const RtfBlockRef&) const = default;
};

// Text kept outside the body: a header or footer group, a note or a
// comment (\annotation).
enum class RtfStoryKind : std::uint8_t { Header, Footer, Footnote, Endnote, Comment };
struct RtfStory {
    RtfStoryKind kind = RtfStoryKind::Header;
    std::vector<RtfParagraph> paragraphs;
    std::optional<std::string> author;  // a comment's \atnauthor
};

// A paragraph style of the stylesheet: its number (\sN), name and outline
// level.
struct RtfStyle {
    std::uint32_t number = 0;
    std::string name;
    std::optional<std::uint8_t> outline_level;
    bool operator==(const RtfStyle&) const = default;
};

struct RtfDocument {
    std::vector<RtfStyle> styles;  // in stylesheet order, at most limits::max_styles
    std::vector<RtfParagraph> paragraphs;  // in document order
    std::vector<RtfTable> tables;          // in the order they were closed
    std::vector<RtfPicture> pictures;      // in the order they were completed
    // Every paragraph, table and picture once, as the body placed them. A
    // picture completed inside a paragraph or a table follows that paragraph
    // or table.
    std::vector<RtfBlockRef> order;
    // Headers, footers, notes and comments in the order their groups opened.
    std::vector<RtfStory> stories;
    std::vector<std::string> warnings;  // at most 1,000, the last then being the suppression note
    // Groups still open when the input ended: a document cut short.
    std::size_t unclosed_groups = 0;
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::optional<std::string> subject;
    // \creatim and \revtim as ISO 8601 local times, without an offset.
    std::optional<std::string> creation_date = {};
    std::optional<std::string> modification_date = {};
    // The further texts of \info, under the keys the other formats use.
    std::vector<std::pair<std::string, std::string>> properties = {};
};

}  // namespace zarn::rtf
