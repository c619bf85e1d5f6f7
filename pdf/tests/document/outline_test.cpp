#include "pdf/src/document/outline.h"

#include "pdf/src/document/open_document.h"
#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/document/outline_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace {

using testing::KindAndMessage;
using testing::kinds_and_messages;
using testing::MiniPdf;
using testing::open_test_document;

constexpr auto invalid_state = PdfWarningKind::InvalidState;
constexpr auto resource_limit = PdfWarningKind::ResourceLimit;

// Object 1 is the catalog with `catalog` inside, 2 an empty page tree,
// `objects` follow as 3, 4, ...
std::string outline_file(const std::string& catalog, const std::vector<std::string>& objects) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R " + catalog + " >>");
    pdf.object("<< /Type /Pages /Kids [] /Count 0 >>");
    for (const std::string& body : objects)
        pdf.object(body);
    pdf.xref_table();
    return pdf.bytes();
}

using testing::outline_text;

struct OutlineRead {
    std::vector<OutlineItem> items;
    std::vector<KindAndMessage> warnings;
};

OutlineRead read_outline(const std::string& file) {
    auto [opened, sink] = open_test_document(file);
    EXPECT_TRUE(opened.ok()) << opened.error().text();
    if (!opened.ok())
        return {};
    sink->records.clear();
    OutlineRead read{document_outline(opened.value()), kinds_and_messages(sink->records)};
    for (const PdfWarning& record : sink->records) {
        EXPECT_EQ(record.offset, std::nullopt);
        EXPECT_EQ(record.page_index, std::nullopt);
    }
    return read;
}

