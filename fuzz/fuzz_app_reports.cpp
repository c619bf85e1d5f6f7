// The inspection reports of PDF files of any bytes: the file opened as
// `fonts --audit` opens it (with its images too), the renderer's font cache
// probed with every character of its raw spans, and the fonts listing, the
// audit, the image listing and the metadata report written in both forms.
// The JSON forms must read back as JSON and the text forms end with a line
// feed.
#include "app/src/cli/intro/fonts.h"
#include "app/src/cli/intro/fonts_audit.h"
#include "app/src/cli/intro/images.h"
#include "app/src/cli/intro/metadata.h"
#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "app/src/output/json_reader.h"
#include "pdf/tests/support/fuzz_entries.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

void check_report(const std::string& json, const std::string& text) {
    if (!zarn::app::read_json(json))
        __builtin_trap();
    if (text.empty() || text.back() != '\n')
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn;
    pdf::fuzzing::DrainFlatePoolOnExit drain;
    core::OpenOptions options = app::font_report_options();
    options.max_pages = pdf::fuzzing::max_fuzz_pages;
    options.font_assets = true;
    options.glyph_lists = true;
    options.images = true;
    auto opened = app::open_bytes_document(std::vector<std::uint8_t>(data, data + size), core::Format::Pdf, options);
    if (!opened.ok())
        return 0;
    auto extracted = app::extract_document(std::move(opened).value());
    if (!extracted.ok())
        return 0;
    const core::Document& document = extracted.value();
    const std::vector<core::Warning> warnings = app::probe_font_glyphs(document);
    const app::FontReport report = app::collect_font_report(document, "fuzz.pdf", warnings);
    check_report(app::font_audit_json(report), app::font_audit_text(report));
    const app::FontListing listing = app::list_fonts(report, true);
    check_report(app::font_listing_json(listing), app::font_listing_text(listing));
    const app::ImageListing images = app::list_images("fuzz.pdf", document, std::nullopt);
    check_report(app::image_listing_json(images), app::image_listing_text(images));
    check_report(app::metadata_report_json("fuzz.pdf", document.metadata),
                 app::metadata_report_text("fuzz.pdf", document.metadata));
    return 0;
}
