#include "odf/src/odt/paragraph.h"

#include "core/src/checked.h"
#include "core/src/format.h"
#include "odf/src/limits.h"
#include "odf/src/odf_common.h"
#include "odf/src/odt/note.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <variant>

namespace zarn::odf {
namespace {

constexpr std::uint64_t text_limit = limits::odt_max_text_bytes;

// The text collected since the last run ended. A cut leaves it at the limit
// or, when the limit falls inside a character, a few bytes short of it;
// `full` then keeps those bytes from being filled by later text.
struct PendingText {
    std::string text;
    bool full = false;
};

// Whether a chunk, tab or line feed may still be appended.
bool has_room(const PendingText& pending) { return !pending.full && pending.text.size() < text_limit; }

std::uint64_t room_left(const PendingText& pending) { return has_room(pending) ? text_limit - pending.text.size() : 0; }

// Cuts the text to the limit on a character boundary, so a cut through a
// multi-byte character never leaves invalid UTF-8.
void cut_to_limit(PendingText& pending) {
    std::size_t cut = text_limit;
    while (cut > 0 && (static_cast<unsigned char>(pending.text[cut]) & 0xC0) == 0x80)
        --cut;
    pending.text.resize(cut);
    pending.full = true;
}

// Appends a chunk whole while there is room; true when the text then runs
// past the limit, which the caller cuts (with a warning in a paragraph).
bool append_chunk(PendingText& pending, std::string_view chunk) {
    if (!has_room(pending))
        return false;
    pending.text.append(chunk);
    return pending.text.size() > text_limit;
}

// The spaces of a `text:s`: its count, at most 100, cut to the room left.
// Returns how many the element asked for, so a paragraph can warn when fewer
// fitted.
std::uint64_t append_spaces(PendingText& pending, std::span<const containers::XmlAttribute> attributes) {
    const std::uint64_t wanted = std::min(odf_count_attribute(attributes, "c"), limits::odt_max_spaces);
    const std::uint64_t given = std::min(wanted, room_left(pending));
    pending.text.append(static_cast<std::size_t>(given), ' ');
    return wanted;
}

// `text:tab` and `text:line-break` give one character while there is room.
// True when the element is one of them or `text:s`.
bool append_inline_space(PendingText& pending, const containers::XmlStartElement& element) {
    if (element.namespace_uri != text_ns)
        return false;
    if (element.name == "s") {
        append_spaces(pending, element.attributes);
        return true;
    }
    const bool tab = element.name == "tab";
    if (!tab && element.name != "line-break")
        return false;
    if (has_room(pending))
        pending.text.push_back(tab ? '\t' : '\n');
    return true;
}

std::optional<std::string> optional_copy(std::optional<std::string_view> value) {
    if (!value)
        return std::nullopt;
    return std::string(*value);
}

std::uint64_t step_down(std::uint64_t depth) { return depth > 0 ? depth - 1 : 0; }

// An annotation met in a paragraph, its start already counted in `depth`:
// read into `comments`, or skipped when there is no paragraph to keep it.
// Its creator, date and paragraphs never join the text around it.
core::Result<void> take_annotation(containers::XmlReader& reader, std::uint64_t& depth, OdtParagraphContext* context,
                                   std::vector<OdfComment>* comments) {
    depth = step_down(depth);  // the annotation is read through its end
    if (!context || !comments)
        return odf_skip_element(reader);
    ZARN_TRY_ASSIGN(std::optional<OdfComment> comment,
                    read_odf_annotation(reader, context->comment_budget, context->sink));
    if (comment)
        comments->push_back(std::move(*comment));
    return {};
}

struct ParagraphState {
    PendingText pending;
    std::optional<std::string> link;
    bool truncated = false;
    // Set after a frame's text: the text that follows it is a word of its own.
    bool after_frame_text = false;
    std::vector<OdtRun> runs;
    std::vector<OdfComment> comments;
    std::vector<OdtImage> images;
};

// Adds a picture's href to the body's list, while it has room; true when
// the picture is kept, so that it may be placed.
bool add_image_ref(const containers::XmlStartElement& element, std::vector<std::string>& image_refs,
                   std::string& href_out) {
    const auto href = containers::attr_value(element.attributes, "href");
    if (!href || href->empty() || image_refs.size() >= limits::odt_max_images)
        return false;
    image_refs.emplace_back(*href);
    href_out = *href;
    return true;
}

// Places a picture before the text that follows it: the text read so far
// becomes a run of its own first.
void place_image(ParagraphState& state, std::string href);

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A space between a frame's text and the text after it, unless one is
// there already, so that "box words" and "After" do not run together.
void separate_after_frame(ParagraphState& state, std::string_view next) {
    if (!state.after_frame_text)
        return;
    state.after_frame_text = false;
    if (!next.empty() && !is_blank(next.front()) && has_room(state.pending))
        state.pending.text.push_back(' ');
}

// Ends the current run of a paragraph: text outside spans has no style.
void flush_run(ParagraphState& state) {
    if (state.pending.text.empty())
        return;
    OdtRun run;
    run.text = std::move(state.pending.text);
    run.link = state.link;
    state.runs.push_back(std::move(run));
    state.pending = PendingText{};
}

void place_image(ParagraphState& state, std::string href) {
    flush_run(state);
    state.images.push_back(OdtImage{std::move(href), state.runs.size()});
}

void warn_truncated(ParagraphState& state, const std::shared_ptr<core::DiagnosticsSink>& sink) {
    state.truncated = true;
    if (sink)
        sink->warning(
            odf_limit_warning(core::format("paragraph text length limit ({}) exceeded, truncating", text_limit)));
}

void append_paragraph_text(ParagraphState& state, std::string_view chunk,
                           const std::shared_ptr<core::DiagnosticsSink>& sink) {
    // Once warned, a chunk that runs past the limit is kept whole: the
    // warning and the cut come once per paragraph.
    if (append_chunk(state.pending, chunk) && !state.truncated) {
        warn_truncated(state, sink);
        cut_to_limit(state.pending);
    }
}

std::optional<std::string_view> text_of(const containers::XmlEvent& event) {
    if (const auto* text = std::get_if<containers::XmlText>(&event.value))
        return text->text;
    if (const auto* cdata = std::get_if<containers::XmlCData>(&event.value))
        return cdata->text;
    return std::nullopt;
}

// The drawing elements anchored in a paragraph whose text is read as a
// frame's: frames hold text boxes, shapes and groups hold paragraphs
// directly (a word processor's text box often arrives as a custom shape).
bool is_drawing_shape(std::string_view name) {
    static constexpr std::string_view shapes[] = {"frame",    "custom-shape", "rect",      "ellipse",
                                                  "circle",   "line",         "polyline",  "polygon",
                                                  "path",     "connector",    "caption",   "measure",
                                                  "regular-polygon", "g"};
    return std::find(std::begin(shapes), std::end(shapes), name) != std::end(shapes);
}

// A frame anchored in a paragraph: the text of its text boxes, paragraph by
// paragraph joined with one space, goes into the paragraph's pending text
// (the run goes on across the frame), its images to the body's list.
core::Result<void> read_paragraph_frame(containers::XmlReader& reader, std::uint64_t& depth, ParagraphState& state,
                                        OdtParagraphContext& context) {
    const std::uint64_t frame_depth = depth;
    std::vector<std::string> pictures;
    std::string joined;
    std::uint64_t total = 0;
    for (;;) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event,
                        odf_event_with_context(containers::next_event(reader), "collecting text-box"));
        if (const auto* start = std::get_if<containers::XmlStartElement>(&event.value)) {
            ++depth;
            const bool heading = is_element(*start, text_ns, "h");
            if ((heading || is_element(*start, text_ns, "p")) && total < text_limit) {
                const std::uint8_t level = heading ? odt_heading_level(start->attributes) : 0;
                ZARN_TRY_ASSIGN(OdtParagraph inner,
                                parse_odt_paragraph(reader, optional_copy(containers::attr_value(start->attributes,
                                                                                                 "style-name")),
                                                    level, context));
                depth = step_down(depth);
                std::move(inner.comments.begin(), inner.comments.end(), std::back_inserter(state.comments));
                // A text box's pictures stand where the frame does.
                for (OdtImage& image : inner.images)
                    pictures.push_back(std::move(image.href));
                std::uint64_t length = 0;
                for (const OdtRun& run : inner.runs)
                    length += run.text.size();
                if (length == 0)
                    continue;
                if (!joined.empty())
                    joined.push_back(' ');
                for (const OdtRun& run : inner.runs)
                    joined.append(run.text);
                total = core::saturating_add(total, length);
            } else if (is_element(*start, draw_ns, "image")) {
                std::string href;
                if (add_image_ref(*start, context.image_refs, href))
                    pictures.push_back(std::move(href));
            }
        } else if (std::holds_alternative<containers::XmlEndElement>(event.value)) {
            depth = step_down(depth);
            if (depth < frame_depth)
                break;
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            break;
        }
    }
    if (!joined.empty() && has_room(state.pending)) {
        // The text boxes' words stand apart from the paragraph's own.
        if (!state.pending.text.empty() && !is_blank(state.pending.text.back()))
            state.pending.text.push_back(' ');
        state.pending.text.append(joined);
        state.after_frame_text = true;
        // The frame's text goes on in the current run, so its pictures
        // follow that run rather than split it.
        for (std::string& href : pictures)
            state.images.push_back(OdtImage{std::move(href), state.runs.size() + 1});
        return {};
    }
    for (std::string& href : pictures)
        place_image(state, std::move(href));
    return {};
}

