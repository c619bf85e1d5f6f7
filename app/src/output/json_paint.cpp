/*
 * Writes the painted content of pages as JSON: shapes, paths, shadings, tiling patterns and image
 * placements, with the clips and masks they carry. The large record writers call the smaller ones
 * for points, colours, matrices and bytes, and each leaves exactly one value at the JsonWriter's
 * position, so it must follow a key or stand in an open array. Variants are told apart by a tag,
 * mostly the single key of a wrapping object. Long byte arrays in compact style leave the token
 * path and go straight to the underlying output. Coordinates and matrices are written as stored;
 * no transform is applied here.
 */
#include "app/src/output/json_paint.h"

#include "app/src/output/json_values.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <variant>

namespace zarn::app {

using namespace std::string_view_literals;

namespace {

// A point is a two-element array, [x,y], which keeps long subpaths short. Path segments name their
// coordinates instead.
void write_point_json(JsonWriter& json, const core::Point& point) {
    json.begin_array();
    json.number(point.x);
    json.number(point.y);
    json.end_array();
}

// Null marks a colour that was not set, which differs from black, a colour like any other.
void write_optional_color_json(JsonWriter& json, const std::optional<core::Color>& color) {
    if (color)
        write_color_json(json, *color);
    else
        json.null();
}

// "mask_color" and shading samples are [r, g, b] arrays, not colour objects.
void write_color_triple_json(JsonWriter& json, const core::Color& color) {
    json.begin_array();
    json.uint(color.r);
    json.uint(color.g);
    json.uint(color.b);
    json.end_array();
}

// The samples keep their stored order; two of them come out like [[255,0,0],[0,0,255]], and an
// empty list as [].
void write_samples_json(JsonWriter& json, const std::vector<core::Color>& samples) {
    json.begin_array();
    for (const core::Color& sample : samples)
        write_color_triple_json(json, sample);
    json.end_array();
}

// Writes one to three digits without leading zeros and returns the new end; the caller must
// provide room for three characters. 7 gives "7" and 42 gives "42".
char* append_byte_digits(char* p, std::uint8_t byte) {
    // The middle digit is written even when it is 0: for 205 the steps are 205/100 = 2, 205/10%10
    // = 0 and 205%10 = 5. Testing only for a nonzero tens digit would turn 205 into "25".
    if (byte >= 100) {
        *p++ = static_cast<char>('0' + byte / 100);
        *p++ = static_cast<char>('0' + byte / 10 % 10);
    } else if (byte >= 10) {
        *p++ = static_cast<char>('0' + byte / 10);
    }
    *p++ = static_cast<char>('0' + byte % 10);
    return p;
}

}  // namespace

// Used for fills of paths, polygons and patterns. Clips have their own enum and texts, so the
// nonzero rule reads "NonZeroWinding" here but "NonZero" there.
std::string_view fill_rule_json_text(core::FillRule rule) {
    switch (rule) {
    case core::FillRule::NonZeroWinding: return "NonZeroWinding"sv;
    case core::FillRule::EvenOdd: return "EvenOdd"sv;
    }
    return "NonZeroWinding"sv;  // unreachable: every enumerator is listed
}

// Kept apart from fill_rule_json_text because the texts differ; swapping the two would change the
// output format for clips.
std::string_view clip_fill_rule_json_text(core::ClipFillRule rule) {
    switch (rule) {
    case core::ClipFillRule::NonZero: return "NonZero"sv;
    case core::ClipFillRule::EvenOdd: return "EvenOdd"sv;
    }
    return "NonZero"sv;  // unreachable: every enumerator is listed
}

// The texts repeat the enumerator spelling, but renaming an enumerator leaves the output as it is.
// A new one needs a case here, or it would be written as "Butt".
std::string_view line_cap_json_text(core::LineCap cap) {
    switch (cap) {
    case core::LineCap::Butt: return "Butt"sv;
    case core::LineCap::Round: return "Round"sv;
    case core::LineCap::ProjectingSquare: return "ProjectingSquare"sv;
    }
    return "Butt"sv;  // unreachable: every enumerator is listed
}

// "Round" is also a line cap text; the key in front of it tells the two apart.
std::string_view line_join_json_text(core::LineJoin join) {
    switch (join) {
    case core::LineJoin::Miter: return "Miter"sv;
    case core::LineJoin::Round: return "Round"sv;
    case core::LineJoin::Bevel: return "Bevel"sv;
    }
    return "Miter"sv;  // unreachable: every enumerator is listed
}

std::string_view soft_mask_subtype_json_text(core::SoftMaskSubtype subtype) {
    switch (subtype) {
    case core::SoftMaskSubtype::Luminosity: return "Luminosity"sv;
    case core::SoftMaskSubtype::Alpha: return "Alpha"sv;
    }
    return "Luminosity"sv;  // unreachable: every enumerator is listed
}

// Writes bytes as an array of numbers from 0 to 255. Both styles hold the same values and differ
// only in spacing and in the way they reach the output.
void write_byte_array_json(JsonWriter& json, std::span<const std::uint8_t> bytes) {
    if (json.style() == JsonStyle::Pretty) {
        // One byte per line; the writer owns the indentation.
        json.begin_array();
        for (std::uint8_t byte : bytes)
            json.uint(byte);
        json.end_array();
        return;
    }
    // Has to come before the chunk code, which reads bytes[0] without a further test.
    if (bytes.empty()) {
        json.raw("[]"sv);
        return;
    }
    // Soft masks and tile streams make these the longest arrays of a page, so
    // the compact form formats them in chunks straight into the output rather
    // than one token call per byte. raw() places the separator before "[";
    // the rest of the array is one value to the JsonWriter.
    json.raw("["sv);
    // From here to the closing bracket the text bypasses the JsonWriter, so no token call on
    // `json` may come in between: its separators would land inside the array.
    OutputWriter& out = json.output();
    std::array<char, 4096> chunk;
    // At most offset 4091 passes the test below. From there ",255" ends at offset 4095 and a final
    // "]" takes the last byte, filling the 4096 exactly. A longer element or closing text would
    // need a larger reserve.
    char* const limit = chunk.data() + chunk.size() - 5;  // room for ",255" and "]"
    // The first byte is written before the loop, so that each later one can bring its own comma in
    // front and none is left at the end: 7, 42, 205 gives "7,42,205]" after the bracket already
    // written.
    char* p = append_byte_digits(chunk.data(), bytes[0]);
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        // Flushed between elements, before the comma is added, so the next chunk begins with that
        // comma. The check runs once per byte and makes room for the element and a possible "]"
        // after it.
        if (p > limit) {
            out.write(std::string_view(chunk.data(), static_cast<std::size_t>(p - chunk.data())));
            p = chunk.data();
        }
        *p++ = ',';
        p = append_byte_digits(p, bytes[i]);
    }
    *p++ = ']';
    // The last chunk is never empty: it holds at least one digit and the closing bracket, even if
    // a flush came just before the last element.
    out.write(std::string_view(chunk.data(), static_cast<std::size_t>(p - chunk.data())));
}

