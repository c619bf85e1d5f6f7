/*
 * Builds small presentation streams in memory and checks what ppt_extract_slides and
 * ppt_slide_size read from them. Stream appends records and notes their offsets in the persist
 * directory; extraction goes from the directory to the document container, then to its slide
 * lists, and from there to the slide and notes records named by persist ID. List instance 0 holds
 * slides, instance 2 holds notes, and instance 1 yields no slides. The tests cover where text
 * comes from, how notes find their slide, the order of the result, and the limits on repeated
 * drawing text.
 */
#include "ppt/src/slides.h"

#include "ppt/src/slide_list.h"

#include "ppt/tests/record_builder.h"
#include "ppt/tests/recording_sink.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::ppt {
namespace slides_test {

using test::Bytes;
using test::concat;
using Entries = std::vector<std::pair<std::string, std::string>>;

constexpr std::uint16_t slide_container = 0x03EE;
constexpr std::uint16_t notes_container = 0x03F0;
constexpr std::uint16_t document_container = 0x03E8;
constexpr std::uint16_t drawing = 0xF002;
// Stream::document files its record under this persist ID, and the directory below names it as the
// document's, so the two must agree.
constexpr std::uint32_t doc_id = 1;

// A stream put together record by record, with the persist directory that
// names them. It starts with filler, as offset 0 is never a record here.
struct Stream {
    // Four bytes of filler put the first added record at offset 4, a number that several expected
    // messages contain.
    Bytes bytes = Bytes(4, 0xEE);
    PersistDirectory directory{{}, doc_id};

