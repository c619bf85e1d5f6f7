/*
 * Decodes JBIG2 data into a page of one byte per pixel, 0x00 for black and 0xFF for white.
 * decode_jbig2 lists the segments and hands them in order to one Decoder, whose handlers parse the
 * segment's fixed fields, decode the coded bytes behind them and then store or draw the result.
 * Dictionaries and intermediate regions are kept by segment number, so a segment can use only what
 * an earlier one stored. A byte budget and a pixel allowance are shared by the whole call, and the
 * first failure ends it.
 */
#include "image/src/jbig2/own_decoder.h"

#include "image/src/jbig2/arith.h"
#include "image/src/jbig2/budget.h"
#include "image/src/jbig2/globals.h"
#include "image/src/jbig2/limits.h"
#include "image/src/jbig2/regions/generic.h"
#include "image/src/jbig2/regions/halftone.h"
#include "image/src/jbig2/regions/pattern_dict.h"
#include "image/src/jbig2/regions/refinement.h"
#include "image/src/jbig2/regions/region.h"
#include "image/src/jbig2/regions/symbol.h"
#include "image/src/jbig2/regions/text.h"

#include <algorithm>
#include <unordered_map>

namespace zarn::image {

namespace {

// Combines the visible rows of a region into the page byte by byte. With
// black as 0x00 and white as 0xFF each operator is one bitwise operation
// (OR of black pixels is AND of bytes, and so on), which the compiler turns
// into vector code; any byte other than 0xFF counts as black first.
template <class Combine>
void compose_rows(Jbig2Page& page, const RegionBitmap& region, Combine combine) {
    // Clipping is done in signed 64-bit arithmetic because x and y may be negative and are negated
    // below. A region 10 wide at x = -3 on a page 5 wide gets columns 3 to 7, which land on page
    // columns 0 to 4.
    const std::int64_t x = region.x;
    const std::int64_t y = region.y;
    const std::int64_t col_begin = std::max<std::int64_t>(0, -x);
    const std::int64_t col_end = std::min<std::int64_t>(region.width, static_cast<std::int64_t>(page.width) - x);
    const std::int64_t row_begin = std::max<std::int64_t>(0, -y);
    const std::int64_t row_end = std::min<std::int64_t>(region.height, static_cast<std::int64_t>(page.height) - y);
    for (std::int64_t r = row_begin; r < row_end; ++r) {
        const std::uint8_t* from = region.bytes.data() + r * static_cast<std::int64_t>(region.width);
        // The offset already includes x, so the same c indexes both rows. With a negative x,
        // col_begin keeps to[c] from reaching in front of the row.
        std::uint8_t* to = page.bytes.data() + (y + r) * static_cast<std::int64_t>(page.width) + x;
        for (std::int64_t c = col_begin; c < col_end; ++c) {
            const std::uint8_t region_byte = from[c] == 0xFF ? 0xFF : 0x00;
            const std::uint8_t page_byte = to[c] == 0xFF ? 0xFF : 0x00;
            to[c] = combine(region_byte, page_byte);
        }
    }
}

}  // namespace

// Draws the region at its own position with its own operator. Both bitmaps must hold width times
// height bytes, since compose_rows derives its row offsets from the widths alone.
void jbig2_compose_region(Jbig2Page& page, const RegionBitmap& region) {
    switch (region.op) {
    case CombinationOperator::Or:
        return compose_rows(page, region, [](std::uint8_t r, std::uint8_t p) { return std::uint8_t(r & p); });
    case CombinationOperator::And:
        return compose_rows(page, region, [](std::uint8_t r, std::uint8_t p) { return std::uint8_t(r | p); });
    case CombinationOperator::Xor:
        // The complement restores the polarity: two black pixels give ~(0x00 ^ 0x00) = 0xFF,
        // white, while one black and one white give 0x00, black.
        return compose_rows(page, region, [](std::uint8_t r, std::uint8_t p) { return std::uint8_t(~(r ^ p)); });
    case CombinationOperator::Xnor:
        return compose_rows(page, region, [](std::uint8_t r, std::uint8_t p) { return std::uint8_t(r ^ p); });
    case CombinationOperator::Replace:
        return compose_rows(page, region, [](std::uint8_t r, std::uint8_t) { return r; });
    }
}

namespace {

using Bytes = std::span<const std::uint8_t>;
using Failure = Jbig2Failure;

// There is no bounds check here, so callers first make sure that offset + 1 lies inside the data.
// Bytes 0x04 0x02 read as 0x0402.
std::uint16_t read_u16_be(Bytes data, std::size_t offset) {
    return static_cast<std::uint16_t>((data[offset] << 8) | data[offset + 1]);
}

// Each pixel is two signed bytes, so 0xFD becomes -3. Callers check beforehand that 2 * count
// bytes are present at offset; a count of 0 gives an empty list.
std::vector<AdaptivePixel> read_adaptive_pixels(Bytes data, std::size_t offset, std::size_t count) {
    std::vector<AdaptivePixel> pixels;
    for (std::size_t k = 0; k < count; ++k)
        pixels.push_back({static_cast<std::int8_t>(data[offset + 2 * k]), static_cast<std::int8_t>(data[offset + 2 * k + 1])});
    return pixels;
}

// A decoded result together with its reservation. The cost has to match what was reserved for the
// value, because store gives exactly that amount back when the entry is replaced.
template <class T>
struct Stored {
    T value;
    std::uint64_t cost = 0;  // bytes reserved in the budget
};

// Holds what outlives a single segment: the page, the stored results and both limits. Handlers
// leave a result reserved in the budget for as long as it is stored, and release it once it has
// been drawn or replaced.
class Decoder {
public:
    Decoder(std::uint64_t max_bytes, std::uint64_t pixel_allowance) : m_budget(max_bytes) {
        m_allowance.left = pixel_allowance;
    }

