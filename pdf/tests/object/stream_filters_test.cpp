/*
 * Follows a stream dictionary from its filter entries to decoded bytes. filter_steps pairs the
 * names in /Filter with their parameters, read_decode_parms reads one parameter dictionary, and
 * decode_stream_filters runs the resulting chain, sending warnings to a sink and returning
 * failures as PdfError. The last test checks the translation of filter errors by itself.
 * Dictionaries are parsed from text, which lets the tables include references and values of the
 * wrong type.
 */
#include "pdf/src/object/stream_filters.h"

#include "pdf/tests/support/dictionary_text.h"
#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace stream_filters_test {

using namespace std::literals;
using testing::as_bytes;
using testing::dictionary_from_text;
using testing::expected_records;
using testing::RecordingSink;
using Kind = PdfWarningKind;

TEST(FilterSteps, NamesAndParameters) {
    struct Case {
        std::string_view dict;
        std::vector<std::string> names;
        // 1 is the predictor of a step without usable parameters, as with a null, a reference or
        // the non-integer 11.5.
        std::vector<std::int64_t> predictors;  // one per step
    };
    // A lone parameter dictionary belongs to the first filter only. In the case with 5 0 R the
    // reference is no name and is skipped, which makes Fl the second name; it takes the second
    // parameter entry, predictor 12, and not the third with 2.
    const Case cases[] = {
        {"<< >>", {}, {}},
        {"<< /Filter null >>", {}, {}},
        {"<< /Filter [] >>", {}, {}},
        {"<< /Filter [1 0 R] >>", {}, {}},
        {"<< /Filter /Fl /DecodeParms << /Predictor 12 >> >>", {"Fl"}, {12}},
        {"<< /Filter [/AHx /Fl] /DecodeParms << /Predictor 12 >> >>", {"AHx", "Fl"}, {12, 1}},
        {"<< /Filter [/AHx /Fl] /DecodeParms [null << /Predictor 12 >>] >>", {"AHx", "Fl"}, {1, 12}},
        // Names pair with parameters by their position among the names.
        {"<< /Filter [/AHx 5 0 R /Fl] /DecodeParms [null << /Predictor 12 >> << /Predictor 2 >>] >>",
         {"AHx", "Fl"},
         {1, 12}},
        {"<< /Filter [/A85 /Fl /RL] /DecodeParms [<< /Predictor 2 >>] >>", {"A85", "Fl", "RL"}, {2, 1, 1}},
        {"<< /Filter /Fl /DecodeParms 4 0 R >>", {"Fl"}, {1}},
        {"<< /Filter /Fl /DecodeParms [<< /Predictor 11.5 >>] >>", {"Fl"}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dict);
        auto steps = filter_steps(dictionary_from_text(c.dict));
        // Must hold before the loop, which indexes the expected lists by step.
        ASSERT_EQ(steps.size(), c.names.size());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].name, c.names[i]);
            EXPECT_EQ(steps[i].params.predictor, c.predictors[i]);
            EXPECT_FALSE(steps[i].params.jbig2_globals);
        }
    }
}

TEST(FilterSteps, EveryParameterKeyAndGlobals) {
    // The numbers all differ, so a key read into the wrong field would be noticed.
    auto params = read_decode_parms(dictionary_from_text("<< /Predictor 15 /Colors 3 /BitsPerComponent 4 /Columns 7 "
                                            "/EarlyChange 0 /K -1 /Rows 9 /BlackIs1 true >>"));
    EXPECT_EQ(params.predictor, 15);
    EXPECT_EQ(params.colors, 3);
    EXPECT_EQ(params.bits_per_component, 4);
    EXPECT_EQ(params.columns, 7);
    EXPECT_EQ(params.early_change, 0);
    EXPECT_EQ(params.ccitt_k, -1);
    EXPECT_EQ(params.rows, 9);
    EXPECT_TRUE(params.black_is_1);
    // The flag must be a PDF boolean; the integer 1 doesn't switch it on.
    EXPECT_FALSE(read_decode_parms(dictionary_from_text("<< /BlackIs1 1 >>")).black_is_1);

    // The globals are handed to every step, the Fl step included, and not just to the JBIG2 one.
    auto steps = filter_steps(dictionary_from_text("<< /Filter [/Fl /JBIG2Decode] >>"), std::vector<std::uint8_t>{1, 2});
    ASSERT_EQ(steps.size(), 2u);
    for (const auto& step : steps)
        EXPECT_EQ(step.params.jbig2_globals, (std::vector<std::uint8_t>{1, 2}));
}

TEST(DecodeStreamFilters, DecodesWarnsAndFails) {
    auto sink = std::make_shared<RecordingSink>();
    // 48 and 69 are the hex codes of H and i; the space between them is ignored and > ends the
    // data. The final 77 is the offset that warnings carry.
    auto hex = decode_stream_filters(as_bytes("48 69>"), dictionary_from_text("<< /Filter /AHx >>"), StreamLimits{}, sink, 77);
    ASSERT_TRUE(hex.ok());
    EXPECT_EQ(std::string(hex.value().begin(), hex.value().end()), "Hi");

    auto image = decode_stream_filters(as_bytes("jpeg"), dictionary_from_text("<< /Filter /DCT >>"), StreamLimits{}, sink, 77);
    ASSERT_TRUE(image.ok());
    // Comparing the whole list also proves that the hex decoding before it, which used the same
    // sink, warned about nothing.
    EXPECT_EQ(sink->records, expected_records({{77, Kind::UnsupportedFilter,
                                                "image filter DCT not decoded, passing through raw data"}}));

    // An unknown filter is an error, where an image filter only warns and passes the data through.
    // Names must match in case too, and the context says which filter was being applied.
    auto unknown =
        decode_stream_filters(as_bytes("x"), dictionary_from_text("<< /Filter /flatedecode >>"), StreamLimits{}, sink, 77);
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().text(),
              "invalid structure: unsupported stream filter: flatedecode\n  while applying filter /flatedecode");
}

TEST(ToPdfError, KeepsKindAndContexts) {
    auto size = to_pdf_error(FilterError::size_limit(100).with_context("applying filter /RL"));
    // Compares the complete error, so the limit of 100 and the context must both arrive in the PDF
    // type.
    EXPECT_EQ(size, PdfError(ResourceLimitError{ResourceLimitKind{DecompressedSize{100}}, {"applying filter /RL"}}));
    auto ratio = to_pdf_error(FilterError::ratio_limit(204, 100));
    EXPECT_EQ(ratio.text(), "decompression ratio 204:1 exceeds limit 100:1");
    // Bad data becomes a structure error without an offset, and its contexts keep the order in
    // which they were added.
    auto data = to_pdf_error(FilterError::data("bad").with_context("a").with_context("b"));
    EXPECT_EQ(data.text(), "invalid structure: bad\n  while a\n  while b");
}

}  // namespace stream_filters_test
}  // namespace zarn::pdf