TEST(DocumentOutline, Shapes) {
    struct Case {
        const char* name;
        std::string catalog;
        std::vector<std::string> objects;  // 3, 4, ...
        std::string outline;
        std::vector<KindAndMessage> warnings = {};
    };
    const std::string root = "/Outlines 3 0 R";
    const Case cases[] = {
        {"no /Outlines", "", {}, ""},
        {"direct /Outlines", "/Outlines << /First 3 0 R >>", {"<< /Title (A) >>"}, ""},
        {"/First not a reference", root, {"<< /First << /Title (A) >> >>"}, ""},
        {"nesting and order",
         root,
         {"<< /First 4 0 R /Last 6 0 R >>", "<< /Title (A) /Next 6 0 R /First 5 0 R >>", "<< /Title (B) >>",
          "<< /Title (C) /Prev 4 0 R >>"},
         "A(B) C"},
        {"missing and non-string titles are empty",
         root,
         {"<< /First 4 0 R >>", "<< /Next 5 0 R >>", "<< /Title /Name /Next 6 0 R >>", "<< /Title <FEFF00E9> >>"},
         "  \xC3\xA9"},
        {"indirect titles",
         root,
         {"<< /First 4 0 R >>", "<< /Title 7 0 R /Next 5 0 R >>", "<< /Title 9 0 R /Next 6 0 R >>",
          "<< /Title 4 0 R >>", "(Indirect)"},
         "Indirect  "},
        {"/Next back to an earlier sibling ends the chain",
         root,
         {"<< /First 4 0 R >>", "<< /Title (A) /Next 5 0 R >>", "<< /Title (B) /Next 4 0 R >>"},
         "A B"},
        {"a child pointing at its parent",
         root,
         {"<< /First 4 0 R >>", "<< /Title (A) /First 5 0 R /Next 6 0 R >>", "<< /Title (B) /First 4 0 R >>",
          "<< /Title (C) /Next 3 0 R >>"},
         "A(B) C"},
        {"unresolvable third sibling",
         root,
         {"<< /First 4 0 R >>", "<< /Title (A) /First 6 0 R /Next 5 0 R >>", "<< /Title (B) /Next 9 0 R >>",
          "<< /Title (a) >>"},
         "A(a) B",
         {{invalid_state, "failed to resolve bookmark entry 9 0 R: invalid structure: object 9 not found in xref "
                          "table"}}},
        {"/Outlines that does not resolve", "/Outlines 9 0 R", {}, "",
         {{invalid_state, "failed to resolve /Outlines dict: invalid structure: object 9 not found in xref table"}}},
        {"item that is no dictionary", root, {"<< /First 4 0 R >>", "(A)"}, "",
         {{invalid_state, "failed to resolve bookmark entry 4 0 R: invalid structure: expected dictionary, got "
                          "string\n  while resolving 4 0 R as dictionary"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutlineRead read = read_outline(outline_file(c.catalog, c.objects));
        EXPECT_EQ(outline_text(read.items), c.outline);
        EXPECT_EQ(read.warnings, c.warnings);
    }
}

// Object 3 is the /Outlines dictionary; items 4, 5, ... each nest the next
// one as its only child.
std::vector<std::string> nested_items(std::uint32_t levels) {
    std::vector<std::string> objects{"<< /First 4 0 R >>"};
    for (std::uint32_t level = 0; level < levels; ++level) {
        std::string next = level + 1 < levels ? " /First " + std::to_string(level + 5) + " 0 R" : "";
        objects.push_back("<< /Title (" + std::to_string(level) + ")" + next + " >>");
    }
    return objects;
}

std::uint32_t depth_of(const std::vector<OutlineItem>& items) {
    std::uint32_t depth = 0;
    for (const std::vector<OutlineItem>* level = &items; !level->empty(); level = &level->front().children)
        ++depth;
    return depth;
}

TEST(DocumentOutline, DepthLimit) {
    const KindAndMessage limit{resource_limit, "bookmark depth limit (64) reached, truncating subtree"};
    struct Case {
        std::uint32_t levels;
        std::uint32_t kept;
        std::vector<KindAndMessage> warnings;
    };
    const Case cases[] = {{64, 64, {}}, {65, 64, {limit}}, {70, 64, {limit}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        OutlineRead read = read_outline(outline_file("/Outlines 3 0 R", nested_items(c.levels)));
        EXPECT_EQ(depth_of(read.items), c.kept);
        EXPECT_EQ(read.warnings, c.warnings);
    }
}

// Object 3 is the /Outlines dictionary; `count` items from 4 on form one
// chain through /Next.
std::vector<std::string> chained_items(std::uint32_t count) {
    std::vector<std::string> objects{"<< /First 4 0 R >>"};
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string next = i + 1 < count ? " /Next " + std::to_string(i + 5) + " 0 R" : "";
        objects.push_back("<< /Title (" + std::to_string(i) + ")" + next + " >>");
    }
    return objects;
}

TEST(DocumentOutline, CountLimitIncludesTheOutlinesDictionary) {
    const KindAndMessage limit{resource_limit, "bookmark count limit (10000) reached, skipping remaining"};
    struct Case {
        std::uint32_t items;
        std::size_t kept;
        std::vector<KindAndMessage> warnings;
    };
    const Case cases[] = {{9'999, 9'999, {}}, {10'000, 9'999, {limit}}, {12'000, 9'999, {limit}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        OutlineRead read = read_outline(outline_file("/Outlines 3 0 R", chained_items(c.items)));
        ASSERT_EQ(read.items.size(), c.kept);
        EXPECT_EQ(read.items.back().title, std::to_string(c.kept - 1));
        EXPECT_EQ(read.warnings, c.warnings);
    }
}

TEST(DocumentOutline, CountLimitWarnsOncePerChainThatGoesOn) {
    // An item whose children fill the set: its own chain then meets the
    // limit at its /Next and warns again.
    std::vector<std::string> objects{"<< /First 4 0 R >>", "<< /Title (P) /First 6 0 R /Next 5 0 R >>",
                                     "<< /Title (Q) >>"};
    for (std::uint32_t i = 0; i < 10'000; ++i)
        objects.push_back("<< /Title (c) /Next " + std::to_string(i + 7) + " 0 R >>");
    OutlineRead read = read_outline(outline_file("/Outlines 3 0 R", objects));
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_EQ(read.items[0].children.size(), 9'998u);
    const KindAndMessage limit{resource_limit, "bookmark count limit (10000) reached, skipping remaining"};
    EXPECT_EQ(read.warnings, (std::vector<KindAndMessage>{limit, limit}));
}

TEST(DocumentOutline, ClosedDocumentHasNone) {
    auto [opened, sink] = open_test_document(outline_file("/Outlines 3 0 R", chained_items(2)));
    ASSERT_TRUE(opened.ok());
    ASSERT_EQ(document_outline(opened.value()).size(), 2u);
    opened.value().resolver.reset();
    EXPECT_EQ(document_outline(opened.value()), std::vector<OutlineItem>{});
}

}  // namespace
}  // namespace zarn::pdf
