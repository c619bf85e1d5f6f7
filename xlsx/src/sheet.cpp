#include "xlsx/src/sheet.h"

#include "containers/src/error.h"
#include "containers/src/xml/reader.h"
#include "core/src/format.h"
#include "xlsx/src/formats.h"
#include "xlsx/src/xlsx_common.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>

namespace zarn::xlsx {

namespace {

using containers::XmlAttribute;

// The t attribute of a cell, classified when the cell starts so that
// nothing of the attribute's text has to outlive the event.
enum class CellType : std::uint8_t { Number, Shared, Bool, Error, Str, Inline, Other };

CellType cell_type(std::optional<std::string_view> t) {
    if (!t || *t == "n")
        return CellType::Number;
    if (*t == "s")
        return CellType::Shared;
    if (*t == "b")
        return CellType::Bool;
    if (*t == "e")
        return CellType::Error;
    if (*t == "str")
        return CellType::Str;
    if (*t == "inlineStr")
        return CellType::Inline;
    return CellType::Other;
}

// Styles of an unstyled workbook, for a context that has none.
const XlsxStyles& no_styles() {
    static const XlsxStyles styles;
    return styles;
}

// Shared-string indices past 32 bits are past every table; they keep a value
// that is still not the "no index" mark.
std::uint32_t stored_sst_index(std::uint64_t index) {
    return index >= no_xlsx_index ? no_xlsx_index - 1 : std::uint32_t(index);
}

// One collecting buffer: the text of v elements or of the t elements of an
// inline string, capped at limits::max_cell_value_bytes.
struct CappedText {
    std::string text;  // reused from cell to cell; its capacity only grows
    bool full = false;

    void clear() {
        text.clear();
        full = false;
    }

    // Appends `piece`; true when the cap cut it. The cut falls before a
    // UTF-8 lead byte, so the kept text stays valid, and once cut the buffer
    // takes nothing more.
    bool append(std::string_view piece) {
        if (full)
            return false;
        std::size_t room = limits::max_cell_value_bytes - text.size();
        if (piece.size() <= room) {
            text.append(piece);
            return false;
        }
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(piece[cut]) & 0xC0) == 0x80)
            --cut;
        text.append(piece.substr(0, cut));
        full = true;
        return true;
    }
};

// The state of one pass over a worksheet part. Attribute and text views of
// an event die with the next event, so everything a cell needs later is
// parsed or copied when its event arrives.
// The fewest bytes one cell takes in a part: <c r="A1"/>.
constexpr std::size_t smallest_cell_bytes = 11;

class SheetPass {
public:
    SheetPass(const XlsxSheetContext& context, core::DiagnosticsSink& sink, const XlsxSheetLimits& caps,
              std::size_t part_size)
        : m_context(context),
          m_styles(context.styles ? *context.styles : no_styles()),
          m_sink(sink),
          m_caps(caps) {
        // Room for as many cells as the part could hold, so the list never
        // grows by copying; the memory is only reserved, and only what the
        // cells fill is used.
        m_sheet.cells.reserve(std::min(part_size / smallest_cell_bytes + 1, m_caps.max_cells));
    }

    void start(const containers::XmlStartElement& element);
    void end(std::string_view name);
    void text(std::string_view text);
    XlsxWorksheet finish();

private:
    void start_row();
    void start_cell(std::span<const XmlAttribute> attributes);
    void start_col(std::span<const XmlAttribute> attributes);
    void start_merge_cell(std::span<const XmlAttribute> attributes);
    void start_hyperlink(std::span<const XmlAttribute> attributes);
    void complete_cell();
    bool fill_cell(XlsxCell& cell);
    bool fill_shared_string(XlsxCell& cell);
    void store_cell(XlsxCell cell);
    void warn_text_budget();

    const XlsxSheetContext& m_context;
    const XlsxStyles& m_styles;
    core::DiagnosticsSink& m_sink;
    XlsxSheetLimits m_caps;
    XlsxWorksheet m_sheet;
    std::vector<std::string> m_merge_refs;

    bool m_in_cell = false;
    bool m_in_value = false;
    bool m_in_inline = false;
    bool m_in_inline_text = false;
    bool m_in_cols = false;
    bool m_in_merges = false;
    bool m_in_hyperlinks = false;

    // The open cell's attributes: the type, the style, and the reference
    // parsed (its text is copied only when it is invalid, for the warning).
    CellType m_type = CellType::Number;
    std::optional<std::uint32_t> m_style;
    bool m_has_ref = false;
    std::optional<XlsxCellRef> m_ref;
    std::string m_bad_ref;

