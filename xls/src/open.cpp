/*
 * Opens a workbook held in memory: the container gives up one stream, the globals are read from
 * that stream, and the shared strings are found by a second walk over the same records. Sheet
 * cells are not parsed here; the result keeps the stream and the sheets' offsets into it for
 * later. Container, stream and globals errors end the open, while a shared string table that can't
 * be read only leaves an empty one.
 */
#include "xls/src/open.h"

#include "xls/src/records.h"
#include "xls/src/values.h"
#include "xls/src/xls_common.h"

#include "containers/src/cfb/archive.h"
#include "containers/src/cfb/summary.h"
#include "containers/src/error.h"
#include "core/src/format.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace zarn::xls {
namespace {

constexpr std::uint16_t record_bof = 0x0809;
constexpr std::uint16_t record_eof = 0x000A;
constexpr std::uint16_t record_sst = 0x00FC;
constexpr std::uint16_t worksheet_substream = 0x0010;

// The payloads of the SST record at `position` and of the CONTINUE records
// right after it, each cut to the end of the stream. Every header costs at
// least four bytes, so the walk is bounded by the stream's size.
std::vector<std::span<const std::uint8_t>> sst_segments(std::span<const std::uint8_t> stream, std::size_t position) {
    // The first record is taken whatever its type, so the caller must already have found an SST at
    // `position`.
    std::vector<std::span<const std::uint8_t>> segments;
    while (position + 4 <= stream.size()) {
        const std::uint16_t type = u16_at(stream, position);
        if (!segments.empty() && type != record_continue)
            break;
        const std::size_t begin = position + 4;
        // The loop condition keeps `begin` within the stream, so the subtraction cannot wrap. In a
        // stream of 100 bytes, a header at 90 that declares 20 bytes gets the 6 from 94 on, and
        // the walk then ends at 100.
        const std::size_t length = std::min<std::size_t>(u16_at(stream, position + 2), stream.size() - begin);
        segments.push_back(stream.subspan(begin, length));
        position = begin + length;
    }
    return segments;
}

// Turns the container's error into a core error and adds `context`, so the message tells which
// stream failed.
core::Result<std::vector<std::uint8_t>> read_entry(const containers::CfbArchive& archive,
                                                   const containers::CfbEntry& entry, std::string_view context) {
    auto bytes = containers::read_stream(archive, entry);
    if (!bytes.ok())
        return core::Failure{core::error_add_context(containers::container_error_to_error(std::move(bytes).error()),
                                                     std::string(context))};
    return std::move(bytes).value();
}

}  // namespace

XlsSharedStrings xls_locate_sst(std::span<const std::uint8_t> stream, core::DiagnosticsSink& sink) {
    XlsRecordReader reader(stream, sink);
    auto first = xls_read_record(reader);
    if (!first.ok() || !first.value() || first.value()->record_type != record_bof)
        return {};
    for (;;) {
        // The SST is taken from the raw headers rather than the record
        // reader, whose joined records stop at a fixed size.
        if (reader.position + 4 <= stream.size() && u16_at(stream, reader.position) == record_sst) {
            const auto segments = sst_segments(stream, reader.position);
            auto sst = xls_read_sst(segments, sink);
            if (!sst.ok()) {
                sink.warning(xls_warning("sst_parse_error", core::format("failed to parse SST: {}", sst.error().text())));
                return {};
            }
            return std::move(sst).value();
        }
        auto record = xls_read_record(reader);
        if (!record.ok() || !record.value())
            return {};
        const XlsRecord& current = *record.value();
        if (current.record_type == record_eof)
            return {};
        // The second 16-bit field of a BOF tells the kind of substream, hence the check for four
        // bytes. A BOF of another kind does not end the search.
        if (current.record_type == record_bof && current.data.size() >= 4 &&
            u16_at(current.data, 2) == worksheet_substream)
            return {};
    }
}

core::Result<XlsDocument> xls_open(std::span<const std::uint8_t> bytes, std::shared_ptr<core::DiagnosticsSink> sink) {
    if (bytes.size() > max_xls_file_size)
        return core::Error(
            core::format("XLS file too large ({} bytes, max {} bytes)", bytes.size(), max_xls_file_size),
            core::ErrorKind::ResourceLimit);

    auto opened = containers::cfb_open(bytes, sink, max_xls_stream_size, max_xls_directory_entries);
    if (!opened.ok())
        return core::Failure{core::error_add_context(containers::container_error_to_error(std::move(opened).error()),
                                                     "opening CFB container")};
    const containers::CfbArchive& archive = opened.value();

    XlsDocument document;
    // The size the directory entry declares, compared below with the bytes really read. With 1,000
    // declared and 400 read, a sheet at offset 300 lets the open go on; sheets at 400 and 700
    // alone make it fail, as does an empty sheet list.
    std::uint64_t declared_size = 0;
    // Workbook wins when both streams exist, and one that is present but unreadable fails the open
    // without trying Book.
    if (const containers::CfbEntry* workbook = containers::find_stream(archive, "Workbook")) {
        auto stream = read_entry(archive, *workbook, "reading Workbook stream");
        if (!stream.ok())
            return core::Failure{std::move(stream).error()};
        document.stream = std::move(stream).value();
        declared_size = workbook->size;
    } else if (const containers::CfbEntry* book = containers::find_stream(archive, "Book")) {
        sink->warning(xls_warning("workbook_stream_fallback",
                                  "Workbook stream not found, falling back to Book stream (BIFF5/BIFF4 file?)"));
        auto stream = read_entry(archive, *book, "reading Book stream");
        if (!stream.ok())
            return core::Failure{std::move(stream).error()};
        document.stream = std::move(stream).value();
        declared_size = book->size;
    } else {
        return core::Error("no Workbook or Book stream found in CFB container", core::ErrorKind::Malformed);
    }

    auto globals = xls_read_globals(document.stream, *sink);
    if (!globals.ok())
        return core::Failure{std::move(globals).error()};
    XlsGlobals& read = globals.value();
    // A broken sector chain leaves the stream short, with warnings from the
    // compound-file reader. When no sheet starts within what was read, the
    // workbook has nothing readable left: that is a failure, not an empty
    // workbook.
    if (document.stream.size() < declared_size &&
        std::none_of(read.sheets.begin(), read.sheets.end(),
                     [&](const XlsSheetEntry& sheet) { return sheet.offset < document.stream.size(); }))
        return core::Error(core::format("Workbook stream damaged: only {} of its {} bytes could be read and no "
                                        "sheet starts within them",
                                        document.stream.size(), declared_size),
                           core::ErrorKind::Malformed);
    // These moves empty `read`, so they must follow the damage check, which still looks at its
    // sheets.
    document.sheets = std::move(read.sheets);
    document.xf_formats = std::move(read.xf_formats);
    document.formats = std::move(read.formats);
    // Built from the document's own tables, since those in `read` have just been moved away.
    document.xf_displays = xls_xf_number_displays(document.xf_formats, document.formats);
    document.codepage = read.codepage;
    document.date1904 = read.date1904;
    document.sst = xls_locate_sst(document.stream, *sink);

    document.metadata.page_count = document.sheets.size();
    if (const std::optional<containers::SummaryInfo> summary = containers::read_archive_summary(archive))
        containers::add_summary_metadata(*summary, document.metadata);
    // Moved last, because the steps above still report through `sink`.
    document.sink = std::move(sink);
    return document;
}

}  // namespace zarn::xls
