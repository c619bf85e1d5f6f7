// The workbook globals: the records from the first BOF to its EOF, which
// name the sheets, the number format of each XF, the custom number formats,
// the code page and the date system.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace zarn::xls {

inline constexpr std::size_t max_sheets = 256;
inline constexpr std::size_t max_xf_records = 65'536;
inline constexpr std::size_t max_formats = 10'000;

struct XlsSheetEntry {
    std::string name;
    std::uint32_t offset = 0;  // stream position of the sheet's BOF
    // Recorded only: hidden sheets are read like visible ones.
    bool hidden = false;
    bool very_hidden = false;
};

struct XlsGlobals {
    std::vector<XlsSheetEntry> sheets;  // worksheets in BOUNDSHEET8 order
    // The number-format id of each XF record; a cell's XF index points here.
    std::vector<std::uint16_t> xf_formats;
    std::map<std::uint16_t, std::string> formats;  // custom format codes by id
    // Kept with the workbook; 8-bit strings are Latin-1 whatever it says.
    std::uint16_t codepage = 1252;
    bool date1904 = false;
};

// 8-bit string characters: each byte is the code point of the same value.
std::string xls_latin1_text(std::span<const std::uint8_t> bytes);
// UTF-16LE characters, each unit on its own: a surrogate becomes U+FFFD. A
// trailing odd byte is ignored.
std::string xls_utf16_text(std::span<const std::uint8_t> bytes);
// A string of `cch` characters from `bytes`, UTF-16LE when `wide`, else
// 8-bit; when fewer bytes are given, the whole characters among them.
std::string xls_string_text(std::span<const std::uint8_t> bytes, std::size_t cch, bool wide);
// The same appended to `out`.
void xls_append_string_text(std::string& out, std::span<const std::uint8_t> bytes, std::size_t cch, bool wide);

// Reads the globals substream from the start of the stream. Fails when the
// stream does not begin with a BIFF8 globals BOF, when it is encrypted
// (FILEPASS) or when the header-count cap is passed; damaged globals records
// are warnings and are skipped or cut.
core::Result<XlsGlobals> xls_read_globals(std::span<const std::uint8_t> stream, core::DiagnosticsSink& sink);

}  // namespace zarn::xls
