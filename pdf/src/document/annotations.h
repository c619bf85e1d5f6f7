// The annotations of one page as plain records: kind, rectangle, markup
// geometry, colour, border width, flags, contents and the normal appearance
// stream's data, resources, box and matrix. Reading them runs no content;
// the appearance is run later, placed on the rectangle, by
// annotation_appearance_content.
#pragma once

#include "core/src/geometry.h"
#include "pdf/src/document/page.h"
#include "pdf/src/object/object.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {

// From /Subtype, compared byte for byte. Other stands for every subtype
// without a code of its own (Text, Line, Square, Widget, ...).
enum class AnnotationKind : std::uint8_t {
    Highlight = 0,
    Underline = 1,
    StrikeOut = 2,
    Squiggly = 3,
    Stamp = 4,
    Watermark = 5,
    Link = 6,
    FreeText = 7,
    Ink = 8,
    Other = 9,
};

struct AnnotationColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const AnnotationColor&) const = default;
};

// Flag bits of /F that keep an annotation off the page.
inline constexpr std::uint32_t annotation_hidden_flag = 2;
inline constexpr std::uint32_t annotation_no_view_flag = 32;

// At most this many elements of /Annots are looked at per page.
inline constexpr std::size_t annotation_limit = 500;

struct PdfAnnotation {
    AnnotationKind kind = AnnotationKind::Other;
    PageRect rect;                     // corners ordered
    std::vector<double> quad_points;   // flat, numbers only
    std::vector<std::vector<core::Point>> ink_list;
    double border_width = 1;
    std::optional<AnnotationColor> color;
    std::uint32_t flags = 0;
    std::optional<std::string> contents;
    // The normal appearance; the four fields are read independently, so a
    // stream whose data fails to decode keeps its resources, box and matrix.
    std::optional<std::string> appearance_content;
    std::optional<PdfDictionary> appearance_resources;
    std::optional<std::array<double, 4>> appearance_bbox;    // as stored
    std::optional<std::array<double, 6>> appearance_matrix;
};

// The page's annotations in /Annots order. Popup, Movie, Sound, Screen,
// TrapNet and PrinterMark give no record; neither does an element without a
// Name /Subtype or a usable /Rect. Warns (InvalidState, the page's index)
// "annotations: annotation limit (500) reached, skipping remaining",
// "annotations: failed to resolve annotation {n} {g} R: {error}" and
// "annotations: failed to decode appearance stream {n} {g} R: {error}".
// The records of a page hold at most 64 MiB of appearance data and markup
// geometry: past that, one warning "annotations: data limit (67108864
// bytes) reached, dropping remaining appearances and markup geometry", and
// later records have no appearance data, quad points or ink.
// Never fails.
std::vector<PdfAnnotation> page_annotations(PdfPage& page);

}  // namespace zarn::pdf
