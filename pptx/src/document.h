// PptxDocument: an opened presentation, its slides in presentation order
// with their shapes, speaker notes and picture bytes, and the metadata.
#pragma once

#include "containers/src/opc/relationship.h"
#include "core/src/diagnostics.h"
#include "core/src/document/metadata.h"
#include "core/src/result.h"
#include "pptx/src/shape_tree.h"
#include "pptx/src/slide_context.h"
#include "pptx/src/shared_list.h"
#include "pptx/src/text_body.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn::pptx {

struct PptxImage {
    std::vector<std::uint8_t> data;
    std::optional<std::string> description;
    std::size_t shape = 0;  // the position of its picture among the slide's shapes
    bool operator==(const PptxImage&) const = default;
};

// What one slide part gives. Copies share the lists, so slide entries that
// name the same part cost one reading of it.
struct PptxSlide {
    SharedList<PptxShape> shapes;  // sorted by (y, x)
    SharedList<PptxParagraph> notes;
    SharedList<PptxImage> images;  // at most limits::max_slide_images
    bool operator==(const PptxSlide&) const = default;
};

// The slide size of presentation.xml in points.
struct PptxSlideSize {
    double width = 0;
    double height = 0;
    bool operator==(const PptxSlideSize&) const = default;
};

struct PptxDocument {
    std::vector<PptxSlide> slides;  // at most limits::max_slides
    // The pictures of "ppt/media/" that no slide shows (a master's, a
    // layout's, a background's), at most limits::max_slide_images.
    std::vector<std::vector<std::uint8_t>> other_pictures = {};
    core::DocumentMetadata metadata;  // page_count is the slide count
    std::optional<PptxSlideSize> slide_size;  // absent unless both extents are positive
};

// Opens a presentation from the whole file; warnings go to `sink`.
core::Result<PptxDocument> open_pptx(std::span<const std::uint8_t> bytes, std::shared_ptr<core::DiagnosticsSink> sink);

// The paragraphs of the body placeholders of one notes-slide part.
core::Result<std::vector<PptxParagraph>> pptx_parse_notes(std::span<const std::uint8_t> bytes,
                                                          PptxSlideContext& context);

// The colour scheme of a theme part: slot name to colour, the first colour of
// a slot that parses winning; what was found before an XML fault is kept.
PptxThemeColors pptx_theme_colors(std::span<const std::uint8_t> bytes);

// Relationships by Id (a later one with the same Id wins); the maps view `relationships`.
std::unordered_map<std::string_view, const containers::Relationship*> pptx_rels_by_id(
    std::span<const containers::Relationship> relationships);
// The same, of the image type only.
std::unordered_map<std::string_view, const containers::Relationship*> pptx_image_rel(
    std::span<const containers::Relationship> relationships);

}  // namespace zarn::pptx
