#include "image/src/ccitt.h"

#include "image/src/ccitt_codes.h"

#include <algorithm>
#include <cstring>

namespace zarn::image {

namespace {

constexpr std::uint64_t initial_reserve = 1u << 20;

struct Colours {
    std::uint8_t white;
    std::uint8_t black;
};

// Appends one white row to `out` and returns its offset. Rows are added one
// at a time: a few bytes of data may declare a huge image, but each row costs
// at least one bit, so the output stays proportional to what the data holds.
std::size_t append_row(std::vector<std::uint8_t>& out, std::uint32_t columns, Colours colours) {
    std::size_t start = out.size();
    out.resize(start + columns, colours.white);
    return start;
}

// The row being decoded: its pixels in the output, and its changing elements
// (the columns where the colour differs from the one before, starting from
// white) so that it can serve as the next row's reference without a scan.
class CodingRow {
public:
    CodingRow(std::uint8_t* pixels, std::uint32_t columns, std::uint8_t black, std::vector<std::uint32_t>& changes)
        : m_pixels(pixels), m_columns(columns), m_black(black), m_changes(changes) {
        m_changes.clear();
    }

    // Paints [start, end) black. Spans normally arrive left to right and
    // apart; damaged data can move a0 backwards and paint over earlier spans,
    // and then the changes are taken from the pixels at the end instead.
    void fill_black(std::int64_t start, std::int64_t end) {
        if (start >= end)
            return;
        std::memset(m_pixels + start, m_black, static_cast<std::size_t>(end - start));
        auto s = static_cast<std::uint32_t>(start);
        auto e = static_cast<std::uint32_t>(end);
        if (s < m_last_end) {
            m_disordered = true;
        } else if (s == m_last_end && !m_changes.empty()) {
            m_changes.back() = e;
        } else {
            m_changes.push_back(s);
            m_changes.push_back(e);
        }
        m_last_end = std::max(m_last_end, e);
    }

