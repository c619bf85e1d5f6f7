// Every font of the files in pdf/tests/data, loaded and compared with what
// pdffonts read from them: the kind, the base name, whether a ToUnicode map
// and an embedded program are there, the encoding, and the resolution that
// follows (embedded: exact; a standard-14 name without a program: routed to
// that font; any other name without one: a generic family).
#include "pdf/src/font/loader/font_loader.h"

#include "font/src/standard14.h"
#include "font/src/subset_prefix.h"
#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/support/poppler_oracles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zarn::pdf {
namespace fixture_fonts_test {

using testing::fixture_path;
using testing::read_file;
using testing::read_pdffonts;

const std::pair<const char*, std::optional<std::string>> fixtures[] = {
    {"libreoffice", std::nullopt}, {"pdftex", std::nullopt},    {"ghostscript", std::nullopt},
    {"rotated", std::nullopt},     {"objstreams", std::nullopt}, {"encrypted", "user-secret"},
};

font::FontResolution expected_resolution(const testing::PdfFontsRow& row, bool composite) {
    const std::string requested(font::strip_subset_prefix(row.name));
    if (composite && !row.to_unicode)
        return {core::SubstitutedFont{requested, "identity CMap", {core::CidNoToUnicode{}}}};
    if (row.embedded)
        return {core::ExactFont{}};
    if (font::standard14_widths(requested))
        return {core::SubstitutedFont{requested, "standard-14 " + requested, {core::NameRouted{}}}};
    return {core::SyntheticFallbackFont{requested, std::string(generic_family(requested)), {core::NotEmbedded{}}}};
}

// The encoding pdffonts names, as the loader keeps it: a base encoding by
// name, "Builtin" (no /Encoding) as the program's own encoding read into a
// table when the font embeds a program, else as the default of the font's
// kind, and "Custom" (an encoding dictionary with differences) as a table.
void expect_encoding(const font::SimpleFont& font, const std::string& encoding) {
    using font::BuiltinEncoding;
    if (encoding == "Builtin" && font.program_encoding_base) {
        EXPECT_TRUE(std::holds_alternative<font::EncodingTable>(font.encoding.value));
        return;
    }
    if (encoding == "Custom") {
        EXPECT_TRUE(std::holds_alternative<font::EncodingTable>(font.encoding.value));
        EXPECT_FALSE(font.differences.empty());
        return;
    }
    BuiltinEncoding kind = encoding == "WinAnsi"    ? BuiltinEncoding::WinAnsiEncoding
                           : encoding == "MacRoman" ? BuiltinEncoding::MacRomanEncoding
                           : encoding == "Standard" ? BuiltinEncoding::StandardEncoding
                           : font.kind == font::SimpleFontKind::TrueType ? BuiltinEncoding::WinAnsiEncoding
                                                                         : BuiltinEncoding::StandardEncoding;
    EXPECT_EQ(font.encoding, (font::SimpleEncoding{font::NamedEncoding{kind}})) << encoding;
}

TEST(FixtureFonts, LoadedAsPdffontsReadThem) {
    std::size_t fonts = 0;
    for (const auto& [name, password] : fixtures) {
        SCOPED_TRACE(name);
        auto [opened, sink] = testing::open_test_document(read_file(fixture_path(std::string(name) + ".pdf")), password);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        PdfResolver& resolver = *opened.value().resolver;
        for (const auto& row : read_pdffonts(name)) {
            SCOPED_TRACE(row.name);
            ++fonts;
            auto loaded = load_pdf_font(resolver, ObjRef{row.object, row.generation});
            ASSERT_TRUE(loaded.ok()) << loaded.error().text();
            const font::PdfFont& font = loaded.value().font;
            const bool composite = row.type.starts_with("CID");
            EXPECT_EQ(loaded.value().resolution, expected_resolution(row, composite));
            if (composite) {
                const auto* type0 = std::get_if<font::CompositeFont>(&font.value);
                ASSERT_NE(type0, nullptr);
                EXPECT_EQ(type0->base_font, row.name);
                EXPECT_EQ(type0->to_unicode.has_value(), row.to_unicode);
                EXPECT_EQ(bool(type0->cid_font.program), row.embedded);
                continue;
            }
            if (row.type == "Type 3") {
                EXPECT_TRUE(std::holds_alternative<font::Type3Font>(font.value));
                continue;
            }
            const auto* simple = std::get_if<font::SimpleFont>(&font.value);
            ASSERT_NE(simple, nullptr);
            EXPECT_EQ(simple->base_font, row.name);
            EXPECT_EQ(simple->kind, row.type == "TrueType" ? font::SimpleFontKind::TrueType
                                                           : font::SimpleFontKind::Type1);
            EXPECT_EQ(simple->to_unicode.has_value(), row.to_unicode);
            EXPECT_EQ(bool(simple->program), row.embedded);
            if (row.embedded) {
                EXPECT_EQ(simple->program_kind, row.type == "TrueType"  ? font::ProgramKind::FontFile2
                                                : row.type == "Type 1C" ? font::ProgramKind::FontFile3
                                                                        : font::ProgramKind::FontFile);
            }
            expect_encoding(*simple, row.encoding);
            // Embedded fonts give their widths; the standard 14 may leave
            // them to the reader's tables.
            if (row.embedded || !font::standard14_widths(row.name)) {
                EXPECT_TRUE(simple->widths);
            }
        }
    }
    EXPECT_EQ(fonts, 20u);
}

}  // namespace fixture_fonts_test
}  // namespace zarn::pdf
