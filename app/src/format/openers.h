// The format table: one row per format holding everything the format layer
// knows of it (its display name, how its reader reads a file, the shape of
// its adapter and the opener of its reader), so that adding a reader fills in
// one row. A format whose reader is not built yet has no opener and answers
// "format {} not yet supported".
#pragma once

#include "app/src/format/backend.h"
#include "core/src/open_options.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

// How a format's adapter lays out its pages.
enum class AdapterKind : std::uint8_t {
    OnePage,  // the one-page template of single_page_backend.h: index 0 only
    Pages,    // an adapter of its own over pages, sheets or slides
};

// Opens the format's reader over the whole input, which it takes over (a
// reader that keeps its bytes moves them in), reporting to
// options.diagnostics. `requested` is the format asked for: the three
// OpenDocument formats share one reader and answer the one asked for. A
// failure comes back under `context` ("opening RTF", "opening PDF").
using ReaderOpener = core::Result<std::unique_ptr<FormatBackend>> (*)(std::vector<std::uint8_t> bytes,
                                                                      core::Format requested,
                                                                      const core::OpenOptions& options,
                                                                      std::string context);

// Opens the format's reader over bytes it only borrows for the opening: the
// reader keeps nothing of them, so the input's bytes are read where they
// lie, uncopied. Otherwise as ReaderOpener.
using ViewOpener = core::Result<std::unique_ptr<FormatBackend>> (*)(std::span<const std::uint8_t> bytes,
                                                                    core::Format requested,
                                                                    const core::OpenOptions& options,
                                                                    std::string context);

// Puts a failure to read the format's file (an I/O error, or the read label's
// "{} file too large") under the opening context, as its reader words it.
using ReadFailure = core::Error (*)(std::string context, core::Error failure);

struct FormatRow {
    core::Format format;
    std::string_view display_name;  // "PDF", "DOCX", ... "Markdown"
    // Names the format in "{} file too large" when its file is read by path:
    // the display name, but "ODF" for the three OpenDocument formats.
    std::string_view read_label;
    // The most its reader reads of a file by path, whatever max_file_size allows.
    std::uint64_t path_read_limit;
    AdapterKind adapter;
    ReaderOpener open;  // nullptr until the reader exists
    ReadFailure read_failure;
    // Set for a reader that keeps nothing of its input: a file read by path
    // is opened through it over the bytes where they lie.
    ViewOpener open_view = nullptr;
};

// Every format's row, in the order of the Format numbers; Format::None has none.
std::span<const FormatRow> format_rows();

// The row of a format other than Format::None.
const FormatRow& format_row(core::Format format);

// The row's display name; empty for Format::None.
std::string_view format_display_name(core::Format format);

// Whether the format has an opener; false for Format::None.
bool has_reader(core::Format format);

// The row's read label; empty for Format::None.
std::string_view read_label(core::Format format);

// Opens `bytes` as `format` through its row, failing under `context`; a
// format without a reader (and Format::None) fails with "format {} not yet
// supported" there.
core::Result<std::unique_ptr<FormatBackend>> open_reader(core::Format format, std::vector<std::uint8_t> bytes,
                                                         const core::OpenOptions& options, std::string context);

}  // namespace zarn::app
