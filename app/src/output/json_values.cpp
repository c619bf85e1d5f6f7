/*
 * Writes small value records as JSON and maps alignments and image formats to fixed lowercase
 * names. A record writer emits one complete value at the writer's current position, so inside an
 * object the caller writes the key first; the box member writer is the exception and writes its
 * own. Records that come in several kinds begin with a member naming the kind, and that decides
 * which members follow.
 */
#include "app/src/output/json_values.h"

#include <array>

namespace zarn::app {

using namespace std::string_view_literals;

namespace {

// Names and values are paired by index, so this order must match the one in box_values. Changing
// only one of them would put a coordinate under the wrong name with no error.
constexpr std::array<JsonKey, 4> box_names{"x_min", "y_min", "x_max", "y_max"};

std::array<double, 4> box_values(const core::BoundingBox& box) { return {box.x_min, box.y_min, box.x_max, box.y_max}; }

}  // namespace

// The array from box_values is a temporary that lives until the call ends, which is enough because
// number_object has passed the numbers on by then.
void write_bounding_box_json(JsonWriter& json, const core::BoundingBox& box) {
    json.number_object(box_names, box_values(box));
}

// Call this without a key() before it. In compact style the key and the box can go out in a single
// write; otherwise number_object writes them one after the other, with the same meaning.
void write_bounding_box_member_json(JsonWriter& json, std::uint64_t key, const core::BoundingBox& box) {
    json.number_object(key, box_names, box_values(box));
}

void write_color_json(JsonWriter& json, const core::Color& color) {
    json.begin_object();
    json.key("r");
    json.uint(color.r);
    json.key("g");
    json.uint(color.g);
    json.key("b");
    json.uint(color.b);
    json.end_object();
}

// "detail" appears only for EmbeddedCorrupt. For other reasons it is left out rather than written
// as null, so a consumer has to look at "kind" first.
void write_fallback_reason_json(JsonWriter& json, const core::FallbackReason& reason) {
    json.begin_object();
    json.key("kind");
    json.string(core::fallback_reason_name(reason));
    if (const auto* corrupt = std::get_if<core::EmbeddedCorrupt>(&reason.value)) {
        json.key("detail");
        json.string(corrupt->detail);
    }
    json.end_object();
}

// "status" comes first in each branch and tells which members follow: none for Exact, "resolved"
// for Substituted, "generic_family" for SyntheticFallback, the last two also with "requested" and
// "reason". A new alternative in the variant needs its own lambda here, or the visit does not
// compile.
void write_font_resolution_json(JsonWriter& json, const core::FontResolution& resolution) {
    json.begin_object();
    std::visit(core::Overloaded{
                   [&](const core::ExactFont&) {
                       json.key("status");
                       json.string("Exact");
                   },
                   [&](const core::SubstitutedFont& substituted) {
                       json.key("status");
                       json.string("Substituted");
                       json.key("requested");
                       json.string(substituted.requested);
                       json.key("resolved");
                       json.string(substituted.resolved);
                       // The reason is a nested object, written as the value of this key, so
                       // nothing may be written between the two calls.
                       json.key("reason");
                       write_fallback_reason_json(json, substituted.reason);
                   },
                   [&](const core::SyntheticFallbackFont& fallback) {
                       json.key("status");
                       json.string("SyntheticFallback");
                       json.key("requested");
                       json.string(fallback.requested);
                       json.key("generic_family");
                       json.string(fallback.generic_family);
                       json.key("reason");
                       write_fallback_reason_json(json, fallback.reason);
                   },
               },
               resolution.value);
    json.end_object();
}

// The views point at string literals and stay valid for the whole run. There is no default case,
// which lets compilers warn when an enumerator has no case; without one it would be written as
// "left".
std::string_view alignment_json_text(core::Alignment alignment) {
    switch (alignment) {
    case core::Alignment::Left: return "left"sv;
    case core::Alignment::Center: return "center"sv;
    case core::Alignment::Right: return "right"sv;
    case core::Alignment::Justify: return "justify"sv;
    }
    return "left"sv;  // unreachable: every enumerator is listed
}

// Works like alignment_json_text, with "raw" as the text for a value that matches no case. These
// names are part of the output, so renaming one changes what consumers read.
std::string_view image_format_json_text(core::ImageFormat format) {
    switch (format) {
    case core::ImageFormat::Jpeg: return "jpeg"sv;
    case core::ImageFormat::Jpeg2000: return "jpeg2000"sv;
    case core::ImageFormat::Png: return "png"sv;
    case core::ImageFormat::Tiff: return "tiff"sv;
    case core::ImageFormat::Jbig2: return "jbig2"sv;
    case core::ImageFormat::Ccitt: return "ccitt"sv;
    case core::ImageFormat::Gif: return "gif"sv;
    case core::ImageFormat::Bmp: return "bmp"sv;
    case core::ImageFormat::Emf: return "emf"sv;
    case core::ImageFormat::Wmf: return "wmf"sv;
    case core::ImageFormat::Raw: return "raw"sv;
    }
    return "raw"sv;  // unreachable: every enumerator is listed
}

}  // namespace zarn::app
