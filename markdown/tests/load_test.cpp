/*
 * Runs load_markdown over in-memory byte strings and checks both places its findings go: the
 * returned document and the diagnostics sink. Blocks are compared through the text form of
 * render_blocks, so one expected string states a whole parse. Tests that only need the document
 * call load, which discards diagnostics; the others pass a DiagnosticsCollector and drain it with
 * take_warnings once loading is done.
 */
#include "markdown/src/load.h"

#include "markdown/tests/render.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::markdown {
namespace load_test {

// The span borrows the characters of the text, so the text has to outlive every use of the span.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

MarkdownDocument load(std::string_view text) {
    core::NullDiagnostics sink;
    return load_markdown(bytes_of(text), sink);
}

TEST(LoadMarkdown, EmptyInput) {
    MarkdownDocument document = load("");
    EXPECT_TRUE(document.blocks.empty());
    EXPECT_TRUE(document.warnings.empty());
}

TEST(LoadMarkdown, ByteOrderMarksAreDropped) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view name;
        std::string_view bytes;
    };
    // The UTF-16 rows need the sv suffix because they contain NUL bytes: without it the length
    // would be measured up to the first NUL, leaving just the mark and "#" of the little-endian
    // row.
    const Case cases[] = {
        {"utf-8", "\xEF\xBB\xBF# Title\ntext"},
        {"utf-16le", "\xFF\xFE#\0 \0T\0i\0t\0l\0e\0\n\0t\0e\0x\0t\0"sv},
        {"utf-16be", "\xFE\xFF\0#\0 \0T\0i\0t\0l\0e\0\n\0t\0e\0x\0t"sv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkdownDocument document = load(c.bytes);
        EXPECT_EQ(testing::render_blocks(document.blocks), "H1 T\"Title\"\nP T\"text\"\n");
        EXPECT_TRUE(document.warnings.empty());
    }
}

TEST(LoadMarkdown, ReplacementCharacterWarnsFirst) {
    // The literals are split because "b" is a hex digit and would be read as part of the escape
    // before it. The second input is valid UTF-8 that already spells U+FFFD, and it is expected to
    // warn just like the stray byte.
    const std::string_view inputs[] = {"a\xFF" "b\n```", "a\xEF\xBF\xBD" "b\n```"};
    for (std::string_view input : inputs) {
        MarkdownDocument document = load(input);
        EXPECT_EQ(testing::render_blocks(document.blocks), "P T\"a\xEF\xBF\xBD" "b\"\nCODE<>\"\"\n");
        EXPECT_EQ(document.warnings,
                  (std::vector<MarkdownWarning>{
                      {"InvalidEncoding", "input contains non-UTF-8 bytes (replaced with U+FFFD)"},
                      {"UnclosedCodeFence", "unclosed fenced code block at line 3"},
                  }));
    }
}

TEST(LoadMarkdown, WarningsGoToTheSinkAsCustomKinds) {
    core::DiagnosticsCollector sink;
    MarkdownDocument document = load_markdown(bytes_of("[a][b]\n```"), sink);
    std::vector<core::Warning> received = sink.take_warnings();
    // An assertion rather than an expectation, since the lines below index into the list.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], core::new_custom_warning("UnresolvedReferenceLink", "unresolved reference link [a][b]"));
    EXPECT_EQ(received[1], core::new_custom_warning("UnclosedCodeFence", "unclosed fenced code block at line 3"));
    EXPECT_EQ(document.warnings.size(), 2u);
}

TEST(LoadMarkdown, WarningListIsCapped) {
    // Ragged rows, unresolved references and list items nested too deep all
    // count against one cap for the document.
    std::string text = "| a | b |\n|---|---|\n";
    for (int i = 0; i < 700; ++i)
        text += "| 1 |\n";
    text += "\n";
    // Together with the ragged rows this makes 1400 causes for a warning. The first 1000 are kept,
    // 700 from the table and 300 from the links, and one limit record follows, hence 1001 entries.
    for (int i = 0; i < 700; ++i)
        text += "> [x][y]\n";
    core::DiagnosticsCollector sink;
    MarkdownDocument document = load_markdown(bytes_of(text), sink);
    ASSERT_EQ(document.warnings.size(), 1001u);
    EXPECT_EQ(document.warnings[999].kind, "UnresolvedReferenceLink");
    EXPECT_EQ(document.warnings[1000],
              (MarkdownWarning{"WarningLimitReached", "warning limit (1000) reached; further warnings suppressed"}));
    // The sink holds what the reader kept, a repeated message once with its
    // count: 700 ragged rows, 300 unresolved links, the limit record.
    std::vector<core::Warning> held = sink.take_warnings();
    // Mismatch messages carry their row number, so 700 of them stay distinct, while the 300
    // identical link messages fold into one: 700 + 1 + 1 = 702.
    ASSERT_EQ(held.size(), 702u);
    EXPECT_EQ(held[700].message, "unresolved reference link [x][y] (repeated 300 times)");
    EXPECT_EQ(held[701].message, "warning limit (1000) reached; further warnings suppressed");
}

}  // namespace load_test
}  // namespace zarn::markdown
