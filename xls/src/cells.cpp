#include "xls/src/cells.h"

#include "core/src/format.h"
#include "xls/src/workbook.h"
#include "xls/src/xls_common.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <optional>
#include <span>
#include <vector>

namespace zarn::xls {
namespace {

constexpr std::uint16_t record_formula = 0x0006;
constexpr std::uint16_t record_eof = 0x000A;
constexpr std::uint16_t record_mulrk = 0x00BD;
constexpr std::uint16_t record_mulblank = 0x00BE;
constexpr std::uint16_t record_rstring = 0x00D6;
constexpr std::uint16_t record_mergedcells = 0x00E5;
constexpr std::uint16_t record_labelsst = 0x00FD;
constexpr std::uint16_t record_blank = 0x0201;
constexpr std::uint16_t record_number = 0x0203;
constexpr std::uint16_t record_label = 0x0204;
constexpr std::uint16_t record_boolerr = 0x0205;
constexpr std::uint16_t record_string = 0x0207;
constexpr std::uint16_t record_array = 0x0221;
constexpr std::uint16_t record_table = 0x0236;
constexpr std::uint16_t record_rk = 0x027E;
constexpr std::uint16_t record_shrfmla = 0x04BC;
constexpr std::uint16_t record_bof = 0x0809;
// BOF substream types (dt) that open a sheet rather than an embedded object.
constexpr std::uint16_t substream_globals = 0x0005;
constexpr std::uint16_t substream_worksheet = 0x0010;

double f64_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
    const std::uint64_t bits = std::uint64_t(u32_at(bytes, offset)) | std::uint64_t(u32_at(bytes, offset + 4)) << 32;
    return std::bit_cast<double>(bits);
}

// An RK number: a 30-bit integer or the upper half of a double, either of
// them possibly in hundredths.
double rk_value(std::uint32_t rk) {
    double number = 0;
    if (rk & 0x02)
        number = double(std::int32_t(rk) >> 2);
    else
        number = std::bit_cast<double>(std::uint64_t(rk & 0xFFFF'FFFCu) << 32);
    if (rk & 0x01)
        number /= 100;
    return number;
}

std::string hex_byte(std::uint8_t value) {
    static constexpr char digits[] = "0123456789abcdef";
    return {'0', 'x', digits[value >> 4], digits[value & 0xF]};
}

void append_decimal(std::string& out, std::uint16_t value) {
    char digits[8];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    (void)error;  // five digits hold any 16-bit value
    out.append(digits, end);
}

// Records that a BIFF8 writer puts between a string-result FORMULA and its
// STRING; they do not take the formula's pending result away.
bool formula_companion(std::uint16_t type) {
    return type == record_shrfmla || type == record_array || type == record_table;
}

class CellPass {
public:
    CellPass(const XlsSharedStrings& sst, core::DiagnosticsSink& sink, const XlsCellLimits& caps)
        : m_sst(sst), m_sink(sink), m_caps(caps) {}

    void handle(const XlsRecord& record) {
        if (record.record_type != record_string && !formula_companion(record.record_type))
            report_missing_string();
        const std::span<const std::uint8_t> data = record.data;
        switch (record.record_type) {
        case record_number: number(data); break;
        case record_rk: rk(data); break;
        case record_mulrk: mulrk(data); break;
        case record_labelsst: labelsst(data); break;
        case record_label: label(data, false); break;
        case record_rstring: label(data, true); break;
        case record_boolerr: boolerr(data); break;
        case record_formula: formula(data); break;
        case record_string: string(data); break;
        case record_mergedcells: mergedcells(data); break;
        case record_blank:
        case record_mulblank:
            // Formatting only: a blank cell has nothing to extract.
            break;
        default: break;
        }
    }

    bool full() const { return m_cells.cells.size() >= m_caps.max_cells; }

    // The pending string formula has lost its STRING: it keeps its empty text.
    void report_missing_string() {
        if (!m_pending)
            return;
        warn("formula_string_missing",
             core::format("FORMULA at cells[{}] expected a following STRING record but none arrived", *m_pending));
        m_pending.reset();
    }

    XlsSheetCells take() { return std::move(m_cells); }

private:
    // The message is moved into the warning, not copied: a damaged sheet
    // may warn for every cell.
    void warn(std::string_view kind, std::string message) {
        core::Warning warning = xls_warning(kind, {});
        warning.message = std::move(message);
        m_sink.warning(std::move(warning));
    }

    // A string of the record kept among the sheet's texts, decoded through
    // one reused buffer.
    std::string_view own_text(std::span<const std::uint8_t> bytes, std::size_t cch, bool wide) {
        m_scratch.clear();
        xls_append_string_text(m_scratch, bytes, cch, wide);
        return m_cells.texts.keep(m_scratch);
    }

    void add(std::span<const std::uint8_t> data, XlsCellValue value) {
        m_cells.cells.push_back(XlsCell{std::move(value), u16_at(data, 0), u16_at(data, 2), u16_at(data, 4)});
    }

    void number(std::span<const std::uint8_t> data) {
        if (data.size() < 14)
            return warn("number_truncated", core::format("NUMBER record too short: {} bytes (need 14)", data.size()));
        add(data, XlsNumber{f64_at(data, 6)});
    }

    void rk(std::span<const std::uint8_t> data) {
        if (data.size() < 10)
            return warn("rk_truncated", core::format("RK record too short: {} bytes (need 10)", data.size()));
        add(data, XlsNumber{rk_value(u32_at(data, 6))});
    }

    void mulrk(std::span<const std::uint8_t> data) {
        const std::size_t length = data.size();
        if (length < 12)
            return warn("mulrk_truncated",
                        core::format("MULRK record too short: {} bytes (need at least 12)", length));
        const std::uint16_t row = u16_at(data, 0);
        const std::uint16_t first = u16_at(data, 2);
        const std::uint16_t last = u16_at(data, length - 2);
        const std::size_t pairs = (length - 6) / 6;
        const std::size_t implied = last < first ? 1 : std::size_t(last - first) + 1;
        if (pairs != implied)
            warn("mulrk_count_mismatch",
                 core::format("MULRK colFirst={} colLast={} implies {} pairs but byte count gives {}", first, last,
                              implied, pairs));
        // colLast only checks the count: the bytes say how many cells there are.
        m_cells.cells.reserve(m_cells.cells.size() + pairs);
        for (std::size_t k = 0; k < pairs && 4 + 6 * k + 6 <= length - 2; ++k) {
            const std::size_t at = 4 + 6 * k;
            const auto col = std::uint16_t(std::min<std::size_t>(std::size_t(first) + k, 0xFFFF));
            // Filled in place: a cell built as a temporary here makes GCC 12
            // warn of an uninitialised string inside the variant.
            XlsCell& cell = m_cells.cells.emplace_back();
            cell.value.emplace<XlsNumber>(XlsNumber{rk_value(u32_at(data, at + 2))});
            cell.row = row;
            cell.col = col;
            cell.xf = u16_at(data, at);
        }
    }

    void labelsst(std::span<const std::uint8_t> data) {
        if (data.size() < 10)
            return warn("labelsst_truncated",
                        core::format("LABELSST record too short: {} bytes (need 10)", data.size()));
        const std::uint32_t isst = u32_at(data, 6);
        if (isst >= m_sst.size()) {
            warn("labelsst_out_of_bounds",
                 core::format("LABELSST isst={} is out of bounds (SST has {} entries)", isst, m_sst.size()));
            return add(data, XlsEmpty{});
        }
        add(data, XlsText{m_sst[isst]});
    }

    // LABEL, and RSTRING, a LABEL followed by formatting runs, which
    // Gnumeric writes for every cell of rich text; the runs are not read.
    void label(std::span<const std::uint8_t> data, bool rich) {
        if (data.size() < 8)
            return warn(rich ? "rstring_truncated" : "label_truncated",
                        core::format("{} record too short: {} bytes (need 8+)", rich ? "RSTRING" : "LABEL",
                                     data.size()));
        // Without its flags byte the string cannot be read, and there is
        // nothing to report beyond a cell without text.
        if (data.size() == 8)
            return;
        const bool wide = data[8] & 0x01;
        add(data, XlsText{own_text(data.subspan(9), u16_at(data, 6), wide)});
    }

    void boolerr(std::span<const std::uint8_t> data) {
        if (data.size() < 8)
            return warn("boolerr_truncated", core::format("BOOLERR record too short: {} bytes (need 8)", data.size()));
        if (data[7] != 0)
            return add(data, XlsError{data[6]});
        add(data, XlsBool{data[6] != 0});
    }

    void formula(std::span<const std::uint8_t> data) {
        if (data.size() < 20)
            return warn("formula_truncated",
                        core::format("FORMULA record too short: {} bytes (need at least 20)", data.size()));
        if (data[12] != 0xFF || data[13] != 0xFF)
            return add(data, XlsNumber{f64_at(data, 6)});
        const std::uint8_t type = data[6];
        switch (type) {
        case 0:
            // The text comes in the STRING record that follows.
            m_pending = m_cells.cells.size();
            return add(data, XlsText{});
        case 1: return add(data, XlsBool{data[8] != 0});
        case 2: return add(data, XlsError{data[8]});
        default: break;
        }
        // Some writers give every formula such a result, so the message is
        // put together without parsing a format string per cell.
        std::string message = "FORMULA special result type ";
        message += hex_byte(type);
        message += " at row=";
        append_decimal(message, u16_at(data, 0));
        message += " col=";
        append_decimal(message, u16_at(data, 2));
        warn("formula_unknown_special", std::move(message));
        add(data, XlsEmpty{});
    }

    void string(std::span<const std::uint8_t> data) {
        if (!m_pending)
            return warn("string_record_unexpected",
                        "STRING record appeared without a preceding string-result FORMULA");
        const std::size_t index = *m_pending;
        m_pending.reset();
        if (data.size() < 3)
            return warn("string_record_truncated",
                        core::format("STRING record too short: {} bytes (need at least 3)", data.size()));
        const std::size_t cch = u16_at(data, 0);
        const bool wide = data[2] & 0x01;
        const std::size_t available = data.size() - 3;
        const std::size_t needed = wide ? 2 * cch : cch;
        if (available < needed)
            warn("string_record_chars_truncated",
                 core::format(wide ? "STRING UTF-16 body too short: have {} bytes, need {}"
                                   : "STRING compressed body too short: have {} bytes, need {}",
                              available, needed));
        m_cells.cells[index].value = XlsText{own_text(data.subspan(3), cch, wide)};
    }

    void mergedcells(std::span<const std::uint8_t> data) {
        if (data.size() < 2)
            return warn("mergedcells_truncated",
                        core::format("MERGEDCELLS record too short: {} bytes (need at least 2)", data.size()));
        const std::size_t cmcs = u16_at(data, 0);
        const std::size_t entries = (data.size() - 2) / 8;
        if (entries < cmcs)
            warn("mergedcells_count_exceeds_data",
                 core::format("MERGEDCELLS cmcs={} but only {} complete entries fit in the record data", cmcs,
                              entries));
        const std::size_t count = std::min(cmcs, entries);
        std::size_t k = 0;
        for (; k < count && m_cells.merges.size() < m_caps.max_merges; ++k) {
            const std::size_t at = 2 + 8 * k;
            m_cells.merges.push_back(
                XlsMergeRange{u16_at(data, at), u16_at(data, at + 2), u16_at(data, at + 4), u16_at(data, at + 6)});
        }
        if (k < count)
            warn("mergedcells_limit_exceeded",
                 core::format("sheet exceeds {} merged ranges; truncating remaining entries", m_caps.max_merges));
    }

    const XlsSharedStrings& m_sst;
    core::DiagnosticsSink& m_sink;
    XlsCellLimits m_caps;
    XlsSheetCells m_cells;
    std::string m_scratch;
    // The cell of the last string-result FORMULA still awaiting its STRING.
    std::optional<std::size_t> m_pending;
};

}  // namespace

core::Result<XlsSheetCells> xls_parse_cells(XlsRecordReader& reader, const XlsSharedStrings& sst,
                                            core::DiagnosticsSink& sink, const XlsCellLimits& caps) {
    CellPass pass(sst, sink, caps);
    // Substreams opened inside the sheet and not yet closed. An embedded
    // chart's records are not the sheet's cells and are skipped; a BOF that
    // opens another worksheet or globals substream is a damaged or repeated
    // sheet start, whose records are read as the sheet's rather than dropped.
    // Either way the inner EOF closes the inner substream, not the sheet.
    std::vector<bool> nested;  // true: the substream's records are skipped
    std::size_t skipping = 0;
    std::size_t unclosed_at = 0;  // offset of the outermost skipped BOF
    std::size_t skipped_records = 0;
    while (true) {
        const std::size_t at = reader.position;
        ZARN_TRY_ASSIGN(std::optional<XlsRecord> record, xls_read_record(reader));
        if (!record)
            break;
        const std::uint16_t type = record->record_type;
        if (type == record_bof) {
            pass.report_missing_string();
            const bool sheet_like = record->data.size() >= 4 && (u16_at(record->data, 2) == substream_worksheet ||
                                                                 u16_at(record->data, 2) == substream_globals);
            if (sheet_like && skipping == 0) {
                sink.warning(xls_warning(
                    "sheet_nested_bof",
                    core::format("BOF of substream type {} at offset {} inside the sheet; reading its records as the "
                                 "sheet's",
                                 record_type_hex(u16_at(record->data, 2)), at)));
                nested.push_back(false);
                continue;
            }
            if (skipping == 0) {
                unclosed_at = at;
                skipped_records = 0;
            }
            nested.push_back(true);
            ++skipping;
            continue;
        }
        if (type == record_eof) {
            if (nested.empty())
                break;
            if (nested.back())
                --skipping;
            nested.pop_back();
            continue;
        }
        if (skipping > 0) {
            ++skipped_records;
            continue;
        }
        pass.handle(*record);
        if (pass.full()) {
            sink.warning(xls_warning("cell_limit_exceeded",
                                     core::format("sheet exceeds {} cells, stopping cell extraction", caps.max_cells)));
            break;
        }
    }
    if (skipping > 0)
        sink.warning(xls_warning("sheet_substream_unclosed",
                                 core::format("embedded substream opened at offset {} is never closed; {} records "
                                              "after it were skipped",
                                              unclosed_at, skipped_records)));
    pass.report_missing_string();
    return pass.take();
}

}  // namespace zarn::xls
