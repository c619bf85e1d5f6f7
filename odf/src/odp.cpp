#include "odf/src/odp.h"

#include "core/src/format.h"
#include "odf/src/limits.h"
#include "odf/src/odf_common.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace zarn::odf {
namespace {

using containers::XmlEndElement;
using containers::XmlEvent;
using containers::XmlStartElement;

// Every warning of the slides tells of slides, elements or pictures a
// limit left out.
void warn(const std::shared_ptr<core::DiagnosticsSink>& sink, std::string message) {
    if (sink)
        sink->warning(odf_limit_warning(message));
}

std::uint8_t frame_class_level(std::string_view frame_class) {
    if (frame_class == "title")
        return 1;
    if (frame_class == "subtitle")
        return 2;
    return 0;
}

// The walk of a text box or of speaker notes whose start was just read: each
// `text:p` at any depth is one paragraph, handed to `on_paragraph` when it
// has text (it may take the string's contents). Text outside a paragraph,
// headings included, is not read; spaces, tabs and line breaks inside one
// are kept.
template <class OnParagraph>
core::Result<void> collect_paragraphs(containers::XmlReader& reader, std::string_view context, std::string& current,
                                      OnParagraph on_paragraph) {
    current.clear();
    bool in_paragraph = false;
    std::uint64_t depth = 1;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event, odf_event_with_context(containers::next_event(reader), context));
        if (const auto* start = std::get_if<XmlStartElement>(&event.value)) {
            ++depth;
            if (start->namespace_uri != text_ns)
                continue;
            if (start->name == "p") {
                if (!current.empty())
                    on_paragraph(current);
                current.clear();
                in_paragraph = true;
            } else if (!in_paragraph) {
                continue;
            } else if (start->name == "s") {
                current.append(std::min(odf_count_attribute(start->attributes, "c"), limits::odt_max_spaces), ' ');
            } else if (start->name == "tab") {
                current.push_back('\t');
            } else if (start->name == "line-break") {
                current.push_back('\n');
            }
        } else if (const auto* end = std::get_if<XmlEndElement>(&event.value)) {
            if (is_element(*end, text_ns, "p"))
                in_paragraph = false;
            if (depth == 1)
                break;
            --depth;
        } else if (const auto* text = std::get_if<containers::XmlText>(&event.value)) {
            if (in_paragraph)
                current.append(text->text);
        } else if (const auto* cdata = std::get_if<containers::XmlCData>(&event.value)) {
            if (in_paragraph)
                current.append(cdata->text);
        } else {
            break;  // end of input
        }
    }
    if (!current.empty())
        on_paragraph(current);
    current.clear();
    return {};
}

// What a slide keeps while it is read.
struct OdpSlideState {
    OdpSlide slide;
    std::uint8_t frame_level = 0;
    bool element_limit_reached = false;
    bool image_limit_warned = false;
    std::vector<OdpParagraph> text_box;  // the paragraphs of the text box being read, reused
    std::string paragraph;               // the paragraph being read, reused
};

// The drawing shapes that hold paragraphs of their own, without a text box.
bool is_text_shape(std::string_view name) {
    static constexpr std::string_view shapes[] = {"custom-shape", "rect",     "ellipse", "circle",
                                                  "polygon",      "polyline", "path",    "regular-polygon",
                                                  "caption",      "connector", "line",   "measure"};
    return std::find(std::begin(shapes), std::end(shapes), name) != std::end(shapes);
}

// The text box whose start was just read. Its paragraphs are appended when
// they all fit under the slide's paragraph limit, or dropped whole; after
// the first drop every later text box of the slide is dropped silently.
core::Result<void> parse_text_box(containers::XmlReader& reader, OdpSlideState& state,
                                  const std::shared_ptr<core::DiagnosticsSink>& sink) {
    const std::uint8_t level = state.frame_level;
    const std::uint64_t held = state.slide.paragraphs.size();
    // One paragraph past the room is enough to know the box does not fit;
    // collecting more would only spend memory on paragraphs that are dropped.
    const std::uint64_t room = limits::odp_max_slide_paragraphs - held;
    const bool keep = !state.element_limit_reached;
    state.text_box.clear();
    ZARN_TRY(collect_paragraphs(reader, "collecting text-box", state.paragraph, [&](std::string& text) {
        if (keep && state.text_box.size() <= room)
            state.text_box.push_back(OdpParagraph{std::move(text), level});
    }));
    if (!keep || state.text_box.empty())
        return {};
    if (state.text_box.size() > room) {
        state.element_limit_reached = true;
        warn(sink, core::format("slide element limit ({}) exceeded, skipping remaining elements",
                          limits::odp_max_slide_paragraphs));
        return {};
    }
    state.slide.paragraphs.insert(state.slide.paragraphs.end(), std::make_move_iterator(state.text_box.begin()),
                                  std::make_move_iterator(state.text_box.end()));
    return {};
}

