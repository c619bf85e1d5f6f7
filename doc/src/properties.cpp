#include "doc/src/properties.h"

#include "doc/src/run_index.h"

#include "doc/src/doc_common.h"

#include "core/src/error.h"
#include "core/src/format.h"

#include <algorithm>
#include <queue>
#include <unordered_map>
#include <string_view>
#include <utility>

namespace zarn::doc {
namespace {

constexpr std::uint16_t sprm_bold = 0x0835;
constexpr std::uint16_t sprm_italic = 0x0836;
constexpr std::uint16_t sprm_font_size = 0x4A43;
constexpr std::uint16_t sprm_font_index = 0x4A4F;
constexpr std::uint16_t sprm_deleted = 0x0800;
constexpr std::uint16_t sprm_vanish = 0x083C;
constexpr std::uint16_t sprm_char_style = 0x4A30;
constexpr std::uint16_t sprm_list_level = 0x260A;
constexpr std::uint16_t sprm_list_format = 0x460B;
constexpr std::uint16_t sprm_outline_level = 0x2640;
constexpr std::uint16_t sprm_in_table = 0x2416;
constexpr std::uint16_t sprm_row_end = 0x2417;
// sprmTTableHeader, among the row properties of a row's end mark.
constexpr std::uint16_t sprm_table_header = 0x3404;
// The row definition (sprmTDefTable), and merges of its cells across
// (sprmTMerge: first and limit cell index) and down (sprmTVertMerge: cell
// index and merge flags).
constexpr std::uint16_t sprm_define_table = 0xD608;
constexpr std::uint16_t sprm_merge_cells = 0x5624;
constexpr std::uint16_t sprm_vertical_merge = 0xD62B;
// Bytes of one TC80 cell description in a row definition.
constexpr std::size_t tc80_size = 20;
// Paragraph properties too large for their page (a wide table row's) are
// kept in the Data stream; this sprm holds their offset there.
constexpr std::uint16_t sprm_huge_papx = 0x6646;

// FCs carry flags in their top two bits; only the low 30 address bytes.
constexpr std::uint32_t fc_mask = 0x3FFF'FFFF;

// Operand size by the top three bits of a sprm code; 6 is variable.
constexpr std::uint8_t operand_size[8] = {1, 1, 2, 4, 2, 2, 0, 3};

// A u32 inside one page; callers only ask for offsets below 508.
std::uint32_t page_u32(std::span<const std::uint8_t> page, std::size_t offset) {
    return std::uint32_t(page[offset]) | (std::uint32_t(page[offset + 1]) << 8) |
           (std::uint32_t(page[offset + 2]) << 16) | (std::uint32_t(page[offset + 3]) << 24);
}

// Bytes first..last of the page, cut at the page's end; empty when last <= first.
std::span<const std::uint8_t> page_area(std::span<const std::uint8_t> page, std::int64_t first, std::int64_t last) {
    last = std::min<std::int64_t>(last, fkp_page_size);
    if (first >= last)
        return {};
    return page.subspan(std::size_t(first), std::size_t(last - first));
}

bool flag_operand(const Sprm& sprm, std::optional<bool>& flag) {
    if (sprm.operand.empty())
        return false;
    // Toggle values (0x80, 0x81) count as on like any other non-zero byte.
    flag = sprm.operand[0] != 0;
    return true;
}

void apply_u16_operand(const Sprm& sprm, std::optional<std::uint16_t>& field) {
    if (sprm.operand.size() >= 2)
        field = std::uint16_t(sprm.operand[0] | (sprm.operand[1] << 8));
}

void apply_u8_operand(const Sprm& sprm, std::optional<std::uint8_t>& field) {
    if (!sprm.operand.empty())
        field = sprm.operand[0];
}

// The table flags a paragraph's sprms set; those it leaves unset stay
// unset.
struct TableFlags {
    std::optional<bool> in_table;
    std::optional<bool> row_end;
    std::optional<bool> header_row;
    std::optional<std::vector<DocCellDefinition>> cells;
};

// A vertical merge flag as TC80 and sprmTVertMerge write it: 1 continues
// the merge above, 3 starts one.
core::VerticalMerge vertical_merge_of(unsigned flag) {
    return flag == 1 ? core::VerticalMerge::Continue : flag == 3 ? core::VerticalMerge::Start
                                                                  : core::VerticalMerge::None;
}

// sprmTDefTable's operand: its u16 size, the cell count, count + 1 edges
// (the row's left, then each cell's right) and up to count TC80s, whose
// first u16 holds the horizontal (bits 0-1) and vertical (bits 5-6) merges.
std::vector<DocCellDefinition> read_row_definition(std::span<const std::uint8_t> operand) {
    std::vector<DocCellDefinition> cells;
    if (operand.size() < 3)
        return cells;
    const std::size_t count = operand[2];
    const std::size_t edges_at = 3;
    if (operand.size() < edges_at + 2 * (count + 1))
        return cells;
    const std::size_t tcs_at = edges_at + 2 * (count + 1);
    cells.resize(count);
    for (std::size_t c = 0; c < count; ++c) {
        const std::size_t edge_at = edges_at + 2 * (c + 1);
        cells[c].right_edge = std::int16_t(operand[edge_at] | (operand[edge_at + 1] << 8));
        const std::size_t tc_at = tcs_at + tc80_size * c;
        if (tc_at + 2 > operand.size())
            continue;
        const unsigned flags = unsigned(operand[tc_at] | (operand[tc_at + 1] << 8));
        cells[c].merged_with_previous = (flags & 0x3) >= 2;
        cells[c].vertical = vertical_merge_of((flags >> 5) & 0x3);
    }
    return cells;
}

void apply_flag_sprm(const Sprm& sprm, TableFlags& flags) {
    if (sprm.code == sprm_define_table) {
        flags.cells = read_row_definition(sprm.operand);
    } else if (sprm.code == sprm_merge_cells && sprm.operand.size() == 2 && flags.cells) {
        for (std::size_t c = std::size_t(sprm.operand[0]) + 1; c < sprm.operand[1] && c < flags.cells->size(); ++c)
            (*flags.cells)[c].merged_with_previous = true;
    } else if (sprm.code == sprm_vertical_merge && sprm.operand.size() >= 3 && flags.cells) {
        if (sprm.operand[1] < flags.cells->size())
            (*flags.cells)[sprm.operand[1]].vertical = vertical_merge_of(sprm.operand[2]);
    } else if (sprm.code == sprm_in_table)
        flag_operand(sprm, flags.in_table);
    else if (sprm.code == sprm_row_end)
        flag_operand(sprm, flags.row_end);
    else if (sprm.code == sprm_table_header)
        flag_operand(sprm, flags.header_row);
}

void set_table_flags(const TableFlags& flags, DocParaRun& run) {
    if (flags.in_table)
        run.in_table = *flags.in_table;
    if (flags.row_end)
        run.row_end = *flags.row_end;
    if (flags.header_row)
        run.header_row = *flags.header_row;
    if (flags.cells)
        run.cells = *flags.cells;
}

// The table flags of huge PAPXs, read from the Data stream once per offset
// and within a byte budget for the document. At an offset the stream holds
// a u16 byte count, then the sprms (cut at the stream's end); a huge-PAPX
// sprm among them is not followed.
class HugePapxFlags {
public:
    explicit HugePapxFlags(const DataStreamSource& source) : m_source(source) {}

