/*
 * Opens a presentation from its bytes: the compound file is read, the offset of an edit record is
 * found, and that offset leads to the persist directory, through which the slides and their size
 * are read. The offset comes from the Current User stream when that parses, otherwise from a scan
 * of the PowerPoint Document stream. Each stage needs the result of the one before, so a failure
 * in either the directory or the slides ends the open. Slides are stored before the metadata,
 * which takes its page count from them.
 */
#include "ppt/src/open.h"

#include "ppt/src/first_title.h"
#include "ppt/src/persist.h"
#include "ppt/src/ppt_common.h"
#include "ppt/src/records.h"
#include "ppt/src/slides.h"

#include "containers/src/cfb/archive.h"
#include "containers/src/cfb/summary.h"
#include "containers/src/error.h"
#include "core/src/format.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::ppt {
namespace {

// Compared with the value the size field states, not with the bytes present: a stream of 12 bytes
// whose field says 20 passes.
constexpr std::uint32_t current_user_min_size = 20;
constexpr std::uint32_t token_plain = 0xE391C05F;
constexpr std::uint32_t token_encrypted = 0xF3D1C4DF;
constexpr std::uint32_t token_powerpoint95 = 0xE391C9BF;

core::Error malformed(std::string message) { return core::Error(std::move(message), core::ErrorKind::Malformed); }

core::Error container_failure(containers::ContainerError error, std::string context) {
    return core::error_add_context(containers::container_error_to_error(std::move(error)), std::move(context));
}

// The offset of the last top-level UserEditAtom (rec_ver 0) of the stream.
// Each step passes at least one 8-byte header, so the walk is bounded by
// the stream's length.
core::Result<std::uint64_t> scan_for_user_edit(std::span<const std::uint8_t> stream) {
    if (stream.size() < record_header_size)
        return malformed("PowerPoint Document stream too short for any records");
    std::optional<std::uint64_t> found;
    std::uint64_t current = 0;
    for (;;) {
        // An unreadable header ends the walk without an error of its own; an atom found earlier
        // still counts.
        auto header = ppt_read_record_header(stream, current);
        if (!header.ok())
            break;
        // Recorded before the length is checked, so a last atom whose body runs past the end of
        // the stream is still found.
        if (header.value().rec_ver == 0 && header.value().rec_type == record_user_edit_atom)
            found = current;
        // The step passes over the whole body, so nested records are not visited. With a header at
        // 0 and rec_len 40, next is 48: a stream of 56 bytes goes on, one of 55 stops because no
        // full header is left.
        const std::uint64_t next = current + record_header_size + header.value().rec_len;
        // The test against stream.size() has to come before the subtraction, which would otherwise
        // wrap to a huge unsigned value and let the walk continue past the end.
        if (next <= current || next > stream.size() || stream.size() - next < record_header_size)
            break;
        current = next;
    }
    if (!found)
        return malformed(
            "no UserEditAtom found in PowerPoint Document stream (Current User stream missing/invalid and stream "
            "scan failed)");
    return *found;
}

}  // namespace

core::Result<std::uint64_t> parse_current_user(std::span<const std::uint8_t> stream) {
    // The stream may begin with a record header or directly with the fields; the type at offset 2
    // decides. With a header, size, token and offset are read at 8, 12 and 16, otherwise at 0, 4
    // and 8. Skipping only when 8 bytes exist keeps the subtractions below from wrapping.
    const std::uint64_t skip = stream.size() >= 8 && core::read_u16_at(stream, 2) == record_current_user_atom ? 8 : 0;
    if (stream.size() - skip < 12)
        return malformed(core::format("Current User stream too short: {} bytes (skip={}), need at least 12",
                                      stream.size() - skip, skip));
    // Three words fit after `skip`, checked just above.
    const std::uint32_t size = *core::read_u32_at(stream, skip);
    if (size < current_user_min_size)
        return malformed(
            core::format("Current User size field too small: {}, minimum is {}", size, current_user_min_size));
    const std::uint32_t token = *core::read_u32_at(stream, skip + 4);
    switch (token) {
    case token_plain:
        return std::uint64_t(*core::read_u32_at(stream, skip + 8));
    case token_encrypted:
        return core::Error(
            "PPT file is encrypted (CurrentUserAtom headerToken = 0xF3D1C4DF Crypt); decryption is not supported",
            core::ErrorKind::Encryption);
    case token_powerpoint95:
        return core::Error("PowerPoint 95 format is not supported (magic 0xE391C9BF)",
                           core::ErrorKind::UnsupportedFormat);
    default:
        return malformed(
            core::format("unrecognized Current User headerToken: 0x{:08X}, expected 0x{:08X} (NoCrypt) or 0x{:08X} "
                         "(Crypt)",
                         token, token_plain, token_encrypted));
    }
}

