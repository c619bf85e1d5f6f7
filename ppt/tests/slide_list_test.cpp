/*
 * Feeds hand-built slide list data to ppt_parse_slide_list and compares the entries, character
 * runs and warnings that come back. The data is joined from the record helpers in test::, so the
 * byte offsets in the expected messages follow from the order and size of those records. Each
 * parse gets its own RecordingSink, which separates damage that is tolerated with a warning from
 * damage that returns an error. The tables of cases share one checking loop, where SCOPED_TRACE
 * names the case that failed.
 */
#include "ppt/src/slide_list.h"

#include "ppt/tests/record_builder.h"
#include "ppt/tests/recording_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zarn::ppt {
namespace slide_list_test {

using test::Bytes;
using test::concat;
using Entries = std::vector<std::pair<std::string, std::string>>;

// The runs stay absent here. An absent optional does not compare equal to an empty vector, so a
// text without a style atom must come back with no runs at all.
PptTextBlock block(std::string text, PptTextType type) { return PptTextBlock{std::move(text), std::nullopt, type}; }

// Italic is false rather than absent, because a style atom that carries the bold flag settles
// italic as well.
PptCharRun bold_run(std::uint32_t count, bool bold) {
    PptCharRun run;
    run.char_count = count;
    run.bold = bold;
    run.italic = false;
    return run;
}

TEST(PptParseSlideList, ReadsEntriesAsPowerPointWritesThem) {
    // The five letters of the title are styled as six characters, the sixth being the closing
    // mark. The carriage return in the second text has to come back as a newline. Slide 257 has no
    // text header, so its two texts become two separate Body blocks.
    const Bytes data = concat({
        test::slide_persist_atom(3, 256),
        test::text_header_atom(0),
        test::text_chars_atom(u"Title"),
        test::style_text_prop_atom(6, true),
        test::text_header_atom(1),
        test::text_bytes_atom("one\rtwo"),
        test::atom(0x0FAA, Bytes(6, 0)),  // an unknown atom between texts
        test::slide_persist_atom(4, 257),
        test::text_chars_atom(u"plain"),
        test::text_chars_atom(u"again"),
    });
    test::RecordingSink sink;
    auto entries = ppt_parse_slide_list(data, sink);
    ASSERT_TRUE(entries.ok()) << entries.error().text();

    PptTextBlock title = block("Title", PptTextType::Title);
    title.runs = std::vector<PptCharRun>{bold_run(6, true)};
    const std::vector<SlideListEntry> expected = {
        {3, 256, {title, block("one\ntwo", PptTextType::Body)}},
        // A header type is used by one text atom; the next falls back to Body.
        {4, 257, {block("plain", PptTextType::Body), block("again", PptTextType::Body)}},
    };
    EXPECT_EQ(entries.value(), expected);
    EXPECT_TRUE(sink.warnings.empty());
}

TEST(PptParseSlideList, StyleRunsFollowTheTextBeforeThem) {
    struct Case {
        const char* name;
        Bytes data;
        std::optional<std::vector<PptCharRun>> runs;  // of the entry's last block
        Entries warnings;
    };
    // Paragraph runs of 3 and a bulletColor field cut after 2 of its 4 bytes.
    Bytes broken;
    // Count, indent level and mask take 4 + 2 + 4 = 10 bytes, so the colour field starts at offset
    // 10 of the atom's data, the offset named in the expected message.
    test::put_u32(broken, 3);
    test::put_u16(broken, 0);
    test::put_u32(broken, 0x80);
    test::put_u16(broken, 0);
    const Case cases[] = {
        // A two-character text is styled as three characters: no mismatch.
        {"text length plus one", concat({test::slide_persist_atom(1, 0), test::text_chars_atom(u"ab"),
                                         test::style_text_prop_atom(3, true)}),
         std::vector<PptCharRun>{bold_run(3, true)}, {}},
        {"a line break counts one unit",
         concat({test::slide_persist_atom(1, 0), test::text_bytes_atom("a\rb"), test::style_text_prop_atom(4, false)}),
         std::vector<PptCharRun>{bold_run(4, false)}, {}},
        {"second atom replaces the runs",
         concat({test::slide_persist_atom(1, 0), test::text_chars_atom(u"ab"), test::style_text_prop_atom(3, true),
                 test::style_text_prop_atom(3, false)}),
         std::vector<PptCharRun>{bold_run(3, false)}, {}},
        {"no text since the slide began",
         concat({test::slide_persist_atom(1, 0), test::style_text_prop_atom(3, true), test::text_chars_atom(u"ab")}),
         std::nullopt, {}},
        {"broken atom keeps earlier runs",
         concat({test::slide_persist_atom(1, 0), test::text_chars_atom(u"ab"), test::style_text_prop_atom(3, true),
                 test::atom(0x0FA1, broken)}),
         std::vector<PptCharRun>{bold_run(3, true)},
         {{"StyleTextPropParseError",
           "failed to parse StyleTextPropAtom: skipping paragraph properties: skipping bulletColor: unexpected end "
           "of data at offset 10: need to skip 4 bytes, have 2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingSink sink;
        auto entries = ppt_parse_slide_list(c.data, sink);
        ASSERT_TRUE(entries.ok()) << entries.error().text();
        ASSERT_EQ(entries.value().size(), 1u);
        // Guards the back() call below. A failed ASSERT leaves the whole test, so the cases after
        // it do not run.
        ASSERT_FALSE(entries.value()[0].text_blocks.empty());
        EXPECT_EQ(entries.value()[0].text_blocks.back().runs, c.runs);
        EXPECT_EQ(sink.entries(), c.warnings);
    }
}

TEST(PptParseSlideList, ToleratesDamagedRecords) {
    struct Case {
        const char* name;
        Bytes data;
        std::vector<SlideListEntry> entries;
        Entries warnings;
    };
    // The slide persist atom takes 28 bytes, 8 of header and 20 of payload, which puts the short
    // text header at offset 28. In the 15-byte atom the persist ID 7 is still read, but the slide
    // ID at bytes 12 to 15 is incomplete and becomes 0, not 9. The record cut at the list end
    // declares 100 bytes and has 3; those 3 are kept as text without a warning.
    const Case cases[] = {
        {"short text header skipped",
         concat({test::slide_persist_atom(1, 5), test::atom(0x0F9F, Bytes{0, 0}), test::text_chars_atom(u"x")}),
         {{1, 5, {block("x", PptTextType::Body)}}},
         {{"TruncatedTextHeader", "TextHeaderAtom at offset 28 has only 2 bytes, need 4"}}},
        {"slide id needs 16 bytes", test::atom(0x03F3, Bytes{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0}),
         {{7, 0, {}}}, {}},
        {"orphans prepended",
         concat({test::text_header_atom(0), test::text_chars_atom(u"o1"), test::text_bytes_atom("o2"),
                 test::slide_persist_atom(1, 0), test::text_chars_atom(u"s1"), test::slide_persist_atom(2, 0)}),
         {{1, 0, {block("o1", PptTextType::Title), block("o2", PptTextType::Body), block("s1", PptTextType::Body)}},
          {2, 0, {}}},
         {{"OrphanTextBlocks", "found 2 text blocks before first SlidePersistAtom, prepending to first slide"}}},
        {"orphans dropped", concat({test::text_chars_atom(u"o1")}),
         {},
         {{"OrphanTextBlocks", "found 1 text blocks before any SlidePersistAtom with no slides to attach to"}}},
        {"empty list", Bytes{}, {}, {}},
        {"record cut at the list end", concat({test::slide_persist_atom(1, 0), test::header(0, 0, 0x0FA8, 100),
                                               test::ascii("cut")}),
         {{1, 0, {block("cut", PptTextType::Body)}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingSink sink;
        auto entries = ppt_parse_slide_list(c.data, sink);
        ASSERT_TRUE(entries.ok()) << entries.error().text();
        EXPECT_EQ(entries.value(), c.entries);
        EXPECT_EQ(sink.entries(), c.warnings);
    }
}

TEST(PptParseSlideList, RefusesShortSlidePersistAtom) {
    // Three bytes cannot hold a persist ID. Unlike the damage above this fails the whole list, so
    // the valid first slide is not returned either.
    const Bytes data = concat({test::slide_persist_atom(1, 0), test::atom(0x03F3, Bytes{1, 2, 3})});
    test::RecordingSink sink;
    auto entries = ppt_parse_slide_list(data, sink);
    ASSERT_FALSE(entries.ok());
    EXPECT_EQ(entries.error().text(), "parsing SlidePersistAtom: SlidePersistAtom too short: 3 bytes, need at least 4");
}

TEST(PptParseSlideList, StopsAfterTenThousandSlides) {
    Bytes data;
    // The loop runs once more than the cap. Slide IDs are i + 1, so the last slide kept, with i =
    // 9999, has the ID 10000, equal to the cap itself.
    for (std::uint32_t i = 0; i <= max_slides_per_list; ++i) {
        const Bytes entry = concat({test::slide_persist_atom(i, i + 1), test::text_bytes_atom("t")});
        data.insert(data.end(), entry.begin(), entry.end());
    }
    test::RecordingSink sink;
    auto entries = ppt_parse_slide_list(data, sink);
    ASSERT_TRUE(entries.ok()) << entries.error().text();
    // An ASSERT, as back() below needs a list that is not empty.
    ASSERT_EQ(entries.value().size(), max_slides_per_list);
    // The last entry read is closed with its text.
    EXPECT_EQ(entries.value().back().slide_id, max_slides_per_list);
    EXPECT_EQ(entries.value().back().text_blocks.size(), 1u);
    EXPECT_EQ(sink.entries(), (Entries{{"TooManySlides", "exceeded 10000 slides, stopping SLWT parse"}}));
}

}  // namespace slide_list_test
}  // namespace zarn::ppt
