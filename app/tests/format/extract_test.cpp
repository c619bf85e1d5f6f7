/*
 * Runs extract_document over a fake backend and checks where the raised warnings end up and what
 * happens to the converted document. Each test fills in core::OpenOptions, and opened_with turns
 * them into an OpenedDocument whose backend writes to the sink that setup_diagnostics gave. The
 * collector from that same setup travels beside the backend, which is how the warnings reach the
 * document's own list. Extraction consumes the OpenedDocument, so a test changes the fake before
 * the call.
 */
#include "app/src/format/extract.h"

#include "app/tests/format/fake_backend.h"

#include <gtest/gtest.h>

namespace zarn::app {
namespace format_extract_test {

using testing::FakeBackend;

// The diagnostics are set up before the options are moved into the result, because
// setup_diagnostics still has to read them. Sink and collector must come from one setup, or the
// warnings would go where extraction does not look.
OpenedDocument opened_with(core::OpenOptions options, std::size_t warnings, std::string text = "text") {
    DiagnosticsSetup setup = setup_diagnostics(options);
    auto backend = std::make_unique<FakeBackend>(setup.sink, warnings, std::move(text));
    return OpenedDocument{std::move(options), std::move(backend), setup.collector};
}

TEST(ExtractDocument, WarningsMoveInAndTheCapMarkerIsRewritten) {
    struct Case {
        std::string name;
        std::optional<std::uint64_t> cap;
        std::size_t raised;
        std::size_t held;
        std::string last_message;
    };
    // Above the cap, the marker is held in addition to the capped warnings: 1500 raised with cap
    // 1000 leave 1000 + 1 = 1001, and cap 0 leaves the marker alone. Reaching the cap exactly adds
    // no marker, so the last message is still "warning 999".
    const Case cases[] = {
        {"over the default cap", 1000, 1500, 1001,
         "diagnostics collector cap reached; further warnings suppressed (cap=Some(1000))"},
        {"exactly at the cap", 1000, 1000, 1000, "warning 999"},
        {"no cap", std::nullopt, 1500, 1500, "warning 1499"},
        {"cap zero", 0, 3, 1, "diagnostics collector cap reached; further warnings suppressed (cap=Some(0))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::OpenOptions options;
        options.max_warnings = c.cap;
        auto document = extract_document(opened_with(std::move(options), c.raised));
        ASSERT_TRUE(document.ok());
        const auto& warnings = document.value().warnings;
        ASSERT_EQ(warnings.size(), c.held);
        EXPECT_EQ(warnings.back().message, c.last_message);
        // Fewer held than raised stands for truncation here. A new truncating case must raise at
        // least two above its cap, since one above gives equal numbers and skips these checks.
        if (c.held < c.raised) {
            EXPECT_EQ(warnings.back().kind, core::WarningKind::warnings_truncated(1));
            EXPECT_EQ(warnings.back().level, core::WarningLevel::Warning);
        }
    }
}

TEST(ExtractDocument, WithoutCollectionTheDocumentCarriesNoWarnings) {
    core::OpenOptions options;
    options.collect_diagnostics = false;
    options.tee_diagnostics = true;  // has no effect without a collector
    // A collector serves as the configured sink so that the test can count what arrived; the local
    // pointer keeps it reachable after the options are moved.
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    options.diagnostics = sink;
    auto document = extract_document(opened_with(std::move(options), 5));
    ASSERT_TRUE(document.ok());
    EXPECT_TRUE(document.value().warnings.empty());
    EXPECT_EQ(sink->warnings_snapshot().size(), 5u);  // they went to the configured sink
}

TEST(ExtractDocument, TeeSendsEachWarningToTheSinkAndTheCollector) {
    core::OpenOptions options;
    options.tee_diagnostics = true;
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    options.diagnostics = sink;
    auto document = extract_document(opened_with(std::move(options), 2));
    ASSERT_TRUE(document.ok());
    EXPECT_EQ(document.value().warnings.size(), 2u);
    EXPECT_EQ(sink->warnings_snapshot().size(), 2u);
}

TEST(ExtractDocument, EncryptionFlagNormalisationAndFailures) {
    core::OpenOptions options;
    // The bytes C2 AD are a soft hyphen in UTF-8, which normalisation removes. The options are
    // copied here because the failing case below uses them again.
    OpenedDocument opened = opened_with(options, 0, "co\xc2\xadop");
    // The downcast holds because opened_with makes no other kind of backend.
    static_cast<FakeBackend&>(*opened.backend).encrypted = true;
    auto document = extract_document(std::move(opened));
    ASSERT_TRUE(document.ok());
    EXPECT_TRUE(document.value().encrypted);
    const auto& paragraph = *std::get_if<core::ParagraphBlock>(&document.value().content[0].value);
    EXPECT_EQ(std::get_if<core::TextInline>(&paragraph.content[0].value)->text, "coop");

    OpenedDocument failing = opened_with(options, 0);
    static_cast<FakeBackend&>(*failing.backend).fail = true;
    auto failed = extract_document(std::move(failing));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text(), "conversion failed");
}

}  // namespace format_extract_test
}  // namespace zarn::app