    core::Result<void, Failure> handle(const Jbig2Segment& segment, Bytes data) {
        ZARN_TRY(dispatch(segment, data));
        // Running out of pixels only marks the allowance as spent, and a region decoder may still
        // return a bitmap. Checking here turns that into a failure for every kind of segment.
        if (m_allowance.spent)
            return Failure::Undecodable;
        return {};
    }

    // Callable only on an expiring Decoder, since it moves the page's bytes out. Without a page
    // information segment there is no page to return, and the call fails.
    core::Result<std::vector<std::uint8_t>, Failure> finish() && {
        if (!m_page)
            return Failure::Undecodable;
        return std::move(m_page->bytes);
    }

private:
    // An arithmetic decoder on a segment's coded data, drawing on the call's
    // pixel allowance.
    MqDecoder start(Bytes coded) {
        MqDecoder decoder = mq_init(coded);
        // The decoder keeps a pointer to m_allowance and borrows the coded bytes, so it must not
        // outlive this object or the input. Each handler uses it as a local.
        decoder.allowance = &m_allowance;
        return decoder;
    }

    core::Result<void, Failure> dispatch(const Jbig2Segment& segment, Bytes data) {
        switch (segment.kind) {
        case SegmentKind::SymbolDictionary: return symbol_dictionary(segment, data);
        case SegmentKind::IntermediateTextRegion:
        case SegmentKind::ImmediateTextRegion:
        case SegmentKind::ImmediateLosslessTextRegion: return text_region(segment, data);
        case SegmentKind::PatternDictionary: return pattern_dictionary(segment, data);
        case SegmentKind::IntermediateHalftoneRegion:
        case SegmentKind::ImmediateHalftoneRegion:
        case SegmentKind::ImmediateLosslessHalftoneRegion: return halftone_region(segment, data);
        case SegmentKind::IntermediateGenericRegion:
        case SegmentKind::ImmediateGenericRegion:
        case SegmentKind::ImmediateLosslessGenericRegion: return generic_region(segment, data);
        case SegmentKind::IntermediateRefinementRegion:
        case SegmentKind::ImmediateRefinementRegion:
        case SegmentKind::ImmediateLosslessRefinementRegion: return refinement_region(segment, data);
        case SegmentKind::PageInformation: return page_information(data);
        // These kinds succeed without their data being read, so they neither change the page nor
        // stop the call.
        case SegmentKind::EndOfPage:
        case SegmentKind::EndOfStripe:
        case SegmentKind::EndOfFile:
        case SegmentKind::Profiles:
        case SegmentKind::Tables:
        case SegmentKind::Other: return {};
        }
        return {};
    }

    // The symbols of every referred-to dictionary, in header order; numbers
    // that name no dictionary are passed over.
    std::vector<const SymbolBitmap*> input_symbols(const Jbig2Segment& segment) const {
        std::vector<const SymbolBitmap*> symbols;
        for (const std::uint32_t number : segment.referred_to) {
            const auto found = m_symbols.find(number);
            if (found == m_symbols.end())
                continue;
            // The pointers go into the stored vector and stay valid until store replaces that
            // dictionary, because adding other entries to an unordered_map does not move existing
            // ones. A dictionary referred to twice contributes its symbols twice.
            for (const SymbolBitmap& symbol : found->second.value)
                symbols.push_back(&symbol);
        }
        return symbols;
    }

