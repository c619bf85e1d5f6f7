// `zarn images`: lists the image assets of a fully extracted document (filter,
// size, bits per component, stored bytes) as JSON or as a text table, and with
// `--extract DIR` writes each asset's stored bytes to "DIR/image-{i}.{ext}".
#pragma once

#include "app/src/driver/report_commands.h"
#include "core/src/document/document.h"
#include "core/src/open_options.h"
#include "core/src/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

// One row of the listing; `extracted_path` only when the file was written.
struct ImageEntry {
    std::uint64_t index = 0;  // counting from 1
    std::string filter;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bits_per_component = 0;
    std::uint64_t bytes = 0;
    std::optional<std::string> extracted_path;
};

struct ImageListing {
    std::string file;  // the path as typed, as valid UTF-8
    std::uint64_t pages = 0;
    std::vector<ImageEntry> images;
};

// The options `zarn images` opens a document with: the images kept, every
// part the listing does not read (presentation layer, text, tables, links,
// interactions) left unbuilt.
core::OpenOptions image_report_options();

// "jpeg", "jpeg2000", ..., "raw": the name of the format in reports.
std::string_view image_filter_name(core::ImageFormat format);
// "jpg", "j2k", ...: the extension an extracted file gets.
std::string_view image_file_extension(core::ImageFormat format);

// The listing of the document's assets, in the order the reader recorded
// them. With `extract_dir` (which must exist) every asset is written there
// first; a file that cannot be written is reported on standard error as
// "zarn images: image {i}: writing '{path}': {reason}" and its entry has no
// extracted_path.
ImageListing list_images(const std::string& file, const core::Document& document,
                         const std::optional<std::string>& extract_dir);

// The pretty JSON object, without a final line feed.
std::string image_listing_json(const ImageListing& listing);
// "File: ..." and the table, or "(no images)".
std::string image_listing_text(const ImageListing& listing);

}  // namespace zarn::app
