/*
 * Builds small Word 97 files in memory, opens them with doc_open and checks the document, the
 * error or the warnings that come back. DocFiles holds a well-formed WordDocument stream and table
 * stream; a test changes bytes or flags in it, and build() then packs both into a compound file.
 * open_bytes runs the open with a fresh collector, so the warnings a test sees belong to that one
 * open. Required parts that are damaged must fail the open with an exact text, while damaged
 * optional parts must leave a warning and an empty result. Further tests read the story.doc
 * fixture and call limit_formatting_slices directly at its limit. Many expected messages contain
 * offsets and lengths that follow from the built layout, so a change to the layout changes those
 * strings too.
 */
#include "doc/src/open.h"

#include "containers/src/cfb/archive.h"
#include "containers/tests/cfb/cfb_builder.h"
#include "doc/src/fib.h"
#include "doc/tests/doc_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::doc {

namespace open_test {

using containers::testing::CfbBuilder;
using containers::testing::put_u16;
using containers::testing::put_u32;
using Bytes = std::vector<std::uint8_t>;

// Where a Word 97 FIB (csw 14, cslw 22, 93 fc/lcb pairs) keeps what the
// reader uses.
constexpr std::size_t at_flags = 0x0A;
// The four counts are 32-bit values in the array of 22 that starts at 0x40, straight after the
// cslw word at 0x3E. That array ends at 0x40 + 4 * 22 = 0x98, which is where the pair count sits.
constexpr std::size_t at_ccp_text = 0x4C;
constexpr std::size_t at_ccp_ftn = 0x50;
constexpr std::size_t at_ccp_hdd = 0x54;
constexpr std::size_t at_ccp_edn = 0x60;
constexpr std::size_t at_pair_count = 0x98;
// Pair i starts at 0x9A + 8 * i, the fc first and the lcb four bytes later. The Clx is pair 33,
// since 0x9A + 8 * 33 = 0x1A2, and the test with too few pairs expects that index in its message.
constexpr std::size_t at_chpx = 0xFA;
constexpr std::size_t at_papx = 0x102;
constexpr std::size_t at_sttbf = 0x112;
constexpr std::size_t at_clx = 0x1A2;
constexpr std::uint32_t fib_size = 0x9A + 8 * 93;

// The stories of the built document in CP order: body, footnote,
// header/footer, endnote, and the final mark.
constexpr std::string_view story_text = "Hello\rNote\rHead\rEnd\r\r";
// The 21 characters take bytes 1024 to 1044 of the WordDocument stream, in 512-byte page 2, so
// they end before the character page at 3 * 512 = 1536. In the default document a CP is simply the
// byte offset minus 1024.
constexpr std::uint32_t text_fc = 1024;
constexpr std::uint32_t chpx_page = 3;
constexpr std::uint32_t papx_page = 4;

// Table stream layout: Clx, the two bin tables, the font table.
constexpr std::uint32_t clx_fc = 0;
// Each part must end before the next one starts: the Clx takes bytes 0 to 20, the character bin
// table 32 to 43, the paragraph bin table 48 to 59. The font table comes last because its length
// depends on the names.
constexpr std::uint32_t chpx_bte_fc = 32;
constexpr std::uint32_t papx_bte_fc = 48;
constexpr std::uint32_t sttbf_fc = 64;

// A small document that opens without a warning: one 8-bit piece over all
// of story_text, a bold character run over "Hello", a paragraph run of style
// 1 over "Hello\r", and the fonts "Serif" and "Mono". Tests damage it
// through the offsets above.
struct DocFiles {
    Bytes word;
    Bytes table;
    // Has to agree with the flags word at at_flags. The flags are left at zero, which selects
    // 0Table; setting 0x0200 there makes the reader look for 1Table instead.
    std::string table_name = "0Table";
    bool with_word_document = true;
    bool with_table = true;