    core::Result<void, Failure> symbol_dictionary(const Jbig2Segment& segment, Bytes data) {
        if (data.size() < 2)
            return Failure::Undecodable;
        // The flag fields are packed from the low bit up: 0x0402 sets sdrefagg and selects
        // sd_template 1, with sdhuff and sdr_template 0.
        const std::uint16_t flags = read_u16_be(data, 0);
        SymbolDictionaryParams params;
        params.sdhuff = flags & 1;
        params.sdrefagg = (flags >> 1) & 1;
        params.sd_template = (flags >> 10) & 3;
        params.sdr_template = (flags >> 12) & 1;
        // Only arithmetic coding is handled for symbol dictionaries, so Huffman-coded ones are
        // refused before any further field is read.
        if (params.sdhuff)
            return Failure::Undecodable;
        std::size_t offset = 2;
        const std::size_t at_count = generic_adaptive_pixel_count(params.sd_template);
        // The second pixel list is present only when refinement is used with template 0; otherwise
        // it takes no bytes and the counts follow directly.
        const std::size_t rat_count = params.sdrefagg && params.sdr_template == 0 ? 2 : 0;
        // One check covers both pixel lists and the two four-byte counts, so the reads below need
        // none. With at_count 1 and rat_count 2 it asks for 2 + 2 + 4 + 8 = 16 bytes.
        if (data.size() < offset + 2 * at_count + 2 * rat_count + 8)
            return Failure::Undecodable;
        params.at = read_adaptive_pixels(data, offset, at_count);
        offset += 2 * at_count;
        params.rat = read_adaptive_pixels(data, offset, rat_count);
        offset += 2 * rat_count;
        params.num_exported = read_u32_be(data, offset);
        params.num_new = read_u32_be(data, offset + 4);
        offset += 8;

        const std::vector<const SymbolBitmap*> inputs = input_symbols(segment);
        // Keeps the cast to 32 bits in the call below from cutting off the count.
        if (inputs.size() > UINT32_MAX)
            return Failure::Undecodable;
        MqDecoder decoder = start(data.subspan(offset));
        IntegerContexts integers = new_integer_contexts();
        ZARN_TRY_ASSIGN(std::vector<SymbolBitmap> symbols,
                        decode_symbol_dictionary(params, static_cast<std::uint32_t>(inputs.size()), decoder, integers,
                                                 m_budget));
        // The bytes were reserved while decoding; this works out the total again from the symbol
        // sizes, so that store can release it if the dictionary is replaced.
        std::uint64_t cost = 0;
        for (const SymbolBitmap& symbol : symbols)
            cost += symbol_cost(symbol.width, symbol.height);
        store(m_symbols, segment.number, std::move(symbols), cost);
        return {};
    }

    core::Result<void, Failure> text_region(const Jbig2Segment& segment, Bytes data) {
        ZARN_TRY_ASSIGN(const RegionInfo info, read_region_info(data));
        // The region information fills the first 17 bytes, and the two flag bytes after it bring
        // the minimum to 19.
        if (data.size() < 19)
            return Failure::Undecodable;
        const std::uint16_t flags = read_u16_be(data, 17);
        TextRegionParams params;
        params.width = info.width;
        params.height = info.height;
        params.sbhuff = flags & 1;
        params.sbrefine = (flags >> 1) & 1;
        // The two-bit field is a base-2 logarithm, so values 0 to 3 give strips of 1, 2, 4 or 8.
        params.strips = 1u << ((flags >> 2) & 3);
        params.ref_corner = static_cast<RefCorner>((flags >> 4) & 3);
        params.transposed = (flags >> 6) & 1;
        params.op = combination_operator((flags >> 7) & 3);
        params.default_pixel = (flags >> 9) & 1;
        const std::int32_t ds_offset = (flags >> 10) & 0x1F;
        // Sign-extends a five-bit two's complement field: 15 stays 15, 16 becomes -16 and 31
        // becomes -1.
        params.ds_offset = ds_offset >= 16 ? ds_offset - 32 : ds_offset;
        params.r_template = (flags >> 15) & 1;
        if (params.sbhuff)
            return Failure::Undecodable;
        std::size_t offset = 19;
        const std::size_t rat_count = params.sbrefine && params.r_template == 0 ? 2 : 0;
        // The last 4 bytes are the instance count. With refinement and template 0 the minimum is
        // 19 + 4 + 4 = 27 bytes, otherwise 23.
        if (data.size() < offset + 2 * rat_count + 4)
            return Failure::Undecodable;
        params.rat = read_adaptive_pixels(data, offset, rat_count);
        offset += 2 * rat_count;
        params.num_instances = read_u32_be(data, offset);
        offset += 4;

        const std::vector<const SymbolBitmap*> symbols = input_symbols(segment);
        MqDecoder decoder = start(data.subspan(offset));
        IntegerContexts integers = new_integer_contexts();
        ZARN_TRY_ASSIGN(std::vector<std::uint8_t> bytes,
                        decode_text_region(params, symbols, decoder, integers, m_budget));
        return place(segment, info, std::move(bytes));
    }

