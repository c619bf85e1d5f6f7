// Opening an Excel 97-2003 workbook: the Workbook stream is copied out of
// the compound file, the globals and the shared strings are read once, and
// the sheets are left in the stream to be parsed when they are asked for.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/metadata.h"
#include "core/src/number_display.h"
#include "core/src/result.h"
#include "xls/src/sst.h"
#include "xls/src/workbook.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zarn::xls {

// Largest input accepted, and the compound-file limits it is opened with.
inline constexpr std::uint64_t max_xls_file_size = 268'435'456;
inline constexpr std::uint64_t max_xls_stream_size = 262'144'000;
inline constexpr std::uint64_t max_xls_directory_entries = 100'000;

struct XlsDocument {
    std::vector<std::uint8_t> stream;  // the Workbook (or Book) stream
    std::vector<XlsSheetEntry> sheets;
    std::vector<std::uint16_t> xf_formats;
    std::map<std::uint16_t, std::string> formats;
    std::vector<core::NumberDisplay> xf_displays;  // how each XF shows numbers
    std::uint16_t codepage = 1252;
    bool date1904 = false;
    XlsSharedStrings sst;
    core::DocumentMetadata metadata;  // title and author, page_count = sheets
    std::shared_ptr<core::DiagnosticsSink> sink;
};

// Finds the SST among the globals records of `stream` and reads it with
// the CONTINUE records that follow it, one record at a time, so a table
// larger than one joined record is read whole. An SST missing before the
// first worksheet or the globals' EOF gives an empty table silently; one
// that cannot be read warns sst_parse_error and gives an empty table.
XlsSharedStrings xls_locate_sst(std::span<const std::uint8_t> stream, core::DiagnosticsSink& sink);

// Reads the workbook in `bytes` (borrowed for the call). A file too large,
// a damaged compound file, a missing or unreadable Workbook/Book stream and
// the faults of the globals end the open with an error; the SST and the
// SummaryInformation never do.
core::Result<XlsDocument> xls_open(std::span<const std::uint8_t> bytes, std::shared_ptr<core::DiagnosticsSink> sink);

}  // namespace zarn::xls
