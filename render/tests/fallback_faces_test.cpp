#include "render/src/fallback_faces.h"

#include "core/tests/source_files.h"
#include "render/src/fallback_face_data.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace zarn::render {
namespace fallback_faces_test {

const char* const face_files[fallback_face_count] = {
    "LiberationSans-Regular.ttf",  "LiberationSans-Bold.ttf",     "LiberationSans-Italic.ttf",
    "LiberationSans-BoldItalic.ttf", "LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf",
    "LiberationSerif-Italic.ttf",  "LiberationSerif-BoldItalic.ttf", "LiberationMono-Regular.ttf",
    "lmroman10-regular.otf",       "lmroman10-italic.otf",        "latinmodern-math.otf",
    "NotoSansArabic-Regular.ttf",  "NotoSansArabic-Bold.ttf",
};

// Every face is linked in byte for byte from its file, parses, and is held
// in the form its index says: CFF for the three Latin Modern faces.
TEST(FallbackFaces, AllFourteenAreLinkedInAndParse) {
    const std::shared_ptr<const FallbackFonts> fonts = shared_fallback_fonts();
    for (std::size_t index = 0; index < fallback_face_count; ++index) {
        SCOPED_TRACE(face_files[index]);
        const auto face = FallbackFace(index);
        const std::vector<std::uint8_t> file =
            core::testing::read_source_bytes(std::string("render/data/fonts/") + face_files[index]);
        const std::span<const std::uint8_t> linked = fallback_face_bytes(face);
        ASSERT_FALSE(file.empty());
        EXPECT_TRUE(std::equal(linked.begin(), linked.end(), file.begin(), file.end()));
        const bool cff = face == FallbackFace::TexRoman || face == FallbackFace::TexRomanItalic ||
                         face == FallbackFace::TexMath;
        EXPECT_EQ(std::holds_alternative<font::CffFont>(fonts->faces[index]), cff);
        EXPECT_EQ(fallback_truetype_face(*fonts, face) != nullptr, !cff);
    }
    EXPECT_TRUE(fallback_face_bytes(FallbackFace::None).empty());
    EXPECT_EQ(fallback_truetype_face(*fonts, FallbackFace::None), nullptr);
}

// Every caller, on any thread, shares the one set parsed by the first.
TEST(FallbackFaces, OneSetPerProcess) {
    const std::shared_ptr<const FallbackFonts> first = shared_fallback_fonts();
    std::vector<std::shared_ptr<const FallbackFonts>> seen(4);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = shared_fallback_fonts(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& other : seen)
        EXPECT_EQ(other.get(), first.get());
}

// The faces serve the characters their roles name; a space has an advance
// but no outline; what a face does not map has neither.
TEST(FallbackFaces, LookupsByCharacter) {
    const std::shared_ptr<const FallbackFonts> fonts = shared_fallback_fonts();
    struct Case {
        FallbackFace face;
        char32_t ch;
        bool outline;
        bool advance;
    };
    const Case cases[] = {
        {FallbackFace::SansRegular, U'A', true, true},
        {FallbackFace::SansRegular, U'\u03B1', true, true},  // Greek alpha
        {FallbackFace::SansRegular, U' ', false, true},
        {FallbackFace::SansRegular, U'\u4E00', false, false},  // a CJK ideograph
        {FallbackFace::Mono, U'm', true, true},
        {FallbackFace::TexRoman, U'A', true, true},
        {FallbackFace::TexRomanItalic, U'f', true, true},
        {FallbackFace::TexMath, U'\u222B', true, true},  // integral
        {FallbackFace::TexMath, U'\u4E00', false, false},
        {FallbackFace::ArabicRegular, U'\u0627', true, true},  // alef
        {FallbackFace::ArabicBold, U'\u0628', true, true},
        {FallbackFace::None, U'A', false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.face)) + " U+" + std::to_string(std::uint32_t(c.ch)));
        const auto outline = fallback_face_glyph_outline(*fonts, c.face, c.ch);
        EXPECT_EQ(outline.has_value(), c.outline);
        if (outline) {
            EXPECT_FALSE(outline->contours.empty());
        }
        EXPECT_EQ(fallback_glyph_advance(*fonts, c.face, c.ch).has_value(), c.advance);
    }
    // Liberation Sans: 2048 units per em, a space 569 units wide.
    EXPECT_EQ(fallback_glyph_advance(*fonts, FallbackFace::SansRegular, U' '), 569);
}

TEST(HmtxAdvance, LongMetricsAndTheLastOneBeyondThem) {
    font::TrueTypeFont font;
    // Two long metrics (advance, left side bearing), then one side bearing.
    font.hmtx = {0x01, 0xF4, 0, 0, 0x02, 0x58, 0, 0, 0, 0};
    struct Case {
        std::uint16_t long_metrics;
        std::size_t bytes;  // of the table kept
        std::uint16_t gid;
        std::uint16_t advance;
    };
    const Case cases[] = {
        {2, 10, 0, 500}, {2, 10, 1, 600}, {2, 10, 2, 600}, {2, 10, 65535, 600},
        {0, 10, 0, 0},                      // no long metrics
        {2, 5, 1, 0},    {2, 6, 1, 600},    // the table must hold the advance itself
        {2, 5, 7, 0},    {3, 9, 2, 0},      // the last long metric is cut off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.long_metrics) + " " + std::to_string(c.bytes) + " " + std::to_string(c.gid));
        font::TrueTypeFont truncated = font;
        truncated.num_h_metrics = c.long_metrics;
        truncated.hmtx.resize(c.bytes);
        EXPECT_EQ(hmtx_advance(truncated, c.gid), c.advance);
    }
}

}  // namespace fallback_faces_test
}  // namespace zarn::render
