/*
 * Walks the records at the start of the Workbook stream and gathers what later passes need into
 * one XlsGlobals. The first record must pass the BOF check; after that a loop hands each record by
 * type to a small reader, which adds to the globals or leaves a warning in the sink and goes on.
 * Sheet names and format codes go through the string decoders defined here, which turn 8-bit or
 * UTF-16LE characters into UTF-8. Record order matters: XF entries are found by position, and a
 * repeated format id takes the later code.
 */
#include "xls/src/workbook.h"

#include "core/src/format.h"
#include "core/src/unicode.h"
#include "xls/src/records.h"
#include "xls/src/xls_common.h"

#include <algorithm>

namespace zarn::xls {
namespace {

constexpr std::uint16_t record_eof = 0x000A;
constexpr std::uint16_t record_datemode = 0x0022;
constexpr std::uint16_t record_filepass = 0x002F;
constexpr std::uint16_t record_codepage = 0x0042;
constexpr std::uint16_t record_boundsheet8 = 0x0085;
constexpr std::uint16_t record_xf = 0x00E0;
constexpr std::uint16_t record_format = 0x041E;
constexpr std::uint16_t record_bof = 0x0809;

constexpr std::uint16_t biff5_version = 0x0500;
constexpr std::uint16_t biff8_version = 0x0600;
constexpr std::uint16_t globals_substream = 0x0005;

// The size test comes before the two 16-bit reads, which do no checking of their own. The version
// is judged before the substream type, so a BIFF5 stream is reported as an unsupported format
// whatever its type field holds.
core::Result<void> check_bof(const std::optional<XlsRecord>& first) {
    if (!first)
        return core::Error("Workbook stream is empty, expected BOF", core::ErrorKind::Malformed);
    if (first->record_type != record_bof)
        return core::Error(core::format("expected BOF record ({}) as first record, got {}", record_type_hex(record_bof),
                                        record_type_hex(first->record_type)),
                           core::ErrorKind::Malformed);
    if (first->data.size() < 4)
        return core::Error(core::format("BOF record too short: {} bytes (need at least 4)", first->data.size()),
                           core::ErrorKind::Malformed);
    const std::uint16_t version = u16_at(first->data, 0);
    const std::uint16_t substream = u16_at(first->data, 2);
    // Older versions are a format this reader does not read, not a damaged
    // file: the kind lets the command line say so.
    if (version == biff5_version)
        return core::Error("BIFF5 not supported", core::ErrorKind::UnsupportedFormat);
    if (version != biff8_version)
        return core::Error(core::format("unsupported BIFF version {} (expected {})", record_type_hex(version),
                                        record_type_hex(biff8_version)),
                           core::ErrorKind::UnsupportedFormat);
    if (substream != globals_substream)
        return core::Error(core::format("first BOF is not a globals substream (dt={}, expected {})",
                                        record_type_hex(substream), record_type_hex(globals_substream)),
                           core::ErrorKind::Malformed);
    return {};
}

// A string of `cch` characters at `from`, with a warning through `report`
// when the record holds fewer bytes than they need.
template <class Report>
std::string string_at(std::span<const std::uint8_t> data, std::size_t from, std::size_t cch, bool wide,
                      Report report) {
    const std::size_t needed = wide ? cch * 2 : cch;
    // `from` must not be past the end of `data`, or this unsigned subtraction wraps. Both callers
    // make sure of it with their minimum sizes, 8 and 5, which are also the offsets they pass.
    const std::size_t available = data.size() - from;
    if (available < needed)
        report(needed, available);
    // A short string is still returned, cut to the characters present; the report is just a
    // warning.
    return xls_string_text(data.subspan(from), cch, wide);
}

// The fields read are the stream offset at 0, the visibility at 4, the sheet type at 5, the
// character count at 6, the string flags at 7 and the name from 8. A record of exactly 8 bytes
// passes the size test and gives an empty name.
void read_boundsheet(const XlsRecord& record, XlsGlobals& globals, core::DiagnosticsSink& sink) {
    const std::span<const std::uint8_t> data = record.data;
    if (data.size() < 8) {
        sink.warning(xls_warning(
            "boundsheet_parse_error",
            core::format("failed to parse BOUNDSHEET8 record: {}",
                         core::format("BOUNDSHEET8 record too short: {} bytes (need at least 8)", data.size()))));
        return;
    }
    // Macro sheets, charts and modules have no cells to read.
    if (data[5] != 0)
        return;
    // Just the low two bits count: 0 leaves both flags false, 1 is hidden, 2 very hidden, and 3
    // also leaves both false.
    const std::uint8_t state = data[4] & 3;
    XlsSheetEntry entry;
    entry.name = string_at(data, 8, data[6], data[7] & 1, [&](std::size_t needed, std::size_t available) {
        sink.warning(xls_warning("sheet_name_truncated",
                                 core::format("sheet name truncated: expected {} bytes, have {}", needed, available)));
    });
    entry.offset = u32_at(data, 0);
    entry.hidden = state == 1;
    entry.very_hidden = state == 2;
    // The cap is tested after the name was decoded, so a sheet past it can give a truncation
    // warning as well, and each further worksheet warns again.
    if (globals.sheets.size() >= max_sheets) {
        sink.warning(xls_warning("too_many_sheets",
                                 core::format("workbook has more than {} sheets, ignoring excess", max_sheets)));
        return;
    }
    globals.sheets.push_back(std::move(entry));
}

void read_xf(const XlsRecord& record, XlsGlobals& globals, core::DiagnosticsSink& sink) {
    // Format id 0 stands in when the record is too short to hold one.
    std::uint16_t format_id = 0;
    if (record.data.size() < 4)
        // Still counted: the XF index of every later cell depends on it.
        sink.warning(xls_warning("xf_record_truncated",
                                 core::format("XF record too short: {} bytes (need at least 4 for ifmt)",
                                              record.data.size())));
    else
        format_id = u16_at(record.data, 2);
    // The cap equals the number of values a 16-bit XF index can take, 0 to 65535, so an entry past
    // it could not be named by a cell.
    if (globals.xf_formats.size() >= max_xf_records) {
        sink.warning(xls_warning("too_many_xf_records",
                                 core::format("workbook has more than {} XF records, ignoring excess", max_xf_records)));
        return;
    }
    globals.xf_formats.push_back(format_id);
}

void read_format(const XlsRecord& record, XlsGlobals& globals, core::DiagnosticsSink& sink) {
    const std::span<const std::uint8_t> data = record.data;
    if (data.size() < 5) {
        sink.warning(xls_warning("format_record_truncated",
                                 core::format("FORMAT record too short: {} bytes (need at least 5)", data.size())));
        return;
    }
    const std::uint16_t id = u16_at(data, 0);
    // The character count is the 16-bit value at 2, the width flag is bit 0 of the byte at 4, and
    // the text starts at 5.
    std::string code = string_at(data, 5, u16_at(data, 2), data[4] & 1, [&](std::size_t needed, std::size_t available) {
        sink.warning(xls_warning("format_string_truncated",
                                 core::format("FORMAT record string truncated: expected {} bytes, have {}", needed,
                                              available)));
    });
    if (globals.formats.size() >= max_formats) {
        sink.warning(xls_warning("too_many_formats",
                                 core::format("workbook has more than {} FORMAT records, ignoring excess", max_formats)));
        return;
    }
    // Assignment rather than insertion: a second record with the same id replaces the code stored
    // before.
    globals.formats[id] = std::move(code);
}

// DATEMODE and CODEPAGE: a 16-bit value, or a warning and the default.
std::optional<std::uint16_t> small_value(const XlsRecord& record, core::DiagnosticsSink& sink,
                                         std::string_view kind, std::string_view message) {
    // Bytes after the first two are ignored. An empty result makes the caller leave its field in
    // XlsGlobals untouched, whereas a stored 0 is a real value and is assigned.
    if (record.data.size() >= 2)
        return u16_at(record.data, 0);
    sink.warning(xls_warning(kind, core::format(message, record.data.size())));
    return std::nullopt;
}

}  // namespace

namespace {

void append_latin1(std::string& out, std::span<const std::uint8_t> bytes) {
    // Code points up to 0xFF take at most two bytes in UTF-8, as 0xE9 becomes C3 A9, so one
    // reservation covers the whole text.
    out.reserve(out.size() + bytes.size() * 2);
    for (const std::uint8_t byte : bytes)
        core::append_utf8(out, char32_t(byte));
}

void append_utf16(std::string& out, std::span<const std::uint8_t> bytes) {
    // One 16-bit unit takes at most three bytes in UTF-8, and U+FFFD takes three as well.
    out.reserve(out.size() + bytes.size() / 2 * 3);
    // Testing `i + 1` drops a trailing odd byte: with 5 bytes the loop runs at 0 and 2 and stops
    // at 4.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The low byte comes first, so B1 03 gives 0x03B1.
        const char32_t unit = char32_t(bytes[i] | bytes[i + 1] << 8);
        // Surrogates are not paired up, so a character outside the basic plane comes out as two
        // U+FFFD.
        core::append_utf8(out, unit >= 0xD800 && unit <= 0xDFFF ? char32_t(0xFFFD) : unit);
    }
}

}  // namespace