// A picture of a frame inside a span or its link: the span walk does not
// read frames, but every picture of the paragraph still reaches the list.
void collect_span_image(const containers::XmlStartElement& element, OdtParagraphContext* context) {
    if (!context || !is_element(element, draw_ns, "image"))
        return;
    std::string href;
    if (add_image_ref(element, context->image_refs, href))
        context->span_images.push_back(std::move(href));
}

struct SpanStyle {
    const std::optional<std::string>& style_name;
    const OdfEmphasis& emphasis;
};

OdtRun span_run(std::string text, const SpanStyle& style, const std::optional<std::string>& link) {
    OdtRun run;
    run.text = std::move(text);
    run.style_name = style.style_name;
    run.link = link;
    run.bold = style.emphasis.bold;
    run.italic = style.emphasis.italic;
    run.underline = style.emphasis.underline;
    run.strikethrough = style.emphasis.strikethrough;
    return run;
}

void flush_span_run(PendingText& pending, std::vector<OdtRun>& runs, const SpanStyle& style,
                    const std::optional<std::string>& link) {
    if (pending.text.empty())
        return;
    runs.push_back(span_run(std::move(pending.text), style, link));
    pending = PendingText{};
}

// Span and link text is cut at the limit without a warning.
void append_span_text(PendingText& pending, std::string_view chunk) {
    if (append_chunk(pending, chunk))
        cut_to_limit(pending);
}