    core::Result<void, Failure> pattern_dictionary(const Jbig2Segment& segment, Bytes data) {
        if (data.size() < 7)
            return Failure::Undecodable;
        PatternDictionaryParams params;
        params.mmr = data[0] & 1;
        params.hd_template = (data[0] >> 1) & 3;
        params.width = data[1];
        params.height = data[2];
        params.gray_max = read_u32_be(data, 3);
        // gray_max is the highest pattern index, so the dictionary holds gray_max + 1 patterns, a
        // count that would wrap to 0 in 32 bits for this value.
        if (params.gray_max == UINT32_MAX)
            return Failure::Undecodable;
        const Bytes coded = data.subspan(7);
        MqDecoder decoder = start(coded);
        // A null decoder goes with MMR data, which is read from coded directly; otherwise the
        // arithmetic decoder already stands at the start of the same bytes. The halftone and
        // generic handlers follow the same convention.
        ZARN_TRY_ASSIGN(std::vector<Pattern> patterns,
                        decode_pattern_dictionary(params, coded, params.mmr ? nullptr : &decoder, m_budget));
        const std::uint64_t cost = patterns.size() * pattern_cost(params.width, params.height);
        store(m_patterns, segment.number, std::move(patterns), cost);
        return {};
    }

    core::Result<void, Failure> halftone_region(const Jbig2Segment& segment, Bytes data) {
        // The fixed part is 17 bytes of region information, 1 of flags, 16 for the grid's size and
        // origin and 4 for its vector, 38 in all.
        if (data.size() < 38 || segment.referred_to.empty())
            return Failure::Undecodable;
        // Only the first referred-to number is looked up, and it must name a pattern dictionary
        // stored earlier. The iterator stays valid to the end, since this handler changes only
        // m_regions.
        const auto dictionary = m_patterns.find(segment.referred_to.front());
        if (dictionary == m_patterns.end())
            return Failure::Undecodable;
        ZARN_TRY_ASSIGN(const RegionInfo info, read_region_info(data));
        const std::uint8_t flags = data[17];
        HalftoneParams params;
        params.width = info.width;
        params.height = info.height;
        params.mmr = flags & 1;
        params.ht_template = (flags >> 1) & 3;
        params.enable_skip = (flags >> 3) & 1;
        params.op = combination_operator((flags >> 4) & 7);
        params.default_pixel = (flags >> 7) & 1;
        params.grid_width = read_u32_be(data, 18);
        params.grid_height = read_u32_be(data, 22);
        // The grid origin is signed, so the grid may start left of or above the region: 0xFFFFFF00
        // reads as -256.
        params.grid_x = static_cast<std::int32_t>(read_u32_be(data, 26));
        params.grid_y = static_cast<std::int32_t>(read_u32_be(data, 30));
        params.vector_x = read_u16_be(data, 34);
        params.vector_y = read_u16_be(data, 36);
        const Bytes coded = data.subspan(38);
        MqDecoder decoder = start(coded);
        ZARN_TRY_ASSIGN(std::vector<std::uint8_t> bytes,
                        decode_halftone_region(params, coded, dictionary->second.value,
                                               params.mmr ? nullptr : &decoder, m_budget));
        // The halftone decoder marks black with a nonzero byte, the reverse of the page's form.
        // Without this swap, place would store or draw the region inverted.
        for (std::uint8_t& b : bytes)
            b = b ? 0x00 : 0xFF;
        return place(segment, info, std::move(bytes));
    }