std::string xls_latin1_text(std::span<const std::uint8_t> bytes) {
    std::string out;
    append_latin1(out, bytes);
    return out;
}

std::string xls_utf16_text(std::span<const std::uint8_t> bytes) {
    std::string out;
    append_utf16(out, bytes);
    return out;
}

void xls_append_string_text(std::string& out, std::span<const std::uint8_t> bytes, std::size_t cch, bool wide) {
    const std::size_t needed = wide ? cch * 2 : cch;
    // The length is clamped because `first` must not be asked for more than the span holds. For 3
    // wide characters in 5 bytes, 6 are needed and 5 are taken, which the UTF-16 loop turns into
    // two characters.
    const std::span<const std::uint8_t> present = bytes.first(std::min(needed, bytes.size()));
    if (wide)
        append_utf16(out, present);
    else
        append_latin1(out, present);
}

std::string xls_string_text(std::span<const std::uint8_t> bytes, std::size_t cch, bool wide) {
    std::string out;
    xls_append_string_text(out, bytes, cch, wide);
    return out;
}

core::Result<XlsGlobals> xls_read_globals(std::span<const std::uint8_t> stream, core::DiagnosticsSink& sink) {
    XlsRecordReader reader(stream, sink);
    // Reading the BOF here moves the reader past it, so the loop below starts with the first
    // record of the globals' content.
    ZARN_TRY_ASSIGN(std::optional<XlsRecord> first, xls_read_record(reader));
    ZARN_TRY(check_bof(first));

    XlsGlobals globals;
    // The globals' own EOF ends the pass; the BOF of a worksheet does not.
    for (;;) {
        ZARN_TRY_ASSIGN(std::optional<XlsRecord> record, xls_read_record(reader));
        // A stream that ends without an EOF record is accepted: what was gathered so far is
        // returned.
        if (!record || record->record_type == record_eof)
            return globals;
        switch (record->record_type) {
        case record_datemode:
            if (auto value = small_value(*record, sink, "datemode_truncated",
                                         "DATEMODE record is {} bytes, expected 2; using default 1900 epoch"))
                globals.date1904 = *value != 0;
            break;
        case record_filepass:
            // Encryption ends the pass with an error at once, and the globals gathered up to here
            // are dropped.
            return core::Error("XLS file is encrypted (FILEPASS record present); decryption is not supported",
                               core::ErrorKind::Encryption);
        case record_codepage:
            if (auto value = small_value(*record, sink, "codepage_truncated",
                                         "CODEPAGE record is {} bytes, expected 2; using default CP1252"))
                globals.codepage = *value;
            break;
        case record_boundsheet8:
            read_boundsheet(*record, globals, sink);
            break;
        case record_xf:
            read_xf(*record, globals, sink);
            break;
        case record_format:
            read_format(*record, globals, sink);
            break;
        default:
            // Other record types carry nothing this pass needs and are passed over without a
            // warning.
            break;
        }
    }
}

}  // namespace zarn::xls