    void apply(std::uint32_t offset, DocParaRun& run) {
        auto found = m_cache.find(offset);
        if (found == m_cache.end()) {
            if (m_budget < min_read_cost)
                return;  // the budget is spent: further offsets are not read
            found = m_cache.emplace(offset, read(offset)).first;
        }
        set_table_flags(found->second, run);
    }

private:
    TableFlags read(std::uint32_t offset) {
        TableFlags flags;
        if (!m_source)
            return flags;
        if (!m_data) {
            m_data = m_source();
        }
        const std::span<const std::uint8_t> data = *m_data;
        if (std::uint64_t(offset) + 2 > data.size())
            return flags;
        const std::size_t count =
            std::min<std::size_t>(std::size_t(data[offset] | (data[offset + 1] << 8)), data.size() - offset - 2);
        // Every read costs at least min_read_cost, which also bounds the
        // cache's size.
        const std::uint64_t cost = std::max<std::uint64_t>(count, min_read_cost);
        if (cost > m_budget) {
            m_budget = 0;
            return flags;
        }
        m_budget -= cost;
        const std::span<const std::uint8_t> area = data.subspan(offset + 2, count);
        std::size_t position = 0;
        while (auto sprm = next_sprm(area, position))
            apply_flag_sprm(*sprm, flags);
        return flags;
    }

    static constexpr std::uint64_t min_read_cost = 64;

