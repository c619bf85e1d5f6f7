#include "pptx/src/shape_tree.h"

#include "containers/src/xml/reader.h"
#include "core/src/checked.h"
#include "core/src/decimal.h"
#include "core/src/format.h"
#include "core/src/warning.h"
#include "pptx/src/limits.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

namespace zarn::pptx {
namespace {

using containers::XmlEndElement;
using containers::XmlEof;
using containers::XmlStartElement;

// The next start tag inside the element entered at depth `entry`; none once
// that element's end tag or the end of input is read. Text and inner end
// tags are passed over, so unknown elements are walked into, not skipped.
// The tag's attributes stay valid until the reader moves on.
core::Result<std::optional<XmlStartElement>> next_start_tag(PptxPartReader& reader, std::uint32_t entry,
                                                             const char* context) {
    while (true) {
        auto event = pptx_next_event(reader);
        if (!event.ok())
            return core::Failure{pptx_xml_error(std::move(event).error(), context)};
        const auto& value = event.value().value;
        if (const auto* start = std::get_if<XmlStartElement>(&value))
            return std::optional<XmlStartElement>(*start);
        if (std::holds_alternative<XmlEof>(value))
            return std::optional<XmlStartElement>();
        if (std::holds_alternative<XmlEndElement>(value) && reader.depth < entry)
            return std::optional<XmlStartElement>();
    }
}

// Markup-compatibility elements are known by local name alone, but a p:
// element of that name is a different thing.
bool is_alternate_content(const XmlStartElement& start) {
    return start.name == "AlternateContent" && !is_presentationml_namespace(start.namespace_uri);
}

std::optional<std::string> optional_attr(std::span<const containers::XmlAttribute> attributes,
                                         std::string_view local_name) {
    auto value = containers::attr_value(attributes, local_name);
    if (!value)
        return std::nullopt;
    return std::string(*value);
}

// a:off sets the position, a:ext the size; a later one overwrites and an
// absent attribute counts as 0. Rotation and flips do not move the text.
core::Result<void> parse_xfrm(PptxPartReader& reader, PptxShape& shape) {
    const std::uint32_t entry = reader.depth;
    while (true) {
        ZARN_TRY_ASSIGN(auto start, next_start_tag(reader, entry, "reading shape transform"));
        if (!start)
            return {};
        if (is_a_element(*start, "off")) {
            shape.x = attr_i64(start->attributes, "x");
            shape.y = attr_i64(start->attributes, "y");
            ZARN_TRY(pptx_skip_element(reader));
        } else if (is_a_element(*start, "ext")) {
            shape.cx = attr_i64(start->attributes, "cx");
            shape.cy = attr_i64(start->attributes, "cy");
            ZARN_TRY(pptx_skip_element(reader));
        }
    }
}

// Only the transform matters; fills, outlines and geometry are passed over.
core::Result<void> parse_shape_properties(PptxPartReader& reader, PptxShape& shape) {
    const std::uint32_t entry = reader.depth;
    while (true) {
        ZARN_TRY_ASSIGN(auto start, next_start_tag(reader, entry, "reading shape properties"));
        if (!start)
            return {};
        if (is_a_element(*start, "xfrm"))
            ZARN_TRY(parse_xfrm(reader, shape));
    }
}

// The placeholder of a p:sp: the last p:ph wins, whole, so a later one
// without idx clears the index of an earlier one.
core::Result<void> parse_non_visual_properties(PptxPartReader& reader, PptxShape& shape) {
    const std::uint32_t entry = reader.depth;
    while (true) {
        ZARN_TRY_ASSIGN(auto start, next_start_tag(reader, entry, "reading non-visual properties"));
        if (!start)
            return {};
        if (!is_p_element(*start, "ph"))
            continue;
        shape.placeholder_type = optional_attr(start->attributes, "type");
        shape.placeholder_idx = std::nullopt;
        if (auto idx = containers::attr_value(start->attributes, "idx"))
            shape.placeholder_idx = core::parse_unsigned_decimal<std::uint32_t>(*idx);
        ZARN_TRY(pptx_skip_element(reader));
    }
}

// A p:sp is kept only with a text body; lines and plain rectangles carry
// nothing to extract.
core::Result<std::optional<PptxShape>> parse_shape(PptxPartReader& reader, PptxSlideContext& context) {
    const std::uint32_t entry = reader.depth;
    PptxShape shape;
    bool has_text = false;
    while (true) {
        ZARN_TRY_ASSIGN(auto start, next_start_tag(reader, entry, "reading shape element"));
        if (!start)
            break;
        if (is_p_element(*start, "cNvPr")) {
            shape.name = containers::attr_value(start->attributes, "name").value_or("");
            ZARN_TRY(pptx_skip_element(reader));
        } else if (is_p_element(*start, "nvPr")) {
            ZARN_TRY(parse_non_visual_properties(reader, shape));
        } else if (start->name == "spPr") {
            ZARN_TRY(parse_shape_properties(reader, shape));
        } else if (is_a_element(*start, "xfrm")) {
            ZARN_TRY(parse_xfrm(reader, shape));
        } else if (is_p_element(*start, "txBody")) {
            ZARN_TRY_ASSIGN(auto paragraphs, pptx_parse_text_body(reader, context));
            shape.content = std::move(paragraphs);
            has_text = true;
        }
    }
    if (!has_text)
        return std::optional<PptxShape>();
    return std::optional<PptxShape>(std::move(shape));
}

// A p:pic is kept when a blip names its image part, even by an empty id;
// its spPr is walked through, so its a:xfrm is found directly.
core::Result<std::optional<PptxShape>> parse_picture(PptxPartReader& reader) {
    const std::uint32_t entry = reader.depth;
    PptxShape shape;
    std::optional<std::string> embed_id;
    std::optional<std::string> description;
    while (true) {
        ZARN_TRY_ASSIGN(auto start, next_start_tag(reader, entry, "reading picture element"));
        if (!start)
            break;
        if (is_p_element(*start, "cNvPr")) {
            shape.name = containers::attr_value(start->attributes, "name").value_or("");
            description = optional_attr(start->attributes, "descr");
            ZARN_TRY(pptx_skip_element(reader));
        } else if (is_a_element(*start, "blip")) {
            embed_id = optional_attr(start->attributes, "embed");
            ZARN_TRY(pptx_skip_element(reader));
        } else if (is_a_element(*start, "xfrm")) {
            ZARN_TRY(parse_xfrm(reader, shape));
        }
    }
    if (!embed_id)
        return std::optional<PptxShape>();
    shape.content = PptxPicture{std::move(*embed_id), std::move(description)};
    return std::optional<PptxShape>(std::move(shape));
}

// A graphic frame is kept only for a table; charts, diagrams and embedded
// objects are skipped whole.
core::Result<std::optional<PptxShape>> parse_graphic_frame(PptxPartReader& reader, PptxSlideContext& context) {
    const std::uint32_t entry = reader.depth;
    PptxShape shape;
    bool has_table = false;
    while (true) {
        ZARN_TRY_ASSIGN(auto start, next_start_tag(reader, entry, "reading graphic frame"));
        if (!start)
            break;
        if (is_p_element(*start, "cNvPr")) {
            shape.name = containers::attr_value(start->attributes, "name").value_or("");
            ZARN_TRY(pptx_skip_element(reader));
        } else if (start->name == "xfrm") {
            // A frame's transform is p:xfrm, not a:xfrm.
            ZARN_TRY(parse_xfrm(reader, shape));
        } else if (is_a_element(*start, "graphicData")) {
            const auto uri = containers::attr_value(start->attributes, "uri");
            if (uri && uri->find("/table") != std::string_view::npos) {
                ZARN_TRY_ASSIGN(auto table, pptx_parse_table(reader, context));
                shape.content = std::move(table);
                has_table = true;
            } else {
                ZARN_TRY(pptx_skip_element(reader));
            }
        }
    }
    if (!has_table)
        return std::optional<PptxShape>();
    return std::optional<PptxShape>(std::move(shape));
}

enum class ShapeElement : std::uint8_t { Other, Shape, Picture, GraphicFrame };

ShapeElement shape_element(const XmlStartElement& start) {
    if (is_p_element(start, "sp"))
        return ShapeElement::Shape;
    if (is_p_element(start, "pic"))
        return ShapeElement::Picture;
    if (is_p_element(start, "graphicFrame"))
        return ShapeElement::GraphicFrame;
    return ShapeElement::Other;
}

// Reads the p:sp, p:pic or p:graphicFrame just entered and appends the shape
// it yields, if any.
core::Result<void> parse_shape_element(ShapeElement kind, PptxPartReader& reader, PptxSlideContext& context,
                                       std::vector<PptxShape>& shapes) {
    std::optional<PptxShape> shape;
    switch (kind) {
        case ShapeElement::Other:
            return {};
        case ShapeElement::Shape: {
            ZARN_TRY_ASSIGN(shape, parse_shape(reader, context));
            break;
        }
        case ShapeElement::Picture: {
            ZARN_TRY_ASSIGN(shape, parse_picture(reader));
            break;
        }
        case ShapeElement::GraphicFrame: {
            ZARN_TRY_ASSIGN(shape, parse_graphic_frame(reader, context));
            break;
        }
    }
    if (shape)
        shapes.push_back(std::move(*shape));
    return {};
}

struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// The group's a:off and a:chOff; the extents are not read because shapes
// are moved, never scaled.
core::Result<void> parse_group_properties(PptxPartReader& reader, Point& offset, Point& child_offset) {
    const std::uint32_t entry = reader.depth;
    while (true) {
        ZARN_TRY_ASSIGN(auto start, next_start_tag(reader, entry, "reading group shape properties"));
        if (!start)
            return {};
        Point* target = is_a_element(*start, "off") ? &offset : is_a_element(*start, "chOff") ? &child_offset : nullptr;
        if (!target)
            continue;
        target->x = attr_i64(start->attributes, "x");
        target->y = attr_i64(start->attributes, "y");
        ZARN_TRY(pptx_skip_element(reader));
    }
}

core::Result<void> parse_alternate_content(PptxPartReader& reader, PptxSlideContext& context,
                                           std::vector<PptxShape>& shapes, std::uint32_t group_depth);

// Appends the group's shapes, nested ones included, then moves all of them
// by the group's offset. Inner groups have moved theirs already, so offsets
// compose from the inside out. Values from the file may sit anywhere in the
// 64-bit range: every step is held at the limits instead of wrapping.
core::Result<void> parse_group(PptxPartReader& reader, PptxSlideContext& context, std::vector<PptxShape>& shapes,
                               std::uint32_t group_depth) {
    const std::uint32_t entry = reader.depth;
    const std::size_t first = shapes.size();
    Point offset;
    Point child_offset;
    while (true) {
        ZARN_TRY_ASSIGN(auto start, next_start_tag(reader, entry, "reading group shape"));
        if (!start)
            break;
        if (const ShapeElement kind = shape_element(*start); kind != ShapeElement::Other) {
            ZARN_TRY(parse_shape_element(kind, reader, context, shapes));
        } else if (start->name == "grpSpPr") {
            ZARN_TRY(parse_group_properties(reader, offset, child_offset));
        } else if (is_p_element(*start, "grpSp")) {
            if (group_depth >= limits::max_group_depth) {
                if (context.sink)
                    context.sink->warning(
                        pptx_warning("PptxShapeDepthLimit", "nested group shape depth exceeded limit"));
                ZARN_TRY(pptx_skip_element(reader));
            } else {
                ZARN_TRY(parse_group(reader, context, shapes, group_depth + 1));
            }
        } else if (is_p_element(*start, "cxnSp")) {
            ZARN_TRY(pptx_skip_element(reader));
        } else if (is_alternate_content(*start)) {
            ZARN_TRY(parse_alternate_content(reader, context, shapes, group_depth));
        }
    }
    const std::int64_t dx = core::saturating_sub_i64(offset.x, child_offset.x);
    const std::int64_t dy = core::saturating_sub_i64(offset.y, child_offset.y);
    for (std::size_t i = first; i < shapes.size(); ++i) {
        shapes[i].x = core::saturating_add_i64(shapes[i].x, dx);
        shapes[i].y = core::saturating_add_i64(shapes[i].y, dy);
    }
    return {};
}

// Takes the shapes of the Fallback branch only: a Choice needs features
// this reader lacks, and a Fallback holds the same content in plain form.
core::Result<void> parse_alternate_content(PptxPartReader& reader, PptxSlideContext& context,
                                           std::vector<PptxShape>& shapes, std::uint32_t group_depth) {
    const std::uint32_t entry = reader.depth;
    bool in_fallback = false;
    while (true) {
        auto event = pptx_next_event(reader);
        if (!event.ok())
            return core::Failure{pptx_xml_error(std::move(event).error(), "reading AlternateContent")};
        const auto& value = event.value().value;
        if (std::holds_alternative<XmlEof>(value))
            return {};
        if (const auto* end = std::get_if<XmlEndElement>(&value)) {
            if (reader.depth < entry)
                return {};
            if (end->name == "Fallback")
                in_fallback = false;
            continue;
        }
        const auto* start = std::get_if<XmlStartElement>(&value);
        if (!start)
            continue;
        if (start->name == "Choice") {
            ZARN_TRY(pptx_skip_element(reader));
        } else if (start->name == "Fallback") {
            in_fallback = true;
        } else if (!in_fallback) {
            continue;
        } else if (const ShapeElement kind = shape_element(*start); kind != ShapeElement::Other) {
            ZARN_TRY(parse_shape_element(kind, reader, context, shapes));
        } else if (is_p_element(*start, "grpSp")) {
            ZARN_TRY(parse_group(reader, context, shapes, group_depth + 1));
        }
    }
}

// Reads up to the p:spTree start tag; false when the input ends first.
core::Result<bool> find_shape_tree(PptxPartReader& reader) {
    while (true) {
        auto event = pptx_next_event(reader);
        if (!event.ok())
            return core::Failure{pptx_xml_error(std::move(event).error(), "scanning for shape tree")};
        const auto& value = event.value().value;
        if (std::holds_alternative<XmlEof>(value))
            return false;
        if (const auto* start = std::get_if<XmlStartElement>(&value); start && is_p_element(*start, "spTree"))
            return true;
    }
}

core::Result<void> parse_shape_tree(PptxPartReader& reader, PptxSlideContext& context,
                                    std::vector<PptxShape>& shapes) {
    const std::uint32_t entry = reader.depth;
    while (true) {
        ZARN_TRY_ASSIGN(auto start, next_start_tag(reader, entry, "reading shape tree"));
        if (!start)
            return {};
        if (const ShapeElement kind = shape_element(*start); kind != ShapeElement::Other) {
            ZARN_TRY(parse_shape_element(kind, reader, context, shapes));
        } else if (is_p_element(*start, "grpSp")) {
            ZARN_TRY(parse_group(reader, context, shapes, 1));
        } else if (is_p_element(*start, "cxnSp")) {
            ZARN_TRY(pptx_skip_element(reader));
        } else if (is_alternate_content(*start)) {
            ZARN_TRY(parse_alternate_content(reader, context, shapes, 0));
        }
    }
}

}  // namespace

core::Result<std::vector<PptxShape>> parse_slide_xml(std::span<const std::uint8_t> bytes, PptxSlideContext& context) {
    auto xml = containers::xml_reader_new(bytes);
    if (!xml.ok())
        return core::Failure{pptx_xml_error(std::move(xml).error(), "parsing slide XML")};
    PptxPartReader reader{&xml.value(), 0};
    std::vector<PptxShape> shapes;
    ZARN_TRY_ASSIGN(const bool found, find_shape_tree(reader));
    if (!found)
        return shapes;
    // The tree's walk counts from its own start tag.
    reader.depth = 1;
    ZARN_TRY(parse_shape_tree(reader, context, shapes));

    // The cap counts the whole tree, so the kept shapes are the first in
    // document order, whatever their positions.
    if (shapes.size() > limits::max_slide_shapes) {
        if (context.sink) {
            core::Warning warning = pptx_limit_warning(core::format(
                "slide {} has {} shapes, capping at {}", context.slide_index, shapes.size(), limits::max_slide_shapes));
            context.sink->warning(core::set_warning_location(std::move(warning), {context.slide_index}));
        }
        shapes.erase(shapes.begin() + std::ptrdiff_t(limits::max_slide_shapes), shapes.end());
    }
    std::stable_sort(shapes.begin(), shapes.end(), [](const PptxShape& a, const PptxShape& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    return shapes;
}

}  // namespace zarn::pptx