// A `text:a` inside a span, its start already counted: everything in it,
// nested spans included, becomes one run with the span's style; comments go
// to `comments`.
core::Result<void> read_span_link(containers::XmlReader& reader, std::uint64_t& depth,
                                  std::span<const containers::XmlAttribute> attributes, const SpanStyle& style,
                                  std::vector<OdtRun>& runs, OdtParagraphContext* context,
                                  std::vector<OdfComment>* comments) {
    const std::optional<std::string> target = optional_copy(containers::attr_value(attributes, "href"));
    const std::uint64_t link_depth = depth;
    PendingText pending;
    for (;;) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event,
                        odf_event_with_context(containers::next_event(reader), "collecting text"));
        if (const auto chunk = text_of(event)) {
            append_span_text(pending, *chunk);
        } else if (const auto* start = std::get_if<containers::XmlStartElement>(&event.value)) {
            ++depth;
            if (is_annotation(*start))
                ZARN_TRY(take_annotation(reader, depth, context, comments));
            else if (!append_inline_space(pending, *start))
                collect_span_image(*start, context);
        } else if (std::holds_alternative<containers::XmlEndElement>(event.value)) {
            depth = step_down(depth);
            if (depth < link_depth)
                break;
        } else {
            break;
        }
    }
    flush_span_run(pending, runs, style, target);
    return {};
}

