#include "pptx/src/text_body.h"

#include "containers/src/opc/rel_type.h"
#include "core/src/decimal.h"
#include "core/src/document/keywords.h"
#include "core/src/format.h"
#include "pptx/src/element_walk.h"
#include "pptx/src/limits.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>

namespace zarn::pptx {
namespace {

using containers::XmlAttribute;
using containers::XmlStartElement;

// Click hyperlinks resolve only through relationships of this type (the
// strict form matches too); a link naming an image or a slide gives none.
constexpr std::string_view hyperlink_relationship_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

bool is_true_value(std::string_view value) { return value == "1" || value == "true"; }

void warn(PptxSlideContext& context, std::string_view kind_name, std::string_view message) {
    if (context.sink)
        context.sink->warning(pptx_warning(kind_name, message));
}

// A scheme colour through the theme. The text and background slots fall
// back to black and white when the theme lacks them, since they are what a
// slide shows on its default background; any other missing slot has no safe
// guess, gives no colour and warns once per slide.
std::optional<core::Color> scheme_color(std::string_view value, PptxSlideContext& context) {
    std::string_view name = value;
    if (name == "tx1")
        name = "dk1";
    else if (name == "bg1")
        name = "lt1";
    else if (name == "tx2")
        name = "dk2";
    else if (name == "bg2")
        name = "lt2";
    if (context.theme_colors) {
        // Slot names are short, so the key stays in the string's own buffer.
        auto found = context.theme_colors->find(std::string(name));
        if (found != context.theme_colors->end())
            return found->second;
    }
    if (name == "dk1")
        return core::Color{0, 0, 0};
    if (name == "lt1")
        return core::Color{255, 255, 255};
    if (!context.scheme_color_warned) {
        context.scheme_color_warned = true;
        warn(context, "PptxSchemeColor",
             core::format("scheme color '{}' not found in theme and has no safe default", value));
    }
    return std::nullopt;
}

// The walk of an a:solidFill whose start tag was just read: the last colour
// element with a value decides; modifiers inside it are not applied.
core::Result<std::optional<core::Color>> parse_solid_fill(PptxPartReader& reader, PptxSlideContext& context) {
    const std::uint32_t entry = reader.depth;
    std::optional<core::Color> color;
    containers::XmlEvent event;
    while (true) {
        ZARN_TRY_ASSIGN(const XmlStartElement* start,
                        pptx_next_start_within(reader, entry, "reading solidFill", event));
        if (!start)
            return color;
        const bool rgb = is_a_element(*start, "srgbClr");
        if (!rgb && !is_a_element(*start, "schemeClr"))
            continue;
        if (auto value = containers::attr_value(start->attributes, "val"))
            color = rgb ? core::parse_hex_color(*value) : scheme_color(*value, context);
        ZARN_TRY(pptx_skip_element(reader));
    }
}

// The target of the hyperlink relationship named `id`, internal or external.
std::optional<std::string> hyperlink_target(std::string_view id, const PptxSlideContext& context) {
    for (const containers::Relationship& relationship : context.relationships) {
        if (relationship.id == id && containers::rel_type_matches(relationship.rel_type, hyperlink_relationship_type))
            return relationship.target;
    }
    return std::nullopt;
}

void apply_run_attributes(std::span<const XmlAttribute> attributes, PptxRun& run) {
    if (auto value = containers::attr_value(attributes, "b"))
        run.bold = is_true_value(*value);
    if (auto value = containers::attr_value(attributes, "i"))
        run.italic = is_true_value(*value);
    if (auto value = containers::attr_value(attributes, "sz")) {
        if (auto size = core::parse_decimal_real(*value))
            run.font_size = *size / 100.0;
    }
    if (auto value = containers::attr_value(attributes, "u"))
        run.underline = *value != "none";
    if (auto value = containers::attr_value(attributes, "strike"))
        run.strike = *value != "noStrike";
}

// The content of an a:rPr whose start tag (and attributes) was just read.
core::Result<void> parse_run_properties(PptxPartReader& reader, PptxRun& run, PptxSlideContext& context) {
    const std::uint32_t entry = reader.depth;
    containers::XmlEvent event;
    while (true) {
        ZARN_TRY_ASSIGN(const XmlStartElement* start,
                        pptx_next_start_within(reader, entry, "reading run properties", event));
        if (!start)
            return {};
        if (is_a_element(*start, "latin") || is_a_element(*start, "ea") || is_a_element(*start, "cs")) {
            if (!run.typeface) {
                if (auto typeface = containers::attr_value(start->attributes, "typeface"))
                    run.typeface = std::string(*typeface);
            }
            ZARN_TRY(pptx_skip_element(reader));
        } else if (is_a_element(*start, "solidFill")) {
            ZARN_TRY_ASSIGN(run.color, parse_solid_fill(reader, context));
        } else if (is_a_element(*start, "hlinkClick")) {
            // The relationship id goes by its written prefix, as writers put it.
            if (auto id = containers::attr_value_ns(start->attributes, "r", "id"))
                run.hyperlink = hyperlink_target(*id, context);
            ZARN_TRY(pptx_skip_element(reader));
        }
    }
}

// Appends the text of an a:t whose start tag was just read to `text`, the
// text of elements nested in it included. A piece that would take this
// element past its byte cap is dropped and the rest still read.
core::Result<void> parse_text_content(PptxPartReader& reader, std::string& text) {
    const std::uint32_t entry = reader.depth;
    std::size_t collected = 0;
    while (true) {
        auto next = pptx_next_event(reader);
        if (!next.ok())
            return core::Failure{pptx_xml_error(std::move(next).error(), "reading text content")};
        const auto& value = next.value().value;
        std::string_view piece;
        if (const auto* characters = std::get_if<containers::XmlText>(&value))
            piece = characters->text;
        else if (const auto* cdata = std::get_if<containers::XmlCData>(&value))
            piece = cdata->text;
        else if (std::holds_alternative<containers::XmlEof>(value))
            return {};
        else if (std::holds_alternative<containers::XmlEndElement>(value) && reader.depth < entry)
            return {};
        if (piece.size() > limits::max_text_element_bytes - collected)
            continue;
        collected += piece.size();
        text.append(piece);
    }
}

// The a:pPr whose start tag was just read: its alignment, then its bullet,
// the last bullet element winning. A second a:pPr of the paragraph applies
// over the first in the same way.
core::Result<void> parse_paragraph_properties(PptxPartReader& reader, std::span<const XmlAttribute> attributes,
                                              PptxParagraph& paragraph) {
    if (auto align = containers::attr_value(attributes, "algn")) {
        if (*align == "l" || *align == "r" || *align == "ctr" || *align == "just")
            paragraph.alignment = std::string(*align);
    }
    paragraph.bullet = PptxBulletUnspecified{};
    const std::uint32_t entry = reader.depth;
    containers::XmlEvent event;
    while (true) {
        ZARN_TRY_ASSIGN(const XmlStartElement* start,
                        pptx_next_start_within(reader, entry, "reading paragraph properties", event));
        if (!start)
            return {};
        if (is_a_element(*start, "buAutoNum")) {
            paragraph.bullet = PptxBulletAutoNumber{};
        } else if (is_a_element(*start, "buNone")) {
            paragraph.bullet = PptxBulletNone{};
        } else if (is_a_element(*start, "buChar")) {
            auto character = containers::attr_value(start->attributes, "char");
            paragraph.bullet = PptxBulletChar{std::string(character.value_or("-"))};
        } else {
            continue;
        }
        ZARN_TRY(pptx_skip_element(reader));
    }
}

// The a:p whose start tag was just read.
core::Result<PptxParagraph> parse_paragraph(PptxPartReader& reader, PptxSlideContext& context) {
    const std::uint32_t entry = reader.depth;
    PptxParagraph paragraph;
    containers::XmlEvent event;
    while (true) {
        ZARN_TRY_ASSIGN(const XmlStartElement* start,
                        pptx_next_start_within(reader, entry, "reading paragraph", event));
        if (!start)
            return paragraph;
        if (is_a_element(*start, "r") || is_a_element(*start, "fld")) {
            const bool is_field = is_a_element(*start, "fld");
            ZARN_TRY_ASSIGN(PptxRun run, pptx_parse_run(reader, is_field, context));
            paragraph.runs.push_back(std::move(run));
        } else if (is_a_element(*start, "br")) {
            // A line break carries run properties of its own; they are not read.
            PptxRun line_break;
            line_break.text = "\n";
            paragraph.runs.push_back(std::move(line_break));
            ZARN_TRY(pptx_skip_element(reader));
        } else if (is_a_element(*start, "pPr")) {
            ZARN_TRY(parse_paragraph_properties(reader, start->attributes, paragraph));
        }
    }
}

}  // namespace

core::Result<std::vector<PptxParagraph>> pptx_parse_text_body(PptxPartReader& reader, PptxSlideContext& context) {
    const std::uint32_t entry = reader.depth;
    std::vector<PptxParagraph> paragraphs;
    bool limit_reported = false;
    containers::XmlEvent event;
    while (true) {
        ZARN_TRY_ASSIGN(const XmlStartElement* start,
                        pptx_next_start_within(reader, entry, "reading text body", event));
        if (!start)
            return paragraphs;
        if (!is_a_element(*start, "p"))
            continue;
        if (paragraphs.size() >= limits::max_text_body_paragraphs) {
            if (!limit_reported) {
                limit_reported = true;
                warn(context, "PptxParagraphLimit",
                     core::format("text body exceeds {} paragraph limit", limits::max_text_body_paragraphs));
            }
            ZARN_TRY(pptx_skip_element(reader));
            continue;
        }
        ZARN_TRY_ASSIGN(PptxParagraph paragraph, parse_paragraph(reader, context));
        paragraphs.push_back(std::move(paragraph));
    }
}

core::Result<PptxRun> pptx_parse_run(PptxPartReader& reader, bool is_field, PptxSlideContext& context) {
    const std::uint32_t entry = reader.depth;
    PptxRun run;
    run.is_field = is_field;
    containers::XmlEvent event;
    while (true) {
        ZARN_TRY_ASSIGN(const XmlStartElement* start, pptx_next_start_within(reader, entry, "reading text run", event));
        if (!start)
            return run;
        if (is_a_element(*start, "t")) {
            ZARN_TRY(parse_text_content(reader, run.text));
        } else if (is_a_element(*start, "rPr")) {
            apply_run_attributes(start->attributes, run);
            ZARN_TRY(parse_run_properties(reader, run, context));
        }
    }
}

}  // namespace zarn::pptx
