/*
 * Checks the reading of inline images at three levels: finding the EI that ends the samples,
 * reading the keys and values between BI and ID, and running whole content through the
 * interpreter. The dictionary tests share read_dictionary, which gathers everything a single call
 * leaves behind so that a table row can check it at once. The content tests put "3 w" behind the
 * image as a probe: a line width of 3 shows that the interpreter went on after EI, and the initial
 * width of 1 shows that the rest of the content was swallowed.
 */
#include "pdf/src/content/interpreter/inline_image.h"
#include "pdf/src/limits.h"
#include "pdf/tests/content/content_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace inline_image_test {

using namespace std::string_literals;
using testing::ContentRun;
using testing::run_info_record;
using testing::run_warning_record;
using testing::RunRecord;

const RunRecord missing_ei = run_warning_record("BI/ID without matching EI (scanned to EOF)");

// The byte is passed as its two hex digits, "0A" for a line feed or "20" for a space. The record
// is an info, not a warning, because the stripped byte may be either a separator or a real sample.
RunRecord stripped(std::string_view byte) {
    return run_info_record(core::format("BI: byte 0x{} stripped as whitespace before EI marker; may be valid image "
                                        "data for unfiltered images",
                                        byte),
                           PdfWarningKind::InvalidImageMetadata);
}

// Also an info, whereas the token that stood in the value's place gets its own warning from
// unexpected().
RunRecord no_value(std::string_view key) {
    return run_info_record(core::format("BI: key /{} has no value (next token is a keyword or EOF)", key),
                           PdfWarningKind::InvalidImageMetadata);
}

// The token is the reader's description, such as "integer 5" or "']'", and not the raw text.
RunRecord unexpected(std::string_view token) {
    return run_warning_record(core::format("BI: unexpected token in inline image dictionary: {}", token));
}