    CappedText m_value;
    CappedText m_inline;
    std::string m_number_scratch;

    std::uint64_t m_rows = 0;
    std::uint64_t m_text_bytes = 0;
    bool m_row_limit_hit = false;
    bool m_text_budget_hit = false;
    bool m_cell_limit_hit = false;
    bool m_truncation_reported = false;
    bool m_merge_limit_reported = false;
};

void SheetPass::start(const containers::XmlStartElement& element) {
    std::string_view name = element.name;
    if (name == "c")
        start_cell(element.attributes);
    else if (name == "v")
        m_in_value = m_in_cell;
    else if (name == "t")
        m_in_inline_text = m_in_inline;
    else if (name == "is")
        m_in_inline = m_in_cell;
    else if (name == "row")
        start_row();
    else if (name == "cols")
        m_in_cols = true;
    else if (name == "col")
        start_col(element.attributes);
    else if (name == "mergeCells")
        m_in_merges = true;
    else if (name == "mergeCell")
        start_merge_cell(element.attributes);
    else if (name == "hyperlinks")
        m_in_hyperlinks = true;
    else if (name == "hyperlink")
        start_hyperlink(element.attributes);
}

void SheetPass::end(std::string_view name) {
    if (name == "c") {
        if (m_in_cell)
            complete_cell();
    } else if (name == "v") {
        m_in_value = false;
    } else if (name == "t") {
        m_in_inline_text = false;
    } else if (name == "is") {
        m_in_inline = false;
    } else if (name == "cols") {
        m_in_cols = false;
    } else if (name == "mergeCells") {
        m_in_merges = false;
    } else if (name == "hyperlinks") {
        m_in_hyperlinks = false;
    }
}

void SheetPass::text(std::string_view text) {
    bool cut = false;
    std::string_view message;
    if (m_in_value) {
        cut = m_value.append(text);
        message = "cell value exceeds {} bytes, truncating";
    } else if (m_in_inline_text) {
        cut = m_inline.append(text);
        message = "inline string exceeds {} bytes, truncating";
    }
    if (cut && !m_truncation_reported) {
        m_truncation_reported = true;
        m_sink.warning(xlsx_warning("XlsxCellValueTruncated", core::format(message, limits::max_cell_value_bytes)));
    }
}

// The limit counts row elements, not row numbers: a c is read wherever it
// stands, so the count is what bounds the work.
void SheetPass::start_row() {
    if (m_rows < std::numeric_limits<std::uint64_t>::max())
        ++m_rows;
    if (m_rows > limits::max_sheet_rows && !m_row_limit_hit) {
        m_row_limit_hit = true;
        m_sink.warning(xlsx_warning("XlsxRowLimit", core::format("sheet exceeds {} rows, truncating cell data",
                                                                 limits::max_sheet_rows)));
    }
}

// The hot path: one scan of the attributes for t, s and r (first match
// each, as attr_value would find them), nothing allocated unless the
// reference is bad.
void SheetPass::start_cell(std::span<const XmlAttribute> attributes) {
    if (m_row_limit_hit || m_text_budget_hit || m_cell_limit_hit)
        return;
    std::optional<std::string_view> t;
    std::optional<std::string_view> s;
    std::optional<std::string_view> r;
    for (const XmlAttribute& attribute : attributes) {
        if (attribute.name.size() != 1)
            continue;
        switch (attribute.name[0]) {
        case 't':
            if (!t)
                t = attribute.value;
            break;
        case 's':
            if (!s)
                s = attribute.value;
            break;
        case 'r':
            if (!r)
                r = attribute.value;
            break;
        default:
            break;
        }
    }
    m_type = cell_type(t);
    m_style = s ? parse_xlsx_u32(*s) : std::nullopt;
    m_has_ref = r.has_value();
    m_ref = r ? try_parse_cell_ref(*r) : std::nullopt;
    if (r && !m_ref)
        m_bad_ref.assign(*r);
    m_value.clear();
    m_inline.clear();
    m_in_cell = true;
}