// The flags of a span's style; a span without a style name has none.
OdfEmphasis span_emphasis(const OdfStyleMap& styles, const std::optional<std::string>& style_name) {
    return style_name ? odf_resolve_style(styles, *style_name) : OdfEmphasis{};
}

// The span walk. With the paragraph's context, a note in the span goes to
// the body's notes, as one directly in the paragraph does (word processors
// wrap the note's citation in the span of the text before it), a comment to
// the paragraph's `comments`, and the pictures of frames in the span reach
// the image list.
core::Result<std::vector<OdtRun>> read_span(containers::XmlReader& reader, std::uint64_t& depth,
                                            const SpanStyle& style, const std::optional<std::string>& link,
                                            const OdfStyleMap& styles, OdtParagraphContext* context,
                                            std::vector<OdfComment>* comments) {
    const std::uint64_t span_depth = depth;
    PendingText pending;
    std::vector<OdtRun> runs;
    for (;;) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event,
                        odf_event_with_context(containers::next_event(reader), "collecting span content"));
        if (const auto chunk = text_of(event)) {
            append_span_text(pending, *chunk);
        } else if (const auto* start = std::get_if<containers::XmlStartElement>(&event.value)) {
            ++depth;
            if (is_element(*start, text_ns, "span")) {
                flush_span_run(pending, runs, style, link);
                const std::optional<std::string> inner_name =
                    optional_copy(containers::attr_value(start->attributes, "style-name"));
                const OdfEmphasis inner_emphasis = span_emphasis(styles, inner_name);
                if (inner_emphasis.hidden.value_or(false)) {
                    // Hidden text is not shown, so not read.
                    ZARN_TRY(odf_skip_element(reader));
                    depth = step_down(depth);
                    continue;
                }
                ZARN_TRY_ASSIGN(std::vector<OdtRun> inner,
                                read_span(reader, depth, SpanStyle{inner_name, inner_emphasis}, link, styles,
                                          context, comments));
                std::move(inner.begin(), inner.end(), std::back_inserter(runs));
            } else if (is_element(*start, text_ns, "a")) {
                flush_span_run(pending, runs, style, link);
                ZARN_TRY(read_span_link(reader, depth, start->attributes, style, runs, context, comments));
            } else if (is_annotation(*start)) {
                ZARN_TRY(take_annotation(reader, depth, context, comments));
            } else if (context && is_element(*start, text_ns, "note")) {
                const std::string_view note_class =
                    containers::attr_value(start->attributes, "note-class").value_or("footnote");
                ZARN_TRY(parse_odt_note(reader, depth, note_class == "endnote" ? "endnote" : "footnote", *context));
            } else {
                // A frame in a span is not recognised: its text is span text.
                if (!append_inline_space(pending, *start))
                    collect_span_image(*start, context);
            }
        } else if (std::holds_alternative<containers::XmlEndElement>(event.value)) {
            depth = step_down(depth);
            if (depth < span_depth)
                break;
        } else {
            break;
        }
    }
    flush_span_run(pending, runs, style, link);
    return runs;
}

}  // namespace

std::uint8_t odt_heading_level(std::span<const containers::XmlAttribute> attributes) {
    const std::uint8_t level = odf_level_attribute(attributes, "outline-level").value_or(1);
    return std::clamp<std::uint8_t>(level, 1, 6);
}

core::Result<std::vector<OdtRun>> parse_odt_span(containers::XmlReader& reader, std::uint64_t& depth,
                                                 const std::optional<std::string>& style_name,
                                                 const OdfEmphasis& emphasis, const std::optional<std::string>& link,
                                                 const OdfStyleMap& styles) {
    return read_span(reader, depth, SpanStyle{style_name, emphasis}, link, styles, nullptr, nullptr);
}

