/*
 * Decodes the new symbols of a dictionary from one arithmetic-coded stream. Symbols come in height
 * classes: a height difference opens a class, width differences follow with a bitmap after each,
 * and a width without a value closes it. The export run lengths come last and are only checked.
 * All steps advance the same decoder and adapt the same integer contexts, so leaving out or
 * reordering a read would spoil all that follows. Reservations for the symbols gather in one hold,
 * which is kept for the caller only when the whole dictionary has decoded.
 */
#include "image/src/jbig2/regions/symbol.h"

#include "image/src/jbig2/limits.h"
#include "image/src/jbig2/regions/generic.h"

#include <utility>

namespace zarn::image {

std::uint64_t symbol_cost(std::uint32_t width, std::uint32_t height) {
    // Counts the structure as well as its pixels, so that many tiny symbols still cost something.
    return static_cast<std::uint64_t>(width) * height + sizeof(SymbolBitmap);
}

SymbolBitmap decode_symbol_bitmap(MqDecoder& decoder, ContextTable& contexts, std::uint32_t width,
                                  std::uint32_t height, std::uint8_t sd_template, std::span<const AdaptivePixel> at) {
    PackedBitmap packed = new_packed_bitmap(width, height);
    // The dictionary pays for a symbol's pixels before it is decoded.
    PixelAllowance* const allowance = std::exchange(decoder.allowance, nullptr);
    decode_generic_packed(decoder, contexts.data(), sd_template, false, at, packed);
    // Put back so that later decoding with this decoder is charged again.
    decoder.allowance = allowance;
    // Unpacked to one byte per pixel, so that users of the symbol can index it without bit
    // arithmetic.
    SymbolBitmap symbol{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
    std::uint8_t* out = symbol.pixels.data();
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            *out++ = static_cast<std::uint8_t>(packed.pixel(x, y));
    return symbol;
}

namespace {

// The decoder can go on giving values after its data ends, so loops driven by decoded values need
// this test to stop.
bool ran_past_end(const MqDecoder& decoder) {
    return decoder.bytes_past_end > jbig2_limits::max_bytes_past_end;
}

// Counts loop passes that make no progress; fails at the limit.
class IdleCounter {
public:
    // Returns true on the pass that reaches the limit. Only passes in a row count, because
    // progress() starts again from 0.
    bool idle() { return ++m_count >= jbig2_limits::max_idle_iterations; }
    void progress() { m_count = 0; }

private:
    std::uint32_t m_count = 0;
};

// The difference is signed and adds to the previous class's height: from 12, a difference of -3
// gives 9, while -12 gives 0 and fails. A missing value fails too.
core::Result<std::int64_t, Jbig2Failure> next_height(IntegerContexts& integers, MqDecoder& decoder,
                                                     std::int64_t height) {
    const auto hcdh = decode_integer(integers, decoder, IntegerDecoder::Iadh);
    std::int64_t sum = 0;
    if (!hcdh || __builtin_add_overflow(height, *hcdh, &sum) || sum < 1)
        return Jbig2Failure::Undecodable;
    return sum;
}

// Refinement/aggregate coding: height classes and widths are read, and the
// first symbol fails since its coding is not supported.
core::Result<void, Jbig2Failure> decode_refagg_symbols(IntegerContexts& integers, MqDecoder& decoder) {
    std::int64_t height = 0;
    // Never reset in this function, because the passes that continue are those of empty classes.
    IdleCounter empty_classes;
    for (;;) {
        if (ran_past_end(decoder))
            return Jbig2Failure::Undecodable;
        ZARN_TRY_ASSIGN(height, next_height(integers, decoder, height));
        const auto dw = decode_integer(integers, decoder, IntegerDecoder::Iadw);
        if (!dw) {
            if (empty_classes.idle())
                return Jbig2Failure::Undecodable;
            continue;
        }
        if (*dw < 1)
            return Jbig2Failure::Undecodable;
        // REFAGGNINST: OOB, 0 or less are invalid, and 1 or more asks for
        // aggregate coding; every answer ends here.
        (void)decode_integer(integers, decoder, IntegerDecoder::Iaai);
        return Jbig2Failure::Undecodable;
    }
}

// Fills `symbols` up to num_new. The reservations go into the caller's hold, since the symbols
// outlive this function, while the context table ends with it.
core::Result<void, Jbig2Failure> decode_direct_symbols(const SymbolDictionaryParams& params, MqDecoder& decoder,
                                                       IntegerContexts& integers, BudgetHold& reserved,
                                                       std::vector<SymbolBitmap>& symbols) {
    // One table serves the whole dictionary, so each symbol is decoded with the statistics left by
    // those before it. The caller has reserved its bytes.
    ContextTable contexts = new_context_table(generic_context_count(params.sd_template));
    std::int64_t height = 0;
    IdleCounter empty_classes;
    while (symbols.size() < params.num_new) {
        if (ran_past_end(decoder))
            return Jbig2Failure::Undecodable;
        ZARN_TRY_ASSIGN(height, next_height(integers, decoder, height));
        // Widths add up within a class and start again at 0 in the next: differences 10, 3 and -2
        // give symbols 10, 13 and 11 wide.
        std::int64_t width = 0;
        bool produced = false;
        for (;;) {
            if (ran_past_end(decoder))
                return Jbig2Failure::Undecodable;
            const auto dw = decode_integer(integers, decoder, IntegerDecoder::Iadw);
            if (!dw)
                break;
            if (__builtin_add_overflow(width, *dw, &width) || width < 1)
                return Jbig2Failure::Undecodable;
            // Checked before the casts to 32 bits, which could otherwise cut a large sum down to a
            // small size.
            if (width > jbig2_limits::max_region_side || height > jbig2_limits::max_region_side)
                return Jbig2Failure::Undecodable;
            const auto w = static_cast<std::uint32_t>(width);
            const auto h = static_cast<std::uint32_t>(height);
            ZARN_TRY(jbig2_alloc_bitmap(w, h));
            // Every pixel of a symbol is decoded: one the allowance cannot
            // pay for fails before anything is allocated.
            if (!mq_take_pixels(decoder, std::uint64_t(w) * h))
                return Jbig2Failure::Undecodable;
            ZARN_TRY(reserved.reserve(symbol_cost(w, h), 1));
            // The packed working copy lives only while the symbol decodes.
            {
                // Reserved on the same budget as the symbols, so the peak includes both the packed
                // and the unpacked copy.
                BudgetHold working(reserved.budget());
                ZARN_TRY(working.reserve(packed_bitmap_size(w, h), 1));
                symbols.push_back(decode_symbol_bitmap(decoder, contexts, w, h, params.sd_template, params.at));
            }
            produced = true;
            // Tested inside the class because the last symbol need not be followed by another
            // height. The closing width code must still be read, or the export runs would start at
            // the wrong place.
            if (symbols.size() == params.num_new) {
                // The code that closes the last height class.
                (void)decode_integer(integers, decoder, IntegerDecoder::Iadw);
                return {};
            }
        }
        // A class that gave a symbol clears the count, so a long dictionary may contain many
        // scattered empty classes.
        if (produced)
            empty_classes.progress();
        else if (empty_classes.idle())
            return Jbig2Failure::Undecodable;
    }
    return {};
}

// The export flags' run lengths are checked and otherwise ignored: every new
// symbol is exported and no input symbol is.
core::Result<void, Jbig2Failure> check_export_runs(std::uint32_t num_input, std::uint32_t num_new,
                                                   MqDecoder& decoder, IntegerContexts& integers) {
    const std::uint64_t total = static_cast<std::uint64_t>(num_input) + num_new;
    if (total >= (1ull << 32))
        return Jbig2Failure::Undecodable;
    // The runs must add up to exactly the input and new symbols together. For 3 input and 2 new
    // symbols, runs of 3 and 2 end the loop at 5, while 3 and 3 reach 6 and fail. With no symbols
    // at all nothing is read.
    std::uint64_t sum = 0;
    IdleCounter zero_runs;
    while (sum < total) {
        if (ran_past_end(decoder))
            return Jbig2Failure::Undecodable;
        const auto run = decode_integer(integers, decoder, IntegerDecoder::Iaex);
        // Each run fits in 32 bits and the sum before it is below 2^32, so the 64-bit addition
        // cannot overflow.
        if (!run || *run < 0 || *run > 0xFFFFFFFF)
            return Jbig2Failure::Undecodable;
        sum += static_cast<std::uint64_t>(*run);
        if (sum > total)
            return Jbig2Failure::Undecodable;
        if (*run > 0)
            zero_runs.progress();
        else if (zero_runs.idle())
            return Jbig2Failure::Undecodable;
    }
    return {};
}

}  // namespace

core::Result<std::vector<SymbolBitmap>, Jbig2Failure> decode_symbol_dictionary(const SymbolDictionaryParams& params,
                                                                               std::uint32_t num_input,
                                                                               MqDecoder& decoder,
                                                                               IntegerContexts& integers,
                                                                               Jbig2Budget& budget) {
    if (params.sdhuff || params.sd_template > 3 || params.at.size() != generic_adaptive_pixel_count(params.sd_template))
        return Jbig2Failure::Undecodable;
    // Each dictionary starts from fresh integer statistics, whatever the caller's contexts were
    // used for before.
    reset_integer_contexts(integers);
    BudgetHold reserved(budget);
    std::vector<SymbolBitmap> symbols;
    if (params.num_new > 0) {
        if (params.sdrefagg) {
            ZARN_TRY(decode_refagg_symbols(integers, decoder));
        } else {
            // The context table is needed only while symbols decode, so its hold ends with this
            // block, before the export runs are read.
            BudgetHold table(budget);
            ZARN_TRY(table.reserve(generic_context_count(params.sd_template), sizeof(MqContext)));
            ZARN_TRY(decode_direct_symbols(params, decoder, integers, reserved, symbols));
        }
    }
    ZARN_TRY(check_export_runs(num_input, params.num_new, decoder, integers));
    // From here the caller owns the reservation. A failure on the way here leaves it with the
    // hold, and the symbols are dropped.
    reserved.keep();
    return symbols;
}

}  // namespace zarn::image