    const DataStreamSource& m_source;
    std::optional<std::span<const std::uint8_t>> m_data;
    std::unordered_map<std::uint32_t, TableFlags> m_cache;
    std::uint64_t m_budget = max_huge_papx_bytes;
};

void apply_para_sprms(std::span<const std::uint8_t> area, HugePapxFlags& huge, DocParaRun& run) {
    apply_paragraph_format_sprms(area, run.format);
    std::size_t position = 0;
    while (auto sprm = next_sprm(area, position)) {
        if (sprm->code == sprm_huge_papx && sprm->operand.size() == 4) {
            huge.apply(std::uint32_t(sprm->operand[0] | (sprm->operand[1] << 8) | (sprm->operand[2] << 16) |
                                     (std::uint32_t(sprm->operand[3]) << 24)),
                       run);
            continue;
        }
        TableFlags flags;
        if (sprm->code == sprm_merge_cells || sprm->code == sprm_vertical_merge)
            flags.cells = std::move(run.cells).take();
        apply_flag_sprm(*sprm, flags);
        set_table_flags(flags, run);
    }
}

// The properties of character run i of a page whose offset bytes start at
// `offsets`; nothing when the offset byte lies past the page's data.
std::optional<DocCharRun> read_char_run(std::span<const std::uint8_t> page, std::size_t offsets, std::size_t i) {
    std::size_t at = offsets + i;
    if (at > fkp_page_size - 2)
        return std::nullopt;
    DocCharRun run;
    std::int64_t chpx = 2 * std::int64_t(page[at]);
    if (chpx == 0)
        return run;
    std::uint8_t cb = page[std::size_t(chpx)];
    apply_char_sprms(page_area(page, chpx + 1, chpx + 1 + cb), run);
    return run;
}

std::optional<DocParaRun> read_para_run(std::span<const std::uint8_t> page, std::size_t offsets, std::size_t i,
                                        HugePapxFlags& huge) {
    std::size_t at = offsets + 13 * i;
    if (at > fkp_page_size - 2)
        return std::nullopt;
    DocParaRun run;
    std::uint8_t b = page[at];
    // 0 points at no PAPX; 255 would place it at the page's last bytes.
    if (b == 0 || b == 255)
        return run;
    std::int64_t papx = 2 * std::int64_t(b);
    std::uint8_t cb = page[std::size_t(papx)];
    // cb counts 16-bit words after itself, less one byte; 0 moves the count
    // into the next byte, which then counts whole words.
    std::int64_t istd_at = cb != 0 ? papx + 1 : papx + 2;
    std::int64_t end = cb != 0 ? papx + 2 * std::int64_t(cb) : papx + 2 + 2 * std::int64_t(page[std::size_t(papx + 1)]);
    run.istd = std::uint16_t(page[std::size_t(istd_at)] | (page[std::size_t(istd_at + 1)] << 8));
    apply_para_sprms(page_area(page, istd_at + 2, end), huge, run);
    return run;
}

struct FkpKind {
    std::string_view name;      // "ChpxFkp" / "PapxFkp"
    std::string_view bin_table;  // "PlcfBteChpx" / "PlcfBtePapx"
};

// Walks every page of the bin table at (fc, lcb): each run whose FCs map to
// a CP range gets its properties from `read_run` (page, offset of the
// offset bytes, run index) and is appended. The list is stable-sorted by
// cp_start at the end, so equal starts keep bin-table and page order.
// The runs of the pages in page order, each handed to `runs.push_back`
// after `runs.reserve` was told how many the pages declare.
template <class Run, class Out, class ReadRun>
core::Result<void> parse_fkp_runs_into(std::span<const std::uint8_t> table,
                                       const containers::CfbStreamStretches& word_document, std::uint32_t fc,
                                       std::uint32_t lcb, std::span<const Piece> pieces, FkpKind kind,
                                       ReadRun read_run, Out& runs) {
    auto pages = parse_plcf_bte(table, fc, lcb);
    if (!pages.ok())
        return core::Failure{
            core::error_add_context(std::move(pages).error(), core::format("parsing {}", kind.bin_table))};

    if (pages.value().empty())
        return {};
    const FcMap map = build_fc_map(pieces);
    // Each page adds at most its crun runs: counted first, the list is
    // allocated once instead of growing through copies of itself. The runs
    // of a sound file cover distinct bytes of text, so no more than the
    // stream's size is reserved, whatever a bin table that repeats one page
    // declares; a damaged file's extra runs grow the list as they come.
    std::size_t run_capacity = 0;
    for (const std::uint32_t page_number : pages.value()) {
        const std::uint64_t offset = std::uint64_t(page_number) * fkp_page_size;
        if (offset > word_document.size() || word_document.size() - offset < fkp_page_size)
            continue;
        ZARN_TRY_ASSIGN(const std::span<const std::uint8_t> crun_byte,
                        word_document.run_at(offset + fkp_page_size - 1, 1));
        if (!crun_byte.empty() && crun_byte[0] <= max_fkp_crun)
            run_capacity += crun_byte[0];
    }
    runs.reserve(std::size_t(std::min<std::uint64_t>(run_capacity, word_document.size())));
    std::vector<std::uint8_t> page_scratch;
    for (std::size_t k = 0; k < pages.value().size(); ++k) {
        std::uint64_t offset = std::uint64_t(pages.value()[k]) * fkp_page_size;
        auto page_error = [&](std::string message) {
            return core::error_add_context(core::Error(std::move(message)),
                                           core::format("parsing {} page {} at offset 0x{:X}", kind.name, k, offset));
        };
        if (offset > word_document.size() || word_document.size() - offset < fkp_page_size)
            return page_error(core::format("{} page out of bounds: offset {}..{}, WordDocument stream length {}",
                                           kind.name, offset, offset + fkp_page_size, word_document.size()));
        // Pages sit on sector bounds, so the range is nearly always a view.
        ZARN_TRY_ASSIGN(const std::span<const std::uint8_t> page,
                        word_document.range(offset, fkp_page_size, page_scratch));

        std::uint32_t crun = page[fkp_page_size - 1];
        if (crun == 0)
            continue;
        if (crun > max_fkp_crun)
            return page_error(core::format("{} crun too large: {}, maximum is {}", kind.name, crun, max_fkp_crun));
        // crun + 1 FCs must end before the crun byte itself.
        std::size_t offsets = 4 * (std::size_t(crun) + 1);
        if (offsets > fkp_page_size - 1)
            return page_error(
                core::format("{} rgfc exceeds page: need {} bytes for {} FCs", kind.name, offsets, crun + 1));

        // A run ends at the FC the next one starts at: each FC is mapped once.
        std::optional<std::uint32_t> cp_end = fc_to_cp(map, pieces, page_u32(page, 0));
        for (std::size_t i = 0; i < crun; ++i) {
            const std::optional<std::uint32_t> cp_start = cp_end;
            cp_end = fc_to_cp(map, pieces, page_u32(page, 4 * (i + 1)));
            if (!cp_start || !cp_end || *cp_start >= *cp_end)
                continue;
            std::optional<Run> run = read_run(page, offsets, i);
            if (!run)
                continue;
            run->cp_start = *cp_start;
            run->cp_end = *cp_end;
            runs.push_back(*run);
        }
    }
    return {};
}

template <class Run, class ReadRun>
core::Result<std::vector<Run>> parse_fkp_runs(std::span<const std::uint8_t> table,
                                              const containers::CfbStreamStretches& word_document, std::uint32_t fc,
                                              std::uint32_t lcb, std::span<const Piece> pieces, FkpKind kind,
                                              ReadRun read_run) {
    std::vector<Run> runs;
    ZARN_TRY(parse_fkp_runs_into<Run>(table, word_document, fc, lcb, pieces, kind, read_run, runs));
    // The pages of a real file come in order, so the runs usually do too;
    // sorting them anyway would cost a second buffer as large as the list.
    auto by_start = [](const Run& a, const Run& b) { return a.cp_start < b.cp_start; };
    if (!std::is_sorted(runs.begin(), runs.end(), by_start))
        std::stable_sort(runs.begin(), runs.end(), by_start);
    return runs;
}

}  // namespace

void apply_char_sprms(std::span<const std::uint8_t> area, DocCharRun& run) {
    std::size_t position = 0;
    while (auto sprm = next_sprm(area, position)) {
        switch (sprm->code) {
            case sprm_bold: flag_operand(*sprm, run.bold); break;
            case sprm_italic: flag_operand(*sprm, run.italic); break;
            case sprm_font_size: apply_u16_operand(*sprm, run.font_size); break;
            case sprm_font_index: apply_u16_operand(*sprm, run.font_index); break;
            // An insertion mark needs nothing: inserted text reads as text.
            case sprm_deleted: flag_operand(*sprm, run.deleted); break;
            case sprm_vanish: flag_operand(*sprm, run.vanish); break;
            case sprm_char_style: apply_u16_operand(*sprm, run.style); break;
            default: break;  // formatting the reader does not use
        }
    }
}

void apply_paragraph_format_sprms(std::span<const std::uint8_t> area, DocParagraphFormat& format) {
    std::size_t position = 0;
    while (auto sprm = next_sprm(area, position)) {
        switch (sprm->code) {
            case sprm_outline_level: apply_u8_operand(*sprm, format.outline_level); break;
            case sprm_list_format: apply_u16_operand(*sprm, format.list_format); break;
            case sprm_list_level: apply_u8_operand(*sprm, format.list_level); break;
            default: break;
        }
    }
}

std::optional<Sprm> next_sprm(std::span<const std::uint8_t> area, std::size_t& position) {
    if (position > area.size() || area.size() - position < 2)
        return std::nullopt;
    std::uint16_t code = std::uint16_t(area[position] | (area[position + 1] << 8));
    std::size_t operand_at = position + 2;
    std::size_t size = operand_size[code >> 13];
    if (code == sprm_define_table) {
        // The row definition outgrows a length byte: a u16 counts the bytes
        // after it, plus one.
        if (area.size() - operand_at < 2)
            return std::nullopt;
        size = std::max<std::size_t>(2, 1 + std::size_t(area[operand_at] | (area[operand_at + 1] << 8)));
    } else if (size == 0) {
        // Variable operand: a length byte, then that many bytes.
        if (operand_at >= area.size())
            return std::nullopt;
        size = 1 + std::size_t(area[operand_at]);
    }
    if (area.size() - operand_at < size)
        return std::nullopt;
    position = operand_at + size;
    return Sprm{code, area.subspan(operand_at, size)};
}

core::Result<std::vector<std::uint32_t>> parse_plcf_bte(std::span<const std::uint8_t> table, std::uint32_t fc,
                                                        std::uint32_t lcb) {
    if (lcb == 0)
        return std::vector<std::uint32_t>{};
    if (lcb < 4)
        return core::Error(core::format("PlcfBte too small: {} bytes, need at least 4", lcb));
    std::uint64_t end = std::uint64_t(fc) + lcb;
    if (end > table.size())
        return core::Error(
            core::format("PlcfBte out of bounds: offset {}..{}, table stream length {}", fc, end, table.size()));
    if ((lcb - 4) % 8 != 0)
        return core::Error(core::format("PlcfBte size mismatch: (size - 4) = {} is not divisible by 8", lcb - 4));
    std::uint32_t n = (lcb - 4) / 8;
    if (n > max_bte_entries)
        return core::Error(core::format("too many BTE entries: {}, maximum is {}", n, max_bte_entries));

    // n + 1 FCs come first; the page numbers follow them.
    auto entries = table.subspan(fc, lcb);
    std::vector<std::uint32_t> pages(n);
    for (std::uint32_t k = 0; k < n; ++k)
        pages[k] = *core::read_u32_at(entries, 4 * (std::uint64_t(n) + 1) + 4 * std::uint64_t(k));
    return pages;
}

FcMap build_fc_map(std::span<const Piece> pieces) {
    // Each piece covers FCs fc..fc + its byte length, end included; only FCs
    // below 2^30 are ever looked up, so longer ranges are cut there.
    struct Range {
        std::uint32_t first;
        std::uint32_t last;
        std::uint32_t piece;
    };
    std::vector<Range> ranges;
    ranges.reserve(pieces.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const Piece& piece = pieces[k];
        // A reversed piece holds no byte at all.
        if (piece.cp_end < piece.cp_start || piece.fc > fc_mask)
            continue;
        std::uint64_t length = std::uint64_t(piece.cp_end - piece.cp_start) * (piece.compressed ? 1 : 2);
        std::uint64_t last = std::min<std::uint64_t>(std::uint64_t(piece.fc) + length, fc_mask);
        ranges.push_back({piece.fc, std::uint32_t(last), std::uint32_t(k)});
    }
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.first < b.first; });

    // The answer changes only where a range starts or ends; between two such
    // points it is the lowest piece index among the ranges covering them.
    std::vector<std::uint64_t> points;
    points.reserve(2 * ranges.size());
    for (const Range& range : ranges) {
        points.push_back(range.first);
        points.push_back(std::uint64_t(range.last) + 1);
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());

    // Min-heap on the piece index; ranges that ended are dropped once they
    // reach the top.
    auto later = [](const Range& a, const Range& b) { return a.piece > b.piece; };
    std::priority_queue<Range, std::vector<Range>, decltype(later)> open(later);
    FcMap map;
    std::size_t next = 0;
    for (std::size_t p = 0; p + 1 < points.size(); ++p) {
        std::uint64_t at = points[p];
        while (next < ranges.size() && ranges[next].first <= at)
            open.push(ranges[next++]);
        while (!open.empty() && open.top().last < at)
            open.pop();
        if (open.empty())
            continue;
        auto last = std::uint32_t(points[p + 1] - 1);
        std::uint32_t piece = open.top().piece;
        if (!map.segments.empty() && map.segments.back().piece == piece && map.segments.back().fc_last + 1 == at)
            map.segments.back().fc_last = last;
        else
            map.segments.push_back({std::uint32_t(at), last, piece});
    }
    return map;
}

