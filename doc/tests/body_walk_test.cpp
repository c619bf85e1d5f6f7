// The body read a stretch at a time must give what reading it whole gives:
// the same paragraphs with their positions, the same links, the same
// failures, and, through the converter, the same blocks. The counts that
// decide whether the body may be walked must match what the walk decodes,
// and the bounds taken from them must never fall below the real figures.
#include "doc/src/body_walk.h"

#include "doc/src/convert.h"
#include "doc/src/open.h"
#include "doc/src/run_index.h"
#include "doc/tests/doc_fixtures.h"
#include "doc/tests/doc_printers.h"
#include "doc/tests/stretch_steps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::doc {
namespace body_walk_test {

using Bytes = std::vector<std::uint8_t>;

// Copies exactly the view's length, so bytes after an embedded NUL survive when the caller passes
// a view made with an explicit size.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Writes the low byte of each unit first, so U+03B1 becomes B1 03. A character beyond U+FFFF
// arrives as two units and takes four bytes.
void append_utf16le(Bytes& out, std::u16string_view text) {
    for (char16_t unit : text) {
        out.push_back(std::uint8_t(unit));
        out.push_back(std::uint8_t(unit >> 8));
    }
}

// A story: its stream, its pieces, and the hidden ranges it leaves out.
struct StoryCase {
    // The name reaches the test output through SCOPED_TRACE or a failure message, which is how a
    // failing case is told from its neighbours.
    std::string name;
    Bytes stream;
    std::vector<Piece> pieces;
    // Sorted and disjoint, as read_story asks. The counting tests pass only the pieces and the
    // stream, so these ranges have no effect there.
    std::vector<CpRange> hidden;
    // One past the last CP. It counts file positions rather than decoded characters, so it can
    // exceed the number of characters the story gives.
    std::uint32_t end_cp = 0;
};

// Makes one 8-bit piece starting at byte 0, so a character's CP equals its index in the literal
// and hidden ranges can be read straight off the text.
StoryCase story8(std::string name, std::string_view text, std::vector<CpRange> hidden = {}) {
    const auto size = std::uint32_t(text.size());
    return {std::move(name), bytes_of(text), {{0, size, 0, true}}, std::move(hidden), size};
}

std::vector<StoryCase> story_cases() {
    std::vector<StoryCase> cases;
    // Two marks in a row test a blank paragraph, and "three" has no mark, so the end of the story
    // has to close it.
    cases.push_back(story8("8-bit paragraphs", "one\rtwo\r\rthree"));
    // The literal is cut after the first \x07 because a hex escape takes every hex digit that
    // follows: "\x07b" would be the single character 0x7B. The same holds before "c" here and
    // before "a" and "b" in the unended fields below.
    cases.push_back(story8("cells and rows", "a\x07" "b\x07\x07" "c\r"));
    cases.push_back(story8("hyperlink", "See \x13 HYPERLINK \"https://a.example/\" \x14guide\x15.\rnext\r"));
    // The outer link's result holds paragraph marks: its paragraphs come
    // out only when it ends, after both links.
    cases.push_back(story8("nested links over paragraphs",
                           "x\r\x13HYPERLINK a\x14<\r\x13HYPERLINK b\x14in\x15\r>\x15\rafter\r"));
    cases.push_back(story8("unended fields move to the end", "t\x13" "a\r\x13" "b\rc"));
    // CPs 5..9 are "GONE " and CP 18 is the mark after "one". The first paragraph therefore reads
    // "keep kept", and "one" joins "two" as "onetwo".
    cases.push_back(story8("hidden text and a hidden mark", "keep GONE kept\rone\rtwo\r", {{5, 10}, {18, 19}}));
    {
        // Greek, then a surrogate pair, in a UTF-16 piece after an 8-bit
        // one, with a gap of CPs between them.
        StoryCase c{"8-bit then 16-bit pieces", bytes_of("ab\rc"), {}, {}, 0};
        // Taken before the wide text is appended, so it is the byte offset where that text begins:
        // 4, after "ab\rc".
        const auto wide_fc = std::uint32_t(c.stream.size());
        append_utf16le(c.stream, u"\u03b1\u03b2\r\U0001F600z\r");
        // The first piece covers CPs 0..3 and the second starts at 6, so no piece holds CPs 4 and
        // 5. The second has seven UTF-16 units, the surrogate pair counting as two, and ends at
        // 13.
        c.pieces = {{0, 4, 0, true}, {6, 13, wide_fc, false}};
        c.end_cp = 13;
        cases.push_back(std::move(c));
    }
    {
        // Longer than a block of decoded characters, with a surrogate pair
        // across the first block's end.
        StoryCase c{"16-bit text over several blocks", {}, {}, {}, 0};
        std::u16string text;
        // These units fill CPs 0..1021, which puts the surrogate pair at CPs 1022 and 1023.
        for (int i = 0; i < 1022; ++i)
            text += (i % 40 == 39) ? u'\r' : u'a';
        text += u"\U0001F600";
        // Marks come every 17 characters here and every 40 before the pair, so paragraph ends fall
        // at varying distances from the block ends.
        for (int i = 0; i < 2500; ++i)
            text += (i % 17 == 16) ? u'\r' : u'b';
        append_utf16le(c.stream, text);
        // Counts UTF-16 units: 1022 + 2 + 2500 = 3524, one more than the number of characters,
        // because the pair is one character.
        c.end_cp = std::uint32_t(text.size());
        c.pieces = {{0, c.end_cp, 0, false}};
        cases.push_back(std::move(c));
    }
    {
        // A byte-order mark at a piece's start picks its encoding.
        StoryCase c{"UTF-8 marked piece", bytes_of("\xEF\xBB\xBF" "caf\xC3\xA9\rend"), {}, {}, 0};
        // Twelve CPs, one for each byte of the stream, the three of the mark and both of the "é"
        // included, although the decoded text has fewer characters.
        c.end_cp = std::uint32_t(c.stream.size());
        c.pieces = {{0, c.end_cp, 0, true}};
        cases.push_back(std::move(c));
    }
    return cases;
}

// Reads each story whole, then again with StoryWalk asking for 1, 2 and 256 paragraphs at a time,
// and compares what the calls gathered. A stretch of 1 stops the walk as often as possible, while
// 256 exceeds the paragraph count of most of these stories.
TEST(StoryWalk, StretchesGiveTheWholeStory) {
    for (const StoryCase& c : story_cases()) {
        const containers::CfbStreamStretches word(c.stream);
        auto whole = read_story(c.pieces, word, 0, c.end_cp, "body", c.hidden);
        ASSERT_TRUE(whole.ok()) << c.name;
        // Two empty lists would compare equal, so a case that gives no paragraph must fail here
        // instead of passing unnoticed.
        ASSERT_FALSE(whole.value().paragraphs.empty()) << c.name;
        for (const std::size_t stretch : {std::size_t(1), std::size_t(2), std::size_t(256)}) {
            SCOPED_TRACE(c.name + " by " + std::to_string(stretch));
            StoryWalk walk(c.pieces, word, 0, c.end_cp, "body", c.hidden);
            std::vector<DocParagraph> paragraphs;
            std::vector<DocLink> links;
            int steps = 0;
            for (;; ++steps) {
                // A walk that never reports its end fails here instead of hanging the test run.
                ASSERT_LT(steps, 10'000);
                // Both vectors are appended to across calls, so the gain of one call is the
                // difference from this size.
                const std::size_t before = paragraphs.size();
                auto more = walk.next(stretch, paragraphs, links);
                ASSERT_TRUE(more.ok()) << more.error().text();
                if (!more.value())
                    break;
                // Reached only when next() returned true. The call that returns false may give
                // fewer paragraphs than asked, so the loop leaves before this check.
                EXPECT_GE(paragraphs.size() - before, stretch);
            }
            EXPECT_EQ(paragraphs, whole.value().paragraphs);
            EXPECT_EQ(links, whole.value().links);
            // Done stays done.
            auto after = walk.next(stretch, paragraphs, links);
            ASSERT_TRUE(after.ok());
            EXPECT_FALSE(after.value());
        }
    }
}

// The same comparison one layer up, where the walk hands out DocTables and links that no longer
// overlap. The whole story has to go through make_links_disjoint and build_doc_tables first, or
// the two sides would differ in form.
TEST(DocBodyWalk, StretchesGiveTheWholeBodysParagraphsAndLinks) {
    std::vector<StoryCase> cases = story_cases();
    // A block of decoded characters ends while the outer link is still
    // open and the inner one has ended: the inner one must wait for the
    // outer, which covers it and wins.
    const std::string nested = std::string(969, 'x') + "\r\x13HYPERLINK a\x14<\x13HYPERLINK b\x14in\x15" +
                               std::string(50, 'y') + ">\x15\rend\r";
    // The inner field ends at CP 999 and the outer one at CP 1051, with the 50 "y" between them. A
    // block that ends in that stretch has seen the inner link close but not the outer.
    cases.push_back(story8("nested links across a block's end", nested));
    for (const StoryCase& c : cases) {
        DocBodySource body;
        body.pieces = c.pieces;
        body.owned = c.stream;
        // Built over the body's own copy of the bytes, so the copy has to be made first.
        body.word_document = containers::CfbStreamStretches(body.owned);
        body.hidden = c.hidden;
        body.end_cp = c.end_cp;
        auto whole = read_body_story(body);
        ASSERT_TRUE(whole.ok()) << c.name;
        // Copied here because the statement that builds the tables below moves out of `whole`.
        std::vector<DocLink> whole_links = whole.value().links;
        make_links_disjoint(whole_links);
        const std::vector<DocParagraph> whole_paragraphs =
            build_doc_tables(std::move(whole).value().paragraphs, {}).paragraphs;
        for (const std::size_t stretch : {std::size_t(1), std::size_t(2), std::size_t(256)}) {
            SCOPED_TRACE(c.name + " by " + std::to_string(stretch));
            DocBodyWalk walk(body, {});
            std::vector<DocParagraph> paragraphs;
            std::vector<DocLink> links;
            for (int steps = 0;; ++steps) {
                ASSERT_LT(steps, 10'000);
                // Fresh for each step, so `out` holds one step's paragraphs, while `links` is
                // handed to every call and keeps growing.
                DocTables out;
                auto more = walk.next(stretch, out, links);
                ASSERT_TRUE(more.ok());
                // Appended before the end is tested, since the call that returns false can still
                // carry the last paragraphs.
                paragraphs.insert(paragraphs.end(), out.paragraphs.begin(), out.paragraphs.end());
                if (!more.value())
                    break;
            }
            EXPECT_EQ(paragraphs, whole_paragraphs);
            EXPECT_EQ(links, whole_links);
        }
    }
}

TEST(StoryWalk, FailsWhereTheWholeReadFails) {
    // The second piece runs past the stream: the walk hands out the first
    // piece's paragraphs, then fails as the whole read does.
    const Bytes stream = bytes_of("ab\rcd\ref");
    // The second piece claims 14 bytes from offset 6, but the stream has only 8 bytes in all.
    const std::vector<Piece> pieces = {{0, 6, 0, true}, {6, 20, 6, true}};
    const containers::CfbStreamStretches word(stream);
    auto whole = read_story(pieces, word, 0, 20, "footnote", {});
    ASSERT_FALSE(whole.ok());
    for (const std::size_t stretch : {std::size_t(1), std::size_t(256)}) {
        SCOPED_TRACE(stretch);
        StoryWalk walk(pieces, word, 0, 20, "footnote", {});
        std::vector<DocParagraph> paragraphs;
        std::vector<DocLink> links;
        // Starts as a success holding true so that the loop makes its first call. The loop then
        // stops at a failure, at the story's end or after ten calls.
        core::Result<bool> more = true;
        for (int steps = 0; steps < 10 && more.ok() && more.value(); ++steps)
            more = walk.next(stretch, paragraphs, links);
        ASSERT_FALSE(more.ok());
        // The texts are compared in full, so the "footnote" label and any figures in the message
        // must agree as well.
        EXPECT_EQ(more.error().text(), whole.error().text());
        // "ab" and "cd" are the only paragraphs that end before the bad piece. "ef" lies inside it
        // and must not come out as a third.
        EXPECT_LE(paragraphs.size(), 2u);
    }
}

// The counts made from the walk's own characters.
PieceCharCounts counts_of_walk(const StoryCase& c) {
    PieceCharCounts counts;
    bool first = true;
    std::uint32_t previous = 0;
    auto walked = walk_piece_chars(c.pieces, containers::CfbStreamStretches(c.stream), 0, c.end_cp,
                                   [&](std::span<const PieceChar> block) {
                                       for (const PieceChar& ch : block) {
                                           const char32_t v = ch.code_point;
                                           // The UTF-8 length of the code point: U+0041 gives 1,
                                           // U+00E9 gives 2, U+20AC gives 3 and U+1F600 gives 4.
                                           counts.bytes += v < 0x80 ? 1 : v < 0x800 ? 2 : v < 0x10000 ? 3 : 4;
                                           const bool control = v < 0x20 || (v >= 0x7F && v < 0xA0);
                                           counts.controls += control ? 1 : 0;
                                           // Paragraph and cell marks lie below 0x20, so they have
                                           // already been counted as controls too. "ab\rc\x07" has
                                           // two of each.
                                           counts.marks += v == 0x0D || v == 0x07 ? 1 : 0;
                                           if (!first) {
                                               // A jump is a character whose CP is not one past the
                                               // previous character's. One after a surrogate pair
                                               // counts as well, because the pair uses two CPs. The
                                               // first character has nothing before it and is
                                               // skipped.
                                               counts.jumps += ch.cp != previous + 1 ? 1 : 0;
                                               // Once a CP fails to rise this stays false, whatever
                                               // follows.
                                               counts.rising = counts.rising && ch.cp > previous;
                                           }
                                           first = false;
                                           previous = ch.cp;
                                       }
                                       return true;
                                   });
    EXPECT_TRUE(walked.ok());
    return counts;
}

TEST(CountPieceChars, CountsWhatTheWalkDecodes) {
    std::vector<StoryCase> cases = story_cases();
    {
        // The 8-bit bytes 0x80 (a euro sign, three UTF-8 bytes) and 0x81
        // (a C1 control).
        cases.push_back(story8("windows-1252 high bytes", "\x80\x81\x9F\xA0\r"));
        // The pieces are listed with CPs 3..5 ahead of 0..2. The step from 5 to 0 is one jump, and
        // it also makes the order no longer rising.
        StoryCase falling{"pieces falling back", bytes_of("abcdef"), {{3, 6, 3, true}, {0, 3, 0, true}}, {}, 6};
        cases.push_back(std::move(falling));
        // The explicit size of 6 keeps the NUL bytes, where a view made from the bare literal
        // would end at the first one. The literal is split so that "a" is not read as part of
        // \xFE.
        StoryCase utf16_marked{"UTF-16 mark in an 8-bit piece", bytes_of(std::string_view("\xFF\xFE" "a\0b\0", 6)), {}, {}, 6};
        utf16_marked.pieces = {{0, 6, 0, true}};
        cases.push_back(std::move(utf16_marked));
    }
    for (const StoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // With UINT64_MAX as the byte limit the count is not cut short, so it covers the same
        // characters as the walk.
        auto counts = count_piece_chars(c.pieces, containers::CfbStreamStretches(c.stream), 0, c.end_cp, UINT64_MAX);
        ASSERT_TRUE(counts.ok()) << counts.error().text();
        const PieceCharCounts walked = counts_of_walk(c);
        EXPECT_EQ(counts.value().bytes, walked.bytes);
        EXPECT_EQ(counts.value().controls, walked.controls);
        EXPECT_EQ(counts.value().marks, walked.marks);
        EXPECT_EQ(counts.value().jumps, walked.jumps);
        EXPECT_EQ(counts.value().rising, walked.rising);
    }
}

// Figures worked out by hand, so that an error shared by count_piece_chars and the walk still
// shows.
TEST(CountPieceChars, KnownFigures) {
    struct Case {
        const char* name;
        StoryCase story;
        // In the order bytes, controls, marks, jumps, rising. The gap case steps from CP 1 to CP
        // 5, which is one jump. The pair case has 4 + 1 bytes, and its "z" sits at CP 2 after a
        // pair at CP 0.
        PieceCharCounts counts;
    };
    Bytes wide;
    append_utf16le(wide, u"\U0001F600z");
    const Case cases[] = {
        {"plain 8-bit", story8("", "ab\rc\x07"), {5, 2, 2, 0, true}},
        {"a euro sign takes three bytes", story8("", "\x80\r"), {4, 1, 1, 0, true}},
        {"field characters are controls, not marks", story8("", "\x13x\x14y\x15"), {5, 3, 0, 0, true}},
        {"a gap between pieces", {"", bytes_of("abcd"), {{0, 2, 0, true}, {5, 7, 2, true}}, {}, 7},
         {4, 0, 0, 1, true}},
        {"pieces falling back", {"", bytes_of("abcdef"), {{3, 6, 3, true}, {0, 3, 0, true}}, {}, 6},
         {6, 0, 0, 1, false}},
        {"a surrogate pair takes two CPs", {"", wide, {{0, 3, 0, false}}, {}, 3}, {5, 0, 0, 1, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto counts = count_piece_chars(c.story.pieces, containers::CfbStreamStretches(c.story.stream), 0,
                                        c.story.end_cp, UINT64_MAX);
        ASSERT_TRUE(counts.ok()) << counts.error().text();
        EXPECT_EQ(counts.value().bytes, c.counts.bytes);
        EXPECT_EQ(counts.value().controls, c.counts.controls);
        EXPECT_EQ(counts.value().marks, c.counts.marks);
        EXPECT_EQ(counts.value().jumps, c.counts.jumps);
        EXPECT_EQ(counts.value().rising, c.counts.rising);
    }
}

TEST(CountPieceChars, FailsAsTheWalkDoes) {
    const Bytes stream = bytes_of("abc");
    // The second piece asks for 8 bytes from offset 2 of a 3-byte stream, so both functions have
    // to fail on it.
    const std::vector<Piece> pieces = {{0, 2, 0, true}, {2, 10, 2, true}};
    const containers::CfbStreamStretches word(stream);
    auto counts = count_piece_chars(pieces, word, 0, 10, UINT64_MAX);
    auto walked = walk_piece_chars(pieces, word, 0, 10, [](std::span<const PieceChar>) { return true; });
    ASSERT_FALSE(counts.ok());
    ASSERT_FALSE(walked.ok());
    EXPECT_EQ(counts.error().text(), walked.error().text());
    // Past the byte limit no further piece is looked at, the bad one
    // included.
    auto stopped = count_piece_chars(pieces, word, 0, 10, 1);
    ASSERT_TRUE(stopped.ok());
    // The first piece is counted in full, which gives 2 rather than the limit of 1, so the result
    // itself shows that the limit was passed.
    EXPECT_EQ(stopped.value().bytes, 2u);
}

// The fixtures: headings, styled runs and a link (features), notes and
// headers (story), tables, lists, tracked changes and hidden text
// (structure), text boxes (textbox) and a wide table (wide).
constexpr const char* fixtures[] = {"features.doc", "story.doc", "structure.doc", "textbox.doc", "wide.doc"};

// Compares doc_open with doc_open_text twice: first with the body read back whole by
// doc_read_body, then with DocStretchConverter producing the blocks in stretches of three sizes.
TEST(DocOpenText, TheWalkedBodyGivesTheWholeDocument) {
    for (const char* name : fixtures) {
        const Bytes bytes = testing::read_fixture(name);
        ASSERT_FALSE(bytes.empty()) << name;
        auto whole = doc_open(bytes, std::make_shared<core::NullDiagnostics>());
        ASSERT_TRUE(whole.ok()) << name;
        auto opened = doc_open_text(bytes, std::make_shared<core::NullDiagnostics>());
        ASSERT_TRUE(opened.ok()) << name;
        // Every fixture's body can be walked.
        ASSERT_TRUE(opened.value().body.has_value()) << name;
        // The paragraphs are still waiting in `body`, so the document itself must not hold them
        // yet.
        EXPECT_TRUE(opened.value().document.paragraphs.empty()) << name;

        auto read = doc_read_body(std::move(opened).value());
        ASSERT_TRUE(read.ok()) << name;
        EXPECT_EQ(read.value().paragraphs, whole.value().paragraphs) << name;
        EXPECT_EQ(read.value().tables, whole.value().tables) << name;
        EXPECT_EQ(read.value().table_positions, whole.value().table_positions) << name;
        EXPECT_EQ(read.value().paragraph_runs, whole.value().paragraph_runs) << name;
        EXPECT_EQ(read.value().links, whole.value().links) << name;
        EXPECT_EQ(read.value().footnotes, whole.value().footnotes) << name;
        EXPECT_EQ(read.value().headers, whole.value().headers) << name;

        // Moves `whole` away, so the field comparisons above have to come first.
        auto converted = doc_to_document(std::move(whole).value(), {false});
        ASSERT_TRUE(converted.ok()) << name;
        for (const std::size_t stretch : {std::size_t(1), std::size_t(2), std::size_t(256)}) {
            SCOPED_TRACE(std::string(name) + " by " + std::to_string(stretch));
            // Opened afresh for each size because the converter takes the opened document over.
            auto again = doc_open_text(bytes, std::make_shared<core::NullDiagnostics>());
            ASSERT_TRUE(again.ok());
            DocStretchConverter converter(std::move(again).value(), {false});
            const std::vector<core::Block> blocks = testing::convert_in_stretches(converter, stretch, 10'000);
            EXPECT_EQ(blocks, converted.value().content);
            // Equal counters mean the stretches used up as many identifiers as the whole
            // conversion did.
            EXPECT_EQ(converter.document().next_node_id.load(), converted.value().next_node_id.load());
            EXPECT_EQ(converter.document().relationships, converted.value().relationships);
        }
    }
}

// The bounds may be higher than the true figures but not lower, so the checks run in one direction
// only.
TEST(DocOpenText, BoundsNeverFallBelowTheBodysFigures) {
    for (const char* name : fixtures) {
        SCOPED_TRACE(name);
        const Bytes bytes = testing::read_fixture(name);
        auto opened = doc_open_text(bytes, std::make_shared<core::NullDiagnostics>());
        ASSERT_TRUE(opened.ok());
        ASSERT_TRUE(opened.value().body.has_value());
        const DocBodySource& body = *opened.value().body;
        // This document has no body paragraphs yet, so the figure covers the rest of it, and
        // body_node_id_bound has to supply the body's share in the sum below.
        const std::uint64_t side_ids = doc_node_id_bound(opened.value().document);
        const std::size_t runs = opened.value().document.character_runs.size();

        auto whole = doc_open(bytes, std::make_shared<core::NullDiagnostics>());
        ASSERT_TRUE(whole.ok());
        const DocDocument& document = whole.value();
        auto story = read_body_story(body);
        ASSERT_TRUE(story.ok());
        std::uint64_t slices = 0;
        // The true number of slices, added up over the paragraphs of the body read whole, to be
        // held against a bound made without reading them.
        for (const DocParagraph& paragraph : story.value().paragraphs)
            slices += count_run_slices(paragraph, document.character_runs, UINT64_MAX);
        EXPECT_LE(slices, body_slice_bound(body, runs));
        EXPECT_LE(doc_node_id_bound(document), side_ids + body_node_id_bound(body));
        // A bound that ignored the characters would be no bound at all.
        EXPECT_GT(slices, 0u);
    }
}

}  // namespace body_walk_test
}  // namespace zarn::doc
