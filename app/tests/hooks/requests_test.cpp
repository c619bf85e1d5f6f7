/*
 * Checks the JSON built for hooks: page requests, the document request, the objects for single
 * blocks and the text of each page. Most tests compare the whole compact text, with keys in byte
 * order, so an added, missing or renamed member fails them. request_text joins the two steps:
 * page_texts_for_hooks splits the document into pages, and build_page_request picks from those
 * texts by a page number that starts at 0. Both must agree on where a page begins.
 */
#include "app/src/hooks/requests.h"

#include "app/tests/hooks/hook_documents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace zarn::app {
namespace requests_test {

using testing::add_pages;
using testing::document_of;
using testing::page_break;
using testing::para;
using testing::section;
using testing::shape;

// JSON has no numbers for these two; the tests expect null in their place.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// The font and style fields keep their defaults. In the expected JSON such a span has no font_name
// or font_size, while is_bold and is_italic appear as false.
core::RawSpan span_at(std::string text, std::uint64_t page, core::BoundingBox box) {
    core::RawSpan span;
    span.text = std::move(text);
    span.page_index = page;
    span.bbox = box;
    return span;
}

std::string request_text(std::vector<HookNeed> needs, std::uint64_t page, const core::Document& document,
                         std::vector<JsonValue> carried = {},
                         std::optional<std::filesystem::path> image_dir = std::nullopt) {
    std::vector<std::string> texts = page_texts_for_hooks(document);
    std::optional<JsonValue> request =
        build_page_request("ocr", needs, page, image_dir, document, texts, carried, 300);
    return request ? compact_json(*request) : "<none>";
}

TEST(HookRequests, PageRequestsHoldWhatTheHookNeeds) {
    core::Document empty = document_of({});
    // Two breaks in a row leave page 1 empty between A on page 0 and B on page 2.
    core::Document no_layer = document_of({para(1, "A"), page_break(2), page_break(3), para(4, "B")});
    core::Document laid_out = document_of({para(1, "A")});
    add_pages(laid_out, {792});
    core::RawSpan styled = span_at("Hi", 0, {72, 700, 140, 712});
    styled.font_name = core::SharedName(std::optional<std::string>("Times"));
    styled.font_size = 12.5;
    styled.is_bold = true;
    auto& spans = laid_out.presentation->raw_spans;
    spans.push_back(styled);
    spans.push_back(span_at("other page", 1, {1, 2, 3, 4}));
    spans.push_back(span_at("no page def", 2, {1, 2, 3, 4}));
    spans.push_back(span_at("lost", 0, {nan, 700, inf, 712}));

    struct Case {
        const char* name;
        const core::Document& document;
        std::vector<HookNeed> needs;
        std::uint64_t page;
        std::vector<JsonValue> carried;
        const char* expected;
    };
    // Stored boxes count y from the bottom, requests from the top, so on a page 792 high the y
    // values 700 and 712 become 792 - 712 = 80 and 792 - 700 = 92, the smaller one first. Without
    // a page definition there is no height to flip by and the box stays as stored. Page 3 of the
    // empty document gives empty text, not an error.
    const Case cases[] = {
        {"text of an empty page", empty, {HookNeed::Text}, 3, {}, R"({"page_index":3,"text":""})"},
        {"spans without a layer", no_layer, {HookNeed::Spans}, 0, {}, R"({"page_index":0,"spans":[]})"},
        {"blocks of a page between breaks", no_layer, {HookNeed::Blocks, HookNeed::Text}, 2, {},
         R"({"blocks":[{"id":4,"text":"B","type":"paragraph"}],"page_index":2,"text":"B"})"},
        {"a page with no blocks", no_layer, {HookNeed::Blocks, HookNeed::Text}, 1, {},
         R"({"blocks":[],"page_index":1,"text":""})"},
        {"document adds nothing", no_layer, {HookNeed::Document}, 0, {}, R"({"page_index":0})"},
        {"a need twice", no_layer, {HookNeed::Text, HookNeed::Text}, 0, {}, R"({"page_index":0,"text":"A"})"},
        {"spans flipped to a top-left origin", laid_out, {HookNeed::Spans}, 0, {},
         R"({"page_index":0,"spans":[)"
         R"({"bbox":[72.0,80.0,140.0,92.0],"font_name":"Times","font_size":12.5,"is_bold":true,"is_italic":false,"text":"Hi"},)"
         R"({"bbox":[null,80.0,null,92.0],"is_bold":false,"is_italic":false,"text":"lost"}]})"},
        {"spans as stored without a page def", laid_out, {HookNeed::Spans}, 2, {},
         R"({"page_index":2,"spans":[{"bbox":[1.0,2.0,3.0,4.0],"is_bold":false,"is_italic":false,"text":"no page def"}]})"},
        {"carried spans replace the layer's", laid_out, {HookNeed::Spans}, 0, {JsonValue("earlier")},
         R"({"page_index":0,"spans":["earlier"]})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(request_text(c.needs, c.page, c.document, c.carried), c.expected) << c.name;
}

// A private directory with some page images, removed at the end.
class ImageDir {
public:
    ImageDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hook-requests-XXXXXX").string();
        // mkdtemp fills in the pattern in place. On failure the path stays empty, which a test
        // must check before it adds pages.
        m_path = ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    }
    ~ImageDir() {
        std::error_code ignored;
        // This overload reports trouble through the code; an exception leaving a destructor would
        // end the program.
        std::filesystem::remove_all(m_path, ignored);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // request looks for it. Its content is no real image: the tests need just the name.
    void add_page(std::uint64_t page) { std::ofstream(m_path / ("page-" + std::to_string(page) + ".png")) << "png"; }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

TEST(HookRequests, ImageNeedsAnImageFile) {
    ImageDir dir;
    ASSERT_FALSE(dir.path().empty());
    dir.add_page(0);
    dir.add_page(1);
    core::Document document = document_of({para(1, "A")});
    add_pages(document, {792});
    core::presentation_mut(document).pages.push_back(core::PageDef{1, nan, inf, 0, 0, 0});
    // The path goes into the expected JSON unescaped, so the temporary directory's name must hold
    // no quote or backslash.
    const std::string dir_text = dir.path().string();

    struct Case {
        const char* name;
        std::uint64_t page;
        bool with_dir;
        std::string expected;
        std::string message;
    };
    // Without its image a page gets no request at all, although its text was asked for too. A
    // missing file for one page is silent; a missing directory is reported.
    const Case cases[] = {
        {"sized page", 0, true,
         R"({"dpi":300,"height":792.0,"image_path":")" + dir_text + R"(/page-0.png","page_index":0,"text":"A","width":612.0})",
         ""},
        {"page size that is not finite", 1, true,
         R"({"dpi":300,"height":null,"image_path":")" + dir_text +
             R"(/page-1.png","page_index":1,"text":"","width":null})",
         ""},
        {"no file for the page", 7, true, "<none>", ""},
        {"no directory", 0, false, "<none>", "hook ocr: needs image but no page_images directory provided, skipping\n"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        std::string text = request_text({HookNeed::Image, HookNeed::Text}, c.page, document, {},
                                        c.with_dir ? std::optional(dir.path()) : std::nullopt);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST(HookRequests, PageTextsJoinBlocksWithLineFeeds) {
    struct Case {
        const char* name;
        std::vector<core::Block> content;
        std::vector<std::string> expected;
    };
    // A line feed goes in before a block only if the page already has text. A, an empty block and
    // B give "A", "A\n", then "A\n\nB", while an empty block at the start leaves nothing behind.
    // Each break opens one more text, so even a document without blocks has one.
    const Case cases[] = {
        {"no blocks", {}, {""}},
        {"empty pages between breaks", {para(1, "A"), page_break(2), page_break(3), para(4, "B")}, {"A", "", "B"}},
        {"an empty block after text adds a line feed", {para(1, "A"), para(2, ""), para(3, "B")}, {"A\n\nB"}},
        {"an empty block before text adds nothing", {para(1, ""), para(2, "A")}, {"A"}},
        {"a trailing break opens an empty page", {para(1, "A"), page_break(2)}, {"A", ""}},
    };
    for (const Case& c : cases) {
        std::vector<core::Block> content = c.content;
        EXPECT_EQ(page_texts_for_hooks(document_of(std::move(content))), c.expected) << c.name;
    }
}

// A document never begins with a page break: when its first pages are empty,
// the page its first block is assigned to says how many texts lead.
TEST(HookRequests, LeadingEmptyPagesKeepTheirPlaces) {
    core::Document document = document_of({para(1, "A"), page_break(2), page_break(3)});
    // Block 1 is assigned to page 1, so one empty text leads. A follows, and the two breaks open
    // two more pages: four texts in all. The block list must use the same offset, as the requests
    // below check.
    ASSERT_TRUE(core::presentation_mut(document).page_assignments.set(1, 1).ok());
    EXPECT_EQ(page_texts_for_hooks(document), (std::vector<std::string>{"", "A", "", ""}));
    EXPECT_EQ(request_text({HookNeed::Blocks, HookNeed::Text}, 1, document),
              R"({"blocks":[{"id":1,"text":"A","type":"paragraph"}],"page_index":1,"text":"A"})");
    EXPECT_EQ(request_text({HookNeed::Blocks}, 0, document), R"({"blocks":[],"page_index":0})");
}

TEST(HookRequests, BlockObjects) {
    core::Block code{core::CodeBlock{7, "x = 1", std::string("py")}};
    core::Block heading{core::HeadingBlock{3, 2, {testing::text_inline(4, "Title")}}};
    struct Case {
        const char* name;
        core::Block block;
        const char* expected;
    };
    // Breaks and images carry no text, and neither the code block's language nor the image's
    // alternative text is passed on. A section lists its children and also joins their text: the
    // page break inside it counts as an empty block after "a", hence "a\n". A shape gives the
    // joined text alone.
    const Case cases[] = {
        {"heading", heading, R"({"id":3,"level":2,"text":"Title","type":"heading"})"},
        {"code block text as stored", code, R"({"id":7,"text":"x = 1","type":"code_block"})"},
        {"image", core::Block{core::ImageBlock{8, {0}, std::string("alt")}}, R"({"id":8,"type":"image"})"},
        {"page break", page_break(9), R"({"id":9,"type":"page_break"})"},
        {"thematic break", core::Block{core::ThematicBreakBlock{10}}, R"({"id":10,"type":"thematic_break"})"},
        {"section with children", section(11, {para(12, "a"), page_break(13)}),
         R"({"children":[{"id":12,"text":"a","type":"paragraph"},{"id":13,"type":"page_break"}],)"
         R"("id":11,"text":"a\n","type":"section"})"},
        {"shape without children key", shape(14, {para(15, "s")}),
         R"({"id":14,"text":"s","type":"shape"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compact_json(block_to_hook_json(c.block, 0)), c.expected) << c.name;
}

TEST(HookRequests, DeepSectionsLoseTheirChildren) {
    core::Block block = section(0, {});
    for (core::NodeId id = 1; id <= 300; ++id)
        block = section(id, {std::move(block)});
    // Walk down to the deepest object that still lists children.
    JsonValue object = block_to_hook_json(block, 0);
    std::uint32_t depth = 0;
    // Section 300 is outermost and each step down lowers the id by one. After 256 steps the walk
    // stands at 300 - 256 = 44, the first object without a children key. The sections inside it
    // are left out without any mark.
    const JsonValue* at = &object;
    while (const JsonValue* children = std::get_if<JsonObject>(&at->value)->find("children")) {
        at = &std::get<JsonArray>(children->value).front();
        ++depth;
    }
    EXPECT_EQ(depth, 256u);
    EXPECT_EQ(compact_json(*at), R"({"id":44,"text":"","type":"section"})");
}

TEST(HookRequests, DocumentRequest) {
    core::Document plain = document_of({});
    core::Document with_format = document_of({});
    with_format.metadata.properties["zarn.format"] = "pdf";
    struct Case {
        const char* name;
        const core::Document& document;
        std::optional<std::filesystem::path> dir;
        const char* expected;
    };
    // The page count is the number passed in; these documents have no content to count. The format
    // and directory keys are left out when there is no value for them. A path byte that is not
    // UTF-8 becomes U+FFFD, so the request stays valid JSON but no longer names that exact path.
    const Case cases[] = {
        {"no directory, no format", plain, std::nullopt, R"({"page_count":3})"},
        {"format from the metadata", with_format, std::filesystem::path("/tmp/pages"),
         R"({"format":"pdf","page_count":3,"page_images_dir":"/tmp/pages"})"},
        {"path bytes that are not UTF-8", plain, std::filesystem::path("/tmp/p\xff"),
         "{\"page_count\":3,\"page_images_dir\":\"/tmp/p\xEF\xBF\xBD\"}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compact_json(build_document_request(c.document, c.dir, 3)), c.expected) << c.name;
}

}  // namespace requests_test
}  // namespace zarn::app