std::optional<std::uint32_t> fc_to_cp(const FcMap& map, std::span<const Piece> pieces, std::uint32_t fc) {
    std::uint32_t x = fc & fc_mask;
    auto after = std::upper_bound(map.segments.begin(), map.segments.end(), x,
                                  [](std::uint32_t value, const FcSegment& s) { return value < s.fc_first; });
    if (after == map.segments.begin())
        return std::nullopt;
    const FcSegment& segment = *(after - 1);
    if (x > segment.fc_last || segment.piece >= pieces.size())
        return std::nullopt;
    const Piece& piece = pieces[segment.piece];
    std::uint32_t delta = x - piece.fc;
    return piece.cp_start + (piece.compressed ? delta : delta / 2);
}

core::Result<std::vector<DocCharRun>> parse_chpx_fkp(std::span<const std::uint8_t> table,
                                                     std::span<const std::uint8_t> word_document, const Fib& fib,
                                                     std::span<const Piece> pieces) {
    return parse_chpx_fkp(table, containers::CfbStreamStretches(word_document), fib, pieces);
}

core::Result<std::vector<DocCharRun>> parse_chpx_fkp(std::span<const std::uint8_t> table,
                                                     const containers::CfbStreamStretches& word_document,
                                                     const Fib& fib, std::span<const Piece> pieces) {
    return parse_fkp_runs<DocCharRun>(table, word_document, fib.fcPlcfBteChpx, fib.lcbPlcfBteChpx, pieces,
                                      {"ChpxFkp", "PlcfBteChpx"}, read_char_run);
}