// A matrix is a flat array in the order a to f, so the identity is [1.0,0.0,0.0,1.0,0.0,0.0].
// Readers depend on the position, since there are no keys.
void write_transform_json(JsonWriter& json, const core::Transform& transform) {
    json.begin_array();
    json.number(transform.a);
    json.number(transform.b);
    json.number(transform.c);
    json.number(transform.d);
    json.number(transform.e);
    json.number(transform.f);
    json.end_array();
}

// Three levels of arrays: the list, each subpath, each point. One subpath of two points is
// [[[0.0,0.0],[10.0,0.0]]]. An empty subpath stays in place as [], so the indices match the
// document.
void write_subpaths_json(JsonWriter& json, const std::vector<core::Subpath>& subpaths) {
    json.begin_array();
    for (const core::Subpath& subpath : subpaths) {
        json.begin_array();
        for (const core::Point& point : subpath)
            write_point_json(json, point);
        json.end_array();
    }
    json.end_array();
}

void write_clip_path_json(JsonWriter& json, const core::ClipPath& clip) {
    json.begin_object();
    json.key("subpaths");
    write_subpaths_json(json, clip.subpaths);
    json.key("fill_rule");
    json.string(clip_fill_rule_json_text(clip.fill_rule));
    json.end_object();
}

// The mask bytes form one flat array, and width and height are written beside it so that a reader
// can give it its shape. For large masks nearly all of the output comes from
// write_byte_array_json.
void write_soft_mask_json(JsonWriter& json, const core::SoftMask& mask) {
    json.begin_object();
    json.key("subtype");
    json.string(soft_mask_subtype_json_text(mask.subtype));
    json.key("mask");
    write_byte_array_json(json, mask.mask);
    json.key("width");
    json.uint(mask.width);
    json.key("height");
    json.uint(mask.height);
    json.key("bbox");
    write_bounding_box_json(json, mask.bbox);
    json.key("backdrop_alpha");
    json.uint(mask.backdrop_alpha);
    json.end_object();
}

