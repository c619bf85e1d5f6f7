/*
 * Checks how warnings of the PDF layer reach the core diagnostics. One test walks the kind mapping
 * over its whole range; the others send warnings through PdfDiagnosticsAdapter, which converts
 * each and hands it to the core sink it was built with. A collector stands at the far end so that
 * the converted records can be read back.
 */
#include "pdf/src/object/diagnostics.h"

#include <gtest/gtest.h>

#include <set>

namespace zarn::pdf {
namespace diagnostics_test {

TEST(PdfWarningKind, MapsToTheCoreKindOfTheSameName) {
    std::set<core::WarningKindCode> seen;
    for (std::size_t code = 0; code < pdf_warning_kind_count; ++code) {
        // Building kinds from plain numbers needs the enumerators to run from 0 without gaps up to
        // pdf_warning_kind_count.
        auto kind = PdfWarningKind(code);
        core::WarningKindCode mapped = to_core_warning_kind(kind);
        seen.insert(mapped);
        // The two enumerations agree up to UnsupportedPatternType; the PDF
        // layer has no MissingGlyph, so its later kinds sit one code lower
        // except ResourceLimit, which moved ahead.
        if (code <= 23) {
            EXPECT_EQ(std::size_t(mapped), code) << code;
        }
    }
    // A set drops duplicates, so equal sizes prove that no two PDF kinds share a core kind.
    EXPECT_EQ(seen.size(), pdf_warning_kind_count);
    EXPECT_EQ(seen.count(core::WarningKindCode::MissingGlyph), 0u);
    EXPECT_EQ(to_core_warning_kind(PdfWarningKind::ResourceLimit), core::WarningKindCode::ResourceLimit);
    EXPECT_EQ(to_core_warning_kind(PdfWarningKind::TierSelection), core::WarningKindCode::TierSelection);
    EXPECT_EQ(to_core_warning_kind(PdfWarningKind::ReadingOrder), core::WarningKindCode::ReadingOrder);
    EXPECT_EQ(to_core_warning_kind(PdfWarningKind::EncryptedDocument), core::WarningKindCode::EncryptedDocument);
}

TEST(PdfDiagnosticsAdapter, ForwardsBothLevelsThroughCoreWarning) {
    auto collector = std::make_shared<core::DiagnosticsCollector>();
    PdfDiagnosticsAdapter adapter(collector);
    adapter.warning(pdf_warning_at(42, PdfWarningKind::ResourceLimit, "too many"));
    // Gives a page but no offset, the reverse of the warning before it, so a mix-up of the two
    // positions would show in the records.
    adapter.info(PdfWarning{std::nullopt, 3, "opened with user password", PdfWarningKind::EncryptedDocument,
                            core::WarningLevel::Info});

    auto records = collector->take_warnings();
    // Stops the test before the indexing below if a record was lost; info must arrive as well as
    // warnings, in the order sent.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].offset, 42u);
    EXPECT_EQ(records[0].location.page_index, std::nullopt);
    EXPECT_EQ(records[0].message, "too many");
    EXPECT_EQ(records[0].kind, core::WarningKind(core::WarningKindCode::ResourceLimit));
    EXPECT_EQ(records[0].level, core::WarningLevel::Warning);
    EXPECT_EQ(records[1].offset, std::nullopt);
    EXPECT_EQ(records[1].location.page_index, 3u);
    EXPECT_EQ(records[1].kind, core::WarningKind(core::WarningKindCode::EncryptedDocument));
    EXPECT_EQ(records[1].level, core::WarningLevel::Info);
}

TEST(PdfDiagnosticsAdapter, NullCoreSinkReceivesNothing) {
    PdfDiagnosticsAdapter adapter(nullptr);
    adapter.warning(pdf_warning_at(1, PdfWarningKind::DecodeError, "ignored"));  // must not crash
    EXPECT_EQ(adapter.sink(), nullptr);
}

}  // namespace diagnostics_test
}  // namespace zarn::pdf
