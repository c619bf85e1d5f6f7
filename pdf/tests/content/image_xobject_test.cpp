/*
 * Draws images through the content interpreter and checks the records this leaves: the samples and
 * facts of each image, its place on the page and what is reported. XObject tests build a small PDF
 * in memory, bind its image to a resource name and interpret a Do; inline tests put the image
 * between BI and EI in the content itself, often with no file behind it. Limits already used up,
 * the wish for samples and other settings are written into content.run before interpret(), which
 * reads them as it goes. Each case gets its own ContentRun, so images, byte counts and records do
 * not carry over.
 */
#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/limits.h"
#include "pdf/tests/content/content_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace image_xobject_test {

using namespace std::string_literals;
using testing::ContentRun;
using testing::MiniPdf;
using testing::run_info_record;
using testing::run_warning_record;
using testing::RunRecord;

// Takes the length from the view, so zero bytes inside a std::string are kept.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Inline samples end in " EI": the space is taken off the data with an info.
const RunRecord space_stripped = run_info_record(
    "BI: byte 0x20 stripped as whitespace before EI marker; may be valid image data for unfiltered images",
    PdfWarningKind::InvalidImageMetadata);

TEST(ImageXObject, DataKindAndColourSpaceByDictionary) {
    struct Case {
        std::string data;
        std::string dict;
        std::string data_out;
        ImageFilterKind kind;
        std::string color_space;
    };
    // Binary data carries the s suffix because a plain literal would end at its first zero byte.
    // In the indexed case each index becomes three bytes: 0 gives 0A0B0C, 1 gives 0D0E0F, and 2
    // lies past the highest index 1. The reported space is then the base, as the samples are no
    // longer indices. An array that does not start with a name gives "Unknown", and its samples
    // stay unchanged.
    const Case cases[] = {
        // Decoded through the filter chain.
        {"414243444546>", "/Filter /ASCIIHexDecode /ColorSpace /DeviceRGB", "ABCDEF", ImageFilterKind::Decoded,
         "DeviceRGB"},
        // JPEG bytes pass through untouched, also at the end of a chain.
        {"\xFF\xD8\xFF\xE0"s, "/Filter /DCTDecode /ColorSpace /DeviceRGB", "\xFF\xD8\xFF\xE0"s, ImageFilterKind::Dct,
         "DeviceRGB"},
        {"FFD8>", "/Filter [/ASCIIHexDecode /DCTDecode] /ColorSpace /DeviceGray", "\xFF\xD8"s, ImageFilterKind::Dct,
         "DeviceGray"},
        {"\x01\x02"s, "/Filter /JPXDecode /ColorSpace [/ICCBased 9 0 R]", "\x01\x02"s, ImageFilterKind::Jpx,
         "ICCBased"},
        // Indices 0, 1 and one past the table: two colours, then zeros.
        {"\x00\x01\x02"s, "/ColorSpace [/Indexed /DeviceRGB 1 <0A0B0C0D0E0F>]", "\x0A\x0B\x0C\x0D\x0E\x0F\0\0\0"s,
         ImageFilterKind::Decoded, "DeviceRGB"},
        {"\x00\x01\x02"s, "/ColorSpace [5]", "\x00\x01\x02"s, ImageFilterKind::Decoded, "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dict);
        MiniPdf pdf;
        std::uint32_t image = pdf.stream(c.data, "/Subtype /Image /Width 3 /Height 1 /BitsPerComponent 8 " + c.dict);
        // The table records where the objects lie, so it comes after the last of them and before
        // bytes() is taken.
        pdf.xref_table();
        ContentRun content(pdf.bytes());
        content.xobject("Im", image);
        content.interpret("/Im Do");
        // ASSERT, because the next line would index an empty list if the image had been skipped.
        ASSERT_EQ(content.run.output.images.size(), 1u);
        const PdfImage& placed = content.run.output.images[0];
        EXPECT_EQ(placed.data, bytes_of(c.data_out));
        EXPECT_EQ(placed.filter, c.kind);
        EXPECT_EQ(placed.color_space, c.color_space);
        EXPECT_EQ(placed.width, 3u);
        EXPECT_FALSE(placed.is_inline);
    }
}

// An indexed space over an ICC-based one looks its colours up with the
// profile's component count (/N, else its /Alternate) and gives the device
// space of that count.
TEST(ImageXObject, IndexedOverIccBased) {
    struct Case {
        std::string profile;  // the profile stream's dictionary
        std::string table;
        std::string data_out;
        std::string color_space;
    };
    // The samples are the indices 0, 1, 0, so the third pixel repeats the first. The component
    // count sets how the table is cut: with /N 4 its 8 bytes make two entries of four, and with /N
    // 1 two bytes make two entries of one. The last case has no /N and takes its count of 1 from
    // DeviceGray.
    const Case cases[] = {
        {"/N 1", "<0AFF>", "\x0A\xFF\x0A"s, "DeviceGray"},
        {"/N 3", "<0A0B0C0D0E0F>", "\x0A\x0B\x0C\x0D\x0E\x0F\x0A\x0B\x0C"s, "DeviceRGB"},
        {"/N 4", "<0102030405060708>", "\x01\x02\x03\x04\x05\x06\x07\x08\x01\x02\x03\x04"s, "DeviceCMYK"},
        {"/Alternate /DeviceGray", "<0AFF>", "\x0A\xFF\x0A"s, "DeviceGray"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        MiniPdf pdf;
        // The stream's content is no real ICC profile: the component count has to come from its
        // dictionary.
        std::uint32_t profile = pdf.stream("icc", c.profile);
        std::uint32_t image =
            pdf.stream("\x00\x01\x00"s, "/Subtype /Image /Width 3 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed "
                                        "[/ICCBased " + std::to_string(profile) + " 0 R] 1 " + c.table + "]");
        pdf.xref_table();
        ContentRun content(pdf.bytes());
        content.xobject("Im", image);
        content.interpret("/Im Do");
        ASSERT_EQ(content.run.output.images.size(), 1u);
        const PdfImage& placed = content.run.output.images[0];
        EXPECT_EQ(placed.data, bytes_of(c.data_out));
        EXPECT_EQ(placed.color_space, c.color_space);
    }
}

// The array holds the same filters as the direct one that gives Dct in
// DataKindAndColourSpaceByDictionary. Written as a reference, it gives Indirect, whatever its last
// filter is.
TEST(ImageXObject, FilterKindGivenIndirectlyIsIndirect) {
    MiniPdf pdf;
    std::uint32_t filters = pdf.object("[/ASCIIHexDecode /DCTDecode]");
    std::uint32_t image =
        pdf.stream("FFD8>", "/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /Filter " +
                                std::to_string(filters) + " 0 R");
    pdf.xref_table();
    ContentRun content(pdf.bytes());
    content.xobject("Im", image);
    content.interpret("/Im Do");
    ASSERT_EQ(content.run.output.images.size(), 1u);
    EXPECT_EQ(content.run.output.images[0].filter, ImageFilterKind::Indirect);
}

TEST(ImageXObject, InvalidSizesAreReportedWithTheirValue) {
    struct Case {
        std::string sizes;
        RunRecord record;
    };
    // Each case has one faulty size, so one record is expected. 4294967296 is 2 to the 32nd, one
    // more than an unsigned 32-bit width can hold. A real number such as 1.5 is reported as
    // missing, not as invalid, and its value is not shown.
    const Case cases[] = {
        {"/Height 1", run_warning_record("Do: Image XObject /Im missing /Width, skipping",
                                         PdfWarningKind::InvalidImageMetadata)},
        {"/Width 0 /Height 1", run_warning_record("Do: Image XObject /Im has invalid /Width 0, skipping",
                                                  PdfWarningKind::InvalidImageMetadata)},
        {"/Width -5 /Height 1", run_warning_record("Do: Image XObject /Im has invalid /Width -5, skipping",
                                                   PdfWarningKind::InvalidImageMetadata)},
        {"/Width 4294967296 /Height 1",
         run_warning_record("Do: Image XObject /Im has invalid /Width 4294967296, skipping",
                            PdfWarningKind::InvalidImageMetadata)},
        {"/Width 1 /Height 1.5", run_warning_record("Do: Image XObject /Im missing /Height, skipping",
                                                    PdfWarningKind::InvalidImageMetadata)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizes);
        MiniPdf pdf;
        std::uint32_t image = pdf.stream("\x01"s, "/Subtype /Image /BitsPerComponent 8 " + c.sizes);
        pdf.xref_table();
        ContentRun content(pdf.bytes());
        content.xobject("Im", image);
        content.interpret("/Im Do");
        EXPECT_EQ(content.records(), std::vector<RunRecord>{c.record});
        EXPECT_TRUE(content.run.output.images.empty());
        content.messages();
    }
}

TEST(ImageXObject, SoftMaskIsReadNotPlaced) {
    struct Case {
        std::string mask_dict;
        std::string mask_data;
        std::vector<std::uint8_t> alpha;
        std::uint32_t width, rows;
    };
    // With /Decode [1 0] the alpha is turned round: 0 becomes 255 and 255 becomes 0. The other two
    // masks have less data than their 4 by 4 size asks for. The height is then the number of whole
    // rows present, 6 / 4 = 1, but at least 1 when even the first row is short, as with 2 bytes.
    // The alpha bytes themselves are neither padded nor cut to whole rows.
    const Case cases[] = {
        {"/Width 2 /Height 1 /Decode [1 0]", "\x00\xFF"s, {255, 0}, 2, 1},
        {"/Width 4 /Height 4", "\x01\x02\x03\x04\x05\x06"s, {1, 2, 3, 4, 5, 6}, 4, 1},
        {"/Width 4 /Height 4", "\x01\x02"s, {1, 2}, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask_dict);
        MiniPdf pdf;
        std::uint32_t mask = pdf.stream(c.mask_data, "/Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 8 " +
                                                          c.mask_dict);
        std::uint32_t image = pdf.stream("\x01\x02"s, "/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                                                      "/SMask " + std::to_string(mask) + " 0 R");
        pdf.xref_table();
        ContentRun content(pdf.bytes());
        content.xobject("Im", image);
        content.interpret("/Im Do");
        // The file has two images, but the mask is reached through /SMask and adds no record of
        // its own.
        ASSERT_EQ(content.run.output.images.size(), 1u);
        const PdfImage& placed = content.run.output.images[0];
        EXPECT_EQ(placed.soft_mask, c.alpha);
        EXPECT_EQ(placed.soft_mask_width, c.width);
        EXPECT_EQ(placed.soft_mask_height, c.rows);
        // The mask's bytes count towards the run's total next to the image's own 2: the six-byte
        // mask makes 8.
        EXPECT_EQ(content.run.output.image_bytes, 2 + c.alpha.size());
    }
}

TEST(ImageXObject, PlacementFromTheStateAtDo) {
    MiniPdf pdf;
    std::uint32_t image = pdf.stream("\x01"s, "/Subtype /Image /Width 1 /Height 1 /ImageMask true");
    pdf.xref_table();
    ContentRun content(pdf.bytes());
    content.xobject("Im", image);
    // Set on the state directly, which spares the file a graphics state resource.
    content.run.graphics.state.fill_alpha = 0.5;
    // The inner BMC has no MCID, so the image keeps the 7 of the sequence around it. The colour
    // and the matrix are set before Do and have to be read at that moment, since Q puts the old
    // state back right after.
    content.interpret("/P <</MCID 7>> BDC /Q BMC 1 0 0 rg q 0 1 -1 0 100 0 cm /Im Do Q EMC EMC");
    // An image XObject without /BitsPerComponent gets 8 even when it is a mask. An inline mask
    // gets 1, as EntriesMakeTheRecord shows.
    EXPECT_EQ(content.records(), std::vector<RunRecord>{run_info_record(
                                     "Do: Image XObject /Im missing /BitsPerComponent, defaulting to 8")});
    ASSERT_EQ(content.run.output.images.size(), 1u);
    const PdfImage& placed = content.run.output.images[0];
    // The box around the unit square once the matrix has turned it. A point (x, y) goes to (100 -
    // y, x), so x runs from 99 to 100 and y from 0 to 1. The matrix itself is kept beside the box,
    // as the box alone does not tell the turn.
    EXPECT_EQ((std::vector<double>{placed.x, placed.y, placed.w, placed.h}), (std::vector<double>{99, 0, 1, 1}));
    EXPECT_EQ(placed.ctm, (core::Transform{0, 1, -1, 0, 100, 0}));
    EXPECT_EQ(placed.mcid, 7);
    EXPECT_TRUE(placed.is_mask);
    EXPECT_EQ(placed.bits_per_component, 8);
    EXPECT_EQ(placed.color_space, "DeviceGray");
    EXPECT_EQ(placed.mask_color, (core::Color{255, 0, 0}));
    // 0.5 * 255 is 127.5, which is rounded up.
    EXPECT_EQ(placed.alpha, 128);
    EXPECT_EQ(placed.z_index, 1u);
}

TEST(ImageXObject, RunLimitsSkipWithTheirMessages) {
    MiniPdf pdf;
    std::uint32_t indexed = pdf.stream(
        "\x00\x01\x02"s, "/Subtype /Image /Width 3 /Height 1 /BitsPerComponent 8 "
                         "/ColorSpace [/Indexed /DeviceRGB 1 <0A0B0C0D0E0F>]");
    pdf.xref_table();
    // These messages spell the limits out as numbers, while the cases below use the constants: a
    // changed limit needs both the text here and the code to agree.
    const RunRecord count = run_warning_record("image count exceeded limit (10000), skipping");
    const RunRecord budget =
        run_warning_record("image bytes exceeded per-stream budget (262144000 bytes), skipping XObject");
    const RunRecord inline_budget =
        run_warning_record("image bytes exceeded per-stream budget (262144000 bytes), skipping");
    struct Case {
        std::size_t images_before;
        std::uint64_t bytes_before;
        std::string content;
        std::vector<RunRecord> records;
        std::size_t images_after;
    };
    // In the first case one place is left: the first Do fills it and the second is refused. The
    // byte cases measure the expanded size: the image has 3 index bytes, which would fit in the 8
    // bytes left, but its 3 pixels of 3 bytes make 9. For inline images the note about the
    // stripped space comes first, since the data has been read before the limit turns the image
    // away.
    const Case cases[] = {
        {limits::max_images_per_run - 1, 0, "/Im Do /Im Do", {count}, limits::max_images_per_run},
        {limits::max_images_per_run, 0, "BI /W 1 /H 1 /CS /G ID \x01 EI", {space_stripped, count},
         limits::max_images_per_run},
        // The 9 expanded bytes fit exactly; one more and the expansion is refused unmade.
        {0, limits::max_image_bytes_per_run - 9, "/Im Do", {}, 1},
        {0, limits::max_image_bytes_per_run - 8, "/Im Do", {budget}, 0},
        {0, limits::max_image_bytes_per_run, "BI /W 1 /H 1 /CS /G ID \x01 EI", {space_stripped, inline_budget}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content + " " + std::to_string(c.images_before));
        ContentRun content(pdf.bytes());
        content.xobject("Im", indexed);
        // Fills the list with default images, which reaches the limit without drawing thousands of
        // them. The byte count is set apart from it, so each limit can be tested alone.
        content.run.output.images.resize(c.images_before);
        content.run.output.image_bytes = c.bytes_before;
        content.interpret(c.content);
        EXPECT_EQ(content.records(), c.records);
        EXPECT_EQ(content.run.output.images.size(), c.images_after);
    }
}

TEST(ImageXObject, FormPlacingAnImageIsRunAtEveryUse) {
    MiniPdf pdf;
    std::uint32_t image = pdf.stream("\x01"s, "/Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8");
    std::uint32_t form = pdf.stream("/Im Do", "/Subtype /Form /Resources << /XObject << /Im " +
                                                  std::to_string(image) + " 0 R >> >>");
    pdf.xref_table();
    // Both runs are given this same object. A form that places an image must not be remembered in
    // it as empty, or a later use would be passed over and the count of two images would fall
    // short, on the first page or the second.
    auto shared = std::make_shared<EmptyFormXObjects>();
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        ContentRun content(pdf.bytes());
        content.run.forms.shared_empty_forms = shared;
        content.xobject("Logo", form);
        // The form is run under the matrix in force at each Do. The first image is therefore 1
        // wide and the second 2, which a copy of the first result would get wrong. The stacking
        // number also goes on counting from one use to the next.
        content.interpret("/Logo Do 2 0 0 2 0 0 cm /Logo Do");
        ASSERT_EQ(content.run.output.images.size(), 2u);
        EXPECT_EQ(content.run.output.images[1].w, 2);
        EXPECT_EQ(content.run.output.images[1].z_index, 2u);
    }
}

TEST(InlineImagePlacement, EntriesMakeTheRecord) {
    struct Case {
        std::string content;
        std::vector<RunRecord> records;
        std::string color_space;
        ImageFilterKind kind;
        std::uint8_t bits;
        bool is_mask;
    };
    // The bit depth is brought into the range 1 to 32: 0 becomes 1 and 40 becomes 32. Without /BPC
    // a mask has 1 bit and any other image 8, and neither is reported. The third image decodes to
    // a single byte for its 4 by 4 pixels and is still placed without a record. Samples left under
    // DCT are not looked up in a colour table, so that space stays "Indexed".
    const Case cases[] = {
        {"BI /W 2 /H 1 /CS /RGB /BPC 8 ID \x01\x02\x03\x04\x05\x06 EI", {}, "DeviceRGB", ImageFilterKind::Decoded, 8,
         false},
        {"BI /IM true /W 8 /H 1 ID \x01 EI", {}, "DeviceGray", ImageFilterKind::Decoded, 1, true},
        // Transport filters are decoded: the record holds samples.
        {"BI /W 4 /H 4 /CS /G /F /AHx ID 00> EI", {}, "DeviceGray", ImageFilterKind::Decoded, 8, false},
        {"BI /W 4 /H 4 /CS [/I /RGB 1 <00>] /F [/AHx /DCT] /BPC 0 ID \xFF EI", {}, "Indexed", ImageFilterKind::Dct, 1,
         false},
        {"BI /W 1 /H 1 /BPC 40 ID \x01 EI",
         {run_info_record("BI: no /CS specified for non-mask inline image, defaulting to DeviceGray")},
         "DeviceGray", ImageFilterKind::Decoded, 32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // No file is needed, as nothing in these images refers to an object.
        ContentRun content;
        content.interpret("2 0 0 3 10 20 cm " + c.content);
        // The stripped space is noted while the data is read, so it comes before the records about
        // the entries.
        std::vector<RunRecord> expected = {space_stripped};
        expected.insert(expected.end(), c.records.begin(), c.records.end());
        EXPECT_EQ(content.records(), expected);
        ASSERT_EQ(content.run.output.images.size(), 1u);
        const PdfImage& placed = content.run.output.images[0];
        EXPECT_EQ(placed.color_space, c.color_space);
        EXPECT_EQ(placed.filter, c.kind);
        EXPECT_EQ(placed.bits_per_component, c.bits);
        EXPECT_EQ(placed.is_mask, c.is_mask);
        EXPECT_TRUE(placed.is_inline);
        // The unit square under the matrix 2 0 0 3 10 20: moved to (10, 20), 2 wide and 3 high.
        EXPECT_EQ((std::vector<double>{placed.x, placed.y, placed.w, placed.h}), (std::vector<double>{10, 20, 2, 3}));
        EXPECT_EQ(content.run.output.image_bytes, placed.data.size());
    }
}

// Inline samples go through the filter chain, in full or abbreviated
// names, with the parameters of /DP; samples that fail to decode stay as
// they are, under their filter.
TEST(InlineImagePlacement, TransportFiltersAreDecoded) {
    struct Case {
        std::string content;
        std::string samples;
        ImageFilterKind kind;
    };
    // Hex text as the first filter lets binary data be written readably in the content. In the
    // run-length case the byte 4 announces 5 literal bytes and 0x80 ends the data. The null in /DP
    // stands for the hex filter, which keeps the parameters lined up with the second filter. In
    // the predictor case the row above the first counts as zeros, so Up leaves the bytes as they
    // are and the tag byte is dropped.
    const Case cases[] = {
        {"BI /W 5 /H 1 /CS /G /F /AHx ID 48656C6C6F> EI", "Hello", ImageFilterKind::Decoded},
        {"BI /W 5 /H 1 /CS /G /F /ASCIIHexDecode ID 48656C6C6F> EI", "Hello", ImageFilterKind::Decoded},
        {"BI /W 5 /H 1 /CS /G /F /A85 ID 87cURDZ~> EI", "Hello", ImageFilterKind::Decoded},
        {"BI /W 5 /H 1 /CS /G /F /RL ID \x04Hello\x80 EI", "Hello", ImageFilterKind::Decoded},
        {"BI /W 5 /H 1 /CS /G /F [/AHx /Fl] ID 789CF348CDC9C90700058C01F5> EI", "Hello", ImageFilterKind::Decoded},
        {"BI /W 5 /H 1 /CS /G /Filter /FlateDecode ID \x78\x9C\xF3\x48\xCD\xC9\xC9\x07\x00\x05\x8C\x01\xF5 EI"s,
         "Hello", ImageFilterKind::Decoded},
        {"BI /W 5 /H 1 /CS /G /F [/AHx /LZW] ID 80120CA6C361BE02> EI", "Hello", ImageFilterKind::Decoded},
        // /DP reaches the last filter: a PNG predictor row (tag 2, Up).
        {"BI /W 5 /H 1 /CS /G /F [/AHx /Fl] /DP [null << /Predictor 12 /Columns 5 >>] "
         "ID 789C63F248CDC9C90700059901F7> EI",
         "Hello", ImageFilterKind::Decoded},
        // CCITT rows come out one byte per pixel, 0xFF white, 0x00 black: one
        // white row of 8 (G4 vertical 0) and, with BlackIs1, its inverse.
        {"BI /W 8 /H 1 /CS /G /F [/AHx /CCF] /DP [null << /K -1 /Columns 8 /Rows 1 >>] ID 80> EI",
         std::string(8, '\xFF'), ImageFilterKind::Decoded},
        {"BI /W 8 /H 1 /CS /G /F [/AHx /CCF] /DP [null << /K -1 /Columns 8 /BlackIs1 true >>] ID 80> EI",
         std::string(8, '\x00'), ImageFilterKind::Decoded},
        // A bad stream keeps its data under the filter it came with.
        {"BI /W 5 /H 1 /CS /G /F /Fl ID Hello EI", "Hello", ImageFilterKind::Indirect},
        // An unknown filter fails the chain: the data is kept as it came.
        {"BI /W 5 /H 1 /CS /G /F /Nope ID Hello EI", "Hello", ImageFilterKind::Indirect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        ContentRun content;
        content.interpret(c.content);
        // The image is placed even when its filter fails. An image XObject whose data fails to
        // decode is dropped instead, as the Kept case of
        // ImageXObject.SamplesAreDecodedOnlyWhenKept shows.
        ASSERT_EQ(content.run.output.images.size(), 1u);
        const PdfImage& placed = content.run.output.images[0];
        EXPECT_EQ(std::string(placed.data.begin(), placed.data.end()), c.samples);
        EXPECT_EQ(placed.filter, c.kind);
    }
}

// Indexed inline images take their colours from the table, whether the
// space is written in the image or named among the page's resources (as
// ps2pdf writes it, over an ICC-based base); a resource that is no indexed
// space gives its family, and a name no resource has stays as it is.
TEST(InlineImagePlacement, IndexedSamplesTakeTheirColours) {
    struct Case {
        std::string cs;
        std::string samples;
        std::string color_space;
    };
    // The samples are the indices 0, 1, 2 and the highest index is 1, so the third pixel becomes
    // zeros: three over an RGB base, one over gray. /R9 leads to the indexed space and is
    // expanded. /R8 leads to the ICC-based space alone, so its three bytes stay as they came, and
    // /R7 is bound to nothing.
    const Case cases[] = {
        {"[/I /RGB 1 <0A0B0C0D0E0F>]", "\x0A\x0B\x0C\x0D\x0E\x0F\0\0\0"s, "DeviceRGB"},
        {"[/Indexed /DeviceGray 1 <0AFF>]", "\x0A\xFF\0"s, "DeviceGray"},
        {"/R9", "\x0A\x0B\x0C\x0D\x0E\x0F\0\0\0"s, "DeviceRGB"},
        {"/R8", "\x00\x01\x02"s, "ICCBased"},
        {"/R7", "\x00\x01\x02"s, "R7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cs);
        MiniPdf pdf;
        // Each object names the one before it by number, so they are made from the innermost
        // outwards: the profile, the ICC-based space, then the indexed space over it.
        const std::uint32_t profile = pdf.stream("icc", "/N 3");
        const std::uint32_t icc = pdf.object("[/ICCBased " + std::to_string(profile) + " 0 R]");
        const std::uint32_t indexed = pdf.object("[/Indexed " + std::to_string(icc) + " 0 R 1 <0A0B0C0D0E0F>]");
        pdf.xref_table();
        ContentRun content(pdf.bytes());
        content.run.resources.color_spaces.references = {{"R8", ObjRef{icc, 0}}, {"R9", ObjRef{indexed, 0}}};
        // The suffix belongs to the last literal, whose first sample is a zero byte; without it
        // the content would end there, before EI.
        content.interpret("BI /W 3 /H 1 /BPC 8 /CS " + c.cs + " ID \x00\x01\x02 EI"s);
        ASSERT_EQ(content.run.output.images.size(), 1u);
        const PdfImage& placed = content.run.output.images[0];
        EXPECT_EQ(std::string(placed.data.begin(), placed.data.end()), c.samples);
        EXPECT_EQ(placed.color_space, c.color_space);
        EXPECT_EQ(content.run.output.image_bytes, placed.data.size());
    }
}

// A mask whose /Decode is [1 0] paints its 1 samples: its samples are
// inverted, so that a 0 sample paints as in every other mask. That holds
// for packed rows and for the byte per pixel of CCITT data (Ghostscript
// writes scanned masks so); [0 1] and a mask still under its filter stay.
TEST(ImagePlacement, MasksDecodedInReverseAreInverted) {
    // Decodes to one white row of 8 pixels at one byte each, all 0xFF. Inverted, it is eight zero
    // bytes.
    const std::string ccitt_row = "/F [/AHx /CCF] /DP [null << /K -1 /Columns 8 /Rows 1 >>] ID 80> EI";
    struct Case {
        std::string content;
        std::string samples;
    };
    // Flipping every bit serves both layouts: the packed row 0x0F becomes 0xF0, and a whole-byte
    // pixel 0xFF becomes 0x00. The array counts as reversed whether its numbers are integers or
    // reals. The bytes FF D8 are still JPEG data and not samples, so flipping them would ruin the
    // stream.
    const Case cases[] = {
        {"BI /IM true /W 8 /H 1 /D [1 0] ID \x0F EI", "\xF0"},
        {"BI /IM true /W 8 /H 1 /Decode [1.0 0.0] ID \x0F EI", "\xF0"},
        {"BI /IM true /W 8 /H 1 /D [0 1] ID \x0F EI", "\x0F"},
        {"BI /IM true /W 8 /H 1 /D [1 0] " + ccitt_row, std::string(8, '\x00')},
        {"BI /IM true /W 8 /H 1 " + ccitt_row, std::string(8, '\xFF')},
        // Not a mask: its samples are left for the renderer's decode.
        {"BI /W 1 /H 1 /CS /G /D [1 0] ID \x0F EI", "\x0F"},
        {"/M Do", "\xF0"},
        {"/Undecoded Do", "\xFF\xD8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        MiniPdf pdf;
        const std::uint32_t mask =
            pdf.stream("\x0F"s, "/Subtype /Image /Width 8 /Height 1 /ImageMask true /Decode [1 0]");
        const std::uint32_t undecoded = pdf.stream(
            "FFD8>", "/Subtype /Image /Width 8 /Height 1 /ImageMask true /Decode [1 0] /Filter [/AHx /DCT]");
        pdf.xref_table();
        ContentRun content(pdf.bytes());
        // Both images are bound in every case, and the content decides which of them is drawn, if
        // either.
        content.xobject("M", mask).xobject("Undecoded", undecoded);
        content.interpret(c.content);
        ASSERT_EQ(content.run.output.images.size(), 1u);
        const PdfImage& placed = content.run.output.images[0];
        EXPECT_EQ(std::string(placed.data.begin(), placed.data.end()), c.samples);
    }
}

TEST(InlineImagePlacement, InvalidDimensionsShowTheirValues) {
    struct Case {
        std::string content;
        std::string message;
    };
    // In the first case /W is followed at once by ID and so has no value, which is shown as 0. A
    // negative width is shown as it was written.
    const Case cases[] = {
        {"BI /H 4 /W ID \x01 EI", "inline image has invalid dimensions (width=0, height=4), skipping"},
        {"BI /W -5 /H 3 ID \x01 EI", "inline image has invalid dimensions (width=-5, height=3), skipping"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        ContentRun content;
        content.interpret(c.content);
        // Guards back(), which must not be called on an empty list. The last record is compared
        // because the note about the stripped space may stand before it.
        ASSERT_FALSE(content.records().empty());
        EXPECT_EQ(content.records().back(),
                  run_warning_record(c.message, PdfWarningKind::InvalidImageMetadata));
        EXPECT_TRUE(content.run.output.images.empty());
    }
}

// A run that keeps no samples decodes nothing: the image is placed with its
// size and dictionary facts and no data, so data that cannot be decoded
// neither warns nor drops it. Asked for formats, it still decodes a
// bi-level image, whose format depends on whether it decodes.
TEST(ImageXObject, SamplesAreDecodedOnlyWhenKept) {
    // The dictionary says 1 bit per component, but decoded CCITT rows have one byte per pixel. The
    // depth in the record therefore tells whether decoding took place: 8 if it did, 1 if not.
    const std::string ccitt_dict = "/Width 8 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray "
                                   "/Filter [/AHx /CCF] /DecodeParms [null << /K -1 /Columns 8 /Rows 1 >>]";
    const std::string broken_flate = "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /Fl";
    const std::string indexed =
        "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 1 <0A0B0C0D0E0F>]";
    // The text begins with the innermost cause and adds a line for each step around it, so a
    // change of wording in any of these steps shows here.
    const RunRecord broken_warning = run_warning_record(
        "Do: failed to decode Image XObject /Im: invalid structure: deflate decompression error: invalid stored "
        "block lengths\n  while decompressing FlateDecode data\n  while applying filter /Fl\n  while decoding "
        "stream data through filter chain",
        PdfWarningKind::DecodeError);
    struct Case {
        std::string data;
        std::string dict;
        core::ImageSamples samples;
        std::size_t placed;
        std::string data_out;
        ImageFilterKind kind;
        std::uint8_t bits;
        std::string color_space;
    };
    // The same CCITT image is run in all three modes. Kept gives 8 bytes; FormatOnly gives the
    // same kind and depth with no data; Skipped leaves the kind Ccitt and the depth 1. The broken
    // stream is dropped when samples are kept. In the other two modes it is placed and called
    // Decoded, because its kind is then taken from the filter's name and not from an attempt to
    // decode it.
    const Case cases[] = {
        {"80>", ccitt_dict, core::ImageSamples::Kept, 1, std::string(8, '\xFF'), ImageFilterKind::Decoded, 8,
         "DeviceGray"},
        {"80>", ccitt_dict, core::ImageSamples::FormatOnly, 1, "", ImageFilterKind::Decoded, 8, "DeviceGray"},
        {"80>", ccitt_dict, core::ImageSamples::Skipped, 1, "", ImageFilterKind::Ccitt, 1, "DeviceGray"},
        {"Hello", broken_flate, core::ImageSamples::Kept, 0, "", ImageFilterKind::Decoded, 8, "DeviceGray"},
        {"Hello", broken_flate, core::ImageSamples::FormatOnly, 1, "", ImageFilterKind::Decoded, 8, "DeviceGray"},
        {"Hello", broken_flate, core::ImageSamples::Skipped, 1, "", ImageFilterKind::Decoded, 8, "DeviceGray"},
        // Not expanded into its base colours: the space keeps its name.
        {"\x00\x01"s, indexed, core::ImageSamples::Skipped, 1, "", ImageFilterKind::Decoded, 8, "Indexed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dict + " samples " + std::to_string(int(c.samples)));
        MiniPdf pdf;
        std::uint32_t image = pdf.stream(c.data, "/Subtype /Image " + c.dict);
        pdf.xref_table();
        ContentRun content(pdf.bytes());
        content.run.collect.image_samples = c.samples;
        content.xobject("Im", image);
        content.interpret("/Im Do");
        // The CCITT and indexed cases decode or are not tried, so the one warning belongs to the
        // broken stream with its samples kept.
        const bool warned = c.samples == core::ImageSamples::Kept && c.data == "Hello";
        EXPECT_EQ(content.records(), warned ? std::vector<RunRecord>{broken_warning} : std::vector<RunRecord>{});
        ASSERT_EQ(content.run.output.images.size(), c.placed);
        // With no image placed there is nothing to index, and the remaining fields of that case go
        // unused.
        if (c.placed == 0)
            continue;
        const PdfImage& placed = content.run.output.images[0];
        EXPECT_EQ(placed.data, bytes_of(c.data_out));
        EXPECT_EQ(placed.filter, c.kind);
        EXPECT_EQ(placed.bits_per_component, c.bits);
        EXPECT_EQ(placed.color_space, c.color_space);
        EXPECT_EQ(placed.width, c.dict == ccitt_dict ? 8u : 2u);
    }
}

// Without samples, an image holds none of the run's image bytes and its soft
// mask is not read.
TEST(ImageXObject, SkippedSamplesLeaveMaskAndBudgetAlone) {
    MiniPdf pdf;
    std::uint32_t mask = pdf.stream("\x00\xFF"s, "/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8");
    std::uint32_t image = pdf.stream("\x01\x02"s, "/Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                                                  "/SMask " + std::to_string(mask) + " 0 R");
    pdf.xref_table();
    ContentRun content(pdf.bytes());
    content.run.collect.image_samples = core::ImageSamples::Skipped;
    // The budget is full from the start. An image that counted even one byte would be refused with
    // a warning, as in RunLimitsSkipWithTheirMessages; this one has to be placed with the total
    // unchanged.
    content.run.output.image_bytes = limits::max_image_bytes_per_run;
    content.xobject("Im", image);
    content.interpret("/Im Do");
    ASSERT_EQ(content.run.output.images.size(), 1u);
    // The mask is absent and not merely empty, although the dictionary names one.
    EXPECT_FALSE(content.run.output.images[0].soft_mask);
    EXPECT_EQ(content.run.output.image_bytes, limits::max_image_bytes_per_run);
    EXPECT_TRUE(content.records().empty());
}

// Inline images: without samples nothing is copied; a CCITT image is still
// decoded when its format is asked for.
TEST(InlineImagePlacement, SamplesAreDecodedOnlyWhenKept) {
    const std::string ccitt =
        "BI /W 8 /H 1 /CS /G /F [/AHx /CCF] /DP [null << /K -1 /Columns 8 /Rows 1 >>] ID 80> EI";
    const std::string flate = "BI /W 5 /H 1 /CS /G /F [/AHx /Fl] ID 789CF348CDC9C90700058C01F5> EI";
    struct Case {
        std::string content;
        core::ImageSamples samples;
        std::string data_out;
        ImageFilterKind kind;
    };
    // The Flate image differs from an image XObject here: without samples it is Indirect, not
    // Decoded. A reader of the record then sees the same kind as for inline data that failed to
    // decode. The CCITT image is decoded for FormatOnly, which gives Decoded, and its eight bytes
    // are then left out of the record.
    const Case cases[] = {
        {ccitt, core::ImageSamples::Kept, std::string(8, '\xFF'), ImageFilterKind::Decoded},
        {ccitt, core::ImageSamples::FormatOnly, "", ImageFilterKind::Decoded},
        {ccitt, core::ImageSamples::Skipped, "", ImageFilterKind::Ccitt},
        {flate, core::ImageSamples::Kept, "Hello", ImageFilterKind::Decoded},
        // Its samples stay under their filters, as when they fail to decode.
        {flate, core::ImageSamples::FormatOnly, "", ImageFilterKind::Indirect},
        {flate, core::ImageSamples::Skipped, "", ImageFilterKind::Indirect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content + " samples " + std::to_string(int(c.samples)));
        ContentRun content;
        content.run.collect.image_samples = c.samples;
        content.interpret(c.content);
        ASSERT_EQ(content.run.output.images.size(), 1u);
        const PdfImage& placed = content.run.output.images[0];
        EXPECT_EQ(std::string(placed.data.begin(), placed.data.end()), c.data_out);
        EXPECT_EQ(placed.filter, c.kind);
        // The total follows what the record holds, not what was decoded: 8 or 5 bytes when samples
        // are kept and 0 otherwise, even where FormatOnly did decode the row.
        EXPECT_EQ(content.run.output.image_bytes, c.data_out.size());
    }
}

}  // namespace image_xobject_test
}  // namespace zarn::pdf