void SheetPass::start_col(std::span<const XmlAttribute> attributes) {
    if (!m_in_cols)
        return;
    auto min_text = containers::attr_value(attributes, "min");
    auto max_text = containers::attr_value(attributes, "max");
    auto width_text = containers::attr_value(attributes, "width");
    if (!min_text || !max_text || !width_text)
        return;
    auto min = parse_xlsx_u64(*min_text);
    auto max = parse_xlsx_u64(*max_text);
    auto width = parse_xlsx_real(*width_text);
    // A width that is not a finite number could not be written as one.
    if (!min || !max || !width || !std::isfinite(*width * 7.5) || *min == 0 || *max < *min) {
        m_sink.warning(xlsx_warning("XlsxInvalidColSpec",
                                    core::format("invalid <col> attributes: min={}, max={}, width={}", *min_text,
                                                 *max_text, *width_text)));
        return;
    }
    if (*min > max_col_index + 1)
        return;
    m_sheet.cols.push_back(XlsxColSpec{*min - 1, std::min(*max - 1, max_col_index), *width * 7.5});
}

void SheetPass::start_merge_cell(std::span<const XmlAttribute> attributes) {
    if (!m_in_merges)
        return;
    if (m_merge_refs.size() >= limits::max_merge_refs) {
        if (!m_merge_limit_reported) {
            m_merge_limit_reported = true;
            m_sink.warning(xlsx_warning("XlsxMergeRefsLimits",
                                        core::format("more than {} merge cell refs, ignoring additional entries",
                                                     limits::max_merge_refs)));
        }
        return;
    }
    if (auto ref = containers::attr_value(attributes, "ref"))
        m_merge_refs.emplace_back(*ref);
}

void SheetPass::start_hyperlink(std::span<const XmlAttribute> attributes) {
    if (!m_in_hyperlinks)
        return;
    if (m_sheet.hyperlinks.size() >= limits::max_sheet_hyperlinks) {
        m_sink.warning(xlsx_warning("XlsxHyperlinkLimit",
                                    core::format("more than {} hyperlinks per sheet, ignoring additional entries",
                                                 limits::max_sheet_hyperlinks)));
        return;
    }
    // A link without r:id points inside the workbook (its location); it has
    // no target to keep.
    auto rel_id = containers::attr_value_ns(attributes, "r", "id");
    auto ref = containers::attr_value(attributes, "ref");
    if (!rel_id || !ref)
        return;
    std::string_view first = ref->substr(0, ref->find(':'));
    if (auto cell = try_parse_cell_ref(first))
        m_sheet.hyperlinks.push_back(XlsxHyperlink{std::string(*rel_id), cell->row, cell->col});
}

void SheetPass::complete_cell() {
    m_in_cell = false;
    if (!m_has_ref) {
        m_sink.warning(xlsx_warning("XlsxMissingCellRef", "cell element missing 'r' attribute, skipping"));
        return;
    }
    if (!m_ref) {
        m_sink.warning(xlsx_warning("XlsxInvalidCellRef", core::format("invalid cell reference: {}", m_bad_ref)));
        return;
    }
    XlsxCell cell;
    cell.row = std::uint32_t(m_ref->row);
    cell.col = std::uint16_t(m_ref->col);
    cell.style = m_style.value_or(no_xlsx_index);
    if (fill_cell(cell))
        store_cell(cell);
}

// Sets the display text and the value of `cell` from its type and buffers;
// false when the cell is dropped. Texts other than shared strings are kept
// in the sheet's store, since the buffers are reused.
bool SheetPass::fill_cell(XlsxCell& cell) {
    std::string_view value = m_value.text;
    switch (m_type) {
    case CellType::Number:
        if (value.empty())
            return true;
        if (auto number = parse_xlsx_real(value)) {
            cell.kind = XlsxValueKind::Number;
            cell.number = *number;
        } else {
            cell.kind = XlsxValueKind::Text;
        }
        cell.text =
            m_sheet.texts.keep(format_cell_number(value, m_style, m_styles, m_context.date1904, m_number_scratch));
        return true;
    case CellType::Shared:
        return fill_shared_string(cell);
    case CellType::Bool: {
        bool on = xlsx_bool_text(value);
        cell.kind = XlsxValueKind::Bool;
        cell.number = on ? 1 : 0;
        cell.text = on ? "TRUE" : "FALSE";
        return true;
    }
    case CellType::Error:
        cell.kind = XlsxValueKind::CellError;
        cell.text = m_sheet.texts.keep(value);
        return true;
    case CellType::Str:
        cell.kind = XlsxValueKind::Text;
        cell.text = m_sheet.texts.keep(value);
        return true;
    case CellType::Inline:
        cell.kind = XlsxValueKind::Text;
        cell.text = m_sheet.texts.keep(m_inline.text);
        return true;
    case CellType::Other:
        // Unknown types, the date type among them, show their value as written.
        if (value.empty())
            return true;
        cell.kind = XlsxValueKind::Text;
        cell.text = m_sheet.texts.keep(value);
        return true;
    }
    return true;
}