// A marker holds the end of the samples and the position just after EI. In "ab\nEI" the samples
// are bytes 0 and 1, the line feed at 2 is stripped, and reading goes on at 5, hence {2, 5}. At
// the start position EI needs no whitespace before it. Only one whitespace byte is stripped: in
// "AEI \nEI " the space at 3 stays in the samples and the marker starts at 4.
TEST(IsEiMarker, FindsTheEndOfTheSamples) {
    struct Case {
        // A std::string rather than a literal pointer, because one row holds a NUL byte in the
        // middle and must keep its full length.
        std::string content;
        std::uint64_t start;
        std::optional<EiMarker> marker;
    };
    const Case cases[] = {
        {"EI", 0, EiMarker{0, 2}},       // empty data
        {"EI/", 0, EiMarker{0, 2}},
        {"xxEI 1", 2, EiMarker{2, 4}},
        {"ab\nEI", 0, EiMarker{2, 5}},
        {"ab EI q", 0, EiMarker{2, 5}},
        {"ab\0EI]"s, 0, EiMarker{2, 5}},
        {" EI(", 0, EiMarker{0, 3}},
        // "EI" inside the samples: no whitespace before, or a regular byte after.
        {"AEI \nEI ", 0, EiMarker{4, 7}},
        {" EIx EI", 0, EiMarker{4, 7}},
        {"EIx", 0, std::nullopt},
        {"\vEI ", 0, std::nullopt},  // vertical tab is no whitespace
        {"abc", 0, std::nullopt},
        {"E", 0, std::nullopt},
        {"", 0, std::nullopt},
        {" EI", 2, std::nullopt},
        {" EI", 9, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(is_ei_marker(c.content, c.start), c.marker);
    }
}

struct DictionaryRead {
    bool complete = false;
    std::vector<InlineImageEntry> entries;
    std::vector<RunRecord> records;
    std::uint64_t position = 0;  // of the lexer afterwards
};

// The dictionary of the text that follows BI.
DictionaryRead read_dictionary(std::string_view text) {
    ContentRun content;
    // The lexer starts right behind BI, and its position after the call shows how far the reader
    // went.
    PdfLexer lexer(text, nullptr);
    DictionaryRead read;
    read.complete = read_inline_image_dictionary(content.run, lexer, read.entries);
    read.records = content.records();
    read.position = lexer.position();
    return read;
}

InlineImageEntry entry(std::string key, InlineImageValue value) { return {std::move(key), std::move(value)}; }

TEST(InlineImageDictionary, ValuesOfEveryKind) {
    // The name /A#42 and the hex string <4142> both decode to AB, while the literal string keeps
    // its backslash. The string, boolean and null inside the array are left out without a record.
    // Reading stops at ID, so "rest" is not looked at.
    auto read = read_dictionary("/W 2 /H 2.5 /CS /RGB /D [0 1 /N 3.5 (s) true null] /F (a\\)b) /DP <4142> "
                                "/IM true /I false /A#42 /x ID rest");
    EXPECT_TRUE(read.complete);
    EXPECT_TRUE(read.records.empty());
    std::vector<InlineImageEntry> expected = {
        entry("W", {InlineImageInteger{2}}),
        entry("H", {InlineImageReal{2.5}}),
        entry("CS", {InlineImageName{"RGB"}}),
        // Only numbers and names are elements.
        entry("D", {InlineImageArray{{InlineImageInteger{0}, InlineImageInteger{1}, InlineImageName{"N"},
                                      InlineImageReal{3.5}}}}),
        entry("F", {InlineImageString{"a\\)b"}}),  // escapes kept
        entry("DP", {InlineImageString{"AB"}}),
        entry("IM", {InlineImageBoolean{true}}),
        entry("I", {InlineImageBoolean{false}}),
        entry("AB", {InlineImageName{"x"}}),
    };
    // Not an ASSERT, so that the entries both lists have in common are still compared when the
    // counts differ; std::min keeps the index inside both.
    EXPECT_EQ(read.entries.size(), expected.size());
    for (std::size_t i = 0; i < std::min(read.entries.size(), expected.size()); ++i)
        EXPECT_EQ(read.entries[i], expected[i]) << i;
}

// A token that cannot be a value is not consumed by the key. In "/W << /H 1 ID", W is reported
// without a value, then "<<" is read again and reported as unexpected, and /H 1 is still found.
// That fixes the order of the two records.
TEST(InlineImageDictionary, ReportsDamage) {
    struct Case {
        std::string_view text;
        bool complete;
        std::vector<std::string> keys;
        std::vector<RunRecord> records;
    };
    const Case cases[] = {
        // A key without a value: the keyword is read again, and ID ends the dictionary.
        {"/H 4 /W ID", true, {"H"}, {no_value("W")}},
        {"/W null /H 1 ID", true, {"H"}, {no_value("W"), unexpected("null")}},
        {"/W << /H 1 ID", true, {"H"}, {no_value("W"), unexpected("'<<'")}},
        {"5 /W 1 ] ID", true, {"W"}, {unexpected("integer 5"), unexpected("']'")}},
        {"/W 1 q ID", true, {"W"}, {unexpected("keyword 'q'")}},
        {"/W 1", false, {"W"}, {run_warning_record("BI without matching ID (unexpected EOF)")}},
        {"/W", false, {}, {no_value("W"), run_warning_record("BI without matching ID (unexpected EOF)")}},
        {"", false, {}, {run_warning_record("BI without matching ID (unexpected EOF)")}},
        // A nested "[" is skipped and its "]" ends the array.
        {"/D [0 [1] 2] ID", true, {"D"}, {unexpected("integer 2"), unexpected("']'")}},
        // An unclosed array ends at ID rather than run into the samples.
        {"/D [0 1 ID", true, {"D"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = read_dictionary(c.text);
        EXPECT_EQ(read.complete, c.complete);
        std::vector<std::string> keys;
        for (const auto& e : read.entries)
            keys.push_back(e.key);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(read.records, c.records);
        // Each complete text ends with ID, so the lexer must stand at the end of the text, where
        // the samples would begin. Incomplete reads make no promise checked here.
        if (c.complete) {
            EXPECT_EQ(read.position, c.text.size());
        }
    }
}

TEST(InlineImageDictionary, EntriesAreTruncatedAtTheLimit) {
    std::string text;
    // The bound is inclusive, so the text holds one entry more than the limit.
    for (std::size_t i = 0; i <= limits::max_inline_image_entries; ++i)
        text += "/K" + std::to_string(i) + " " + std::to_string(i) + " ";
    const RunRecord truncated =
        run_warning_record("BI: inline image dict exceeded 100 entries, truncating and scanning for ID");

    auto read = read_dictionary(text + "ID");
    EXPECT_TRUE(read.complete);
    EXPECT_EQ(read.entries.size(), limits::max_inline_image_entries);
    EXPECT_EQ(read.records, std::vector<RunRecord>{truncated});
    // The surplus entry is skipped, but the lexer still has to stop right behind ID, which is two
    // bytes long; otherwise dictionary text would count as samples.
    EXPECT_EQ(read.position, text.size() + 2);

    // Without ID the truncation is reported first, and the end of the content then gets its own
    // wording.
    read = read_dictionary(text);
    EXPECT_FALSE(read.complete);
    EXPECT_EQ(read.records,
              (std::vector<RunRecord>{truncated, run_warning_record(
                                                     "BI without matching ID (unexpected EOF after dict truncation)")}));
}

TEST(InlineImageDictionary, ArraysKeepTheirFirstElements) {
    std::string text = "/D [";
    for (int i = 0; i < 300; ++i)
        text += std::to_string(i) + " ";
    // The array gets the numbers 0 to 299 and keeps 0 to 255. The surplus is read up to "]" and
    // dropped without ending the dictionary, so /W is still found as the next key.
    auto read = read_dictionary(text + "] /W 1 ID");
    ASSERT_EQ(read.entries.size(), 2u);
    const auto* array = std::get_if<InlineImageArray>(&read.entries[0].value.value);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->items.size(), limits::max_inline_image_array_items);
    EXPECT_EQ(array->items.back(), (decltype(array->items)::value_type{InlineImageInteger{255}}));
    EXPECT_EQ(read.entries[1].key, "W");
}

// Whole content: the samples are skipped and what follows EI runs. The
// samples hold Q, which would warn if it ran, and EI without a marker's
// surroundings.
const std::string samples = "AEI Q\x00Q EIx\xFF"s;

TEST(InlineImageContent, SamplesAreNeverInterpreted) {
    // Two by two pixels of three 8-bit components make 12 bytes. The check also shows that the NUL
    // did not cut the string short.
    ASSERT_EQ(samples.size(), 12u);
    ContentRun content;
    content.interpret("BI /W 2 /H 2 /CS /RGB /BPC 8 ID " + samples + "\nEI 3 w");
    // The line feed before EI is not handed on as a sample, which is what the info reports.
    EXPECT_EQ(content.records(), std::vector<RunRecord>{stripped("0A")});
    EXPECT_EQ(content.run.graphics.state.line_width, 3);
    content.messages();
}

TEST(InlineImageContent, MarkerRightAfterIdGivesNoInfo) {
    ContentRun content;
    // One space separates ID from the samples, so the search starts directly at EI. The samples
    // are empty, no byte is stripped, and there is nothing to report.
    content.interpret("BI /W 1 /H 1 /CS /G ID EI 3 w");
    EXPECT_TRUE(content.records().empty());
    EXPECT_EQ(content.run.graphics.state.line_width, 3);
}

TEST(InlineImageContent, MissingEndEndsTheContent) {
    ContentRun content;
    // Neither EI in the samples counts as a marker, so the search takes "3 w" for samples too and
    // the width stays 1.
    content.interpret("BI /W 1 /H 1 ID " + samples + " 3 w");
    EXPECT_EQ(content.records(), std::vector<RunRecord>{missing_ei});
    EXPECT_EQ(content.run.graphics.state.line_width, 1);
}

TEST(InlineImageContent, MissingIdEndsTheContent) {
    ContentRun content;
    // Without ID the dictionary reader goes on through the page's operators: 3 and w are reported
    // as stray tokens instead of setting the width.
    content.interpret("BI /W 1 3 w");
    EXPECT_EQ(content.records(),
              (std::vector<RunRecord>{unexpected("integer 3"), unexpected("keyword 'w'"),
                                      run_warning_record("BI without matching ID (unexpected EOF)")}));
    EXPECT_EQ(content.run.graphics.state.line_width, 1);
}

TEST(InlineImageContent, DataOverTheLimitIsDroppedAndSkipped) {
    const RunRecord too_large = run_warning_record(
        "inline image data size (4194305 bytes) exceeds limit (4194304 bytes), skipping",
        PdfWarningKind::InvalidImageMetadata);
    // The limit itself is allowed and one byte more is not. The space before EI does not count,
    // since the message names 4194305 bytes for limit + 1. In both cases the marker is found
    // first, so the info comes before the size warning and "3 w" still runs.
    for (std::size_t size : {limits::max_inline_image_bytes, limits::max_inline_image_bytes + 1}) {
        SCOPED_TRACE(size);
        ContentRun content;
        content.interpret("BI /W 1 /H 1 /CS /G ID " + std::string(size, 'Q') + " EI 3 w");
        std::vector<RunRecord> expected = {stripped("20")};
        if (size > limits::max_inline_image_bytes)
            expected.push_back(too_large);
        EXPECT_EQ(content.records(), expected);
        EXPECT_EQ(content.run.graphics.state.line_width, 3);
    }
}

TEST(InlineImageContent, RunsThatCollectNoImagesSkipSilently) {
    struct Case {
        std::string content;
        double width;
    };
    const Case cases[] = {
        {"BI /W 2 /H 2 ID " + samples + "\nEI 3 w", 3},
        {"BI 5 /W ] ID " + samples + " EI 3 w", 3},  // the dictionary is not read
        {"BI /W 1 /H 1 ID " + samples + " 3 w", 1},
        {"BI /W 1 3 w", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        ContentRun content;
        // With images off, content that would otherwise be reported leaves no record, yet the
        // samples must still be skipped. A missing EI or ID ends the content just as before, hence
        // the width of 1 in the last two rows.
        content.run.collect.images = false;
        content.interpret(c.content);
        EXPECT_TRUE(content.records().empty());
        EXPECT_EQ(content.run.graphics.state.line_width, c.width);
    }
}

}  // namespace inline_image_test
}  // namespace zarn::pdf
