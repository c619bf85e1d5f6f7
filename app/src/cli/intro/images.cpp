/*
 * Turns a document's image assets into a listing, optionally saving their stored bytes, and
 * renders that listing as JSON or as a table. Control runs from images_command through run_images,
 * which opens the document and prepares the directory, to list_images, which builds the entries
 * and writes the files as it goes. The two renderers then work from the finished ImageListing
 * alone, so they need neither the document nor the disk. Extraction is therefore over before the
 * report is put out, and an image that could not be written does not stop the command.
 */
#include "app/src/cli/intro/images.h"

#include "app/src/cli/intro/report_output.h"

#include "app/src/driver/console.h"
#include "app/src/driver/image_files.h"
#include "app/src/driver/output_file.h"
#include "app/src/format/extract.h"
#include "app/src/output/json_writer.h"
#include "core/src/format.h"
#include "core/src/unicode.h"

#include <filesystem>
#include <system_error>

namespace zarn::app {

namespace {

// Both views point at string literals, so a FormatNames and the views taken from it stay valid for
// the whole run.
struct FormatNames {
    std::string_view filter;
    std::string_view extension;
};

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new format that still lacks its pair of names.
FormatNames names_of(core::ImageFormat format) {
    switch (format) {
        case core::ImageFormat::Jpeg: return {"jpeg", "jpg"};
        case core::ImageFormat::Jpeg2000: return {"jpeg2000", "j2k"};
        case core::ImageFormat::Png: return {"png", "png"};
        case core::ImageFormat::Tiff: return {"tiff", "tiff"};
        case core::ImageFormat::Jbig2: return {"jbig2", "jbig2"};
        case core::ImageFormat::Ccitt: return {"ccitt", "ccitt"};
        case core::ImageFormat::Gif: return {"gif", "gif"};
        case core::ImageFormat::Bmp: return {"bmp", "bmp"};
        case core::ImageFormat::Emf: return {"emf", "emf"};
        case core::ImageFormat::Wmf: return {"wmf", "wmf"};
        case core::ImageFormat::Raw: return {"raw", "raw"};
    }
    return {"raw", "raw"};  // a code outside the enumeration: the bytes are all we know
}

// The key "extracted_path" is left out, not written as null, when the entry has no path. A reader
// of the JSON has to test for its presence.
void write_entry(JsonWriter& json, const ImageEntry& entry) {
    json.begin_object();
    json.key("index");
    json.uint(entry.index);
    json.key("filter");
    json.string(entry.filter);
    json.key("width");
    json.uint(entry.width);
    json.key("height");
    json.uint(entry.height);
    json.key("bits_per_component");
    json.uint(entry.bits_per_component);
    json.key("bytes");
    json.uint(entry.bytes);
    if (entry.extracted_path) {
        json.key("extracted_path");
        json.string(*entry.extracted_path);
    }
    json.end_object();
}

// The header and the rows both go through here, so a width changed here moves them together. With
// values that fit, the columns and their two-space gaps take 51 characters before the last one,
// which is not padded because a path can have any length.
std::string table_line(std::string_view index, std::string_view filter, std::string_view width,
                       std::string_view height, std::string_view bits, std::string_view bytes,
                       std::string_view extracted) {
    return core::format("{}  {}  {}  {}  {}  {}  {}\n", pad_left(index, 4), pad_right(filter, 10), pad_left(width, 6),
                        pad_left(height, 6), pad_left(bits, 3), pad_left(bytes, 10), extracted);
}

// Opens the document before touching the disk, so a wrong path or password leaves no new directory
// behind.
core::Result<ImageListing> run_images(const std::string& file, const std::optional<std::string>& password,
                                      const std::optional<std::string>& extract_dir) {
    core::OpenOptions options = image_report_options();
    options.password = password;
    auto document = open_report_document(file, std::move(options));
    if (!document.ok())
        return std::move(document).error();
    // A directory that already exists is no error for create_directories, and missing parents are
    // made too. This must come before list_images, which expects the directory to be there.
    if (extract_dir) {
        std::error_code error;
        std::filesystem::create_directories(*extract_dir, error);
        if (error)
            return core::Error(core::format("creating extract dir '{}': {}", *extract_dir, error.message()),
                               core::path_open_kind(error));
    }
    return list_images(file, document.value(), extract_dir);
}

}  // namespace

// The password is not set here, so the caller has to add it before opening.
core::OpenOptions image_report_options() {
    core::OpenOptions options = core::default_open_options();
    // The listing reads the image assets and the page count alone. A PDF page
    // is still run for its images, but builds no presentation layer (raw
    // spans with their glyphs, paint records, overlays), puts no text in
    // reading order and looks for no tables; on a 2,415-page manual without
    // images that is 0.9 GB of spans and lines built to be thrown away.
    options.presentation = false;
    options.raw_spans = false;
    options.paint_records = false;
    options.inline_overlays = false;
    options.glyph_lists = false;
    options.text_content = false;
    options.tables = false;
    options.relationships = false;
    options.interactions = false;
    // Switched on explicitly, so the listing does not depend on the default for images.
    options.images = true;
    return options;
}

std::string_view image_filter_name(core::ImageFormat format) { return names_of(format).filter; }

std::string_view image_file_extension(core::ImageFormat format) { return names_of(format).extension; }

ImageListing list_images(const std::string& file, const core::Document& document,
                         const std::optional<std::string>& extract_dir) {
    // Only the reported name is made valid UTF-8. The unchanged `file` is still needed below,
    // where it is compared with the output path.
    ImageListing listing{core::to_valid_utf8(file), document.metadata.page_count, {}};
    for (const core::ImageAsset& asset : document.images) {
        // The number is taken before the entry is appended, so the first asset gets 1. Since an
        // entry is appended even when its file fails, numbers have no gaps and match the names on
        // disk.
        ImageEntry entry{listing.images.size() + 1, std::string(image_filter_name(asset.filter)), asset.width,
                         asset.height, asset.bits_per_component, asset.data.size(), std::nullopt};
        if (extract_dir) {
            // The third asset, if a JPEG, with the directory "out" gives "out/image-3.jpg". The
            // number keeps names distinct within one run.
            const std::string path =
                (std::filesystem::path(*extract_dir) /
                 core::format("image-{}.{}", entry.index, image_file_extension(asset.filter)))
                    .string();
            // A view over the asset's own buffer, without a copy; the document has to outlive the
            // write.
            const std::string_view bytes(reinterpret_cast<const char*>(asset.data.data()), asset.data.size());
            // An image file that is the document itself is not written over.
            std::optional<std::string> refusal = output_names_an_input(path, {file});
            // A refusal is turned into the same result type as a failed write, so both take the
            // one reporting branch below and write_whole_file is not called for a refused path.
            auto written = refusal ? core::Result<void, std::string>(*refusal) : write_whole_file(path, bytes);
            if (written.ok())
                entry.extracted_path = core::to_valid_utf8(path);
            else
                write_stderr(core::format("zarn images: image {}: writing '{}': {}\n", entry.index, path,
                                          written.error()));
        }
        listing.images.push_back(std::move(entry));
    }
    return listing;
}

std::string image_listing_json(const ImageListing& listing) {
    return pretty_json_report([&](JsonWriter& json) {
        json.begin_object();
        json.key("file");
        json.string(listing.file);
        json.key("pages");
        json.uint(listing.pages);
        json.key("images");
        json.begin_array();
        for (const ImageEntry& entry : listing.images)
            write_entry(json, entry);
        json.end_array();
        json.end_object();
    });
}

std::string image_listing_text(const ImageListing& listing) {
    std::string text =
        core::format("File: {} ({} pages, {} images)\n", listing.file, listing.pages, listing.images.size());
    // Without images the table header is left out as well.
    if (listing.images.empty())
        return text + "(no images)\n";
    text += table_line("Idx", "Filter", "Width", "Height", "BPC", "Bytes", "Extracted");
    // The number strings and the value_or result are temporaries behind string views. They last
    // until the end of the statement, and table_line returns a string of its own.
    for (const ImageEntry& entry : listing.images)
        text += table_line(std::to_string(entry.index), entry.filter, std::to_string(entry.width),
                           std::to_string(entry.height), std::to_string(entry.bits_per_component),
                           std::to_string(entry.bytes), entry.extracted_path.value_or(""));
    return text;
}

std::uint8_t images_command(const std::string& file, const std::optional<std::string>& password,
                            const std::optional<std::string>& output, ReportFormat format,
                            const std::optional<std::string>& extract_dir) {
    auto listing = run_images(file, password, extract_dir);
    if (!listing.ok())
        return report_error("zarn images", listing.error());
    // Any format other than Text gives JSON.
    const std::string report = format == ReportFormat::Text ? image_listing_text(listing.value())
                                                            : image_listing_json(listing.value());
    return finish_report("zarn images", report, output);
}

}  // namespace zarn::app
