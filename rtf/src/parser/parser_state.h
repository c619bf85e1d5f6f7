// The working state of the RTF parser and the operations that the token
// loop, the control words, the destinations and the picture reader share.
// It lives for one parse; what it builds moves into the RtfDocument at the
// end.
#pragma once

#include "core/src/codepage.h"
#include "core/src/values.h"
#include "rtf/src/document.h"
#include "rtf/src/limits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn::rtf {

// Where the text of the current group goes.
enum class Destination : std::uint8_t {
    Body,
    FontTable,
    ColorTable,
    Info,
    Title,
    Author,
    Subject,
    // A further text of the information group (\keywords, \operator,
    // \doccomm), kept as the metadata property ParserState::info_property.
    InfoProperty,
    // A time of the information group (\creatim, \revtim), read from its
    // \yr, \mo, \dy, \hr, \min and \sec words.
    InfoTime,
    Picture,
    Header,
    Footer,
    Footnote,
    Annotation,        // a comment's text, a story of its own
    AnnotationAuthor,  // the author of the comment that follows
    FieldInstruction,
    Stylesheet,
    // The number or bullet of a list paragraph, written out for readers
    // that do not number lists (\listtext, \pntext).
    ListText,
    Ignored,
};

// Saved on `{` and restored on `}`.
struct GroupState {
    std::optional<std::uint32_t> foreground;  // colour table indexes
    std::optional<std::uint32_t> background;
    std::uint32_t font = 0;
    std::uint32_t fallback_count = 1;  // \uc
    std::optional<core::Color> highlight;
    std::int32_t font_size = 24;  // half-points
    RtfRunFlags flags;
    bool in_table = false;
    Destination destination = Destination::Body;
    // The code page of text in this group. It follows the font (and the
    // document character set), so closing a group that switched to a font of
    // another script brings back the outer group's code page with its font.
    core::CodePage code_page = core::CodePage::Windows1252;
};

enum class InfoTimeKind : std::uint8_t { Created, Revised };

// The words of one time group, each absent until it is met.
struct InfoTimeParts {
    std::optional<std::int32_t> year;
    std::optional<std::int32_t> month;
    std::optional<std::int32_t> day;
    std::optional<std::int32_t> hour;
    std::optional<std::int32_t> minute;
    std::optional<std::int32_t> second;
};

struct FontEntry {
    std::string name;
    std::uint32_t number = 0;
    std::optional<std::uint8_t> charset;  // absent when \fcharset was not given
};

struct FontInfo {
    SharedText name;
    std::optional<std::uint8_t> charset;
};

struct PictureInProgress {
    // Decoded as the digits arrive: an odd digit opens a byte (high nibble),
    // an even one completes it, so an odd count leaves a last byte whose low
    // nibble is 0.
    std::vector<std::uint8_t> data;
    std::size_t digit_count = 0;  // at most limits::max_picture_digits
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t goal_width = 0;
    std::uint32_t goal_height = 0;
    RtfPictureFormat format = RtfPictureFormat::Undeclared;
};

struct RowInProgress {
    std::vector<RtfCell> cells;
    std::vector<RtfMerge> merges;
    bool header = false;
};

// A header, footer or note group being read. Its text makes the story's
// paragraphs, not the body's; paragraph properties set inside it are the
// story's, and the body's come back when it ends.
struct StoryInProgress {
    std::size_t index = 0;  // in document.stories
    std::vector<RtfRun> runs;  // of the story's current paragraph
    std::optional<double> space_before;  // the body's, restored at the end
    std::optional<double> space_after;
    std::optional<double> left_indent;
    std::optional<double> right_indent;
    RtfAlignment alignment = RtfAlignment::None;
};

struct ParserState {
    GroupState group;
    std::vector<GroupState> stack;  // at most limits::max_group_depth entries
    std::uint32_t depth = 0;
    std::uint32_t skip_depth = 0;
    std::uint32_t overflow_depth = 0;

    // Paragraph properties, not saved with groups.
    std::optional<double> space_before;
    std::optional<double> space_after;
    std::optional<double> left_indent;
    std::optional<double> right_indent;
    RtfAlignment alignment = RtfAlignment::None;
    std::optional<std::uint32_t> list;
    std::uint8_t list_level = 0;
    std::string list_label;
    std::optional<std::uint8_t> outline_level;
    std::optional<std::uint32_t> style;

    // The stylesheet entry being read.
    std::optional<RtfStyle> style_entry;

    // Text bytes not yet decoded; they are decoded with group.code_page.
    std::vector<std::uint8_t> pending;
    core::CodePage document_code_page = core::CodePage::Windows1252;
    std::uint32_t default_font = 0;

    std::vector<RtfRun> paragraph_runs;

    std::optional<FontEntry> font_entry;
    std::unordered_map<std::uint32_t, FontInfo> fonts;

    std::vector<std::optional<core::Color>> colors;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool red_seen = false;
    bool green_seen = false;
    bool blue_seen = false;