    core::Result<void, Failure> generic_region(const Jbig2Segment& segment, Bytes data) {
        ZARN_TRY_ASSIGN(const RegionInfo info, read_region_info(data));
        if (data.size() < 18)
            return Failure::Undecodable;
        const std::uint8_t flags = data[17];
        GenericRegionParams params;
        params.width = info.width;
        params.height = info.height;
        params.mmr = flags & 1;
        params.gb_template = (flags >> 1) & 3;
        params.tpgdon = (flags >> 3) & 1;
        std::size_t offset = 18;
        // MMR data carries no adaptive pixels, so its coded bytes start at offset 18. With
        // arithmetic coding they start after the pixel list, at 20 when at_count is 1.
        if (!params.mmr) {
            const std::size_t at_count = generic_adaptive_pixel_count(params.gb_template);
            if (data.size() < offset + 2 * at_count)
                return Failure::Undecodable;
            params.at = read_adaptive_pixels(data, offset, at_count);
            offset += 2 * at_count;
        }
        const Bytes coded = data.subspan(offset);
        MqDecoder decoder = start(coded);
        ZARN_TRY_ASSIGN(std::vector<std::uint8_t> bytes,
                        decode_generic_region(coded, params, params.mmr ? nullptr : &decoder, m_budget));
        return place(segment, info, std::move(bytes));
    }

    core::Result<void, Failure> refinement_region(const Jbig2Segment& segment, Bytes data) {
        ZARN_TRY_ASSIGN(const RegionInfo info, read_region_info(data));
        if (data.size() < 18)
            return Failure::Undecodable;
        const std::uint8_t flags = data[17];
        RefinementParams params;
        params.width = info.width;
        params.height = info.height;
        params.gr_template = flags & 1;
        params.tpgron = (flags >> 1) & 1;
        std::size_t offset = 18;
        // Template 0 brings two adaptive pixels in four bytes, moving the coded data from offset
        // 18 to 22. The other template has none.
        if (params.gr_template == 0) {
            if (data.size() < offset + 4)
                return Failure::Undecodable;
            params.at = read_adaptive_pixels(data, offset, 2);
            offset += 4;
        }
        if (segment.referred_to.empty())
            return Failure::Undecodable;
        // The reference must be an intermediate region stored earlier; the page itself is not used
        // as one. It stays stored afterwards, so several refinements can start from the same
        // region.
        const auto reference = m_regions.find(segment.referred_to.front());
        if (reference == m_regions.end())
            return Failure::Undecodable;
        // Borrows the stored bytes rather than copying them. If this segment has the same number
        // as its reference, store erases that entry, but only after decoding has finished with it.
        params.reference = reference->second.value.bytes;
        params.reference_width = reference->second.value.width;
        params.reference_height = reference->second.value.height;
        MqDecoder decoder = start(data.subspan(offset));
        ZARN_TRY_ASSIGN(std::vector<std::uint8_t> bytes, decode_refinement_region(params, decoder, m_budget));
        return place(segment, info, std::move(bytes));
    }

    core::Result<void, Failure> page_information(Bytes data) {
        if (data.size() < 19)
            return Failure::Undecodable;
        const std::uint32_t width = read_u32_be(data, 0);
        const std::uint32_t height = read_u32_be(data, 4);
        // Bit 2 of the flag byte gives the initial colour: 0x04 starts the page black, 0x00 white.
        const bool default_black = (data[16] >> 2) & 1;
        // A height of 0xFFFFFFFF announces a striped page whose height comes
        // later, which this decoder does not follow.
        if (width == 0 || height == 0 || height == UINT32_MAX)
            return Failure::Undecodable;
        // A page past what the caller allows is its size limit, as it is for
        // every other filter; one past the pixel cap within that is damage.
        const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
        // A pixel takes one byte, so the pixel count compares directly with the byte budget. The
        // product of two 32-bit sides always fits in 64 bits.
        if (pixels > m_budget.max_bytes())
            return Failure::SizeLimit;
        if (pixels > jbig2_limits::max_bitmap_pixels)
            return Failure::Undecodable;
        // A further page information segment starts a new page and discards what was drawn. The
        // old bytes are released first, so that under a budget of 100 a page of 60 can replace
        // another of 60.
        if (m_page) {
            m_budget.release(m_page->bytes.size());
            m_page.reset();
        }
        ZARN_TRY(m_budget.reserve(pixels));
        m_page = Jbig2Page{std::vector<std::uint8_t>(pixels, default_black ? 0x00 : 0xFF), width, height};
        return {};
    }

