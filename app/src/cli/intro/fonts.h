// `zarn fonts`: the fonts a document's text uses, grouped from the raw spans
// of the fully extracted document, with how each was resolved, how many
// spans and pages it covers and a short sample; with `--trace` each font
// also carries its routing account (font_trace.h).
#pragma once

#include "app/src/cli/intro/font_report.h"
#include "app/src/cli/intro/font_trace.h"
#include "app/src/driver/report_commands.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::app {

struct ListedFont {
    FontEntry entry;
    std::optional<FontTrace> trace;  // only with --trace
};

struct FontListing {
    std::string file;
    std::uint64_t pages = 0;
    std::vector<ListedFont> fonts;
};

FontListing list_fonts(const FontReport& report, bool trace);

// The pretty JSON object, without a final line feed.
std::string font_listing_json(const FontListing& listing);
// "File: ..." and the table (with trace lines under each font), or
// "(no fonts referenced)".
std::string font_listing_text(const FontListing& listing);

}  // namespace zarn::app