// A shared-string cell views the workbook's text of the entry. A bad index
// leaves the cell empty but stored; an entry that would break the text
// budget drops the cell.
bool SheetPass::fill_shared_string(XlsxCell& cell) {
    std::string_view value = m_value.text;
    auto index = parse_xlsx_u64(value);
    if (!index) {
        m_sink.warning(
            xlsx_warning("XlsxInvalidSstIndex", core::format("non-numeric shared string index: {}", value)));
        return true;
    }
    cell.sst_index = stored_sst_index(*index);
    const auto& texts = m_context.shared_string_texts;
    if (*index >= texts.size()) {
        m_sink.warning(xlsx_warning("XlsxInvalidSstIndex", core::format("shared string index {} out of range (have {})",
                                                                        *index, texts.size())));
        return true;
    }
    std::string_view text = texts[*index];
    if (m_text_bytes + text.size() > limits::max_sheet_text_bytes) {
        warn_text_budget();
        return false;
    }
    cell.kind = XlsxValueKind::Text;
    cell.text = text;
    return true;
}

// Stores a completed cell within the cell cap and the text budget. The cell
// that crosses the budget stays; after either limit every later c is ignored.
void SheetPass::store_cell(XlsxCell cell) {
    if (m_sheet.cells.size() >= m_caps.max_cells) {
        m_cell_limit_hit = true;
        m_sink.warning(
            xlsx_warning("XlsxCellLimit", core::format("sheet has more than {} cells, truncating", m_caps.max_cells)));
        return;
    }
    m_sheet.max_row = std::max<std::uint64_t>(m_sheet.max_row.value_or(0), cell.row);
    m_sheet.max_col = std::max<std::uint64_t>(m_sheet.max_col.value_or(0), cell.col);
    std::uint64_t length = cell.text.size();
    m_text_bytes = m_text_bytes > std::numeric_limits<std::uint64_t>::max() - length
                       ? std::numeric_limits<std::uint64_t>::max()
                       : m_text_bytes + length;
    m_sheet.cells.push_back(cell);
    if (m_text_bytes > limits::max_sheet_text_bytes)
        warn_text_budget();
}

void SheetPass::warn_text_budget() {
    if (!m_text_budget_hit)
        m_sink.warning(xlsx_warning("XlsxTextBudgetExceeded", core::format("sheet cell text exceeds {} MB, truncating",
                                                                           limits::max_sheet_text_bytes >> 20)));
    m_text_budget_hit = true;
}

bool cell_before(const XlsxCell& a, const XlsxCell& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; }

XlsxWorksheet SheetPass::finish() {
    // Sheets are nearly always written in order; sorting then costs a scan.
    auto& cells = m_sheet.cells;
    if (!std::is_sorted(cells.begin(), cells.end(), cell_before))
        std::stable_sort(cells.begin(), cells.end(), cell_before);
    m_sheet.merges = xlsx_check_merges(m_merge_refs, m_sink);
    return std::move(m_sheet);
}

}  // namespace

core::Result<XlsxWorksheet> xlsx_read_sheet(std::span<const std::uint8_t> bytes, const XlsxSheetContext& context,
                                            core::DiagnosticsSink& sink, const XlsxSheetLimits& caps) {
    auto created = containers::xml_reader_new(bytes);
    if (!created.ok())
        return core::Failure{core::error_add_context(containers::container_error_to_error(std::move(created).error()),
                                                     "creating XML reader for sheet")};
    containers::XmlReader reader = std::move(created).value();
    SheetPass pass(context, sink, caps, bytes.size());
    while (true) {
        // The hot loop looks at the event in place; only a failure is converted.
        auto event = containers::next_event(reader);
        if (!event.ok())
            return core::Failure{xlsx_context_error(std::move(event), "reading sheet XML").error()};
        const auto& value = event.value().value;
        if (const auto* start = std::get_if<containers::XmlStartElement>(&value))
            pass.start(*start);
        else if (const auto* end = std::get_if<containers::XmlEndElement>(&value))
            pass.end(end->name);
        else if (const auto* text = std::get_if<containers::XmlText>(&value))
            pass.text(text->text);
        else if (const auto* cdata = std::get_if<containers::XmlCData>(&value))
            pass.text(cdata->text);
        else
            break;
    }
    return pass.finish();
}

}  // namespace zarn::xlsx