core::Result<PptDocument> open_ppt(std::span<const std::uint8_t> bytes, std::shared_ptr<core::DiagnosticsSink> sink) {
    if (bytes.size() > max_ppt_file_size)
        return core::Error(
            core::format("PPT file too large ({} bytes, limit is {} bytes)", bytes.size(), max_ppt_file_size),
            core::ErrorKind::ResourceLimit);

    // The sink is passed on without being moved, because later steps still report through it. It
    // is dereferenced without a test, so callers must supply one.
    auto opened = containers::cfb_open(bytes, sink, max_ppt_stream_size, max_ppt_directory_entries);
    if (!opened.ok())
        return core::Failure{container_failure(std::move(opened).error(), "opening PPT CFB archive")};
    const containers::CfbArchive& archive = opened.value();

    const containers::CfbEntry* document_entry = containers::find_stream(archive, "PowerPoint Document");
    if (!document_entry)
        return malformed("PowerPoint Document stream not found");
    auto document_stream = containers::read_stream(archive, *document_entry);
    if (!document_stream.ok())
        return core::Failure{
            container_failure(std::move(document_stream).error(), "reading PowerPoint Document stream")};
    // Only a view: document_stream has to stay in scope until the slide size has been read at the
    // end.
    const std::span<const std::uint8_t> stream = document_stream.value();

    // A missing or unreadable Current User stream is passed over silently;
    // a damaged one warns. Either way the newest edit is then found by a
    // scan. An encrypted or PowerPoint 95 file is refused here: its stream
    // cannot be read as a plain PowerPoint 97 stream, and a scan would only
    // end in a structural error that hides the reason.
    std::optional<std::uint64_t> edit_offset;
    if (const containers::CfbEntry* user_entry = containers::find_stream(archive, "Current User")) {
        auto user_stream = containers::read_stream(archive, *user_entry);
        if (user_stream.ok()) {
            auto parsed = parse_current_user(user_stream.value());
            if (parsed.ok()) {
                edit_offset = parsed.value();
            } else {
                // Encryption and UnsupportedFormat end the open; a Malformed result reaches the
                // default case, which leaves edit_offset empty so that the scan below runs.
                switch (parsed.error().error_kind()) {
                case core::ErrorKind::Encryption:
                    return core::Error("encrypted PPT files are not supported", core::ErrorKind::Encryption);
                case core::ErrorKind::UnsupportedFormat:
                    return core::Error("PowerPoint 95 format not supported", core::ErrorKind::UnsupportedFormat);
                default: {
                    std::string text;
                    core::fmt_error_display(parsed.error(), text);
                    sink->warning(ppt_warning(
                        "CurrentUserParseError",
                        core::format("Current User stream invalid ({}), falling back to stream scan", text)));
                }
                }
            }
        }
    }
    // Presence is tested, not the value: an offset of 0 from Current User is kept and does not
    // start a scan.
    if (!edit_offset) {
        ZARN_TRY_ASSIGN(std::uint64_t scanned, scan_for_user_edit(stream));
        edit_offset = scanned;
    }

    auto directory = parse_persist_directory(stream, *edit_offset, *sink);
    if (!directory.ok())
        return core::Failure{core::error_add_context(std::move(directory).error(), "building persist directory")};
    auto slides = ppt_extract_slides(stream, directory.value(), *sink);
    if (!slides.ok())
        return core::Failure{core::error_add_context(std::move(slides).error(), "extracting slides")};

    PptDocument document;
    document.slides = std::move(slides).value();
    document.metadata = core::metadata_with_page_count(document.slides.size());
    // The SummaryInformation gives author, subject, keywords and times; the
    // title the slides show wins over the one stored there.
    if (const std::optional<containers::SummaryInfo> summary = containers::read_archive_summary(archive))
        containers::add_summary_metadata(*summary, document.metadata);
    // Has to follow the summary step to win over its title; when no title block qualifies, the
    // metadata is left as it stands.
    if (std::optional<std::string> title = ppt_first_title(document.slides))
        document.metadata.title = std::move(title);
    document.slide_size = ppt_slide_size(stream, directory.value());
    return document;
}

}  // namespace zarn::ppt