    // Finishes the change list and ends it with three sentinels at `columns`,
    // so a search for b1 of either colour and the b2 after it stops there.
    void finish() {
        if (m_disordered) {
            m_changes.clear();
            std::uint8_t colour = static_cast<std::uint8_t>(~m_black);
            for (std::uint32_t x = 0; x < m_columns; ++x) {
                if (m_pixels[x] != colour) {
                    m_changes.push_back(x);
                    colour = m_pixels[x];
                }
            }
        } else if (!m_changes.empty() && m_changes.back() == m_columns) {
            m_changes.pop_back();
        }
        m_changes.insert(m_changes.end(), 3, m_columns);
    }

private:
    std::uint8_t* m_pixels;
    std::uint32_t m_columns;
    std::uint8_t m_black;
    std::vector<std::uint32_t>& m_changes;
    std::uint32_t m_last_end = 0;
    bool m_disordered = false;
};

// Pure two-dimensional coding (T.6). The reference row is kept as its
// changing elements: even indexes turn to black, odd ones back to white.
bool decode_two_dimensional(BitReader& in, std::uint32_t columns, std::uint32_t rows, Colours colours,
                            std::vector<std::uint8_t>& out) {
    std::vector<std::uint32_t> reference(3, columns);
    std::vector<std::uint32_t> current;
    const std::int64_t width = columns;
    for (std::uint32_t y = 0; y < rows; ++y) {
        std::size_t start = append_row(out, columns, colours);
        CodingRow row(out.data() + start, columns, colours.black, current);
        std::int64_t a0 = -1;
        unsigned colour = 0;  // 0 white, 1 black
        std::size_t index = 0;
        bool row_open = true;
        while (row_open && a0 < width) {
            // b1: the first change after a0 to the colour opposite the
            // current one; b2: the change after it. The sentinels hold
            // `columns` at both parities.
            while (index > 0 && reference[index - 1] > a0)
                --index;
            while (reference[index] <= a0)
                ++index;
            if ((index & 1u) != colour)
                ++index;
            const std::int64_t b1 = reference[index];
            const std::int64_t b2 = reference[index + 1];
            const std::int64_t from = std::max<std::int64_t>(a0, 0);
            ModeCode mode = read_mode(in);
            switch (mode) {
            case ModeCode::VerticalL3:
            case ModeCode::VerticalL2:
            case ModeCode::VerticalL1:
            case ModeCode::Vertical0:
            case ModeCode::VerticalR1:
            case ModeCode::VerticalR2:
            case ModeCode::VerticalR3: {
                std::int64_t offset = static_cast<std::int64_t>(mode) - 3;
                std::int64_t a1 = std::clamp<std::int64_t>(b1 + offset, 0, width);
                if (colour)
                    row.fill_black(from, a1);
                a0 = a1;
                colour ^= 1u;
                break;
            }
            case ModeCode::Pass:
                if (colour)
                    row.fill_black(from, b2);
                a0 = b2;
                break;
            case ModeCode::Horizontal: {
                // Both runs are read even when the first is an EOL, which
                // then ends the row with nothing filled.
                RunRead first = colour ? read_black_run(in) : read_white_run(in);
                RunRead second = colour ? read_white_run(in) : read_black_run(in);
                if (first.status == RunStatus::Invalid || second.status == RunStatus::Invalid)
                    return false;
                if (first.status == RunStatus::Eol || second.status == RunStatus::Eol) {
                    row_open = false;
                    break;
                }
                std::int64_t a1 = std::min<std::int64_t>(from + first.length, width);
                std::int64_t a2 = std::min<std::int64_t>(a1 + second.length, width);
                if (colour)
                    row.fill_black(from, a1);
                else
                    row.fill_black(a1, a2);
                a0 = a2;
                break;
            }
            case ModeCode::Eol:
                // End of facsimile block: the row in progress is kept (white
                // when nothing of it was coded) and decoding stops.
                if (colour)
                    row.fill_black(from, width);
                return true;
            case ModeCode::Invalid:
                return false;
            }
        }
        row.finish();
        reference.swap(current);
    }
    return true;
}

// One-dimensional Modified Huffman coding (T.4). Rows may start with an EOL;
// with K > 0 the tag bit after it is not looked for, so such data is read as
// if it had none.
bool decode_one_dimensional(BitReader& in, std::uint32_t columns, std::uint32_t rows, Colours colours,
                            std::vector<std::uint8_t>& out) {
    for (std::uint32_t y = 0; y < rows; ++y) {
        skip_eol(in);
        std::size_t start = append_row(out, columns, colours);
        std::uint8_t* pixels = out.data() + start;
        std::uint32_t x = 0;
        bool black = false;
        while (x < columns) {
            RunRead run = black ? read_black_run(in) : read_white_run(in);
            if (run.status == RunStatus::Invalid)
                return false;
            if (run.status == RunStatus::Eol)
                break;
            std::uint32_t end = run.length < columns - x ? x + run.length : columns;
            if (black)
                std::memset(pixels + x, colours.black, end - x);
            x = end;
            black = !black;
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_ccitt(std::span<const std::uint8_t> data, std::uint32_t columns,
                                                      std::uint32_t rows, std::int64_t k, bool black_is_1) {
    if (columns == 0 || rows == 0)
        return std::nullopt;
    Colours colours = black_is_1 ? Colours{0x00, 0xFF} : Colours{0xFF, 0x00};
    BitReader in(data);
    std::vector<std::uint8_t> out;
    // Every row takes at least one bit (the end-of-block row none), so the
    // data bounds the rows it can yield. Up to 1 MiB of that is reserved at
    // once: growing from a single row costs several times the decoding.
    std::uint64_t row_bound = std::min<std::uint64_t>(rows, std::uint64_t{data.size()} * 8 + 1);
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(row_bound * columns, initial_reserve)));
    bool decoded = k < 0 ? decode_two_dimensional(in, columns, rows, colours, out)
                         : decode_one_dimensional(in, columns, rows, colours, out);
    if (!decoded)
        return std::nullopt;
    return out;
}

}  // namespace zarn::image