    // The stream ends with the paragraph page, so it is 512 * 5 = 2560 bytes long, the length
    // quoted in several expected messages. Everything not written below stays zero, including the
    // flags.
    DocFiles() : word(512 * (papx_page + 1), 0) {
        put_u16(word, 0, 0xA5EC);
        put_u16(word, 2, 0x00C1);
        put_u16(word, 0x20, 14);
        // The count of 32-bit values follows the 14 16-bit ones, at 0x22 + 28 = 0x3E. These counts
        // must stay in step with the fixed offsets above, which hold only for 14, 22 and 93.
        put_u16(word, 0x22 + 2 * 14, 22);
        put_u16(word, at_pair_count, 93);
        // Each count includes the paragraph mark that ends its story: 6 + 5 + 5 + 4 = 20, and the
        // final mark brings the text to 21 characters. The stories therefore start at CPs 0, 6, 11
        // and 16.
        put_u32(word, at_ccp_text, 6);
        put_u32(word, at_ccp_ftn, 5);
        put_u32(word, at_ccp_hdd, 5);
        put_u32(word, at_ccp_edn, 4);
        std::copy(story_text.begin(), story_text.end(), word.begin() + text_fc);

        // Two FCs bound one run, 1024 to 1029, which covers "Hello" without its mark. They fill
        // bytes 0 to 7 of the page, so the run's property offset is byte 8; it counts in two-byte
        // words, hence 128 for byte 256.
        Bytes chpx = fkp({text_fc, text_fc + 5});
        chpx[8] = 128;  // properties at byte 256: cb 3, bold on
        // The length counts the two-byte property code and its one-byte operand, which follow at
        // 257 and 259.
        chpx[256] = 3;
        put_u16(chpx, 257, 0x0835);
        chpx[259] = 1;
        std::copy(chpx.begin(), chpx.end(), word.begin() + 512 * chpx_page);
        // This run goes one byte further than the character run, to 1030, because a paragraph's
        // properties also cover its mark.
        Bytes papx = fkp({text_fc, text_fc + 6});
        papx[8] = 128;  // properties at byte 256: cb 1, istd 1
        papx[256] = 1;
        put_u16(papx, 257, 1);
        std::copy(papx.begin(), papx.end(), word.begin() + 512 * papx_page);

        // Exactly sttbf_fc bytes, so that the writes below fall inside the stream and the fonts
        // appended at the end start at the offset their pair names. The default fonts add 6 + 54 +
        // 52 = 112 bytes, which gives the table stream length of 176 expected for the Clx out of
        // bounds.
        table.assign(sttbf_fc, 0);
        // Clx: a Pcdt of one piece, compressed, its FC doubled with bit 30.
        table[clx_fc] = 0x02;
        // The 16 bytes are two CPs of 4 bytes, 0 and 21, and one 8-byte piece descriptor. With the
        // type byte and this length field in front, the Clx is 1 + 4 + 16 = 21 bytes, the lcb
        // stored below.
        put_u32(table, clx_fc + 1, 16);
        put_u32(table, clx_fc + 9, std::uint32_t(story_text.size()));
        // The descriptor starts at byte 13 and its FC sits two bytes in, at 15. For text at 1024
        // the stored value is 0x40000000 | 2048 = 0x40000800.
        put_u32(table, clx_fc + 15, 0x4000'0000 | (2 * text_fc));
        set_pair(at_clx, clx_fc, 21);
        write_bin_table(chpx_bte_fc, chpx_page);
        set_pair(at_chpx, chpx_bte_fc, 12);
        write_bin_table(papx_bte_fc, papx_page);
        set_pair(at_papx, papx_bte_fc, 12);
        const Bytes fonts = font_table({u"Serif", u"Mono"});
        table.insert(table.end(), fonts.begin(), fonts.end());
        set_pair(at_sttbf, sttbf_fc, std::uint32_t(fonts.size()));
    }

    // Replaces the piece table by a Clx of 8-bit pieces, appended to the
    // table stream: piece k covers cps[k]..cps[k + 1] from byte fcs[k].
    void set_pieces(const std::vector<std::uint32_t>& cps, const std::vector<std::uint32_t>& fcs) {
        // The Clx goes behind everything already in the table stream, so the bin tables and fonts
        // keep their offsets. The first Clx stays in place but is no longer referred to once the
        // pair is rewritten. cps must have one entry more than fcs, because the last CP only
        // closes the last piece.
        const std::size_t at = table.size();
        // Four bytes for each CP and eight for each descriptor: four CPs and three pieces give 16
        // + 24 = 40, and a Clx of 45 bytes with its five-byte head.
        const std::size_t plc = 4 * cps.size() + 8 * fcs.size();
        table.resize(at + 5 + plc, 0);
        table[at] = 0x02;
        put_u32(table, at + 1, std::uint32_t(plc));
        for (std::size_t k = 0; k < cps.size(); ++k)
            put_u32(table, at + 5 + 4 * k, cps[k]);
        for (std::size_t k = 0; k < fcs.size(); ++k)
            put_u32(table, at + 5 + 4 * cps.size() + 8 * k + 2, 0x4000'0000 | (2 * fcs[k]));
        set_pair(at_clx, std::uint32_t(at), std::uint32_t(5 + plc));
    }

    // Changes only the location recorded in the FIB, not the table stream. Tests use this to aim a
    // pair outside the stream or give it a bad length while the data itself stays intact.
    void set_pair(std::size_t at, std::uint32_t fc, std::uint32_t lcb) {
        put_u32(word, at, fc);
        put_u32(word, at + 4, lcb);
    }

    // Packs the streams as they are at the time of the call, so damage has to be done before it. A
    // stream switched off by its flag is left out altogether rather than added empty.
    std::vector<std::uint8_t> build() const {
        CfbBuilder builder;
        if (with_word_document)
            builder.add_stream("WordDocument", word);
        if (with_table)
            builder.add_stream(table_name, table);
        return builder.build();
    }

private:
    // Lays out one 512-byte formatting page with the FCs from byte 0 and the run count in the last
    // byte. n FCs bound n - 1 runs, so {1024, 1029} stores 1; fcs must not be empty. The caller
    // fills in the property offsets and the properties.
    static Bytes fkp(const std::vector<std::uint32_t>& fcs) {
        Bytes page(512, 0);
        for (std::size_t k = 0; k < fcs.size(); ++k)
            put_u32(page, 4 * k, fcs[k]);
        page[511] = std::uint8_t(fcs.size() - 1);
        return page;
    }

    // A bin table of one page: two FCs the reader does not use, then the page.
    void write_bin_table(std::uint32_t fc, std::uint32_t page) { put_u32(table, fc + 8, page); }

    static Bytes font_table(const std::vector<std::u16string>& names) {
        Bytes out(6, 0);
        // 0xFFFF marks the 16-bit character form, in which the count comes second, at byte 2;
        // bytes 4 and 5 stay zero. Without the marker the first word is itself taken as the count,
        // which the 0xFFFE damage below relies on.
        put_u16(out, 0, 0xFFFF);
        put_u16(out, 2, std::uint16_t(names.size()));
        for (const std::u16string& name : names) {
            // The name follows a 40-byte fixed part and ends with a 0 unit.
            Bytes entry(2 + 40 + 2 * (name.size() + 1), 0);
            // The stored length leaves out its own two bytes: "Serif" makes an entry of 2 + 40 +
            // 12 = 54 bytes and stores 52.
            put_u16(entry, 0, std::uint16_t(entry.size() - 2));
            for (std::size_t k = 0; k < name.size(); ++k)
                put_u16(entry, 42 + 2 * k, std::uint16_t(name[k]));
            out.insert(out.end(), entry.begin(), entry.end());
        }
        return out;
    }
};

struct Opened {
    core::Result<DocDocument> result;
    std::vector<core::Warning> warnings;
};

// Keeps the collector alive beside the call and empties it afterwards, so warnings are returned
// whether the open succeeded or failed.
Opened open_bytes(std::span<const std::uint8_t> bytes) {
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    core::Result<DocDocument> result = doc_open(bytes, sink);
    return {std::move(result), sink->take_warnings()};
}

// Can be streamed into any assertion, because error() is asked for only when the result is a
// failure.
std::string error_text(const core::Result<DocDocument>& result) {
    return result.ok() ? std::string("(opened)") : result.error().text();
}

// Joins kind and message into one string, so a single comparison checks the kinds, the texts and
// the order of the warnings.
std::vector<std::string> warning_lines(const std::vector<core::Warning>& warnings) {
    std::vector<std::string> lines;
    for (const core::Warning& warning : warnings)
        lines.push_back(std::string(core::warning_kind_name(warning.kind)) + ": " + warning.message);
    return lines;
}

// The CP range is half open and leaves out the paragraph mark: "Hello" is 0 to 5, with its mark at
// CP 5.
DocParagraph paragraph(std::string text, std::uint32_t cp_start, std::uint32_t cp_end) {
    return {std::move(text), cp_start, cp_end, ParagraphMark::Paragraph, {}};
}

TEST(DocOpen, ReadsRunsFontsAndMetadataOfAWellFormedDocument) {
    Opened opened = open_bytes(DocFiles().build());
    ASSERT_TRUE(opened.result.ok()) << error_text(opened.result);
    EXPECT_TRUE(opened.warnings.empty()) << ::testing::PrintToString(warning_lines(opened.warnings));
    const DocDocument& doc = opened.result.value();
    EXPECT_EQ(doc.fonts, (std::vector<std::string>{"Serif", "Mono"}));
    // Character runs are stored in a compact form, so they are expanded before they are compared.
    // The run ends at CP 5, before the mark, while the paragraph run below ends at 6, after it.
    EXPECT_EQ(expand_char_runs(doc.character_runs), (std::vector<DocCharRun>{{0, 5, true, {}, {}, {}}}));
    EXPECT_EQ(doc.paragraph_runs, (std::vector<DocParaRun>{{0, 6, 1, false, false}}));
    // No SummaryInformation stream: one page, no texts, nothing said.
    EXPECT_EQ(doc.metadata, core::metadata_with_page_count(1));
}

TEST(DocOpen, CutsTheStoriesByTheFibCounts) {
    Opened opened = open_bytes(DocFiles().build());
    ASSERT_TRUE(opened.result.ok()) << error_text(opened.result);
    const DocDocument& doc = opened.result.value();
    EXPECT_EQ(doc.paragraphs, (std::vector<DocParagraph>{paragraph("Hello", 0, 5)}));
    EXPECT_TRUE(doc.tables.empty());
    EXPECT_EQ(doc.footnotes, (std::vector<DocParagraph>{paragraph("Note", 6, 10)}));
    EXPECT_EQ(doc.headers_footers, (std::vector<DocParagraph>{paragraph("Head", 11, 15)}));
    EXPECT_EQ(doc.endnotes, (std::vector<DocParagraph>{paragraph("End", 16, 19)}));
}

TEST(DocOpen, CountsThatWouldWrapSaturateInstead) {
    // ccpText + ccpFtn would wrap to 5 in 32 bits and move the header story
    // onto CPs 5..10; held at the largest CP, the footnote story takes
    // everything after the body and the later stories are empty.
    DocFiles files;
    // Body and footnote counts now add up to more than 32 bits can hold: 6 + 0xFFFFFFFF would wrap
    // to 5.
    put_u32(files.word, at_ccp_ftn, 0xFFFF'FFFF);
    Opened opened = open_bytes(files.build());
    ASSERT_TRUE(opened.result.ok()) << error_text(opened.result);
    const DocDocument& doc = opened.result.value();
    EXPECT_EQ(doc.paragraphs, (std::vector<DocParagraph>{paragraph("Hello", 0, 5)}));
    std::vector<std::string> footnotes;
    for (const DocParagraph& footnote : doc.footnotes)
        footnotes.push_back(footnote.text);
    // The footnote story now runs to the end of the text, final mark included. That mark closes an
    // empty paragraph, which does not appear in the list.
    EXPECT_EQ(footnotes, (std::vector<std::string>{"Note", "Head", "End"}));
    EXPECT_TRUE(doc.headers_footers.empty());
    EXPECT_TRUE(doc.endnotes.empty());
    EXPECT_TRUE(opened.warnings.empty());
}

TEST(DocOpen, FailuresThatEndTheOpen) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything. They can
        // still use the offsets, which are constants at namespace scope.
        void (*damage)(DocFiles&);
        std::string error;
        core::ErrorKind kind;
    };
    // Several cases sit just past an edge: 31 bytes where 32 are needed, and nFib 0x00C0 where
    // 0x00C1 is the minimum. A pair count of 20 still covers the bin tables and fonts, at 12, 13
    // and 15, so the Clx at 33 is the one missed. The Clx range ends at 4294967312, beyond 32
    // bits, so its end must be computed in a wider type.
    const Case cases[] = {
        {"no WordDocument stream", [](DocFiles& f) { f.with_word_document = false; },
         "WordDocument stream not found", core::ErrorKind::Malformed},
        {"WordDocument too short for a FIB", [](DocFiles& f) { f.word.resize(31); },
         "parsing FIB from WordDocument: WordDocument stream too short for FIB: 31 bytes, need at least 32",
         core::ErrorKind::Malformed},
        {"wrong magic", [](DocFiles& f) { put_u16(f.word, 0, 0x1234); },
         "parsing FIB from WordDocument: not a Word document: magic 0x1234, expected 0xA5EC",
         core::ErrorKind::Malformed},
        {"Word 95", [](DocFiles& f) { put_u16(f.word, 2, 0x00C0); },
         "parsing FIB from WordDocument: Word 95 format not supported: nFib=0x00C0, minimum is 0x00C1",
         core::ErrorKind::UnsupportedFormat},
        // Refused before the 1Table stream the flags also select is missed.
        {"encrypted", [](DocFiles& f) { put_u16(f.word, at_flags, 0x0300); },
         "parsing FIB from WordDocument: encrypted DOC files are not supported", core::ErrorKind::Encryption},
        {"too few fc/lcb pairs for the Clx", [](DocFiles& f) { put_u16(f.word, at_pair_count, 20); },
         "parsing FIB from WordDocument: reading Clx fc/lcb: FibRgFcLcb pair index 33 out of range (count=20) "
         "for Clx",
         core::ErrorKind::Malformed},
        {"no table stream", [](DocFiles& f) { f.with_table = false; }, "0Table stream not found",
         core::ErrorKind::Malformed},
        {"the flags select the other table stream", [](DocFiles& f) { put_u16(f.word, at_flags, 0x0200); },
         "1Table stream not found", core::ErrorKind::Malformed},
        {"Clx past the table stream", [](DocFiles& f) { f.set_pair(at_clx, 0xFFFF'FFF0, 0x20); },
         "parsing piece table from CLX: CLX data out of bounds: offset 4294967280..4294967312, table stream "
         "length 176",
         core::ErrorKind::Unspecified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a new undamaged document, so one case's damage cannot show up in
        // the next.
        DocFiles files;
        c.damage(files);
        Opened opened = open_bytes(files.build());
        // A failed ASSERT leaves the whole test, so later cases do not run; the trace above names
        // the case that stopped it.
        ASSERT_FALSE(opened.result.ok());
        EXPECT_EQ(opened.result.error().text(), c.error);
        EXPECT_EQ(core::classified_kind(opened.result.error()), c.kind);
    }
}

TEST(DocOpen, ContainerFailuresCarryTheirStep) {
    // A stream declaring more than the per-stream limit fails before it is
    // read; the size sits at byte 120 of its directory entry.
    auto oversized = [](std::uint32_t entry) {
        DocFiles files;
        CfbBuilder builder;
        builder.add_stream("WordDocument", files.word);
        builder.add_stream("0Table", files.table);
        Bytes bytes = builder.build();
        // Entry 0 is the root, so the streams follow in the order they were added: 1 is
        // WordDocument and 2 is 0Table. Only the declared size changes, the stream's data stays
        // small.
        put_u32(bytes, builder.layout().slot_offset(entry) + 120, 300'000'000);
        return bytes;
    };
    // The container's own text becomes the message; the step is the context.
    struct Case {
        const char* name;
        Bytes bytes;
        std::string context;
        std::string message;
    };
    // The 600 bytes are more than a 512-byte compound file header, so the wrong magic is reported
    // and not a short file.
    const Case cases[] = {
        {"not a compound file", Bytes(600, 0x41), "opening DOC CFB archive",
         "CFB error: at offset 0: invalid CFB magic signature\n  while parsing CFB header"},
        {"WordDocument over the stream limit", oversized(1), "reading WordDocument stream",
         "resource limit: stream 'WordDocument' size 300000000 exceeds limit of 262144000 bytes\n  while reading "
         "stream 'WordDocument'"},
        {"table stream over the stream limit", oversized(2), "reading table stream",
         "resource limit: stream '0Table' size 300000000 exceeds limit of 262144000 bytes\n  while reading stream "
         "'0Table'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened = open_bytes(c.bytes);
        ASSERT_FALSE(opened.result.ok());
        // Checks context and message apart, since text() would run them together and hide which
        // side a step name came from. There must be exactly one context entry.
        EXPECT_EQ(opened.result.error().context(), std::vector<std::string>{c.context});
        EXPECT_EQ(opened.result.error().message(), c.message);
    }
}

TEST(DocOpen, DamagedOptionalPartsWarnInStepOrderAndAreLeftEmpty) {
    struct Case {
        const char* name;
        void (*damage)(DocFiles&);
        std::vector<std::string> warnings;
        // These three flags say which parts must still be present after the damage, so each case
        // also checks that the undamaged parts are read.
        bool paragraph_runs;
        bool character_runs;
        bool fonts;
    };
    // The character page number 1000 gives the offset 1000 * 512 = 512000, or 0x7D000, in the
    // expected text. A paragraph bin table of 5 bytes leaves 1 after the closing FC, which is no
    // multiple of 8. In the last case the fonts are damaged first but reported second, which shows
    // that the order comes from the reader's steps.
    const Case cases[] = {
        {"no piece table", [](DocFiles& f) { f.set_pair(at_clx, 0, 0); },
         {"DocFastSaveFallback: CLX is empty (lcbClx == 0), using fast-save text extraction fallback"},
         // The fallback piece starts after the FIB, so the pages' FCs map to no CP.
         false, false, true},
        {"paragraph bin table of a bad size", [](DocFiles& f) { f.set_pair(at_papx, papx_bte_fc, 5); },
         {"DocParagraphPropertiesFailed: failed to parse paragraph properties: parsing PlcfBtePapx: PlcfBte size "
          "mismatch: (size - 4) = 1 is not divisible by 8"},
         false, true, true},
        {"character page past the stream", [](DocFiles& f) { put_u32(f.table, chpx_bte_fc + 8, 1000); },
         {"DocCharacterPropertiesFailed: failed to parse character properties: parsing ChpxFkp page 0 at offset "
          "0x7D000: ChpxFkp page out of bounds: offset 512000..512512, WordDocument stream length 2560"},
         true, false, true},
        {"font table too small", [](DocFiles& f) { f.set_pair(at_sttbf, sttbf_fc, 3); },
         {"DocFontTableFailed: failed to parse font table: SttbfFfn too small: 3 bytes, need at least 6"}, true,
         true, false},
        {"fonts and paragraph properties both damaged",
         [](DocFiles& f) {
             put_u16(f.table, sttbf_fc, 0xFFFE);
             f.set_pair(at_papx, papx_bte_fc, 2);
         },
         {"DocParagraphPropertiesFailed: failed to parse paragraph properties: parsing PlcfBtePapx: PlcfBte too "
          "small: 2 bytes, need at least 4",
          "DocFontTableFailed: failed to parse font table: SttbfFfn: too many fonts: 65534, maximum is 10000"},
         false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFiles files;
        c.damage(files);
        Opened opened = open_bytes(files.build());
        ASSERT_TRUE(opened.result.ok()) << error_text(opened.result);
        EXPECT_EQ(warning_lines(opened.warnings), c.warnings);
        const DocDocument& doc = opened.result.value();
        EXPECT_EQ(!doc.paragraph_runs.empty(), c.paragraph_runs);
        EXPECT_EQ(!doc.character_runs.empty(), c.character_runs);
        EXPECT_EQ(!doc.fonts.empty(), c.fonts);
        EXPECT_EQ(doc.metadata, core::metadata_with_page_count(1));
    }
}

TEST(DocOpen, StoryFailures) {
    struct Case {
        const char* name;
        std::uint32_t first_cp;  // the story's first CP, whose piece lies past the stream
        std::optional<std::string> error;
        std::vector<std::string> warnings;
    };
    // One 8-bit character at byte 9000 gives the range 9000..9001, well past the 2560 bytes of the
    // stream.
    const std::string past = "piece byte range 9000..9001 exceeds WordDocument stream length 2560";
    const Case cases[] = {
        {"body", 0, "extracting body paragraphs: assembling body text from piece table: " + past, {}},
        {"footnote", 6, std::nullopt,
         {"DocFootnoteExtractionFailed: failed to extract footnotes: assembling footnote text from piece table: " +
          past}},
        {"header/footer", 11, std::nullopt,
         {"DocHeaderFooterExtractionFailed: failed to extract headers/footers: assembling header/footer text "
          "from piece table: " +
          past}},
        {"endnote", 16, std::nullopt,
         {"DocEndnoteExtractionFailed: failed to extract endnotes: assembling endnote text from piece table: " +
          past}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFiles files;
        // The story's first CP comes from byte 9000, the rest from the text.
        const std::uint32_t end = std::uint32_t(story_text.size());
        // Three pieces: the text before the story, one character from byte 9000, and the rest at
        // its usual place. For the footnote these are CPs 0 to 6, 6 to 7 and 7 to 21, the last
        // from byte 1031. Only the chosen story touches the bad piece, so the others must still be
        // read. For the body the first piece is empty, 0 to 0.
        files.set_pieces({0, c.first_cp, c.first_cp + 1, end}, {text_fc, 9000, text_fc + c.first_cp + 1});
        Opened opened = open_bytes(files.build());
        if (c.error) {
            ASSERT_FALSE(opened.result.ok());
            EXPECT_EQ(opened.result.error().text(), *c.error);
            continue;
        }
        ASSERT_TRUE(opened.result.ok()) << error_text(opened.result);
        EXPECT_EQ(warning_lines(opened.warnings), c.warnings);
        const DocDocument& doc = opened.result.value();
        // The body case never gets here, so the choice is among the three stories whose failure is
        // only a warning.
        const std::vector<DocParagraph>& failed = c.first_cp == 6    ? doc.footnotes
                                                  : c.first_cp == 11 ? doc.headers_footers
                                                                     : doc.endnotes;
        EXPECT_TRUE(failed.empty());
        EXPECT_EQ(doc.paragraphs, (std::vector<DocParagraph>{paragraph("Hello", 0, 5)}));
    }
}

TEST(DocOpen, InputSizeLimit) {
    // Pages of a large allocation that are never written are never touched;
    // only the header the compound-file reader looks at is set.
    const std::size_t limit = std::size_t(max_doc_file_size);
    // Allocated without an initializer, so the bytes have no defined value until they are set; the
    // memset below covers the start that gets read.
    std::unique_ptr<std::uint8_t[]> big(new std::uint8_t[limit + 1]);
    std::memset(big.get(), 0, 4096);

    Opened over = open_bytes(std::span<const std::uint8_t>(big.get(), limit + 1));
    ASSERT_FALSE(over.result.ok());
    // The limit itself is accepted: 268435456 bytes pass the size check and one more byte is
    // refused.
    EXPECT_EQ(over.result.error().text(), "DOC file too large (268435457 bytes, limit is 268435456 bytes)");
    EXPECT_EQ(core::classified_kind(over.result.error()), core::ErrorKind::ResourceLimit);

    // At the limit the size passes and the zero header fails as a compound file.
    Opened at = open_bytes(std::span<const std::uint8_t>(big.get(), limit));
    ASSERT_FALSE(at.result.ok());
    EXPECT_TRUE(at.result.error().text().starts_with("opening DOC CFB archive: ")) << at.result.error().text();
}

using testing::read_fixture;

// The position in doc.fonts is the number that character runs carry as font_index, so the result
// can be compared with a run directly.
std::optional<std::uint16_t> font_index_of(const DocDocument& doc, std::string_view name) {
    auto found = std::find(doc.fonts.begin(), doc.fonts.end(), name);
    if (found == doc.fonts.end())
        return std::nullopt;
    return std::uint16_t(found - doc.fonts.begin());
}

// story.doc: LibreOffice's Word 97 export of a heading, a paragraph with a
// bold word and an italic one in a 10-point monospaced font, a 2x2 table, a
// paragraph after it, a footnote and a header (make_fixtures.py).
TEST(DocOpenStoryFile, FibCountsMatchTheStories) {
    const Bytes bytes = read_fixture("story.doc");
    // Takes the container apart with the same stream and directory limits the reader defines, so
    // the FIB can be checked without going through doc_open.
    auto archive = containers::cfb_open(bytes, nullptr, max_doc_stream_size, max_doc_directory_entries);
    ASSERT_TRUE(archive.ok());
    const containers::CfbEntry* entry = containers::find_stream(archive.value(), "WordDocument");
    ASSERT_NE(entry, nullptr);
    auto word = containers::read_stream(archive.value(), *entry);
    ASSERT_TRUE(word.ok());
    auto fib = parse_fib(word.value());
    ASSERT_TRUE(fib.ok()) << fib.error().text();
    EXPECT_GE(fib.value().nFib, 0x00C1);
    EXPECT_NE(containers::find_stream(archive.value(), fib.value().table_stream_name), nullptr);
    // The body holds at least its visible characters; a footnote and a
    // header, no endnote.
    EXPECT_GE(fib.value().ccpText, std::string_view("Opening wordsPlain then bold and italic words.NorthSouthEastWest"
                                                     "After the table.")
                                       .size());
    EXPECT_GE(fib.value().ccpFtn, std::string_view("A footnote.").size());
    EXPECT_GE(fib.value().ccpHdd, std::string_view("Running head").size());
    EXPECT_EQ(fib.value().ccpEdn, 0u);
}

TEST(DocOpenStoryFile, ReadsRunsAndMetadata) {
    const Bytes bytes = read_fixture("story.doc");
    ASSERT_FALSE(bytes.empty());
    Opened opened = open_bytes(bytes);
    ASSERT_TRUE(opened.result.ok()) << error_text(opened.result);
    const DocDocument& doc = opened.result.value();

    // Starts from the metadata of a file without properties and adds just what the fixture sets,
    // so any further field that gets filled in fails the comparison.
    core::DocumentMetadata metadata = core::metadata_with_page_count(1);
    metadata.title = "Quarterly notes";
    metadata.subject = "DOC reader fixture";
    metadata.author = "Ada Lovelace";
    metadata.properties["lastModifiedBy"] = "Ada Lovelace";
    EXPECT_EQ(doc.metadata, metadata);

    auto by_start = [](const auto& a, const auto& b) { return a.cp_start < b.cp_start; };
    const std::vector<DocCharRun> runs = expand_char_runs(doc.character_runs);
    EXPECT_TRUE(std::is_sorted(runs.begin(), runs.end(), by_start));
    EXPECT_TRUE(std::is_sorted(doc.paragraph_runs.begin(), doc.paragraph_runs.end(), by_start));

    // The bold word, and the italic word at 10 points.
    EXPECT_TRUE(std::any_of(runs.begin(), runs.end(),
                            [](const DocCharRun& run) { return run.bold == true && run.italic != true; }));
    // Font sizes are in half-points, so 20 stands for 10 points.
    EXPECT_TRUE(std::any_of(runs.begin(), runs.end(),
                            [](const DocCharRun& run) { return run.italic == true && run.font_size == 20; }));

    // Four cells and two row ends flag their paragraphs in-table.
    const auto cells = std::count_if(doc.paragraph_runs.begin(), doc.paragraph_runs.end(),
                                     [](const DocParaRun& run) { return run.in_table && !run.row_end; });
    const auto row_ends = std::count_if(doc.paragraph_runs.begin(), doc.paragraph_runs.end(),
                                        [](const DocParaRun& run) { return run.in_table && run.row_end; });
    EXPECT_EQ(cells, 4);
    EXPECT_EQ(row_ends, 2);
}

// LibreOffice writes the SttbfFfn with a plain count, not the 0xFFFF marker:
// its fonts are read all the same, without a warning.
TEST(DocOpenStoryFile, ReadsFontsWithoutWarning) {
    Opened opened = open_bytes(read_fixture("story.doc"));
    ASSERT_TRUE(opened.result.ok()) << error_text(opened.result);
    EXPECT_TRUE(opened.warnings.empty()) << ::testing::PrintToString(warning_lines(opened.warnings));
    const DocDocument& doc = opened.result.value();
    const std::optional<std::uint16_t> mono = font_index_of(doc, "Liberation Mono");
    // Both fonts must be found before the comparison below: an empty mono would equal the
    // font_index of a run that names no font, and the check could pass for the wrong reason.
    ASSERT_TRUE(font_index_of(doc, "Liberation Serif") && mono) << ::testing::PrintToString(doc.fonts);
    const std::vector<DocCharRun> runs = expand_char_runs(doc.character_runs);
    EXPECT_TRUE(std::any_of(runs.begin(), runs.end(),
                            [&](const DocCharRun& run) { return run.italic == true && run.font_index == mono; }));
}

TEST(DocOpenStoryFile, ParagraphsTablesNotesAndHeader) {
    Opened opened = open_bytes(read_fixture("story.doc"));
    ASSERT_TRUE(opened.result.ok()) << error_text(opened.result);
    const DocDocument& doc = opened.result.value();
    // Cell texts must not appear among the body paragraphs; they are checked through doc.tables,
    // row by row.
    std::vector<std::string> texts;
    for (const DocParagraph& paragraph : doc.paragraphs)
        texts.push_back(paragraph.text);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Opening words", "Plain then bold and italic words.", "After the table."}));
    ASSERT_EQ(doc.tables.size(), 1u);
    ASSERT_EQ(doc.tables[0].rows.size(), 2u);
    std::vector<std::string> cells;
    for (const core::PageTableRow& row : doc.tables[0].rows)
        for (const core::PageTableCell& cell : row.cells)
            cells.push_back(cell.text);
    EXPECT_EQ(cells, (std::vector<std::string>{"North", "South", "East", "West"}));
    ASSERT_EQ(doc.footnotes.size(), 1u);
    EXPECT_EQ(doc.footnotes[0].text, "A footnote.");
    EXPECT_TRUE(doc.endnotes.empty());
    EXPECT_TRUE(std::any_of(doc.headers.begin(), doc.headers.end(),
                            [](const DocParagraph& p) { return p.text == "Running head"; }));
    for (const std::vector<DocParagraph>* story : {&doc.footnotes, &doc.endnotes, &doc.headers})
        for (const DocParagraph& paragraph : *story)
            EXPECT_FALSE(paragraph.text.empty());
}

}  // namespace open_test
}  // namespace zarn::doc

namespace zarn::doc {
namespace open_test {

// One paragraph of `chars` characters, each in a character run of its own.
DocDocument single_character_runs(std::uint32_t chars) {
    DocDocument document;
    document.paragraphs.push_back({std::string(chars, 'x'), 0, chars, ParagraphMark::Paragraph, {}});
    std::vector<DocCharRun> runs;
    runs.reserve(chars);
    // Bold alternates from one character to the next, so neighbouring runs differ and none has the
    // same formatting as the run beside it.
    for (std::uint32_t cp = 0; cp < chars; ++cp)
        runs.push_back({cp, cp + 1, cp % 2 == 0, std::nullopt, std::nullopt, std::nullopt});
    document.character_runs = intern_char_runs(runs);
    return document;
}

TEST(LimitFormattingSlices, TooManySlicesDropTheRunsWithAWarning) {
    struct Case {
        std::uint32_t chars;
        bool kept;
    };
    // One case exactly at the limit and one a single character above it. With one run for each
    // character, the number of slices equals the length of the paragraph.
    for (const Case c : {Case{std::uint32_t(max_formatting_slices), true},
                         Case{std::uint32_t(max_formatting_slices) + 1, false}}) {
        SCOPED_TRACE(c.chars);
        DocDocument document = single_character_runs(c.chars);
        core::DiagnosticsCollector sink;
        limit_formatting_slices(document, sink);
        const std::vector<core::Warning> warnings = sink.take_warnings();
        // Over the limit all runs go, not just those past it. The message spells the limit out as
        // 2000000, so changing max_formatting_slices means changing the text here as well.
        EXPECT_EQ(document.character_runs.size(), c.kept ? c.chars : 0u);
        ASSERT_EQ(warnings.size(), c.kept ? 0u : 1u);
        if (!c.kept) {
            EXPECT_EQ(warnings[0].message, "character runs cut the text into more than 2000000 pieces, keeping it "
                                           "unformatted");
        }
    }
}

}  // namespace open_test
}  // namespace zarn::doc
