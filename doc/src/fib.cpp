#include "doc/src/fib.h"

#include "core/src/format.h"
#include "doc/src/doc_common.h"

#include <optional>
#include <string_view>

namespace zarn::doc {
namespace {

constexpr std::uint64_t fib_min_size = 32;
constexpr std::uint16_t word_magic = 0xA5EC;
// Word 97 wrote nFib 0x00C1; anything lower is Word 95 or older, whose FIB
// and piece table have another layout.
constexpr std::uint16_t min_nfib = 0x00C1;
constexpr std::uint16_t flag_encrypted = 0x0100;
constexpr std::uint16_t flag_which_table_stream = 0x0200;
constexpr std::uint64_t csw_offset = 0x20;
constexpr std::uint64_t flags_offset = 0x0A;

core::Error fib_error(std::string message, core::ErrorKind kind = core::ErrorKind::Malformed) {
    return core::Error(std::move(message), kind);
}

core::Error truncated(std::span<const std::uint8_t> stream, unsigned width, std::string_view field,
                      std::uint64_t offset) {
    return fib_error(core::format("truncated FIB: need {} bytes for {} at offset 0x{:X}, have {} total", width,
                                  field, offset, stream.size()));
}

core::Result<std::uint16_t> field_u16(std::span<const std::uint8_t> stream, std::string_view field,
                                      std::uint64_t offset) {
    auto value = core::read_u16_at(stream, offset);
    if (!value)
        return truncated(stream, 2, field, offset);
    return *value;
}

core::Result<std::uint32_t> field_u32(std::span<const std::uint8_t> stream, std::string_view field,
                                      std::uint64_t offset) {
    auto value = core::read_u32_at(stream, offset);
    if (!value)
        return truncated(stream, 4, field, offset);
    return *value;
}

struct FcLcb {
    std::uint32_t fc = 0;
    std::uint32_t lcb = 0;
};

// One fc/lcb pair of FibRgFcLcb, whose first pair starts at `pairs_offset`.
core::Result<FcLcb> read_pair(std::span<const std::uint8_t> stream, std::uint64_t pairs_offset,
                              std::uint16_t pair_count, std::uint16_t index, std::string_view name) {
    if (index >= pair_count)
        return fib_error(
            core::format("FibRgFcLcb pair index {} out of range (count={}) for {}", index, pair_count, name));
    const std::uint64_t offset = pairs_offset + 8 * std::uint64_t(index);
    FcLcb pair;
    ZARN_TRY_ASSIGN(pair.fc, field_u32(stream, core::format("fc_{}", name), offset));
    ZARN_TRY_ASSIGN(pair.lcb, field_u32(stream, core::format("lcb_{}", name), offset + 4));
    return pair;
}

core::Result<FcLcb> read_named_pair(std::span<const std::uint8_t> stream, std::uint64_t pairs_offset,
                                    std::uint16_t pair_count, std::uint16_t index, std::string_view name) {
    auto pair = read_pair(stream, pairs_offset, pair_count, index, name);
    if (!pair.ok())
        return core::error_add_context(std::move(pair).error(), core::format("reading {} fc/lcb", name));
    return pair;
}

// A pair the reader can do without: 0/0 when the array is too short for it
// or the stream ends inside it.
FcLcb read_optional_pair(std::span<const std::uint8_t> stream, std::uint64_t pairs_offset, std::uint16_t pair_count,
                         std::uint16_t index) {
    if (index >= pair_count)
        return {};
    const std::uint64_t offset = pairs_offset + 8 * std::uint64_t(index);
    const auto fc = core::read_u32_at(stream, offset);
    const auto lcb = core::read_u32_at(stream, offset + 4);
    if (!fc || !lcb)
        return {};
    return {*fc, *lcb};
}

}  // namespace

core::Result<Fib> parse_fib(std::span<const std::uint8_t> stream) {
    if (stream.size() < fib_min_size)
        return fib_error(core::format("WordDocument stream too short for FIB: {} bytes, need at least {}",
                                      stream.size(), fib_min_size));

    // The first 32 bytes are present, so these reads cannot fail.
    const std::uint16_t magic = core::read_u16_at(stream, 0).value_or(0);
    const std::uint16_t nfib = core::read_u16_at(stream, 2).value_or(0);
    const std::uint16_t flags = core::read_u16_at(stream, flags_offset).value_or(0);
    if (magic != word_magic)
        return fib_error(
            core::format("not a Word document: magic {}, expected {}", hex16(magic), hex16(word_magic)));
    if (nfib < min_nfib)
        return fib_error(core::format("Word 95 format not supported: nFib={}, minimum is {}", hex16(nfib),
                                      hex16(min_nfib)),
                         core::ErrorKind::UnsupportedFormat);
    // Refused from the flag alone: the reader has no decryption.
    if (flags & flag_encrypted)
        return fib_error("encrypted DOC files are not supported", core::ErrorKind::Encryption);

    Fib fib;
    fib.nFib = nfib;
    fib.table_stream_name = (flags & flag_which_table_stream) ? "1Table" : "0Table";

    // FibRgW97 (csw words) and FibRgLw97 (cslw longs) come first; their
    // counts only place what follows.
    ZARN_TRY_ASSIGN(const std::uint16_t csw, field_u16(stream, "csw", csw_offset));
    const std::uint64_t cslw_offset = csw_offset + 2 + 2 * std::uint64_t(csw);
    ZARN_TRY_ASSIGN(const std::uint16_t cslw, field_u16(stream, "cslw", cslw_offset));
    const std::uint64_t longs = cslw_offset + 2;

    struct Count {
        std::string_view name;
        std::uint64_t offset;  // from the start of FibRgLw97
        std::uint32_t Fib::*field;
    };
    static constexpr Count counts[] = {
        {"ccpText", 12, &Fib::ccpText}, {"ccpFtn", 16, &Fib::ccpFtn},   {"ccpHdd", 20, &Fib::ccpHdd},
        {"ccpAtn", 28, &Fib::ccpAtn},   {"ccpEdn", 32, &Fib::ccpEdn},   {"ccpTxbx", 36, &Fib::ccpTxbx},
        {"ccpHdrTxbx", 40, &Fib::ccpHdrTxbx},
    };
    for (const Count& count : counts) {
        auto value = field_u32(stream, count.name, longs + count.offset);
        if (!value.ok())
            return core::error_add_context(std::move(value).error(),
                                           core::format("reading {} from FibRgLw97", count.name));
        fib.*count.field = value.value();
    }

    const std::uint64_t count_offset = longs + 4 * std::uint64_t(cslw);
    ZARN_TRY_ASSIGN(const std::uint16_t pair_count, field_u16(stream, "cbRgFcLcb", count_offset));
    const std::uint64_t pairs = count_offset + 2;
    // At most 0x24 + 2 x 0xFFFF + 4 x 0xFFFF + 2 + 8 x 0xFFFF, well inside 32 bits.
    fib.fib_size = std::uint32_t(pairs + 8 * std::uint64_t(pair_count));

    ZARN_TRY_ASSIGN(const FcLcb font_table, read_named_pair(stream, pairs, pair_count, 15, "SttbfFfn"));
    ZARN_TRY_ASSIGN(const FcLcb clx, read_named_pair(stream, pairs, pair_count, 33, "Clx"));
    ZARN_TRY_ASSIGN(const FcLcb papx, read_named_pair(stream, pairs, pair_count, 13, "PlcfBtePapx"));
    ZARN_TRY_ASSIGN(const FcLcb chpx, read_named_pair(stream, pairs, pair_count, 12, "PlcfBteChpx"));
    fib.fcSttbfFfn = font_table.fc;
    fib.lcbSttbfFfn = font_table.lcb;
    fib.fcClx = clx.fc;
    fib.lcbClx = clx.lcb;
    fib.fcPlcfBtePapx = papx.fc;
    fib.lcbPlcfBtePapx = papx.lcb;
    fib.fcPlcfBteChpx = chpx.fc;
    fib.lcbPlcfBteChpx = chpx.lcb;
    const FcLcb style_sheet = read_optional_pair(stream, pairs, pair_count, 1);
    const FcLcb list_table = read_optional_pair(stream, pairs, pair_count, 73);
    const FcLcb list_overrides = read_optional_pair(stream, pairs, pair_count, 74);
    fib.fcStshf = style_sheet.fc;
    fib.lcbStshf = style_sheet.lcb;
    fib.fcPlfLst = list_table.fc;
    fib.lcbPlfLst = list_table.lcb;
    fib.fcPlfLfo = list_overrides.fc;
    fib.lcbPlfLfo = list_overrides.lcb;
    const FcLcb header_stories = read_optional_pair(stream, pairs, pair_count, 11);
    fib.fcPlcfHdd = header_stories.fc;
    fib.lcbPlcfHdd = header_stories.lcb;
    return fib;
}

}  // namespace zarn::doc
