/*
 * Expands LZW codes into bytes and then undoes the predictor, if there is one. The decoding loop
 * collects input bits, cuts off one code at a time, looks up or builds its string in the LzwTable,
 * appends that string to the output and adds one table entry made from the previous string. Table
 * size drives the code width, so entries have to be added at exactly the step the encoder expects.
 * A clear code resets table, width and previous string together.
 */
#include "pdf/src/object/filters/lzw.h"

#include "core/src/format.h"
#include "pdf/src/object/filters/predictor.h"

#include <array>
#include <cstring>

namespace zarn::pdf {

namespace {

// Codes 0 to 255 stand for single bytes and the two control codes follow them, so strings built
// while decoding start at 258.
inline constexpr std::uint32_t clear_code = 256;
inline constexpr std::uint32_t end_code = 257;
inline constexpr std::uint32_t first_free_code = 258;
inline constexpr std::uint32_t max_table_size = 4096;
inline constexpr int max_code_width = 12;

// A string of the table: a range of the arena.
struct LzwString {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// The code table keeps its strings as ranges of one arena, so adding an entry
// costs one copy of the previous string and no allocation of its own. With at
// most 4096 entries, each one byte longer than an earlier one, the arena
// stays below 8.4 MB between clear codes.
class LzwTable {
public:
    // The first 256 arena bytes and entries hold the single-byte strings. They are set up once,
    // since add() starts at 258 and reset() never cuts below them.
    LzwTable() {
        m_arena.reserve(16 * 1024);
        m_arena.resize(256);
        for (std::uint32_t i = 0; i < 256; ++i) {
            m_arena[i] = static_cast<std::uint8_t>(i);
            m_entries[i] = {i, 1};
        }
        reset();
    }

    // Old entries stay in m_entries but lie at or beyond m_size, where the decoder does not look
    // them up. An LzwString taken before the reset may point past the arena, which is why the
    // caller also drops its previous string.
    void reset() {
        m_arena.resize(256);
        m_size = first_free_code;
    }

    std::uint32_t size() const { return m_size; }
    LzwString entry(std::uint32_t code) const { return m_entries[code]; }
    const std::uint8_t* bytes(LzwString string) const { return m_arena.data() + string.offset; }

    // Appends `prefix` followed by `last` to the arena and returns it.
    LzwString append(LzwString prefix, std::uint8_t last) {
        // The resize may move the arena, so both addresses for the copy are taken after it;
        // offsets stay valid where pointers would not. The new range starts at the old end and
        // cannot overlap the prefix.
        auto offset = static_cast<std::uint32_t>(m_arena.size());
        m_arena.resize(m_arena.size() + prefix.length + 1);
        std::memcpy(m_arena.data() + offset, m_arena.data() + prefix.offset, prefix.length);
        m_arena[offset + prefix.length] = last;
        return {offset, prefix.length + 1};
    }

    void add(LzwString string) { m_entries[m_size++] = string; }

private:
    std::vector<std::uint8_t> m_arena;
    std::array<LzwString, max_table_size> m_entries{};
    std::uint32_t m_size = first_free_code;
};

}  // namespace

core::Result<std::vector<std::uint8_t>, FilterError> decode_lzw(std::span<const std::uint8_t> input,
                                                                const FilterParams& params,
                                                                const StreamLimits& limits,
                                                                FilterWarnings& warnings) {
    const std::uint64_t cap = limits.max_decompressed_size;
    const std::uint32_t early = params.early_change != 0 ? 1 : 0;
    LzwTable table;
    std::vector<std::uint8_t> out;
    int width = 9;
    bool has_previous = false;
    LzwString previous;

    const std::uint8_t* p = input.data();
    const std::uint8_t* const end = p + input.size();
    std::uint32_t bits = 0;
    int bit_count = 0;
    while (true) {
        // Fewer than 12 bits are left over when a byte is loaded, so at most 19 are held and 32
        // bits suffice. Example at width 9: bytes 0x80 0x0B give 16 bits, the top 9 are code 256,
        // and the low 7 (value 11) wait for the next code.
        while (bit_count < width && p < end) {
            bits = (bits << 8) | *p++;
            bit_count += 8;
        }
        if (bit_count < width)
            break;
        bit_count -= width;
        const std::uint32_t code = (bits >> bit_count) & ((1u << width) - 1);
        bits &= (1u << bit_count) - 1;

        if (code == clear_code) {
            table.reset();
            width = 9;
            has_previous = false;
            continue;
        }
        if (code == end_code)
            break;

        LzwString current;
        bool added = false;
        if (code < table.size()) {
            current = table.entry(code);
        } else if (code == table.size()) {
            // Example: after a clear code and code 65 the table size is still 258. Code 258 then
            // yields bytes 65 65 and becomes entry 258. Without a previous string there is nothing
            // to build from.
            if (!has_previous) {
                warnings.warning(FilterWarningKind::DecodeError, "LZWDecode: unexpected code with no previous entry");
                break;
            }
            // The code being defined by this very step: previous + its own first byte.
            current = table.append(previous, table.bytes(previous)[0]);
            if (table.size() < max_table_size) {
                table.add(current);
                added = true;
            }
        } else {
            warnings.warning(FilterWarningKind::DecodeError,
                             core::format("LZWDecode: code {} out of range (table size {})", code, table.size()));
            break;
        }

        reserve_within(out, current.length, cap + 1);
        // Fetched only after any append for this code, because growing the arena can invalidate
        // the pointer.
        const std::uint8_t* string = table.bytes(current);
        out.insert(out.end(), string, string + current.length);
        if (out.size() > cap)
            return FilterError::size_limit(cap, std::move(out));

        // The first code after a clear adds nothing, having no predecessor. Codes 65, 66 make
        // entry 258 the bytes 65 66. Once 4096 entries exist the table stays fixed and decoding
        // goes on with it until a clear code.
        if (has_previous && !added && table.size() < max_table_size)
            table.add(table.append(previous, table.bytes(current)[0]));
        previous = current;
        has_previous = true;
        // With early set to 1 the width goes from 9 to 10 when the table reaches 511 entries, with
        // 0 at 512. It stops at 12 bits.
        if (width < max_code_width && table.size() + early >= (1u << width))
            ++width;
    }

    if (params.predictor >= 2) {
        auto predicted = apply_predictor(out, params);
        if (!predicted.ok())
            return std::move(predicted).error().with_context("applying predictor after LZW");
    }
    return out;
}

}  // namespace zarn::pdf
