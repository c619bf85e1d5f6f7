// Markdown written as text in stretches, with long quoted paragraphs handed
// on in parts, must write the bytes of converting, normalising and writing
// the whole Document.
#include "app/src/driver/markdown_text.h"

#include "app/src/format/normalize.h"
#include "app/src/output/text_writer.h"
#include "core/src/diagnostics.h"
#include "markdown/src/convert.h"
#include "markdown/src/load.h"

#include "app/tests/driver/whole_document_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zarn::app {
namespace driver_markdown_text_test {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string whole_text(std::string_view markdown) {
    core::NullDiagnostics diagnostics;
    return testing::whole_document_text(markdown::markdown_to_document(
        markdown::load_markdown(bytes_of(markdown), diagnostics), core::default_open_options()));
}

std::string stretched_text(std::string_view markdown) {
    const core::OpenOptions options = core::default_open_options();
    EXPECT_TRUE(check_markdown_extraction(bytes_of(markdown), options).ok());
    std::string text;
    StringSink sink(text);
    EXPECT_TRUE(write_markdown_stretches(bytes_of(markdown), options, sink).ok());
    return text;
}

// `count` lines, each `prefix`, a word of its own and `suffix`.
std::string numbered_lines(std::string_view prefix, int count, std::string_view suffix = "") {
    std::string text;
    for (int i = 0; i < count; ++i)
        text.append(prefix).append("w").append(std::to_string(i)).append(suffix).append("\n");
    return text;
}

TEST(MarkdownText, LongQuotedParagraphsWriteTheWholeDocumentsText) {
    // Enough lines that a paragraph of them is handed on in parts.
    constexpr int long_run = 20000;
    const std::string quoted = numbered_lines("> ", long_run);
    struct Case {
        std::string name;
        std::string text;
    };
    const Case cases[] = {
        {"a quote alone", quoted},
        {"paragraphs of the document around it", "a\nb\n\n" + numbered_lines("", long_run) + "\nc\n\n# h\n"},
        {"blocks before and after, inside and outside the quote",
         "para\n\n> # h\n>\n> first\n>\n" + quoted + ">\n> after\n> - item\n\nnext\n\n" + quoted},
        {"nested quotes", "> a\n>\n" + numbered_lines("> > ", long_run) + "> > \n> > tail\n>\n> out\n"},
        {"texts to normalise and emphasis after the parts",
         numbered_lines("> e\xCC\x81 so\xC2\xAD" "ft ", long_run, "  ") + "> **b** *i* `c` [l](u)\n"},
        {"a last line that heads a table", quoted + "> | a | b |\n> |---|---|\n> | 1 | 2 |\n\nafter\n"},
        {"a setext underline ending it", quoted + "> ---\n"},
        // Quotes opened for their many blocks rather than one long paragraph.
        {"a quote of many paragraphs", "a\n\n" + numbered_lines("> ", 600, "\n>") + "\nb\n"},
        {"nested quotes of many paragraphs, lists and tables",
         numbered_lines("> > ", 300, "\n> >\n> > - i\n> > - j\n> >\n> > | x |\n> > |---|\n> > | 1 |\n> >") +
             ">\n> tail\n\nend\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stretched_text(c.text), whole_text(c.text));
    }
}

}  // namespace driver_markdown_text_test
}  // namespace zarn::app