// The order of the clips is kept; without clips the array is [] and not null.
void write_clip_paths_json(JsonWriter& json, const std::vector<core::ClipPath>& clips) {
    json.begin_array();
    for (const core::ClipPath& clip : clips)
        write_clip_path_json(json, clip);
    json.end_array();
}

void write_soft_masks_json(JsonWriter& json, const std::vector<core::SoftMask>& masks) {
    json.begin_array();
    for (const core::SoftMask& mask : masks)
        write_soft_mask_json(json, mask);
    json.end_array();
}

// The variant's name is the one key of the object, as in {"Rect":{"x":1.0,...}}, so a reader
// learns the type before the fields.
void write_path_shape_json(JsonWriter& json, const core::PathShape& shape) {
    json.begin_object();
    // The outer object is opened before the visit and closed after it, so each branch must write
    // exactly one key and one value. A new alternative needs its own branch here.
    std::visit(core::Overloaded{
                   [&](const core::LineShape& line) {
                       json.key("Line");
                       json.begin_object();
                       json.key("x1");
                       json.number(line.x1);
                       json.key("y1");
                       json.number(line.y1);
                       json.key("x2");
                       json.number(line.x2);
                       json.key("y2");
                       json.number(line.y2);
                       json.end_object();
                   },
                   [&](const core::RectShape& rect) {
                       json.key("Rect");
                       json.begin_object();
                       json.key("x");
                       json.number(rect.x);
                       json.key("y");
                       json.number(rect.y);
                       json.key("width");
                       json.number(rect.width);
                       json.key("height");
                       json.number(rect.height);
                       json.end_object();
                   },
                   [&](const core::PolygonShape& polygon) {
                       // Carries its own fill rule, taken from core::FillRule, whereas a line or a
                       // rectangle has none to write.
                       json.key("Polygon");
                       json.begin_object();
                       json.key("subpaths");
                       write_subpaths_json(json, polygon.subpaths);
                       json.key("fill_rule");
                       json.string(fill_rule_json_text(polygon.fill_rule));
                       json.end_object();
                   },
               },
               shape.value);
    json.end_object();
}

// The shape's variant is nested under "kind", so its tag cannot collide with the record's own
// keys.
void write_positioned_shape_json(JsonWriter& json, const core::PositionedShape& shape) {
    json.begin_object();
    json.key("page_index");
    json.uint(shape.page_index);
    json.key("kind");
    write_path_shape_json(json, shape.kind);
    // The flags and the colours are written independently of each other: a colour may be null
    // whatever the flag says, and a colour that is set is written even when its flag is false.
    json.key("stroked");
    json.boolean(shape.stroked);
    json.key("filled");
    json.boolean(shape.filled);
    json.key("line_width");
    json.number(shape.line_width);
    json.key("stroke_color");
    write_optional_color_json(json, shape.stroke_color);
    json.key("fill_color");
    write_optional_color_json(json, shape.fill_color);
    json.key("z_index");
    json.uint(shape.z_index);
    json.key("fill_alpha");
    json.uint(shape.fill_alpha);
    json.key("stroke_alpha");
    json.uint(shape.stroke_alpha);
    // Clips and soft masks are written out in full with each shape and not referred to by index,
    // so shapes under the same mask repeat its bytes.
    json.key("active_clips");
    write_clip_paths_json(json, shape.active_clips);
    json.key("active_soft_masks");
    write_soft_masks_json(json, shape.active_soft_masks);
    json.end_object();
}

// Three of the four kinds are tagged objects, such as {"MoveTo":{"x":1.0,"y":2.0}}; the fourth is
// a plain string.
void write_path_segment_json(JsonWriter& json, const core::PathSegment& segment) {
    // MoveTo and LineTo share their fields; only the tag differs.
    auto write_tagged_point = [&](std::string_view tag, double x, double y) {
        json.begin_object();
        json.key(tag);
        json.begin_object();
        json.key("x");
        json.number(x);
        json.key("y");
        json.number(y);
        json.end_object();
        json.end_object();
    };
    // No object is opened around the visit, unlike in write_path_shape_json, because ClosePath has
    // no fields and is written as the bare string "ClosePath". Each of the other branches
    // therefore opens and closes both of its objects itself.
    std::visit(core::Overloaded{
                   [&](const core::MoveTo& move) { write_tagged_point("MoveTo"sv, move.x, move.y); },
                   [&](const core::LineTo& line) { write_tagged_point("LineTo"sv, line.x, line.y); },
                   [&](const core::CurveTo& curve) {
                       json.begin_object();
                       json.key("CurveTo");
                       json.begin_object();
                       // The six numbers are flat members of one object, not nested points, so the
                       // key names alone tell them apart.
                       json.key("c1x");
                       json.number(curve.c1x);
                       json.key("c1y");
                       json.number(curve.c1y);
                       json.key("c2x");
                       json.number(curve.c2x);
                       json.key("c2y");
                       json.number(curve.c2y);
                       json.key("ex");
                       json.number(curve.ex);
                       json.key("ey");
                       json.number(curve.ey);
                       json.end_object();
                       json.end_object();
                   },
                   [&](const core::ClosePath&) { json.string("ClosePath"sv); },
               },
               segment.value);
}

