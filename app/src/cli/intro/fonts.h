// `zarn fonts`: the fonts a document's text uses, grouped from the raw spans
// of the fully extracted document, with how each was resolved, how many
// spans and pages it covers and a short sample; with `--trace` each font
// also carries its routing account (font_trace.h).
#pragma once

#include "app/src/cli/intro/font_trace.h"
#include "app/src/driver/report_commands.h"
#include "core/src/document/document.h"
#include "core/src/values.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::app {

struct FontEntry {
    core::FontResolution resolution;
    std::string name;
    std::vector<std::uint64_t> pages;  // 1-based, ascending, no repeats
    std::string sample;                // at most 20 characters
    std::uint64_t spans = 0;
};

struct FontReport {
    std::string file;  // the path as typed, as valid UTF-8
    std::uint64_t pages = 0;
    std::vector<FontEntry> fonts;  // by name bytes, then by font identifier
};

struct ListedFont {
    FontEntry entry;
    std::optional<FontTrace> trace;  // only with --trace
};

struct FontListing {
    std::string file;
    std::uint64_t pages = 0;
    std::vector<ListedFont> fonts;
};

// Groups the raw spans by (font name, font identifier); a document without
// a presentation layer or raw spans gives no fonts.
FontReport collect_font_report(const core::Document& document, const std::string& file);

// "Exact", "Substituted/{reason}" or "Synthetic/{reason}".
std::string resolution_label(const core::FontResolution& resolution);

FontListing list_fonts(const FontReport& report, bool trace);

// The pretty JSON object, without a final line feed.
std::string font_listing_json(const FontListing& listing);
// "File: ..." and the table (with trace lines under each font), or
// "(no fonts referenced)".
std::string font_listing_text(const FontListing& listing);

}  // namespace zarn::app
