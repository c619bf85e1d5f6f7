/*
 * Checks how pictures are read from RTF: which bytes and format a picture group yields, which
 * pictures are skipped, where they stand in the body, and what size the page image gets. The tests
 * of collecting, skipping and placing parse a small document and look at its pictures, warnings or
 * order. The size cases build RtfPicture values directly for rtf_read_picture, so headers and
 * declared sizes can vary without hex text. The last test joins both ways.
 */
#include "rtf/src/image/read_picture.h"

#include "rtf/tests/parse_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::rtf {
namespace picture_test {

using testing::order_of;
using testing::parse;

std::string hex_of(const std::vector<std::uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        // The high four bits come first, so 0x89 gives "89", and each byte gives exactly two
        // digits.
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Stops right after the two sides, 24 bytes in all, which is enough for the size to be found. The
// sides are written high byte first: 640 becomes 00 00 02 80.
std::vector<std::uint8_t> png_header(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(std::uint8_t(v >> shift));
    }
    return bytes;
}

// SOI, an APP0 segment to walk over, then a frame header of the given type.
std::vector<std::uint8_t> jpeg_header(std::uint8_t frame, std::uint16_t width, std::uint16_t height) {
    // Height stands before width in the frame header, the reverse of the parameters, and both go
    // high byte first: 300 is 01 2C. The APP0 length of 4 counts its own two bytes, so a walk has
    // to skip two more to land on the frame marker.
    return {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x4A, 0x46, 0xFF, frame, 0x00, 0x0B, 0x08,
            std::uint8_t(height >> 8), std::uint8_t(height), std::uint8_t(width >> 8), std::uint8_t(width), 0x01};
}

TEST(RtfPictures, CollectedData) {
    struct Case {
        std::string name;
        std::string group;
        std::vector<std::uint8_t> data;
        RtfPictureFormat format;
    };
    // A lone last digit is the high half of a byte with 0 below it: 1f3 gives 1F 30. Characters
    // that aren't hex digits are passed over, and \bin2 takes exactly the two bytes xy out of the
    // digits. The ff of the nested \blipuid group stays out of the data, while the 02 after it is
    // still collected.
    const Case cases[] = {
        {"png digits", "{\\pict\\pngblip\\picw10\\pich20 89504e47}", {0x89, 0x50, 0x4E, 0x47}, RtfPictureFormat::Png},
        {"odd digit count", "{\\pict\\jpegblip 1f3}", {0x1F, 0x30}, RtfPictureFormat::Jpeg},
        {"digits across lines and spaces", "{\\pict\\pngblip 0a\r\n0B zz 0c}", {0x0A, 0x0B, 0x0C}, RtfPictureFormat::Png},
        {"hex escapes add their digits", "{\\pict\\pngblip \\'ab01}", {0xAB, 0x01}, RtfPictureFormat::Png},
        {"binary data adds nothing", "{\\pict\\pngblip 01\\bin2 xy02}", {0x01, 0x02}, RtfPictureFormat::Png},
        {"no blip word", "{\\pict 0102}", {0x01, 0x02}, RtfPictureFormat::Undeclared},
        // Only the group that started the picture ends it.
        {"nested groups inside the picture", "{\\pict{\\*\\picprop{\\sp{\\sn a}{\\sv 1}}}\\pngblip 01{\\*\\blipuid ff}02}",
         {0x01, 0x02}, RtfPictureFormat::Png},
        {"plain group inside the picture", "{\\pict\\pngblip 01{\\picscalex100}02}", {0x01, 0x02}, RtfPictureFormat::Png},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RtfDocument document = parse("{\\rtf1 " + c.group + "}");
        ASSERT_EQ(document.pictures.size(), 1u);
        EXPECT_EQ(document.pictures[0].data, c.data);
        EXPECT_EQ(document.pictures[0].format, c.format);
        // Lets the cases with nested unknown groups warn about those; a first warning of another
        // sort fails.
        EXPECT_TRUE(document.warnings.empty() || document.warnings[0].starts_with("skipping unknown"));
    }
}

TEST(RtfPictures, SkippedPictures) {
    struct Case {
        std::string name;
        std::string body;
        std::size_t pictures;
        std::vector<std::string> warnings;
    };
    // A skipped group hides what it holds: the picture inside \picwrap adds no warning to that of
    // the group, and the WMF copy in \nonshppict gives none, unlike the WMF picture in the body.
    const Case cases[] = {
        {"emf", "{\\pict\\emfblip 0102}", 0, {"skipping EMF image (not supported)"}},
        {"wmf", "{\\pict\\wmetafile8 0102}", 0, {"skipping WMF image (not supported)"}},
        {"inside an unknown ignorable group", "{\\*\\picwrap{\\pict\\pngblip 01}}", 0,
         {"skipping unknown \\* destination: \\picwrap"}},
        // The shape picture is read; its copy for readers without shapes is not.
        {"shape picture and its fallback copy",
         "{\\*\\shppict{\\pict\\pngblip 01}}{\\nonshppict{\\pict\\wmetafile8 02}}", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RtfDocument document = parse("{\\rtf1 " + c.body + "}");
        EXPECT_EQ(document.pictures.size(), c.pictures);
        EXPECT_EQ(document.warnings, c.warnings);
    }
}

TEST(RtfPictures, AtMostOneThousand) {
    std::string input = "{\\rtf1 ";
    // Two more than the limit: the surplus is dropped without a warning and reading goes on, so
    // the text behind the last picture is still found.
    for (int i = 0; i < 1002; ++i)
        input += "{\\pict\\pngblip 0102}";
    input += "text}";
    RtfDocument document = parse(input);
    EXPECT_EQ(document.pictures.size(), 1000u);
    EXPECT_TRUE(document.warnings.empty());
    EXPECT_EQ(testing::paragraph_texts(document), "text");
}

TEST(RtfPictures, PlaceInTheBody) {
    struct Case {
        std::string name;
        std::string body;
        std::string order;
    };
    // A picture doesn't split its paragraph: a and b around it make one P, and the last P of that
    // case is c. A \par after a picture without text adds no P either. In the last case the end of
    // the document closes the paragraph.
    const Case cases[] = {
        {"own paragraph", "a\\par{\\pict\\pngblip 01}\\par b\\par", "PIP"},
        {"inside a paragraph it follows the paragraph", "a{\\pict\\pngblip 01}b\\par c\\par", "PIP"},
        {"before text of its paragraph", "{\\pict\\pngblip 01}caption\\par", "IP"},
        {"inside a table it follows the table", "\\trowd{\\pict\\pngblip 01}\\cell\\row\\pard x\\par", "TIP"},
        {"at the end", "a{\\pict\\pngblip 01}", "PI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(order_of(parse("{\\rtf1 " + c.body + "}")), c.order);
    }
}

TEST(RtfReadPicture, Sizes) {
    struct Case {
        std::string name;
        RtfPicture picture;
        // A width of 0 isn't the same as an absent one: it expects an image whose size couldn't be
        // found.
        std::optional<std::uint32_t> width;  // absent: no page image
        std::uint32_t height = 0;
        core::ImageFormat format = core::ImageFormat::Png;
    };
    // w and h are the declared pixels, gw and gh the goal size in twips; 0 stands for a value that
    // isn't given.
    auto picture = [](RtfPictureFormat format, std::vector<std::uint8_t> data, std::uint32_t w = 0,
                      std::uint32_t h = 0, std::uint32_t gw = 0, std::uint32_t gh = 0) {
        return RtfPicture{std::move(data), w, h, gw, gh, format};
    };
    // Sizes are tried in turn: both declared sides, the header of the declared format, both goal
    // sides, and 0 by 0 when none of these is complete. A goal of 1500 by 750 twips gives 100 by
    // 50 at 15 twips to the pixel (1440 twips and 96 pixels to the inch). The lone declared width
    // of 7 gives way to the header's 64 by 48.
    const Case cases[] = {
        {"declared size", picture(RtfPictureFormat::Png, {0x89, 0x50, 0x4E, 0x47}, 10, 20), 10, 20},
        {"png header", picture(RtfPictureFormat::Png, png_header(640, 480)), 640, 480},
        {"png header when one side is missing", picture(RtfPictureFormat::Png, png_header(64, 48), 7), 64, 48},
        {"png too short", picture(RtfPictureFormat::Png, {0x89, 'P', 'N', 'G'}), 0, 0},
        {"jpeg baseline frame", picture(RtfPictureFormat::Jpeg, jpeg_header(0xC0, 300, 200)), 300, 200,
         core::ImageFormat::Jpeg},
        {"jpeg progressive frame", picture(RtfPictureFormat::Jpeg, jpeg_header(0xC2, 30, 20)), 30, 20,
         core::ImageFormat::Jpeg},
        {"jpeg lossless frame falls back on the goal size",
         picture(RtfPictureFormat::Jpeg, jpeg_header(0xC3, 30, 20), 0, 0, 1500, 750), 100, 50,
         core::ImageFormat::Jpeg},
        // The page image keeps the declared format, so bytes of another
        // format give no size.
        {"png bytes in a jpeg picture fall back on the goal size",
         picture(RtfPictureFormat::Jpeg, png_header(640, 480), 0, 0, 1500, 750), 100, 50, core::ImageFormat::Jpeg},
        {"truncated jpeg segment", picture(RtfPictureFormat::Jpeg, {0xFF, 0xD8, 0xFF, 0xE0, 0x00}), 0, 0,
         core::ImageFormat::Jpeg},
        {"goal size only", picture(RtfPictureFormat::Png, {1, 2, 3}, 0, 0, 1500, 750), 100, 50},
        {"one goal side is not enough", picture(RtfPictureFormat::Png, {1, 2, 3}, 0, 0, 1500, 0), 0, 0},
        {"undeclared format", picture(RtfPictureFormat::Undeclared, png_header(1, 1)), std::nullopt},
        {"emf", picture(RtfPictureFormat::Emf, {1}), std::nullopt},
        {"wmf", picture(RtfPictureFormat::Wmf, {1}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<core::PageImage> image = rtf_read_picture(c.picture);
        // A mismatch ends the whole test, so later cases aren't run. Past this line, a missing
        // image is one that was expected to be missing.
        ASSERT_EQ(image.has_value(), c.width.has_value());
        if (!image)
            continue;
        EXPECT_EQ(image->width, *c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(image->format, c.format);
        EXPECT_EQ(image->bits_per_component, 8);
        // The encoded bytes are passed on unchanged, whatever the size was taken from.
        EXPECT_EQ(image->data, c.picture.data);
    }
}

TEST(RtfReadPicture, FromParsedPngWithoutDeclaredSize) {
    // Neither \picw and \pich nor a goal size is given, so 4 by 3 can only come from the header
    // bytes after their way through hex digits and back.
    RtfDocument document = parse("{\\rtf1 {\\pict\\pngblip " + hex_of(png_header(4, 3)) + "}}");
    ASSERT_EQ(document.pictures.size(), 1u);
    std::optional<core::PageImage> image = rtf_read_picture(document.pictures[0]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 4u);
    EXPECT_EQ(image->height, 3u);
}

}  // namespace picture_test
}  // namespace zarn::rtf
