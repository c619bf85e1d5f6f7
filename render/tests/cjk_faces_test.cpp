/*
 * Checks how a CJK face is chosen, loaded and asked for glyphs. A font name, or a character drawn
 * in some other font, gives a choice of style and script; a finder turns that choice into a font
 * file and face index, and loading it yields a face that answers outlines and advances by
 * character. Loads that pass the same vector of programs share a parsed program, so a test hands
 * that vector on where sharing matters. The test of installed collections depends on the machine
 * and skips itself where the fonts are missing.
 */
#include "render/src/cjk_faces.h"

#include "render/src/glyph_lookup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace zarn::render {
namespace cjk_faces_test {

// The Japanese sans face cut down to the characters of
// "日本語の文字を表示する試験です" and a space (make_cjk_subset.py there).
const std::string subset_path = std::string(ZARN_SOURCE_DIR) + "/render/tests/data/fonts/NotoSansCJKjp-subset.otf";
const FontFileMatch subset_file{subset_path, 0, "Noto Sans CJK JP"};

constexpr CjkFaceChoice sans_japanese{CjkStyle::Sans, CjkScript::Japanese};
constexpr CjkFaceChoice serif_japanese{CjkStyle::Serif, CjkScript::Japanese};

// Uses EXPECT and not ASSERT, because a failed ASSERT returns without a value and this function
// has a result. A failed load therefore comes back as an empty face with a null program, which the
// callers have to catch.
CjkFace load_subset(std::vector<SharedCffProgram>& shared) {
    auto face = load_cjk_face(subset_file, shared);
    EXPECT_TRUE(face.ok()) << face.error().text();
    return face.ok() ? std::move(face).value() : CjkFace{};
}

TEST(CjkFace, CharactersOfTheCmapHaveOutlinesAndAdvances) {
    std::vector<SharedCffProgram> shared;
    const CjkFace face = load_subset(shared);
    ASSERT_NE(face.cff, nullptr);
    EXPECT_TRUE(face.cff->is_cid);  // the glyph ids of the cmap index the program, not its CIDs
    for (char32_t ch : {U'日', U'語', U'の', U'験'}) {
        SCOPED_TRACE(std::uint32_t(ch));
        const auto outline = cjk_face_glyph_outline(face, ch);
        ASSERT_TRUE(outline.has_value());
        EXPECT_GE(outline->contours.size(), 2u);
        // Inside the em square of 1000 units.
        EXPECT_GE(outline->bbox.x_min, 0);
        EXPECT_LE(outline->bbox.x_max, 1000);
        // The box runs from 120 below the baseline to 880 above it, 1000 units in all, the same as
        // the advance of a full-width character.
        EXPECT_GE(outline->bbox.y_min, -120);
        EXPECT_LE(outline->bbox.y_max, 880);
        EXPECT_EQ(cjk_face_glyph_advance(face, ch), std::optional<std::uint16_t>(1000));
    }
    // The space is mapped but blank; a character outside the cmap is neither.
    EXPECT_FALSE(cjk_face_glyph_outline(face, U' ').has_value());
    // Only the advance tells a blank from an unmapped character, as both lack an outline.
    EXPECT_TRUE(cjk_face_glyph_advance(face, U' ').has_value());
    EXPECT_FALSE(cjk_face_glyph_outline(face, U'月').has_value());
    EXPECT_FALSE(cjk_face_glyph_advance(face, U'月').has_value());
}

TEST(CjkFace, FacesOfOneTableShareItsProgram) {
    std::vector<SharedCffProgram> shared;
    const CjkFace first = load_subset(shared);
    const CjkFace second = load_subset(shared);
    // Checked first, since two failed loads would leave two null programs that compare equal.
    // Equal cff pointers then show one object rather than two copies.
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(first.cff, second.cff);
    EXPECT_EQ(first.cmap, second.cmap);
}

TEST(CjkFace, FilesThatCannotServeFailWithTheirReason) {
    const std::string source = ZARN_SOURCE_DIR;
    const std::string truetype = source + "/render/data/fonts/LiberationSans-Regular.ttf";
    struct Case {
        FontFileMatch file;
        std::string error;
    };
    const Case cases[] = {
        {{source + "/render/tests/data/fonts/absent.otf", 0, ""},
         "cannot open '" + source + "/render/tests/data/fonts/absent.otf'"},
        {{subset_path, 1, ""}, "font file holds one face, not face 1"},
        {{truetype, 0, ""}, "face 0 of '" + truetype + "' has no CFF outlines or no character map"},
    };
    for (const Case& c : cases) {
        // A fresh vector for each case, so the check for emptiness shows that this very load left
        // nothing behind when it failed.
        std::vector<SharedCffProgram> shared;
        const auto face = load_cjk_face(c.file, shared);
        ASSERT_FALSE(face.ok()) << c.file.path;
        EXPECT_NE(face.error().text().find(c.error), std::string::npos) << face.error().text();
        EXPECT_TRUE(shared.empty());
    }
}

// The installed collections, where fontconfig finds them: the Japanese and
// Korean faces are two faces of one file that share one program, and map
// the same character to their own regional forms.
TEST(CjkFace, InstalledCollectionFacesShareTheirProgram) {
    // fontconfig can answer with a near match when a family is absent, hence the check of the
    // family name below and, at the end, of a name that no font has.
    const std::optional<FontFileMatch> japanese = installed_font_family("Noto Sans CJK JP");
    const std::optional<FontFileMatch> korean = installed_font_family("Noto Sans CJK KR");
    if (!japanese || !korean)
        GTEST_SKIP() << "Noto Sans CJK is not installed, or fontconfig is not there";
    EXPECT_EQ(japanese->family, "Noto Sans CJK JP");
    std::vector<SharedCffProgram> shared;
    auto jp = load_cjk_face(*japanese, shared);
    auto kr = load_cjk_face(*korean, shared);
    ASSERT_TRUE(jp.ok()) << jp.error().text();
    ASSERT_TRUE(kr.ok()) << kr.error().text();
    // Where the two regions are installed as separate files there is no common program to expect,
    // so these checks apply to one collection holding both.
    if (japanese->path == korean->path) {
        EXPECT_NE(japanese->index, korean->index);
        EXPECT_EQ(jp.value().cff, kr.value().cff);
        EXPECT_EQ(shared.size(), 1u);
    }
    for (char32_t ch : {U'日', U'あ', U'한', U'A'}) {
        SCOPED_TRACE(std::uint32_t(ch));
        EXPECT_TRUE(cjk_face_glyph_outline(jp.value(), ch).has_value());
        EXPECT_TRUE(cjk_face_glyph_outline(kr.value(), ch).has_value());
    }
    // U+8FD4 has a Japanese and a Korean form.
    EXPECT_NE(cjk_face_glyph_outline(jp.value(), U'\u8FD4'), cjk_face_glyph_outline(kr.value(), U'\u8FD4'));
    EXPECT_FALSE(installed_font_family("No Such Family Anywhere").has_value());
}

TEST(CjkFaceSet, EachFaceIsFoundAndLoadedOnceAlsoFromSeveralThreads) {
    std::atomic<int> asked = 0;
    // The finder runs on whichever thread asks first, so the counter is atomic.
    const CjkFaceSet set([&](CjkFaceChoice choice) -> std::optional<FontFileMatch> {
        ++asked;
        if (choice.style == CjkStyle::Serif)
            return std::nullopt;  // not installed
        return subset_file;
    });
    std::vector<const CjkFace*> seen(4, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes its own element and the vector keeps its size, so the writes need no
    // lock; the joins below come before any read.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = set.face(sans_japanese); });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (const CjkFace* face : seen)
        EXPECT_EQ(face, seen[0]);
    EXPECT_EQ(set.face(serif_japanese), nullptr);
    // A face that was not found is remembered too, so this second request must not search again.
    // The count of 2 is one search for the sans face, shared by four threads, and one for the
    // serif face.
    EXPECT_EQ(set.face(serif_japanese), nullptr);
    EXPECT_EQ(asked, 2);
}

TEST(CjkFaceNames, FamilyAndScriptByFontName) {
    using Choice = std::optional<CjkFaceChoice>;
    struct Case {
        const char* name;
        Choice choice;
    };
    // Parts of a name can mislead: SimHei contains mHei once case is ignored, and CenturyGothic
    // contains Gothic just as MS-PGothic does. A subset tag such as ABCDEF+ must not hide the name
    // after it.
    const Case cases[] = {
        {"Ryumin-Light", serif_japanese},
        {"GothicBBB-Medium", sans_japanese},
        {"ABCDEF+MS-Mincho", serif_japanese},
        {"MS-PGothic", sans_japanese},
        {"KozMinPr6N-Regular", serif_japanese},
        {"STSong-Light", CjkFaceChoice{CjkStyle::Serif, CjkScript::SimplifiedChinese}},
        {"SimHei", CjkFaceChoice{CjkStyle::Sans, CjkScript::SimplifiedChinese}},  // not MHei's
        {"SimSun", CjkFaceChoice{CjkStyle::Serif, CjkScript::SimplifiedChinese}},
        {"MSung-Light", CjkFaceChoice{CjkStyle::Serif, CjkScript::TraditionalChinese}},
        {"MHei-Medium", CjkFaceChoice{CjkStyle::Sans, CjkScript::TraditionalChinese}},
        {"HYSMyeongJo-Medium", CjkFaceChoice{CjkStyle::Serif, CjkScript::Korean}},
        {"HYGoThic-Medium", CjkFaceChoice{CjkStyle::Sans, CjkScript::Korean}},
        {"Batang", CjkFaceChoice{CjkStyle::Serif, CjkScript::Korean}},
        {"Dotum", CjkFaceChoice{CjkStyle::Sans, CjkScript::Korean}},
        {"CenturyGothic", std::nullopt},  // a Latin gothic
        {"Helvetica", std::nullopt},
        {"Times-Roman", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cjk_face_for_font_name(c.name), c.choice) << c.name;
}

TEST(CjkFaceNames, CjkCharactersOfOtherFontsTakeTheLastResortStyle) {
    using Choice = std::optional<CjkFaceChoice>;
    struct Case {
        const char* name;
        char32_t ch;
        Choice choice;
    };
    // The font name decides first: Ryumin-Light gives its face even for A. Otherwise the character
    // gives the script and the name the style, so の in Times-Roman is serif and 日 in Helvetica
    // sans, while a plain Latin or Greek letter gives no choice.
    const Case cases[] = {
        {"Helvetica", U'日', sans_japanese},
        {"Times-Roman", U'の', serif_japanese},
        {"Helvetica", U'한', CjkFaceChoice{CjkStyle::Sans, CjkScript::Korean}},
        {"Helvetica", U'\uFF21', sans_japanese},  // a full-width A
        {"Helvetica", U'A', std::nullopt},
        {"Helvetica", U'\u03B1', std::nullopt},
        {"Ryumin-Light", U'A', serif_japanese},  // the Latin letters of a CJK font too
    };
    for (const Case& c : cases)
        EXPECT_EQ(cjk_face_for_char(c.name, c.ch), c.choice) << c.name << " U+" << std::hex << std::uint32_t(c.ch);
}

}  // namespace cjk_faces_test
}  // namespace zarn::render