bool odt_paragraph_kept(const OdtParagraph& paragraph) {
    if (!paragraph.comments.empty() || !paragraph.images.empty())
        return true;
    return std::any_of(paragraph.runs.begin(), paragraph.runs.end(),
                       [](const OdtRun& run) { return !run.text.empty(); });
}


core::Result<OdtParagraph> parse_odt_paragraph(containers::XmlReader& reader, std::optional<std::string> style_name,
                                               std::uint8_t outline_level, OdtParagraphContext& context) {
    ParagraphState state;
    std::uint64_t depth = 1;
    for (;;) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event,
                        odf_event_with_context(containers::next_event(reader), "parsing paragraph"));
        if (const auto chunk = text_of(event)) {
            separate_after_frame(state, *chunk);
            append_paragraph_text(state, *chunk, context.sink);
            continue;
        }
        if (const auto* end = std::get_if<containers::XmlEndElement>(&event.value)) {
            if (is_element(*end, text_ns, "a")) {
                flush_run(state);
                state.link.reset();
            }
            if (depth < 2)
                break;
            --depth;
            continue;
        }
        const auto* start = std::get_if<containers::XmlStartElement>(&event.value);
        if (!start)
            break;  // the end of the input
        ++depth;
        if (is_annotation(*start)) {
            ZARN_TRY(take_annotation(reader, depth, &context, &state.comments));
        } else if (start->namespace_uri == text_ns) {
            // A link or span after a frame begins a word of its own; a space,
            // tab or break is a separator already.
            if (start->name == "a" || start->name == "span")
                separate_after_frame(state, "x");
            else if (start->name == "s" || start->name == "tab" || start->name == "line-break")
                separate_after_frame(state, " ");
            if (start->name == "a") {
                flush_run(state);
                state.link = optional_copy(containers::attr_value(start->attributes, "href"));
            } else if (start->name == "s") {
                const std::uint64_t room = room_left(state.pending);
                if (append_spaces(state.pending, start->attributes) > room && !state.truncated)
                    warn_truncated(state, context.sink);
            } else if (start->name == "tab" || start->name == "line-break") {
                append_inline_space(state.pending, *start);
            } else if (start->name == "span") {
                flush_run(state);
                const std::optional<std::string> span_name =
                    optional_copy(containers::attr_value(start->attributes, "style-name"));
                const OdfEmphasis emphasis = span_emphasis(context.styles, span_name);
                if (emphasis.hidden.value_or(false)) {
                    // Hidden text is not shown, so not read.
                    ZARN_TRY(odf_skip_element(reader));
                    --depth;
                    continue;
                }
                ZARN_TRY_ASSIGN(std::vector<OdtRun> runs,
                                read_span(reader, depth, SpanStyle{span_name, emphasis}, state.link, context.styles,
                                          &context, &state.comments));
                std::move(runs.begin(), runs.end(), std::back_inserter(state.runs));
                // The span's pictures follow its text.
                for (std::string& href : context.span_images)
                    place_image(state, std::move(href));
                context.span_images.clear();
            } else if (start->name == "note") {
                const std::string_view note_class =
                    containers::attr_value(start->attributes, "note-class").value_or("footnote");
                // The class views the reader's buffer, which the note's first
                // read replaces: decide it now.
                ZARN_TRY(parse_odt_note(reader, depth, note_class == "endnote" ? "endnote" : "footnote", context));
            }
        } else if (start->namespace_uri == draw_ns && is_drawing_shape(start->name)) {
            ZARN_TRY(read_paragraph_frame(reader, depth, state, context));
        }
    }
    flush_run(state);
    OdtParagraph paragraph;
    paragraph.runs = std::move(state.runs);
    paragraph.comments = std::move(state.comments);
    paragraph.images = std::move(state.images);
    paragraph.style_name = std::move(style_name);
    paragraph.outline_level = outline_level;
    return paragraph;
}

}  // namespace zarn::odf