// The speaker notes whose start was just read: their non-empty paragraphs
// joined with "\n" replace the slide's notes; notes without text change
// nothing.
core::Result<void> parse_notes(containers::XmlReader& reader, OdpSlideState& state) {
    std::string notes;
    ZARN_TRY(collect_paragraphs(reader, "collecting notes", state.paragraph, [&](std::string& text) {
        if (!notes.empty())
            notes.push_back('\n');
        notes.append(text);
    }));
    if (!notes.empty())
        state.slide.notes = std::move(notes);
    return {};
}

// A picture of the slide, placed after the paragraphs read so far.
void add_image(const XmlStartElement& element, OdpSlideState& state,
               const std::shared_ptr<core::DiagnosticsSink>& sink) {
    const auto href = containers::attr_value(element.attributes, "href");
    if (!href || href->empty())
        return;
    if (state.slide.images.size() >= limits::odp_max_slide_images) {
        if (!state.image_limit_warned)
            warn(sink, core::format("slide image limit ({}) exceeded, skipping remaining images",
                              limits::odp_max_slide_images));
        state.image_limit_warned = true;
        return;
    }
    state.slide.images.push_back(OdpImage{std::string(*href), state.slide.paragraphs.size()});
}

// The slide whose `draw:page` start was just read.
core::Result<OdpSlide> parse_slide(containers::XmlReader& reader,
                                   const std::shared_ptr<core::DiagnosticsSink>& sink) {
    OdpSlideState state;
    std::uint64_t depth = 1;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event,
                        odf_event_with_context(containers::next_element(reader), "parsing ODP slide"));
        if (const auto* start = std::get_if<XmlStartElement>(&event.value)) {
            if (is_element(*start, draw_ns, "frame")) {
                ++depth;
                // A frame without a placeholder class keeps the one around it.
                if (const auto frame_class = containers::attr_value(start->attributes, "class"))
                    state.frame_level = frame_class_level(*frame_class);
            } else if (is_element(*start, draw_ns, "text-box")) {
                ZARN_TRY(parse_text_box(reader, state, sink));
                // Only the first text box of a frame takes its class.
                state.frame_level = 0;
            } else if (is_element(*start, draw_ns, "image")) {
                ++depth;
                add_image(*start, state, sink);
            } else if (is_element(*start, presentation_ns, "notes")) {
                ZARN_TRY(parse_notes(reader, state));
            } else if (is_element(*start, table_ns, "table") ||
                       (start->namespace_uri == draw_ns && is_text_shape(start->name))) {
                // A table's cells and a shape's own text are slide text too:
                // their paragraphs are read like a text box's, as body text.
                state.frame_level = 0;
                ZARN_TRY(parse_text_box(reader, state, sink));
            } else {
                ++depth;
            }
        } else if (const auto* end = std::get_if<XmlEndElement>(&event.value)) {
            if (depth == 1)
                break;
            --depth;
            if (is_element(*end, draw_ns, "frame"))
                state.frame_level = 0;
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            break;
        }
    }
    return std::move(state.slide);
}

}  // namespace

core::Result<std::vector<OdpSlide>> parse_odp_body(std::span<const std::uint8_t> content,
                                                   const std::shared_ptr<core::DiagnosticsSink>& sink) {
    auto created = containers::xml_reader_new(content);
    if (!created.ok())
        return core::Failure{odf_error_context(containers::container_error_to_error(std::move(created).error()),
                                               "initializing XML parser for ODP body")};
    containers::XmlReader& reader = created.value();
    std::vector<OdpSlide> slides;
    bool inside = false;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event, odf_event_with_context(containers::next_element(reader), "parsing ODP body"));
        if (const auto* start = std::get_if<XmlStartElement>(&event.value)) {
            if (is_element(*start, office_ns, "presentation")) {
                inside = true;
            } else if (inside && is_element(*start, draw_ns, "page")) {
                if (slides.size() >= limits::odp_max_slides) {
                    warn(sink, core::format("slide limit ({}) exceeded, truncating", limits::odp_max_slides));
                    ZARN_TRY(odf_skip_element(reader));
                    continue;
                }
                ZARN_TRY_ASSIGN(OdpSlide slide, parse_slide(reader, sink));
                slides.push_back(std::move(slide));
            }
        } else if (const auto* end = std::get_if<XmlEndElement>(&event.value)) {
            if (is_element(*end, office_ns, "presentation"))
                inside = false;
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            return slides;
        }
    }
}

}  // namespace zarn::odf