core::Result<void> parse_chpx_fkp_into(std::span<const std::uint8_t> table,
                                       const containers::CfbStreamStretches& word_document, const Fib& fib,
                                       std::span<const Piece> pieces, CharRunInterner& runs) {
    return parse_fkp_runs_into<DocCharRun>(table, word_document, fib.fcPlcfBteChpx, fib.lcbPlcfBteChpx, pieces,
                                           {"ChpxFkp", "PlcfBteChpx"}, read_char_run, runs);
}

core::Result<std::vector<DocParaRun>> parse_papx_fkp(std::span<const std::uint8_t> table,
                                                     std::span<const std::uint8_t> word_document, const Fib& fib,
                                                     std::span<const Piece> pieces, const DataStreamSource& data) {
    return parse_papx_fkp(table, containers::CfbStreamStretches(word_document), fib, pieces, data);
}

core::Result<std::vector<DocParaRun>> parse_papx_fkp(std::span<const std::uint8_t> table,
                                                     const containers::CfbStreamStretches& word_document,
                                                     const Fib& fib, std::span<const Piece> pieces,
                                                     const DataStreamSource& data) {
    HugePapxFlags huge(data);
    return parse_fkp_runs<DocParaRun>(
        table, word_document, fib.fcPlcfBtePapx, fib.lcbPlcfBtePapx, pieces, {"PapxFkp", "PlcfBtePapx"},
        [&huge](std::span<const std::uint8_t> page, std::size_t offsets, std::size_t i) {
            return read_para_run(page, offsets, i, huge);
        });
}

core::Result<void> parse_papx_fkp_into(std::span<const std::uint8_t> table,
                                       const containers::CfbStreamStretches& word_document, const Fib& fib,
                                       std::span<const Piece> pieces, const DataStreamSource& data,
                                       ParaRunInterner& runs) {
    HugePapxFlags huge(data);
    return parse_fkp_runs_into<DocParaRun>(
        table, word_document, fib.fcPlcfBtePapx, fib.lcbPlcfBtePapx, pieces, {"PapxFkp", "PlcfBtePapx"},
        [&huge](std::span<const std::uint8_t> page, std::size_t offsets, std::size_t i) {
            return read_para_run(page, offsets, i, huge);
        },
        runs);
}

}  // namespace zarn::doc
