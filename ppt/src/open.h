// Opening a PowerPoint 97-2003 presentation: the compound file is read once,
// the newest edit found (through the Current User stream, or by a scan of the
// document stream when that stream is missing or damaged), and the persist
// directory and the slides read into a PptDocument. Nothing of the input,
// the streams or the diagnostics sink is kept.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"
#include "ppt/src/document.h"

#include <cstdint>
#include <memory>
#include <span>

namespace zarn::ppt {

// Largest input accepted, and the compound-file limits it is opened with.
inline constexpr std::uint64_t max_ppt_file_size = 268'435'456;
inline constexpr std::uint64_t max_ppt_stream_size = 262'144'000;
inline constexpr std::uint64_t max_ppt_directory_entries = 100'000;

// Reads the whole presentation in `bytes` (borrowed).
//
// Ends with an error for an input over max_ppt_file_size (ResourceLimit),
// a damaged compound file, a missing or unreadable "PowerPoint Document"
// stream, an encrypted file (Encryption), a PowerPoint 95 file
// (UnsupportedFormat), a stream in which no UserEditAtom can be found, and
// a persist directory or slide list that cannot be read. A damaged Current
// User stream only warns (CurrentUserParseError) and the newest edit is
// then found by scanning the document stream.
core::Result<PptDocument> open_ppt(std::span<const std::uint8_t> bytes, std::shared_ptr<core::DiagnosticsSink> sink);

// The offset of the newest UserEditAtom named by a Current User stream.
// Its record header is skipped when bytes 2-3 hold the CurrentUserAtom
// type. Fails for a stream too short for size, token and offset, a size
// field under 20, and a headerToken other than that of a plain file; an
// encrypted file's error is of kind Encryption and a PowerPoint 95 file's
// of kind UnsupportedFormat, all others Malformed.
core::Result<std::uint64_t> parse_current_user(std::span<const std::uint8_t> stream);

}  // namespace zarn::ppt
