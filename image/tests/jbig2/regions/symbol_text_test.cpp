/*
 * Checks symbol dictionaries and text regions, alone and through decode_jbig2. The tests code
 * integers, symbol IDs and bitmaps into one arithmetic stream and decode it with fresh contexts,
 * so the encode calls must follow the order in which the decoder reads: a missing or swapped call
 * upsets everything after it. Symbol bitmaps hold 1 for black, while decoded regions hold 0x00.
 * Several tests feed loops that make no progress, or counts far beyond the data, and expect an
 * error instead of endless work.
 */
#include "image/src/jbig2/own_decoder.h"
#include "image/src/jbig2/regions/symbol.h"
#include "image/src/jbig2/regions/text.h"

#include "image/tests/jbig2/mq_encoder.h"
#include "image/tests/jbig2/segment_bytes.h"

#include <gtest/gtest.h>

namespace zarn::image {
namespace symbol_text_test {

using Bytes = std::vector<std::uint8_t>;
using jbig2_test::IntegerEncoder;
using jbig2_test::MqEncoder;
using jbig2_test::TestBitmap;

const std::vector<AdaptivePixel> nominal_at{{3, -1}, {-3, -1}, {2, -2}, {-2, -2}};

// Coded data of a dictionary: one height class per entry of `heights`, with
// the given symbols, then export runs.
struct DictionaryCoder {
    // Declared first because the integer encoder is built on it. Both write to the same stream, so
    // integers and bitmaps interleave in the order of the calls.
    MqEncoder encoder;
    IntegerEncoder integers{encoder};
    // Template 0 looks at 16 pixels, hence 1 << 16 contexts. The symbols of a dictionary share the
    // table: what is learned on one carries over to the next, as it does in the decoder.
    ContextTable generic = new_context_table(1 << 16);
};

core::Result<std::vector<SymbolBitmap>, Jbig2Failure> decode_dictionary(const Bytes& data, std::uint32_t num_new,
                                                                        bool refagg, std::uint64_t budget_bytes = 1
                                                                                                                 << 24) {
    SymbolDictionaryParams params;
    params.sdrefagg = refagg;
    params.at = nominal_at;
    params.num_new = num_new;
    MqDecoder decoder = mq_init(data);
    IntegerContexts integers = new_integer_contexts();
    Jbig2Budget budget(budget_bytes);
    return decode_symbol_dictionary(params, 0, decoder, integers, budget);
}

TEST(SymbolDictionary, DecodesHeightClassesAndChecksExportRuns) {
    const TestBitmap a{2, 3, {1, 0, 1, 1, 0, 1}};
    const TestBitmap b{3, 3, {1, 1, 1, 0, 1, 0, 0, 1, 0}};
    const TestBitmap c{1, 4, {1, 1, 1, 1}};
    struct Case {
        const char* name;
        std::vector<std::int64_t> export_runs;
        bool ok;
    };
    // Runs alternate between symbols left out and symbols exported, starting with left out, and
    // must add up to 3. A single run of 3 therefore exports nothing, yet the same three symbols
    // come back: the result holds the new symbols whatever their flags. 2 + 2 overshoots and
    // fails.
    const Case cases[] = {
        {"runs 0 then 3", {0, 3}, true},
        {"one run of 3", {3}, true},
        {"runs summing past the total", {2, 2}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DictionaryCoder coder;
        // Sizes are coded as differences. The first height is 0 + 3 = 3, with widths 0 + 2 = 2 for
        // a and 2 + 1 = 3 for b; nullopt ends the class. The next class has height 3 + 1 = 4, and
        // its width starts from 0 again, so c is 1 × 4.
        coder.integers.encode(IntegerDecoder::Iadh, 3);
        coder.integers.encode(IntegerDecoder::Iadw, 2);
        jbig2_test::encode_generic(coder.encoder, coder.generic, a, 0, nominal_at);
        coder.integers.encode(IntegerDecoder::Iadw, 1);
        jbig2_test::encode_generic(coder.encoder, coder.generic, b, 0, nominal_at);
        coder.integers.encode(IntegerDecoder::Iadw, std::nullopt);
        coder.integers.encode(IntegerDecoder::Iadh, 1);
        coder.integers.encode(IntegerDecoder::Iadw, 1);
        jbig2_test::encode_generic(coder.encoder, coder.generic, c, 0, nominal_at);
        coder.integers.encode(IntegerDecoder::Iadw, std::nullopt);
        for (std::int64_t run : k.export_runs)
            coder.integers.encode(IntegerDecoder::Iaex, run);
        auto symbols = decode_dictionary(coder.encoder.finish(), 3, false);
        ASSERT_EQ(symbols.ok(), k.ok);
        if (!k.ok)
            continue;
        ASSERT_EQ(symbols.value().size(), 3u);
        EXPECT_EQ(symbols.value()[0].pixels, a.pixels);
        EXPECT_EQ(symbols.value()[1].pixels, b.pixels);
        EXPECT_EQ(symbols.value()[2].pixels, c.pixels);
        EXPECT_EQ(symbols.value()[2].height, 4u);
    }
}

TEST(SymbolDictionary, ControlCases) {
    {
        SCOPED_TRACE("no new symbols: only the export runs");
        DictionaryCoder coder;
        auto symbols = decode_dictionary(coder.encoder.finish(), 0, false);
        ASSERT_TRUE(symbols.ok());
        EXPECT_TRUE(symbols.value().empty());
    }
    {
        SCOPED_TRACE("refinement/aggregate with no new symbols");
        DictionaryCoder coder;
        // The flag alone is accepted; the next block shows the failure that comes once a symbol
        // has to be read with it.
        EXPECT_TRUE(decode_dictionary(coder.encoder.finish(), 0, true).ok());
    }
    {
        SCOPED_TRACE("refinement/aggregate fails at the first symbol");
        DictionaryCoder coder;
        coder.integers.encode(IntegerDecoder::Iadh, 2);
        coder.integers.encode(IntegerDecoder::Iadw, 2);
        coder.integers.encode(IntegerDecoder::Iaai, 1);
        EXPECT_FALSE(decode_dictionary(coder.encoder.finish(), 1, true).ok());
    }
    {
        SCOPED_TRACE("a height class ending below 1");
        DictionaryCoder coder;
        // The height is 0 + 0 = 0, which no symbol can have.
        coder.integers.encode(IntegerDecoder::Iadh, 0);
        EXPECT_FALSE(decode_dictionary(coder.encoder.finish(), 1, false).ok());
    }
    {
        SCOPED_TRACE("symbols larger than the budget are a size limit");
        DictionaryCoder coder;
        coder.integers.encode(IntegerDecoder::Iadh, 100);
        coder.integers.encode(IntegerDecoder::Iadw, 100);
        auto symbols = decode_dictionary(coder.encoder.finish(), 1, false, 5000);
        ASSERT_FALSE(symbols.ok());
        // 100 × 100 is 10,000 pixels against a budget of 5,000 bytes. The error value matters, as
        // it tells a decoder limit from damaged data.
        EXPECT_EQ(symbols.error(), Jbig2Failure::SizeLimit);
    }
}

TEST(SymbolDictionary, EndlessEmptyLoopsStop) {
    {
        SCOPED_TRACE("height classes without symbols, coded for real");
        DictionaryCoder coder;
        // Height 1 is valid, and each later difference of 0 keeps it at 1, so no single class is
        // wrong. The decoder has to notice that class after class brings none of the symbol it
        // expects.
        coder.integers.encode(IntegerDecoder::Iadh, 1);
        for (int i = 0; i < 70000; ++i) {
            coder.integers.encode(IntegerDecoder::Iadw, std::nullopt);
            coder.integers.encode(IntegerDecoder::Iadh, 0);
        }
        EXPECT_FALSE(decode_dictionary(coder.encoder.finish(), 1, false).ok());
    }
    {
        SCOPED_TRACE("export runs of 0, coded for real");
        DictionaryCoder coder;
        for (int i = 0; i < 70000; ++i)
            coder.integers.encode(IntegerDecoder::Iaex, 0);
        SymbolDictionaryParams params;
        params.at = nominal_at;
        const Bytes data = coder.encoder.finish();
        MqDecoder decoder = mq_init(data);
        IntegerContexts integers = new_integer_contexts();
        Jbig2Budget budget(1 << 20);
        // The 5 passed here gives the export runs a total to reach, and runs of 0 get no nearer to
        // it.
        EXPECT_FALSE(decode_symbol_dictionary(params, 5, decoder, integers, budget).ok());
    }
    {
        SCOPED_TRACE("a huge symbol count on data that ends at once");
        // Every byte past the end reads 0xFF; without a stop the dictionary
        // would go on inventing height classes.
        EXPECT_FALSE(decode_dictionary({}, 0xFFFFFFFF, false).ok());
    }
}

struct Instance {
    std::uint32_t id;
    std::int64_t dt;   // strip start, given for the first instance of a strip
    std::int64_t dfs;  // likewise
    std::optional<std::int64_t> ids;  // the gap before this instance within a strip
};

// A text region of one strip per instance list, with SBSTRIPS 1.
Bytes encode_text(const std::vector<std::vector<std::pair<std::uint32_t, std::int64_t>>>& strips,
                  std::int64_t first_dt, std::uint32_t code_length, bool close_last = false) {
    MqEncoder encoder;
    IntegerEncoder integers(encoder);
    // One context for each prefix of an ID's bits. code_length must equal the length the decoder
    // derives from the number of symbols: 0 bits for one symbol, 1 for two, 2 for three.
    ContextTable iaid = new_context_table(std::size_t{1} << code_length);
    // The decoder negates this value and then adds the strip's own difference, so -2 followed by 0
    // puts the first strip at T 2.
    integers.encode(IntegerDecoder::Iadt, first_dt);
    for (std::size_t s = 0; s < strips.size(); ++s) {
        integers.encode(IntegerDecoder::Iadt, s == 0 ? 0 : 3);
        // The second number of a pair has two meanings: the starting S for the first instance of a
        // strip, the gap after the previous instance for the others. A strip must not be empty,
        // since front() needs an element.
        integers.encode(IntegerDecoder::Iafs, strips[s].front().second);
        for (std::size_t k = 0; k < strips[s].size(); ++k) {
            if (k > 0)
                integers.encode(IntegerDecoder::Iads, strips[s][k].second);
            integers.encode_symbol_id(iaid, strips[s][k].first, code_length);
        }
        // The last strip normally stays open, because the decoder stops after num_instances
        // instances. With close_last, a decoder that still wants instances has to look for a
        // further strip.
        if (s + 1 < strips.size() || close_last)
            integers.encode(IntegerDecoder::Iads, std::nullopt);
    }
    return encoder.finish();
}

core::Result<std::vector<std::uint8_t>, Jbig2Failure> decode_text(const TextRegionParams& params,
                                                                  const std::vector<SymbolBitmap>& symbols,
                                                                  const Bytes& data) {
    std::vector<const SymbolBitmap*> pointers;
    for (const SymbolBitmap& s : symbols)
        pointers.push_back(&s);
    MqDecoder decoder = mq_init(data);
    IntegerContexts integers = new_integer_contexts();
    Jbig2Budget budget(1 << 20);
    return decode_text_region(params, pointers, decoder, integers, budget);
}

// Here '#' stands for 0x00, because decoded regions hold 0xFF for white.
std::string picture(const std::vector<std::uint8_t>& region, std::uint32_t width) {
    std::string out;
    for (std::size_t i = 0; i < region.size(); ++i) {
        out += region[i] == 0x00 ? '#' : '.';
        if ((i + 1) % width == 0)
            out += '|';
    }
    return out;
}

TEST(TextRegion, PlacesInstancesByCornerAndTransposition) {
    // Symbol 0 is an L: a column of 3 with a foot to the right.
    const std::vector<SymbolBitmap> symbols = {{2, 3, {1, 0, 1, 0, 1, 1}}, {1, 1, {1}}};
    struct Case {
        const char* name;
        RefCorner corner;
        bool transposed;
        std::int32_t ds_offset;
        std::string expected;
    };
    // Symbol 0 at S 1, then symbol 1 after a gap of 1; the strip's T is 2.
    // The foot of the L falls below the region with a top corner. An
    // instance starts at S whatever its corner; transposed, S runs down and
    // T across, and the bitmap is drawn unturned.
    const Case cases[] = {
        {"bottom-left", RefCorner::BottomLeft, false, 0, ".#....|.#....|.###..|......|"},
        {"top-left", RefCorner::TopLeft, false, 0, "......|......|.#.#..|.#....|"},
        {"top-right with offset -1", RefCorner::TopRight, false, -1, "......|......|.##...|.#....|"},
        {"top-left transposed", RefCorner::TopLeft, true, 0, "......|..#...|..#...|..##..|"},
        {"bottom-right transposed", RefCorner::BottomRight, true, 0, "......|.#....|.#....|.##...|"},
    };
    // Bottom-left: the L covers columns 1 and 2 with its foot on row 2, S ends at 1 + 2 - 1 = 2,
    // and the gap of 1 puts the dot in column 3, giving '.###..'. An offset of -1 moves the dot to
    // column 2. Transposed, S advances by the height to 1 + 3 - 1 + 1 = 4, past the last row, so
    // the dot is not seen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextRegionParams params;
        params.width = 6;
        params.height = 4;
        params.ref_corner = c.corner;
        params.transposed = c.transposed;
        params.ds_offset = c.ds_offset;
        params.num_instances = 2;
        const Bytes data = encode_text({{{0, 1}, {1, 1}}}, -2, 1);
        auto region = decode_text(params, symbols, data);
        ASSERT_TRUE(region.ok());
        EXPECT_EQ(picture(region.value(), 6), c.expected);
    }
}

TEST(TextRegion, InstancesStackedOnOneSpotStopDrawing) {
    // A 64 × 64 block drawn again and again at the origin of a region of the
    // same size: each IDS steps back by the block's width.
    const std::vector<SymbolBitmap> block = {{64, 64, Bytes(64 * 64, 1)}};
    TextRegionParams params;
    params.width = 64;
    params.height = 64;
    params.ref_corner = RefCorner::TopLeft;
    params.op = CombinationOperator::Xor;
    struct Case {
        std::uint32_t instances;
        bool ok;
    };
    // 100 blocks write 409,600 pixels and pass. 60,000 would write about 246 million into a region
    // of 4,096 and must fail, even though every instance is really coded.
    for (const Case c : {Case{100, true}, Case{60'000, false}}) {
        SCOPED_TRACE(c.instances);
        // Drawing moves S on by 64 - 1 = 63, so a gap of -63 brings it back to 0. The first entry
        // is a starting S, not a gap, and is set to 0 below.
        std::vector<std::pair<std::uint32_t, std::int64_t>> strip(c.instances, {0, -63});
        strip[0].second = 0;
        params.num_instances = c.instances;
        EXPECT_EQ(decode_text(params, block, encode_text({strip}, 0, 0)).ok(), c.ok);
    }
}

TEST(TextRegion, ControlCases) {
    const std::vector<SymbolBitmap> one = {{1, 1, {1}}};
    // The blocks below share this object, so their order matters: default_pixel and ref_corner are
    // put back after use, while num_instances keeps the value last set.
    TextRegionParams params;
    params.width = 4;
    params.height = 2;
    {
        SCOPED_TRACE("no instances, no symbols: the default region");
        params.default_pixel = true;
        auto region = decode_text(params, {}, {});
        ASSERT_TRUE(region.ok());
        EXPECT_EQ(region.value(), Bytes(8, 0x00));
        params.default_pixel = false;
    }
    {
        SCOPED_TRACE("instances but no symbols");
        params.num_instances = 1;
        EXPECT_FALSE(decode_text(params, {}, {}).ok());
    }
    {
        SCOPED_TRACE("one symbol takes no code bits");
        params.num_instances = 1;
        // The first value of -1 gives T 1 and the instance starts at S 2, hence row 1, column 2.
        auto region = decode_text(params, one, encode_text({{{0, 2}}}, -1, 0));
        ASSERT_TRUE(region.ok());
        EXPECT_EQ(picture(region.value(), 4), "....|..#.|");
    }
    {
        SCOPED_TRACE("three symbols take 2-bit codes; id 3 names nothing");
        const std::vector<SymbolBitmap> three = {one[0], one[0], one[0]};
        EXPECT_FALSE(decode_text(params, three, encode_text({{{3, 0}}}, 0, 2)).ok());
        EXPECT_TRUE(decode_text(params, three, encode_text({{{2, 0}}}, 0, 2)).ok());
    }
    {
        SCOPED_TRACE("partly outside the region: only the visible part is drawn");
        const std::vector<SymbolBitmap> block = {{3, 3, Bytes(9, 1)}};
        params.ref_corner = RefCorner::TopLeft;
        // T is -1 and S is -2, so the block covers columns -2 to 0 and rows -1 to 1. Only its last
        // column, on rows 0 and 1, is visible.
        auto region = decode_text(params, block, encode_text({{{0, -2}}}, 1, 0));
        ASSERT_TRUE(region.ok());
        EXPECT_EQ(picture(region.value(), 4), "#...|#...|");
        params.ref_corner = RefCorner::BottomLeft;
    }
    {
        SCOPED_TRACE("a huge instance count on data that ends at once");
        params.num_instances = 0xFFFFFFFF;
        // The strip is closed after its one instance, so the decoder must give up when no real
        // strip follows, not work through four billion instances.
        EXPECT_FALSE(decode_text(params, one, encode_text({{{0, 0}}}, 0, 0, true)).ok());
    }
}

TEST(DecodeJbig2, TextRegionUsesTheGlobalsDictionary) {
    using namespace jbig2_test;
    // Globals: dictionary 1 with one 2 × 2 symbol.
    DictionaryCoder coder;
    coder.integers.encode(IntegerDecoder::Iadh, 2);
    coder.integers.encode(IntegerDecoder::Iadw, 2);
    encode_generic(coder.encoder, coder.generic, {2, 2, {1, 1, 1, 1}}, 0, nominal_at);
    coder.integers.encode(IntegerDecoder::Iadw, std::nullopt);
    coder.integers.encode(IntegerDecoder::Iaex, 0);
    coder.integers.encode(IntegerDecoder::Iaex, 1);
    // After two flag bytes come the four pairs of nominal_at as signed bytes (0xFD is -3); they
    // must agree with the positions the symbol was coded with. The two counts added next are the
    // exported and the new symbols.
    Bytes dictionary = {0x00, 0x00, 3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE};
    put_u32(dictionary, 1);
    put_u32(dictionary, 1);
    dictionary = concat({dictionary, coder.encoder.finish()});
    const Bytes globals = segment(1, 0, {}, dictionary);

    Bytes text = concat({region_info(4, 3, 0, 0, 0), Bytes{0x00, 0x10}});  // top-left corner
    put_u32(text, 1);
    // T 1 and S 1 with a top-left corner put the symbol on columns 1 and 2 of rows 1 and 2.
    text = concat({text, encode_text({{{0, 1}}}, -1, 0)});
    // Page segment 1 is renumbered to 2; the text region's reference to 1
    // still finds the globals dictionary.
    const Bytes page = concat({segment(1, 48, {}, page_information(4, 3, 0)), segment(2, 6, {1}, text)});
    auto decoded = decode_jbig2(page, globals, 1 << 20);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(picture(decoded.value(), 4), "....|.##.|.##.|");
    EXPECT_FALSE(decode_jbig2(page, std::nullopt, 1 << 20).ok());  // no dictionary, no symbols
}

TEST(SymbolDictionary, LargeSymbolsDecodeOrFailBeforeTheirPixels) {
    using namespace jbig2_test;
    // A megapixel symbol coded in full decodes; a 25-megapixel one declared
    // by a few bytes fails before it is decoded (its pixels pass the
    // decoding's allowance, at least 2^24, and its data ends at once).
    struct Case {
        std::int64_t side;
        bool ok;
    };
    // 1000 × 1000 is 1,000,000 pixels, below 2^24 = 16,777,216; 5000 × 5000 is 25,000,000, above
    // it.
    for (const Case c : {Case{1000, true}, Case{5000, false}}) {
        SCOPED_TRACE(c.side);
        DictionaryCoder coder;
        coder.integers.encode(IntegerDecoder::Iadh, c.side);
        coder.integers.encode(IntegerDecoder::Iadw, c.side);
        if (c.ok) {
            // A white symbol, then the end of its class and the export runs.
            const auto side = static_cast<std::uint32_t>(c.side);
            encode_generic(coder.encoder, coder.generic,
                           {side, side, std::vector<std::uint8_t>(std::size_t(side) * side, 0)}, 0, nominal_at);
            coder.integers.encode(IntegerDecoder::Iadw, std::nullopt);
            coder.integers.encode(IntegerDecoder::Iaex, 0);
            coder.integers.encode(IntegerDecoder::Iaex, 1);
        }
        Bytes dictionary = {0x00, 0x00, 3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE};
        put_u32(dictionary, 1);
        put_u32(dictionary, 1);
        dictionary = concat({dictionary, coder.encoder.finish()});
        const Bytes page = concat({segment(1, 48, {}, page_information(4, 4, 0)), segment(2, 0, {}, dictionary)});
        // The budget of 1 << 30 bytes is far above 25,000,000, so it is not what stops the large
        // symbol.
        EXPECT_EQ(decode_jbig2(page, std::nullopt, std::uint64_t{1} << 30).ok(), c.ok);
    }
}

}  // namespace symbol_text_test
}  // namespace zarn::image