    // Appends the record and returns the offset where it starts. With a persist ID the offset also
    // goes into the directory, replacing an earlier one for the same ID; without one the record is
    // in the stream but nothing names it. Tests may change directory.offsets afterwards to point
    // an ID elsewhere.
    std::uint64_t add(const Bytes& record, std::optional<std::uint32_t> persist_id = std::nullopt) {
        const std::uint64_t at = bytes.size();
        bytes.insert(bytes.end(), record.begin(), record.end());
        if (persist_id)
            directory.offsets[*persist_id] = at;
        return at;
    }
    void document(std::initializer_list<Bytes> children) { add(test::container(document_container, children), doc_id); }
};

// The slides and the warnings of one extraction, copied out so that they outlive the sink local to
// extract().
struct Extracted {
    std::vector<PptSlide> slides;
    Entries warnings;
};

// For streams that must extract without an error. It uses EXPECT because a fatal ASSERT needs a
// function returning void; after a failure the caller gets an empty slide list, so callers that
// index into it first assert its size.
Extracted extract(const Stream& stream) {
    test::RecordingSink sink;
    auto slides = ppt_extract_slides(stream.bytes, stream.directory, sink);
    EXPECT_TRUE(slides.ok()) << slides.error().text();
    return Extracted{slides.ok() ? std::move(slides).value() : std::vector<PptSlide>{}, sink.entries()};
}

// The runs stay absent, as expected for text that no style atom follows.
PptTextBlock block(std::string text, PptTextType type) { return PptTextBlock{std::move(text), std::nullopt, type}; }

// The first block's text of each slide, "-" for none.
std::vector<std::string> first_texts(const std::vector<PptSlide>& slides) {
    std::vector<std::string> out;
    for (const PptSlide& slide : slides)
        out.push_back(slide.text_blocks.empty() ? "-" : slide.text_blocks.front().text);
    return out;
}

TEST(PptExtractSlides, ReadsTheSlideListAsPowerPointWritesIt) {
    // Slide 10 comes first in the list but has the higher slide ID 258, so it ends up second. The
    // notes are listed in the order 20, 21 and are matched by the slide ID in their notes atom,
    // not by position: 20 names 256 and goes to slide 11. Persist ID 10 is missing from the
    // directory, which gives no warning here, as its text is in the list. The master entry 99 must
    // not appear.
    Stream stream;
    stream.add(test::container(notes_container, {test::notes_atom(256)}), 20);
    stream.add(test::container(notes_container, {test::notes_atom(258)}), 21);
    // List text wins over drawing text.
    stream.add(test::container(slide_container, {test::text_bytes_atom("drawn")}), 11);
    stream.document({
        test::atom(0x03E9, Bytes(40, 0)),  // DocumentAtom: skipped
        test::slide_list(0, {test::slide_persist_atom(10, 258), test::text_header_atom(0),
                             test::text_chars_atom(u"Second"), test::style_text_prop_atom(7, true)}),
        test::slide_list(1, {test::slide_persist_atom(99, 1), test::text_chars_atom(u"master")}),
        test::slide_list(2, {test::slide_persist_atom(20, 0), test::text_chars_atom(u"about 256"),
                             test::slide_persist_atom(21, 0), test::text_bytes_atom("about 258")}),
        // A second slide list of the same instance continues the first.
        test::slide_list(0, {test::slide_persist_atom(11, 256), test::text_header_atom(1),
                             test::text_chars_atom(u"First\rline")}),
    });
    const Extracted extracted = extract(stream);

    PptTextBlock second = block("Second", PptTextType::Title);
    PptCharRun run;
    run.char_count = 7;
    run.bold = true;
    run.italic = false;
    second.runs = std::vector<PptCharRun>{run};
    const std::vector<PptSlide> expected = {
        {{block("First\nline", PptTextType::Body)}, {block("about 256", PptTextType::Body)}, 11, 256},
        {{second}, {block("about 258", PptTextType::Body)}, 10, 258},
    };
    EXPECT_EQ(extracted.slides, expected);
    EXPECT_TRUE(extracted.warnings.empty());
}

TEST(PptExtractSlides, TakesTextFromDrawingsAsLibreOfficeWritesThem) {
    Stream stream;
    // The title sits in a container inside the drawing, so the walk has to go down into nested
    // containers. Its text header is used up by that one text, and the text after the nested
    // container falls back to Body. The vertical tab becomes a newline.
    stream.add(test::container(slide_container,
                               {test::atom(0x03EF, Bytes(24, 0)),
                                test::container(drawing, {test::container(0xF004, {test::text_header_atom(0),
                                                                                    test::text_chars_atom(u"Drawn")}),
                                                          test::text_bytes_atom("body\vtext")})}),
               10);
    stream.add(test::container(notes_container,
                               {test::notes_atom(256), test::container(drawing, {test::text_header_atom(2),
                                                                                 test::text_chars_atom(u"spoken")})}),
               20);
    // The record has the slide type but is written as an atom. Its offset is kept because the
    // expected warning names it.
    const std::uint64_t atom_at = stream.add(test::atom(slide_container, Bytes(8, 0)), 12);  // not a container
    // The list entries carry no text, so the slides and the notes take theirs from the records.
    // Slides 12 and 13 come back empty but keep their place and IDs; 13 gives no warning.
    stream.document({
        test::slide_list(0, {test::slide_persist_atom(10, 256), test::slide_persist_atom(12, 257),
                             test::slide_persist_atom(13, 258)}),
        test::slide_list(2, {test::slide_persist_atom(20, 0)}),
    });
    const Extracted extracted = extract(stream);
    const std::vector<PptSlide> expected = {
        {{block("Drawn", PptTextType::Title), block("body\ntext", PptTextType::Body)},
         {block("spoken", PptTextType::Notes)},
         10,
         256},
        {{}, {}, 12, 257},
        {{}, {}, 13, 258},  // persist ID 13 is not in the directory
    };
    EXPECT_EQ(extracted.slides, expected);
    // A slide whose record is no container is kept empty, but not in silence.
    EXPECT_EQ(extracted.warnings,
              (Entries{{"PersistRecordUnreadable",
                        "persist ID 12 at offset " + std::to_string(atom_at) +
                            " holds no container record (record type 0x03EE); its drawing text is lost"}}));
}

TEST(PptExtractSlides, FailsWithoutAReadableDocumentContainer) {
    struct Case {
        const char* name;
        Stream stream;
        std::string error;
    };
    // The cases follow the steps of finding the document container: directory lookup, bounds,
    // header, type, container flag. The last two get past these and fail inside a slide list.
    std::vector<Case> cases;
    {
        // The container is in the stream at offset 4, but it is added without a persist ID, so the
        // lookup has nothing to find.
        Case c{"empty directory", {}, "locating DocumentContainer: persist ID 1 (DocumentContainer) not found in "
                                      "persist directory"};
        c.stream.add(test::container(document_container, {}));
        cases.push_back(std::move(c));
    }
    {
        Case c{"offset past the stream", {}, "locating DocumentContainer: DocumentContainer offset 12 exceeds "
                                             "stream length 12"};
        // Four filler bytes and an empty container of 8 bytes make 12, so offset 12 is the first
        // one outside the stream: equality already counts as past the end.
        c.stream.add(test::container(document_container, {}));
        c.stream.directory.offsets[doc_id] = 12;
        cases.push_back(std::move(c));
    }
    {
        Case c{"truncated header", {}, "reading DocumentContainer header: truncated record header at offset 4: "
                                       "need 8 bytes, have 4"};
        // These are only the first 4 bytes of a record header, whose full size is 8.
        c.stream.add(Bytes{0x0F, 0x00, 0xE8, 0x03}, doc_id);
        cases.push_back(std::move(c));
    }
    {
        Case c{"wrong type", {}, "expected DocumentContainer (0x03E8) at offset 4, found 0x0FF0"};
        c.stream.add(test::slide_list(0, {}), doc_id);
        cases.push_back(std::move(c));
    }
    {
        Case c{"atom", {}, "DocumentContainer at offset 4 is not a container record (rec_ver=0)"};
        // The type is the right one; only the record version marks it as an atom, and that alone
        // is enough to refuse it.
        c.stream.add(test::atom(document_container, Bytes(4, 0)), doc_id);
        cases.push_back(std::move(c));
    }
    {
        Case c{"short slide persist atom", {}, "processing slide SLWT: parsing SlidePersistAtom: SlidePersistAtom "
                                               "too short: 2 bytes, need at least 4"};
        // Two bytes are too few for a persist ID. The prefix of the message tells which of the two
        // lists failed.
        c.stream.document({test::slide_list(0, {test::atom(0x03F3, Bytes{1, 0})})});
        cases.push_back(std::move(c));
    }
    {
        Case c{"short notes persist atom", {}, "processing notes SLWT: parsing SlidePersistAtom: SlidePersistAtom "
                                               "too short: 0 bytes, need at least 4"};
        // There are no slides for these notes, yet a broken notes list still fails the extraction
        // instead of being ignored.
        c.stream.document({test::slide_list(2, {test::atom(0x03F3, Bytes{})})});
        cases.push_back(std::move(c));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingSink sink;
        auto slides = ppt_extract_slides(c.stream.bytes, c.stream.directory, sink);
        ASSERT_FALSE(slides.ok());
        EXPECT_EQ(slides.error().text(), c.error);
    }
}

TEST(PptExtractSlides, SortsBySlideIdOnlyWhenTheIdsAreDistinct) {
    struct Case {
        std::vector<std::uint32_t> ids;
        std::vector<std::string> order;
    };
    // The first case is sorted. A single ID of 0 keeps the list order for the whole presentation,
    // and so does a repeated ID such as 258. In the last case the list order is 4294967295, 7 and
    // the result is reversed, which shows an unsigned comparison: as a signed number the first
    // would be -1 and would stay in front.
    const Case cases[] = {
        {{258, 256, 257}, {"256", "257", "258"}},
        {{258, 0, 257}, {"258", "0", "257"}},
        {{258, 256, 258}, {"258", "256", "258"}},
        {{0xFFFFFFFF, 7}, {"7", "4294967295"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order.front());
        Bytes list;
        for (std::uint32_t id : c.ids) {
            // The slide ID serves as persist ID and as text too, so the first text of a slide
            // shows which entry it came from.
            const Bytes entry = concat({test::slide_persist_atom(id, id), test::text_bytes_atom(std::to_string(id))});
            list.insert(list.end(), entry.begin(), entry.end());
        }
        Stream stream;
        stream.document({test::container_body(0x0FF0, list, 0)});
        EXPECT_EQ(first_texts(extract(stream).slides), c.order);
    }
}

TEST(PptExtractSlides, ResolvesNotesThroughTheirNotesContainer) {
    struct Case {
        const char* name;
        Bytes notes_record;  // at persist ID 20, unless `offset` overrides it
        std::optional<std::uint64_t> offset;
        std::size_t slide;  // the slide that gets the notes
        std::string warning;
    };
    // By position the notes would go to slide 0, so a result of 1 proves that the notes atom was
    // used. Its value is tried as a slide ID (257) and as a persist ID (11); when neither fits or
    // the atom cannot be read, position decides. The bytes 1, 1 in the short atom would give 257
    // if padded with zeros. In the cut atom the container's 10 bytes leave 2 of the 4 payload
    // bytes inside, so reading past its end would also give 257 and the wrong slide.
    const Case cases[] = {
        {"slide id", test::container(notes_container, {test::atom(0x0FD9, Bytes(4, 0)), test::notes_atom(257)}), {},
         1, ""},
        {"slide persist id", test::container(notes_container, {test::notes_atom(11)}), {}, 1, ""},
        {"unknown slide", test::container(notes_container, {test::notes_atom(999)}), {}, 0, ""},
        {"no notes atom", test::container(notes_container, {test::text_bytes_atom("x")}), {}, 0, ""},
        {"short notes atom", test::container(notes_container, {test::atom(0x03F1, Bytes{1, 1})}), {}, 0, ""},
        {"notes atom cut by its container",
         concat({test::header(0xF, 0, notes_container, 10), test::header(0, 0, 0x03F1, 8), Bytes{1, 1, 0, 0}}), {},
         0, ""},
        {"offset past the stream", test::container(notes_container, {test::notes_atom(257)}), 100000, 0,
         "NotesResolveOutOfBounds: notes persist ID 20 offset 100000 exceeds stream length {}"},
        {"unreadable header", test::container(notes_container, {test::notes_atom(257)}), 1, 0,
         "NotesResolveHeaderError: failed to read record header at offset {} for notes persist ID 20"},
        {"slide container", test::container(slide_container, {test::notes_atom(257)}), {}, 0,
         "NotesResolveTypeMismatch: notes persist ID 20 at offset 4 is not a NotesContainer (recType=0x03EE, "
         "expected 0x03F0)"},
        {"notes atom", test::notes_atom(257), {}, 0,
         "NotesResolveTypeMismatch: notes persist ID 20 at offset 4 is not a NotesContainer (recType=0x03F1, "
         "expected 0x03F0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream stream;
        stream.add(c.notes_record, 20);
        stream.document({
            test::slide_list(0, {test::slide_persist_atom(10, 256), test::text_bytes_atom("a"),
                                 test::slide_persist_atom(11, 257), test::text_bytes_atom("b")}),
            test::slide_list(2, {test::slide_persist_atom(20, 0), test::text_bytes_atom("n")}),
        });
        std::string warning = c.warning;
        if (c.offset) {
            // Offset 1 leaves fewer than 8 bytes only in a stream that ends
            // there; the end of the stream serves the same purpose.
            const std::uint64_t offset = *c.offset == 1 ? stream.bytes.size() - 4 : *c.offset;
            // Done after both records are added, so it replaces the offset noted by add() and uses
            // the final stream length.
            stream.directory.offsets[20] = offset;
            const std::string value = *c.offset == 1 ? std::to_string(offset) : std::to_string(stream.bytes.size());
            // Both cases that set an offset have one "{}" in their warning. Without it find()
            // would return npos and replace() would throw.
            warning.replace(warning.find("{}"), 2, value);
        }
        const Extracted extracted = extract(stream);
        ASSERT_EQ(extracted.slides.size(), 2u);
        EXPECT_EQ(extracted.slides[c.slide].notes, (std::vector<PptTextBlock>{block("n", PptTextType::Body)}));
        // There are exactly two slides, so 1 - c.slide is the other one; the notes must not be
        // attached twice.
        EXPECT_TRUE(extracted.slides[1 - c.slide].notes.empty());
        Entries expected;
        if (!warning.empty()) {
            // The first ": " separates the warning's code from its text; later colons would stay
            // in the text.
            const auto colon = warning.find(": ");
            expected.emplace_back(warning.substr(0, colon), warning.substr(colon + 2));
        }
        EXPECT_EQ(extracted.warnings, expected);
    }
}

TEST(PptExtractSlides, AttachesNotesByPositionAndDropsTheSurplus) {
    Stream stream;
    // The slide IDs are 0 and the notes' persist IDs are not in the directory, so only position is
    // left to match them. Five notes meet three slides: n3, the fourth entry, raises the warning,
    // which is why it says 4 and not 5, and n4 adds no second one.
    stream.document({
        test::slide_list(0, {test::slide_persist_atom(10, 0), test::slide_persist_atom(11, 0),
                             test::slide_persist_atom(12, 0)}),
        test::slide_list(2, {test::slide_persist_atom(20, 0), test::text_bytes_atom("n0"),
                             test::slide_persist_atom(21, 0), test::text_bytes_atom("n1"),
                             test::slide_persist_atom(22, 0), test::text_bytes_atom("n2"),
                             test::slide_persist_atom(23, 0), test::text_bytes_atom("n3"),
                             test::slide_persist_atom(24, 0), test::text_bytes_atom("n4")}),
    });
    const Extracted extracted = extract(stream);
    ASSERT_EQ(extracted.slides.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(extracted.slides[i].notes,
                  (std::vector<PptTextBlock>{block("n" + std::to_string(i), PptTextType::Body)}));
    EXPECT_EQ(extracted.warnings, (Entries{{"UnmatchedNotesText", "notes SLWT has more entries (4) than slide SLWT (3)"}}));
}

TEST(PptExtractSlides, WalksASharedDrawingOnce) {
    // The odd byte count warns on every walk of the drawing.
    Stream stream;
    // The payload is one UTF-16 unit, "s", and a stray byte that is dropped with a warning. The
    // number of warnings therefore counts the walks.
    stream.add(test::container(slide_container, {test::atom(0x0FA0, Bytes{'s', 0, 'x'})}), 10);
    // Persist ID 11 points to the same record as 10, so the text must be shared between different
    // IDs at one offset as well as between two uses of the same ID.
    stream.directory.offsets[11] = stream.directory.offsets[10];
    stream.document({test::slide_list(0, {test::slide_persist_atom(10, 256), test::slide_persist_atom(11, 257),
                                          test::slide_persist_atom(10, 258)})});
    const Extracted extracted = extract(stream);
    EXPECT_EQ(first_texts(extracted.slides), (std::vector<std::string>{"s", "s", "s"}));
    EXPECT_EQ(extracted.warnings,
              (Entries{{"OddTextCharsLength", "TextCharsAtom has odd byte count (3), truncating last byte"}}));
}

TEST(PptExtractSlides, BoundsTheDrawingTextOfTenThousandSlides) {
    // Every slide names one large drawing: the text handed out stops at the
    // stream's length instead of being copied for each slide.
    const std::size_t text_size = 40'000;
    Stream stream;
    stream.add(test::container(slide_container, {test::text_bytes_atom(std::string(text_size, 'x'))}), 10);
    Bytes list;
    for (std::uint32_t i = 0; i < max_slides_per_list; ++i) {
        const Bytes entry = test::slide_persist_atom(10, i + 1);
        list.insert(list.end(), entry.begin(), entry.end());
    }
    stream.document({test::container_body(0x0FF0, list, 0)});
    const Extracted extracted = extract(stream);

    ASSERT_EQ(extracted.slides.size(), max_slides_per_list);
    std::size_t with_text = 0;
    std::size_t total = 0;
    for (const PptSlide& slide : extracted.slides) {
        with_text += slide.text_blocks.empty() ? 0 : 1;
        for (const PptTextBlock& text : slide.text_blocks)
            total += text.text.size();
    }
    // The division is exact only because a slide gets the whole text or none: 320,036 / 40,000
    // gives 8.
    EXPECT_EQ(with_text, stream.bytes.size() / text_size);
    EXPECT_LE(total, stream.bytes.size());
    EXPECT_FALSE(extracted.slides.front().text_blocks.empty());
    EXPECT_TRUE(extracted.slides.back().text_blocks.empty());
    EXPECT_EQ(extracted.warnings,
              (Entries{{"DrawingTextLimit", "drawing text exceeded the stream length (" +
                                                std::to_string(stream.bytes.size()) +
                                                " bytes), later drawings are not read"}}));
}

TEST(PptExtractSlides, BoundsDrawingWalksOverNestedContainers) {
    // Each slide names a container nested in the one before it, so every
    // walk would pass over the text again; the shared budget stops them.
    Bytes nested = test::text_bytes_atom(std::string(1000, 'y'));
    // Each round wraps the previous bytes in one more container, which puts another 8-byte header
    // in front of the text.
    for (int i = 0; i < 60; ++i)
        nested = test::container_body(drawing, nested);
    Stream stream;
    const std::uint64_t outer = stream.add(nested);
    Bytes list;
    for (std::uint32_t i = 0; i < 60; ++i) {
        // Headers of nested containers follow one another directly, so the container at depth i
        // starts 8 * i bytes after the outermost. The 60 offsets all differ, so reusing the result
        // for an offset already walked does not help here, in contrast to the shared drawing
        // above.
        stream.directory.offsets[100 + i] = outer + 8 * i;
        const Bytes entry = test::slide_persist_atom(100 + i, i + 1);
        list.insert(list.end(), entry.begin(), entry.end());
    }
    stream.document({test::container_body(0x0FF0, list, 0)});
    const Extracted extracted = extract(stream);
    std::size_t total = 0;
    for (const PptSlide& slide : extracted.slides)
        for (const PptTextBlock& text : slide.text_blocks)
            total += text.text.size();
    EXPECT_FALSE(extracted.slides.front().text_blocks.empty());
    // Sixty copies of the text would be 60,000 characters, far more than the stream holds. The
    // exact number of slides with text is left open, as only the bound matters.
    EXPECT_LE(total, stream.bytes.size());
    ASSERT_EQ(extracted.warnings.size(), 1u);
    EXPECT_EQ(extracted.warnings[0].first, "DrawingTextLimit");
}

// The size of the first DocumentAtom, in master units of 1/576 inch.
TEST(PptSlideSize, FromTheDocumentAtom) {
    // The two extents come first in the payload; extra appends zero bytes, standing for the
    // remainder of a longer atom.
    auto size_atom = [](std::uint32_t x, std::uint32_t y, std::size_t extra = 0) {
        Bytes payload;
        test::put_u32(payload, x);
        test::put_u32(payload, y);
        payload.resize(payload.size() + extra, 0);
        return test::atom(0x03E9, payload);
    };
    struct Case {
        const char* name;
        std::vector<Bytes> children;
        std::optional<PptSlideSize> expected;
    };
    const Bytes slides = test::slide_list(0, {});
    // A point is 1/72 inch, so master units are divided by 8: 5760 x 4320 becomes 720 x 540, and
    // 7680 becomes 960. The second atom of 8 x 8 would give 1 x 1 if the last one counted.
    // 0xFFFFFFF0 is -16 as a signed number and gives no size instead of a huge one. One bad extent
    // is enough to lose the size.
    const Case cases[] = {
        {"four by three, with the rest of the atom", {size_atom(5760, 4320, 32), slides}, PptSlideSize{720, 540}},
        {"after the slide list", {slides, size_atom(7680, 4320)}, PptSlideSize{960, 540}},
        {"the first atom counts", {size_atom(5760, 4320), size_atom(8, 8)}, PptSlideSize{720, 540}},
        {"no atom", {slides}, std::nullopt},
        {"an atom too short", {test::atom(0x03E9, Bytes(6, 1))}, std::nullopt},
        {"a zero extent", {size_atom(0, 4320)}, std::nullopt},
        {"a negative extent", {size_atom(5760, 0xFFFF'FFF0u)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream stream;
        // The children are joined by hand because Stream::document takes an initializer list,
        // which a case's vector cannot be turned into.
        Bytes body;
        for (const Bytes& child : c.children)
            body.insert(body.end(), child.begin(), child.end());
        stream.add(test::container_body(document_container, body), doc_id);
        EXPECT_EQ(ppt_slide_size(stream.bytes, stream.directory), c.expected);
    }
    // Without a DocumentContainer there is no size either.
    Stream empty;
    EXPECT_EQ(ppt_slide_size(empty.bytes, empty.directory), std::nullopt);
}

}  // namespace slides_test
}  // namespace zarn::ppt