// The caller decides whether there is a stroke at all; within the style nothing is optional, so
// the colour goes out without a null case.
void write_stroke_style_json(JsonWriter& json, const core::StrokeStyle& stroke) {
    // The lengths are 32-bit on purpose: number(float) keeps their own
    // shortest digits (0.1f is 0.1, not its widened 64-bit expansion).
    json.begin_object();
    json.key("line_width");
    json.number(stroke.line_width);
    json.key("line_cap");
    json.string(line_cap_json_text(stroke.line_cap));
    json.key("line_join");
    json.string(line_join_json_text(stroke.line_join));
    json.key("miter_limit");
    json.number(stroke.miter_limit);
    json.key("dash_pattern");
    json.begin_array();
    // The loop variable must stay a float. Declared as double it would pick the other overload,
    // and a length of 0.1f would come out as 0.10000000149011612.
    for (float length : stroke.dash_pattern)
        json.number(length);
    json.end_array();
    json.key("dash_phase");
    json.number(stroke.dash_phase);
    json.key("color");
    write_color_json(json, stroke.color);
    json.key("alpha");
    json.uint(stroke.alpha);
    json.end_object();
}

// "fill" and "stroke" say by null that the path is not painted that way. The segments are written
// untransformed, with the matrix beside them under "ctm", so a reader has to combine the two.
void write_paint_path_json(JsonWriter& json, const core::PaintPath& path) {
    json.begin_object();
    json.key("page_index");
    json.uint(path.page_index);
    json.key("segments");
    json.begin_array();
    for (const core::PathSegment& segment : path.segments)
        write_path_segment_json(json, segment);
    json.end_array();
    json.key("fill");
    // The value is the fill rule itself and not a flag. "fill_color" and "fill_alpha" follow in
    // either case, so their presence does not mean that the path is filled.
    if (path.fill)
        json.string(fill_rule_json_text(*path.fill));
    else
        json.null();
    json.key("fill_color");
    write_optional_color_json(json, path.fill_color);
    json.key("fill_alpha");
    json.uint(path.fill_alpha);
    json.key("stroke");
    // Null replaces the whole style object, so a reader must test for it before it looks for
    // "line_width" or "color".
    if (path.stroke)
        write_stroke_style_json(json, *path.stroke);
    else
        json.null();
    json.key("ctm");
    write_transform_json(json, path.ctm);
    json.key("z_index");
    json.uint(path.z_index);
    json.end_object();
}

// Tagged like the path shapes: the variant's name is the single key, and the visit fills an object
// that is opened before it and closed after it.
void write_shading_kind_json(JsonWriter& json, const core::ShadingKind& kind) {
    json.begin_object();
    std::visit(core::Overloaded{
                   [&](const core::AxialShading& axial) {
                       json.key("Axial");
                       json.begin_object();
                       json.key("p0x");
                       json.number(axial.p0x);
                       json.key("p0y");
                       json.number(axial.p0y);
                       json.key("p1x");
                       json.number(axial.p1x);
                       json.key("p1y");
                       json.number(axial.p1y);
                       json.key("samples");
                       // The colours come as a list of ready samples; the positions of the samples
                       // are not written.
                       write_samples_json(json, axial.samples);
                       json.key("extend_start");
                       json.boolean(axial.extend_start);
                       json.key("extend_end");
                       json.boolean(axial.extend_end);
                       json.end_object();
                   },
                   [&](const core::RadialShading& radial) {
                       json.key("Radial");
                       json.begin_object();
                       json.key("c0x");
                       json.number(radial.c0x);
                       json.key("c0y");
                       json.number(radial.c0y);
                       json.key("r0");
                       json.number(radial.r0);
                       json.key("c1x");
                       json.number(radial.c1x);
                       json.key("c1y");
                       json.number(radial.c1y);
                       json.key("r1");
                       json.number(radial.r1);
                       json.key("samples");
                       write_samples_json(json, radial.samples);
                       json.key("extend_start");
                       json.boolean(radial.extend_start);
                       json.key("extend_end");
                       json.boolean(radial.extend_end);
                       json.end_object();
                   },
                   [&](const core::UnsupportedShading& unsupported) {
                       // Keeps only the type number, so such a shading still shows up in the
                       // output, as in {"Unsupported":{"shading_type":4}}, instead of vanishing
                       // without a trace.
                       json.key("Unsupported");
                       json.begin_object();
                       json.key("shading_type");
                       json.uint(unsupported.shading_type);
                       json.end_object();
                   },
               },
               kind.value);
    json.end_object();
}