    std::string info_text;
    // The property key an InfoProperty group fills (a static text).
    std::string_view info_property;
    // The date an InfoTime group gives, and its parts as they come.
    InfoTimeKind info_time_kind = InfoTimeKind::Created;
    InfoTimeParts info_time;
    // The author (\atnauthor) waiting for the comment that follows it.
    std::optional<std::string> annotation_author;
    std::string field_instruction;
    SharedText hyperlink;
    std::uint32_t field_depth = 0;  // group depth of the open field, 0 when none

    std::optional<RowInProgress> row;
    RtfCell cell_runs;
    RtfMerge merge = RtfMerge::None;
    // A paragraph ended inside the current cell; the next run of the cell
    // starts with a "\n" run, so a cell's last paragraph leaves no trailing
    // break behind.
    bool cell_break_pending = false;
    // Merge marks of the current row definition, one per \cellx, and the mark
    // waiting for the next \cellx.
    std::vector<RtfMerge> cell_definitions;
    RtfMerge definition_mark = RtfMerge::None;
    // The right edge and vertical merge of each cell definition, and the
    // vertical mark waiting for the next \cellx.
    std::vector<std::int32_t> cell_edges;
    std::vector<core::VerticalMerge> cell_vertical;
    core::VerticalMerge vertical_mark = core::VerticalMerge::None;
    std::vector<RtfRow> pending_rows;

    std::optional<PictureInProgress> picture;
    std::optional<StoryInProgress> story;
    bool story_limit_warned = false;
    // Pictures completed inside a paragraph or table that is still open;
    // they enter the body order after it.
    std::vector<std::size_t> deferred_pictures;

    std::uint32_t fallback_remaining = 0;
    bool ignorable = false;  // \* seen, waiting for its word
    std::optional<char32_t> high_surrogate;  // first half of a pair written as two \u

    RtfDocument document;
};

// Adds a warning while fewer than 999 are held; the 1,000th is "further
// warnings suppressed" and later ones are dropped.
void add_warning(ParserState& state, std::string text);

// Adds text bytes, counting off fallback characters still to skip first.
void add_text_bytes(ParserState& state, std::string_view bytes);

// Decodes the pending bytes (a leading byte-order mark wins over the group's
// code page) and routes the text by destination.
void flush_text(ParserState& state);

// Text produced by a control word: flushes, then routes it.
void append_text(ParserState& state, std::string_view text);

// Routes decoded text: a run in the body, a piece of a font name, of an
// information text or of a field instruction; other destinations drop it.
void route_text(ParserState& state, std::string text);

void end_paragraph(ParserState& state);
void end_cell(ParserState& state);
void end_row(ParserState& state);
// \trowd: a new row definition.
void start_row_definition(ParserState& state);
// \cellxN: the end of one cell definition, its right edge at N twips.
void define_cell(ParserState& state, std::int32_t edge);
// \trhdr: the row being defined is a header row.
void mark_header_row(ParserState& state);
// Moves the pending rows into a new table of the document.
void close_table(ParserState& state);
// The end of the input: the last paragraph, table and pictures.
void finish_body(ParserState& state);

// Destinations whose text is kept apart from the body as a story.
inline bool is_story(Destination destination) {
    return destination == Destination::Header || destination == Destination::Footer ||
           destination == Destination::Footnote || destination == Destination::Annotation;
}

// \header..., \footer..., \footnote and \annotation: the group's text
// becomes a story. A note or a comment leaves a reference run where it
// stands in the body; a comment takes the author given before it. Outside the
// body (inside another story, say) or past limits::max_stories, the group is
// skipped.
void start_story(ParserState& state, Destination destination);
// The story's group has closed: its last paragraph is kept and the body's
// paragraph properties return.
void finish_story(ParserState& state);
// \ftnalt: the note being read is an endnote.
void mark_endnote(ParserState& state);

// A picture has been completed: it enters the body order now, or after the
// paragraph or table that is still open.
void place_picture(ParserState& state, std::size_t index);

// Stylesheet: \sN opens an entry; its name ends at ";" or with its group.
void start_style_entry(ParserState& state, std::uint32_t number);
void commit_style_entry(ParserState& state);

// Font table, colour table, information and fields.
void commit_font_entry(ParserState& state);
void select_font_code_page(ParserState& state, std::uint32_t font);
void commit_color_entry(ParserState& state);
void store_info_text(ParserState& state, Destination destination);
// The time group has closed: its date goes into the document.
void store_info_time(ParserState& state);
void take_hyperlink(ParserState& state);

// The code page of an \ansicpg value (1 to 65535).
core::CodePage code_page_of_ansicpg(std::int32_t value);
// The code page of a font character set; absent when the document code page
// applies.
std::optional<core::CodePage> code_page_of_charset(std::optional<std::uint8_t> charset);

// The hyperlink target of a field instruction, or empty when it is none.
std::string hyperlink_target(std::string_view instruction);

// Handles one control word (the `\*` flag is read and cleared here).
void rtf_control_word(ParserState& state, std::string_view name, std::optional<std::int32_t> parameter);

// Pictures.
void start_picture(ParserState& state);
void picture_word(ParserState& state, std::string_view name, std::optional<std::int32_t> parameter);
void picture_text(ParserState& state, std::string_view bytes);
void picture_hex_byte(ParserState& state, std::uint8_t value);
void finish_picture(ParserState& state);

}  // namespace zarn::rtf