    // A decoded region (whose bytes the budget holds) is stored when it is
    // intermediate, else combined into the page, if there is one, and
    // dropped.
    core::Result<void, Failure> place(const Jbig2Segment& segment, const RegionInfo& info,
                                      std::vector<std::uint8_t> bytes) {
        // The position fields are read as unsigned and reinterpreted as signed here, so 0xFFFFFFFF
        // places the region at -1, where compose_rows clips it. The low three bits of the region
        // flags choose the operator.
        RegionBitmap region{std::move(bytes), info.width, info.height, static_cast<std::int32_t>(info.x),
                            static_cast<std::int32_t>(info.y), combination_operator(info.flags & 7)};
        // Taken before the region is moved into the map, when its byte vector can still be
        // measured.
        const std::uint64_t cost = region.bytes.size();
        const bool intermediate = segment.kind == SegmentKind::IntermediateTextRegion ||
                                  segment.kind == SegmentKind::IntermediateHalftoneRegion ||
                                  segment.kind == SegmentKind::IntermediateGenericRegion ||
                                  segment.kind == SegmentKind::IntermediateRefinementRegion;
        if (intermediate) {
            store(m_regions, segment.number, std::move(region), cost);
            return {};
        }
        if (m_page)
            jbig2_compose_region(*m_page, region);
        // The region's bytes are given back whether or not there was a page to draw on, so
        // immediate regions don't add up in the budget.
        m_budget.release(cost);
        return {};
    }

    // Files a result under its segment number, replacing an earlier one of the same kind. The
    // value's bytes must already be reserved; nothing is reserved here.
    template <class T>
    void store(std::unordered_map<std::uint32_t, Stored<T>>& map, std::uint32_t number, T value, std::uint64_t cost) {
        auto found = map.find(number);
        if (found != map.end()) {
            // The old entry has to go first: emplace leaves an existing key untouched, so the new
            // value would be lost and the old cost would stay reserved.
            m_budget.release(found->second.cost);
            map.erase(found);
        }
        map.emplace(number, Stored<T>{std::move(value), cost});
    }

    Jbig2Budget m_budget;
    // Every MqDecoder made by start points here, so pixels used by one segment are gone for all
    // later ones.
    PixelAllowance m_allowance;
    std::optional<Jbig2Page> m_page;
    // Each kind of result has its own map, so a lookup can't return the wrong kind: a halftone
    // that refers to a symbol dictionary's number simply finds nothing.
    std::unordered_map<std::uint32_t, Stored<std::vector<SymbolBitmap>>> m_symbols;
    std::unordered_map<std::uint32_t, Stored<std::vector<Pattern>>> m_patterns;
    std::unordered_map<std::uint32_t, Stored<RegionBitmap>> m_regions;
};

// A segment's data must be cut from the input its header was read from. The source tag decides
// this, as renumbering may have changed the number.
Bytes input_of(const Jbig2Segment& segment, Bytes page_data, std::optional<Bytes> globals) {
    return segment.source == SegmentSource::Globals && globals ? *globals : page_data;
}

}  // namespace

core::Result<std::vector<std::uint8_t>, Jbig2Failure> decode_jbig2(std::span<const std::uint8_t> page_data,
                                                                   std::optional<std::span<const std::uint8_t>> globals,
                                                                   std::uint64_t max_bytes) {
    auto segments = jbig2_read_segments(globals, page_data);
    // One unreadable header in either input fails the call before anything is decoded, and which
    // input it was is not passed on.
    if (!segments.ok())
        return Failure::Undecodable;
    const std::uint64_t input_bytes = page_data.size() + (globals ? globals->size() : 0);
    // The floor of 16,777,216 pixels applies up to 4,096 input bytes, as 4,096 * 4,096 is the same
    // number. An input of 10,000 bytes gets 40,960,000.
    const std::uint64_t allowance = std::max(jbig2_limits::min_decoded_pixels,
                                             jbig2_limits::decoded_pixels_per_input_byte * input_bytes);
    Decoder decoder(max_bytes, allowance);
    // List order matters: globals come first, so their dictionaries are stored before a page
    // segment looks them up, and later regions are drawn over earlier ones.
    for (const Jbig2Segment& segment : segments.value())
        ZARN_TRY(decoder.handle(segment, segment_data(segment, input_of(segment, page_data, globals))));
    return std::move(decoder).finish();
}

}  // namespace zarn::image
