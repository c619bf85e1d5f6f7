// Text, runs, paragraphs and table rows: how decoded text becomes the body of
// the document, and where paragraphs, tables and pictures enter its order.
#include "core/src/format.h"
#include "core/src/limits.h"
#include "core/src/text_bom.h"
#include "rtf/src/limits.h"
#include "rtf/src/parser/parser_state.h"

#include <algorithm>

namespace zarn::rtf {

namespace {

bool same_text(const SharedText& a, const SharedText& b) {
    if (a == b)
        return true;
    return a && b && *a == *b;
}

std::optional<core::Color> table_color(const ParserState& state, std::optional<std::uint32_t> index) {
    // Index 0 is the automatic colour, as is an index past the table.
    if (!index || *index == 0 || *index >= state.colors.size())
        return std::nullopt;
    return state.colors[*index];
}

RtfRun make_run(const ParserState& state, std::string text) {
    RtfRun run;
    run.text = std::move(text);
    if (auto font = state.fonts.find(state.group.font); font != state.fonts.end())
        run.font_name = font->second.name;
    run.font_size = state.group.font_size * 0.5;
    run.color = table_color(state, state.group.foreground);
    run.background = state.group.highlight ? state.group.highlight : table_color(state, state.group.background);
    run.flags = state.group.flags;
    run.hyperlink = state.hyperlink;
    return run;
}

// Appends a run, joining it to the previous one when both look the same, so
// a writer that wraps every few words in its own group does not multiply
// the runs (and the inlines made from them).
void push_run(std::vector<RtfRun>& runs, RtfRun run) {
    if (!runs.empty() && same_formatting(runs.back(), run)) {
        runs.back().text += run.text;
        return;
    }
    runs.push_back(std::move(run));
}

void add_body_run(ParserState& state, RtfRun run) {
    if (!(state.group.in_table && state.row)) {
        push_run(state.paragraph_runs, std::move(run));
        return;
    }
    if (state.cell_break_pending) {
        state.cell_break_pending = false;
        push_run(state.cell_runs, make_run(state, "\n"));
    }
    push_run(state.cell_runs, std::move(run));
}

void record_order(ParserState& state, RtfBlockKind kind, std::size_t index) {
    state.document.order.push_back({kind, index});
    for (std::size_t picture : state.deferred_pictures)
        state.document.order.push_back({RtfBlockKind::Picture, picture});
    state.deferred_pictures.clear();
}

// A paragraph of `runs` (left empty) with the current paragraph properties.
RtfParagraph take_paragraph(const ParserState& state, std::vector<RtfRun>& runs) {
    RtfParagraph paragraph;
    paragraph.space_before = state.space_before;
    paragraph.space_after = state.space_after;
    paragraph.left_indent = state.left_indent;
    paragraph.right_indent = state.right_indent;
    paragraph.alignment = state.alignment;
    paragraph.list = state.list;
    paragraph.list_level = state.list_level;
    paragraph.outline_level = state.outline_level;
    paragraph.style = state.style;
    // The label belongs to this paragraph; white space and the tab that
    // separates it from the text are no part of it.
    const std::size_t first = state.list_label.find_first_not_of(" \t");
    if (first != std::string::npos)
        paragraph.list_label = state.list_label.substr(first, state.list_label.find_last_not_of(" \t") - first + 1);
    paragraph.runs = std::move(runs);
    runs.clear();
    return paragraph;
}

void record_story_paragraph(ParserState& state) {
    StoryInProgress& story = *state.story;
    if (story.runs.empty())
        return;
    state.document.stories[story.index].paragraphs.push_back(take_paragraph(state, story.runs));
    state.list_label.clear();
}

void record_paragraph(ParserState& state) {
    if (state.paragraph_runs.empty())
        return;
    state.document.paragraphs.push_back(take_paragraph(state, state.paragraph_runs));
    state.list_label.clear();
    record_order(state, RtfBlockKind::Paragraph, state.document.paragraphs.size() - 1);
}

}  // namespace

bool same_formatting(const RtfRun& a, const RtfRun& b) {
    return a.font_size == b.font_size && a.flags == b.flags && a.color == b.color && a.background == b.background &&
           same_text(a.font_name, b.font_name) && same_text(a.hyperlink, b.hyperlink) && a.note == b.note;
}

void add_warning(ParserState& state, std::string text) {
    auto& warnings = state.document.warnings;
    if (warnings.size() + 1 < limits::max_warnings)
        warnings.push_back(std::move(text));
    else if (warnings.size() + 1 == limits::max_warnings)
        warnings.push_back("further warnings suppressed");
}

void add_text_bytes(ParserState& state, std::string_view bytes) {
    if (state.fallback_remaining > 0) {
        std::size_t skipped = std::min<std::size_t>(state.fallback_remaining, bytes.size());
        state.fallback_remaining -= std::uint32_t(skipped);
        bytes.remove_prefix(skipped);
    }
    state.pending.insert(state.pending.end(), bytes.begin(), bytes.end());
}

void flush_text(ParserState& state) {
    if (state.pending.empty())
        return;
    std::string text = core::decode_text_bom(state.pending, state.group.code_page);
    if (!text.empty())
        route_text(state, std::move(text));
}

void append_text(ParserState& state, std::string_view text) {
    flush_text(state);
    route_text(state, std::string(text));
}

void route_text(ParserState& state, std::string text) {
    switch (state.group.destination) {
    case Destination::Body: add_body_run(state, make_run(state, std::move(text))); return;
    case Destination::Header:
    case Destination::Footer:
    case Destination::Footnote:
    case Destination::Annotation:
        if (state.story)
            push_run(state.story->runs, make_run(state, std::move(text)));
        return;
    case Destination::FontTable: {
        if (!state.font_entry)
            return;
        std::size_t end = text.find_last_not_of(';');
        state.font_entry->name.append(text, 0, end == std::string::npos ? 0 : end + 1);
        return;
    }
    case Destination::Title:
    case Destination::Author:
    case Destination::Subject:
    case Destination::InfoProperty:
    case Destination::AnnotationAuthor: state.info_text += text; return;
    case Destination::FieldInstruction:
        // A piece that would overflow the bound is dropped whole, so the
        // instruction (and any URL taken from it) stays within it.
        if (state.field_instruction.size() + text.size() <= limits::max_field_instruction_bytes)
            state.field_instruction += text;
        return;
    case Destination::ListText:
        if (state.list_label.size() + text.size() <= limits::max_list_label_bytes)
            state.list_label += text;
        return;
    case Destination::Stylesheet: {
        if (!state.style_entry)
            return;
        const std::size_t end = text.find(';');
        std::string_view name = std::string_view(text).substr(0, end);
        if (state.style_entry->name.size() + name.size() <= limits::max_style_name_bytes)
            state.style_entry->name += name;
        if (end != std::string::npos)
            commit_style_entry(state);
        return;
    }
    case Destination::ColorTable:
    case Destination::Info:
    case Destination::InfoTime:
    case Destination::Picture:
    case Destination::Ignored: return;
    }
}

void end_paragraph(ParserState& state) {
    if (state.story && is_story(state.group.destination)) {
        record_story_paragraph(state);
        return;
    }
    if (state.group.in_table) {
        if (state.row) {
            // A paragraph inside a cell: the cell goes on.
            if (!state.cell_runs.empty())
                state.cell_break_pending = true;
            return;
        }
        close_table(state);
        state.group.in_table = false;
    }
    close_table(state);
    record_paragraph(state);
}

void end_cell(ParserState& state) {
    // Tables inside a header, footer or note keep their text as paragraphs;
    // the body's row and paragraph are not theirs to take.
    if (state.story && is_story(state.group.destination)) {
        record_story_paragraph(state);
        return;
    }
    if (!state.row)
        state.row.emplace();
    RtfCell cell = std::move(state.cell_runs);
    state.cell_runs.clear();
    for (RtfRun& run : state.paragraph_runs)
        cell.push_back(std::move(run));
    state.paragraph_runs.clear();
    std::size_t index = state.row->cells.size();
    RtfMerge mark = state.merge;
    if (mark == RtfMerge::None && index < state.cell_definitions.size())
        mark = state.cell_definitions[index];
    state.row->cells.push_back(std::move(cell));
    state.row->merges.push_back(mark);
    state.merge = RtfMerge::None;
    state.cell_break_pending = false;
}

void end_row(ParserState& state) {
    if (state.story && is_story(state.group.destination)) {
        record_story_paragraph(state);
        return;
    }
    state.cell_break_pending = false;
    if (!state.row)
        return;
    RowInProgress row = std::move(*state.row);
    state.row.reset();
    if (!state.cell_runs.empty()) {
        row.cells.push_back(std::move(state.cell_runs));
        row.merges.push_back(state.merge);
        state.cell_runs.clear();
        state.merge = RtfMerge::None;
    }
    // The definitions in force at \row are the row's, whether the writer
    // gave them before its cells or repeated them after.
    state.pending_rows.push_back(
        RtfRow{std::move(row.cells), std::move(row.merges), row.header, state.cell_edges, state.cell_vertical});
}

void start_row_definition(ParserState& state) {
    if (state.story && is_story(state.group.destination))
        return;
    state.group.in_table = true;
    // Writers repeat the row definition just before \row, after the cells it
    // defines; the row in progress keeps its cells through it.
    if (!state.row)
        state.row.emplace();
    state.cell_definitions.clear();
    state.definition_mark = RtfMerge::None;
    state.cell_edges.clear();
    state.cell_vertical.clear();
    state.vertical_mark = core::VerticalMerge::None;
}

void mark_header_row(ParserState& state) {
    if (state.story && is_story(state.group.destination))
        return;
    // Writers put it among the row properties after \trowd, which opened
    // the row; a stray one elsewhere opens it too, as \trowd would.
    if (!state.row)
        state.row.emplace();
    state.row->header = true;
}

void define_cell(ParserState& state, std::int32_t edge) {
    if (state.story && is_story(state.group.destination))
        return;
    if (state.cell_definitions.size() < core::limits::max_table_columns) {
        state.cell_definitions.push_back(state.definition_mark);
        state.cell_edges.push_back(edge);
        state.cell_vertical.push_back(state.vertical_mark);
    }
    state.definition_mark = RtfMerge::None;
    state.vertical_mark = core::VerticalMerge::None;
    state.merge = RtfMerge::None;
}

void close_table(ParserState& state) {
    if (state.pending_rows.empty())
        return;
    state.document.tables.push_back(RtfTable{std::move(state.pending_rows)});
    state.pending_rows.clear();
    record_order(state, RtfBlockKind::Table, state.document.tables.size() - 1);
}

void start_story(ParserState& state, Destination destination) {
    // An author belongs to the comment right after it, kept or not.
    std::optional<std::string> author = std::move(state.annotation_author);
    state.annotation_author.reset();
    bool full = state.document.stories.size() >= limits::max_stories;
    if (state.story || full || state.group.destination != Destination::Body) {
        if (full && !state.story_limit_warned) {
            state.story_limit_warned = true;
            add_warning(state, core::format("more than {} header, footer and note groups; later ones skipped",
                                            limits::max_stories));
        }
        state.group.destination = destination;
        state.skip_depth = 1;
        return;
    }
    flush_text(state);
    RtfStoryKind kind = destination == Destination::Header       ? RtfStoryKind::Header
                        : destination == Destination::Footer     ? RtfStoryKind::Footer
                        : destination == Destination::Annotation ? RtfStoryKind::Comment
                                                                 : RtfStoryKind::Footnote;
    std::size_t index = state.document.stories.size();
    state.document.stories.push_back(RtfStory{kind, {}, {}});
    if (kind == RtfStoryKind::Comment)
        state.document.stories.back().author = std::move(author);
    if ((kind == RtfStoryKind::Footnote || kind == RtfStoryKind::Comment) &&
        state.group.destination == Destination::Body) {
        RtfRun reference = make_run(state, std::string());
        reference.note = index;
        add_body_run(state, std::move(reference));
    }
    state.group.destination = destination;
    // The group's own table state: rows of the body stay outside it.
    state.group.in_table = false;
    state.story = StoryInProgress{index, {}, state.space_before, state.space_after, state.left_indent,
                                  state.right_indent, state.alignment};
}

void finish_story(ParserState& state) {
    if (!state.story)
        return;
    record_story_paragraph(state);
    state.space_before = state.story->space_before;
    state.space_after = state.story->space_after;
    state.left_indent = state.story->left_indent;
    state.right_indent = state.story->right_indent;
    state.alignment = state.story->alignment;
    state.story.reset();
}

void mark_endnote(ParserState& state) {
    if (!state.story || state.group.destination != Destination::Footnote)
        return;
    RtfStory& story = state.document.stories[state.story->index];
    if (story.kind == RtfStoryKind::Footnote)
        story.kind = RtfStoryKind::Endnote;
}

void finish_body(ParserState& state) {
    state.document.unclosed_groups = state.depth;
    if (state.depth > 0)
        add_warning(state, core::format("{} unclosed group(s) at end of document", state.depth));
    if (state.story) {
        // An unclosed note or header: its text is kept like the body's.
        flush_text(state);
        finish_story(state);
    }
    // Rows finished before any text that follows them, so the table comes
    // first in the body order.
    close_table(state);
    record_paragraph(state);
    // A row never ended by \row is lost with its cells.
    state.row.reset();
    state.cell_runs.clear();
    for (std::size_t picture : state.deferred_pictures)
        state.document.order.push_back({RtfBlockKind::Picture, picture});
    state.deferred_pictures.clear();
}

void place_picture(ParserState& state, std::size_t index) {
    bool open = !state.paragraph_runs.empty() || state.row || !state.cell_runs.empty() || !state.pending_rows.empty();
    if (open)
        state.deferred_pictures.push_back(index);
    else
        state.document.order.push_back({RtfBlockKind::Picture, index});
}

}  // namespace zarn::rtf