// Matrix, alpha and z_index stand beside "kind", so they are written for an unsupported shading as
// well.
void write_paint_shading_json(JsonWriter& json, const core::PaintShading& shading) {
    json.begin_object();
    json.key("page_index");
    json.uint(shading.page_index);
    json.key("kind");
    write_shading_kind_json(json, shading.kind);
    json.key("ctm");
    write_transform_json(json, shading.ctm);
    json.key("alpha");
    json.uint(shading.alpha);
    json.key("z_index");
    json.uint(shading.z_index);
    json.end_object();
}

// Records the pattern cell as its raw stream along with the area to be filled, so the tiles
// themselves are not expanded here.
void write_paint_pattern_json(JsonWriter& json, const core::PaintPattern& pattern) {
    json.begin_object();
    json.key("page_index");
    json.uint(pattern.page_index);
    json.key("resource_name");
    json.string(pattern.resource_name);
    json.key("bbox");
    // A plain array of the stored edges in their own order, not the form write_bounding_box_json
    // gives to the other boxes.
    json.begin_array();
    for (double edge : pattern.bbox)
        json.number(edge);
    json.end_array();
    json.key("xstep");
    json.number(pattern.xstep);
    json.key("ystep");
    json.number(pattern.ystep);
    // The pattern's own matrix and the one in force at painting ("ctm_at_paint") stay separate
    // members; they are not multiplied here.
    json.key("matrix");
    write_transform_json(json, pattern.matrix);
    json.key("content_stream");
    // Written as numbers and not as a string, since a stream may hold bytes that are not valid
    // text. Each byte costs up to four characters with its comma.
    write_byte_array_json(json, pattern.content_stream);
    json.key("ctm_at_paint");
    write_transform_json(json, pattern.ctm_at_paint);
    json.key("alpha");
    json.uint(pattern.alpha);
    json.key("z_index");
    json.uint(pattern.z_index);
    json.key("fill_subpaths");
    write_subpaths_json(json, pattern.fill_subpaths);
    json.key("fill_rule");
    json.string(fill_rule_json_text(pattern.fill_rule));
    json.key("fallback_color");
    // Null when no fallback was set, so a reader cannot count on having a colour to use in place
    // of the tiles.
    write_optional_color_json(json, pattern.fallback_color);
    json.end_object();
}

// The image is referred to by "asset_index", so several placements can share one asset without
// repeating it. The soft mask, in contrast, is written in full with its placement.
void write_image_placement_json(JsonWriter& json, const core::ImagePlacement& placement) {
    json.begin_object();
    json.key("page_index");
    json.uint(placement.page_index);
    json.key("bbox");
    write_bounding_box_json(json, placement.bbox);
    json.key("asset_index");
    json.uint(placement.asset_index);
    json.key("width");
    json.uint(placement.width);
    json.key("height");
    json.uint(placement.height);
    json.key("color_space");
    if (placement.color_space)
        json.string(*placement.color_space);
    else
        json.null();
    json.key("z_index");
    json.uint(placement.z_index);
    json.key("is_mask");
    json.boolean(placement.is_mask);
    json.key("mask_color");
    // Written whether or not "is_mask" is true, so a reader has to check that flag before it gives
    // the colour a meaning.
    write_color_triple_json(json, placement.mask_color);
    json.key("soft_mask");
    // Null means that there is no soft mask; a mask that is present but has no bytes gives []. The
    // two size members that follow are written in both cases.
    if (placement.soft_mask)
        write_byte_array_json(json, *placement.soft_mask);
    else
        json.null();
    json.key("soft_mask_width");
    json.uint(placement.soft_mask_width);
    json.key("soft_mask_height");
    json.uint(placement.soft_mask_height);
    json.key("ctm");
    write_transform_json(json, placement.ctm);
    json.end_object();
}

}  // namespace zarn::app
