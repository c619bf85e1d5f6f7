// What a hook program writes, judged and merged as zarn would: the first
// line as a handshake, every further line as the answer for a page (its
// position modulo four; the fourth as a document answer) of a three-page
// document, then the requests that document now makes. Nothing may crash,
// and every request must stay valid JSON.
#include "app/src/hooks/handshake.h"
#include "app/src/hooks/hook_codes.h"
#include "app/src/hooks/requests.h"
#include "app/src/hooks/response.h"
#include "app/src/output/json_reader.h"
#include "core/src/document/builders.h"
#include "core/src/document/document.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zarn;

core::Block paragraph(core::NodeId id, std::string text) {
    return core::Block{core::ParagraphBlock{id, {core::Inline{core::TextInline{id + 1, std::move(text), {}}}}}};
}

core::Document three_pages() {
    core::Document document = core::new_document();
    document.content = {paragraph(0, "first page"), core::Block{core::PageBreakBlock{2}}, paragraph(3, "second"),
                        core::Block{core::PageBreakBlock{5}}};
    document.next_node_id = 6;
    document.metadata.page_count = 3;
    core::Presentation& presentation = core::presentation_mut(document);
    for (std::uint64_t i = 0; i < 3; ++i)
        presentation.pages.push_back(core::PageDef{i, 612, 792, 0, 0, 0});
    return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn::app;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    std::size_t line_number = 0;
    core::Document document = three_pages();
    while (start <= input.size() && line_number < 64) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view line = input.substr(start, end - start);
        if (line_number == 0) {
            (void)parse_handshake(line);
        } else if (std::optional<JsonValue> answer = read_json(line)) {
            if (line_number % 4 == 0)
                apply_document_response(document, *answer);
            else
                apply_hook_response(document, *answer, line_number % 4 - 1);
        }
        ++line_number;
        start = end + 1;
    }
    const std::vector<std::string> texts = page_texts_for_hooks(document);
    const HookNeed needs[] = {HookNeed::Spans, HookNeed::Blocks, HookNeed::Text, HookNeed::Document};
    for (std::uint64_t page = 0; page < 3; ++page) {
        std::optional<JsonValue> request =
            build_page_request("fuzz", needs, page, std::nullopt, document, texts, {}, 300);
        if (request && !read_json(compact_json(*request)))
            std::abort();
    }
    if (!read_json(compact_json(build_document_request(document, std::nullopt, 3))))
        std::abort();
    return 0;
}
