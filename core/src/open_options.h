// The input formats and the options that opening and conversion read. The
// driver and the commands fill OpenOptions; readers receive only what they
// need of it (bytes, a diagnostics sink, limits).
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/limits.h"
#include "core/src/values.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::core {

struct RawSpan;

// The numbers are stored and compared, so they are fixed.
enum class Format : std::uint8_t {
    Pdf = 0,
    Docx = 1,
    Xlsx = 2,
    Pptx = 3,
    Doc = 4,
    Xls = 5,
    Ppt = 6,
    Odt = 7,
    Ods = 8,
    Odp = 9,
    Rtf = 10,
    Markdown = 11,
    None = 12,  // nothing detected, or nothing forced
};

struct OpenOptions {
    std::optional<std::uint64_t> max_warnings = limits::default_max_warnings;  // absent: no cap
    std::uint64_t max_file_size = limits::default_max_file_size;
    std::uint64_t max_pages = 100'000;
    std::optional<std::string> password;
    // Zero-based, sorted, each once; absent selects every page, empty none.
    std::optional<std::vector<std::uint64_t>> pages;
    std::shared_ptr<DiagnosticsSink> diagnostics = std::make_shared<NullDiagnostics>();
    bool presentation = true;
    // Parts of the presentation layer that cost most to build, read only
    // when `presentation` is set: positioned spans with their glyphs, and
    // the paint records (shapes, paint paths, shadings, pattern fills).
    // Page definitions and the overlays come with the layer itself.
    bool raw_spans = true;
    bool paint_records = true;
    // The overlay entries of inline nodes (each text run's page, box and
    // styling), read only when `presentation` is set. Outputs that cite
    // blocks alone turn them off: a page of many thousand runs then makes
    // no entry per run.
    bool inline_overlays = true;
    // Raw spans carry their per-glyph lists (advances, codes, glyph ids,
    // boxes); a report that reads only their text and fonts turns them off.
    bool glyph_lists = true;
    // The text of the content tree. Off, a PDF page's spans are not put in
    // reading order and its content gets no text blocks: for reports that
    // read only the raw spans.
    bool text_content = true;
    // Set, a PDF conversion hands each page's raw spans to it as soon as the
    // page is converted, before their texts are normalised, and keeps none:
    // a report that reads every span once then never holds all pages' spans
    // at the same time. Other readers leave their spans in the document.
    std::function<void(std::vector<RawSpan>&)> take_raw_spans = {};
    // Readers may join neighbouring text runs of one style into one inline:
    // set for outputs that write only text and emphasis, never the nodes'
    // identities (plain text).
    bool join_text_runs = false;
    // Set (and join_text_runs not), readers join neighbouring runs of one
    // style only where it answers true for the two texts, and still give each
    // run its identifier, so the blocks keep the identities they have with
    // no run joined: for outputs that write block identities and write a
    // text by what stands beside it (Markdown's escapes).
    std::function<bool(std::string_view before, std::string_view after)> join_text_runs_where = {};
    bool relationships = true;
    bool interactions = true;
    bool tables = true;
    bool images = true;
    // What of the images' data is decoded and kept (see ImageSamples).
    ImageSamples image_samples = ImageSamples::Kept;
    bool font_assets = false;  // keep font programs so pages can be rendered
    bool strict_fonts = false;
    bool collect_diagnostics = true;  // give the document its own collector
    bool tee_diagnostics = false;     // with a collector, also forward to `diagnostics`
    Format format = Format::None;     // forced input format
};

OpenOptions default_open_options();

}  // namespace zarn::core
