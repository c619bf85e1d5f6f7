/*
 * Builds the JSON that hooks receive: one request per page, shaped by the needs a hook declared,
 * and one for the whole document. For a page, each need adds its own keys to a single object,
 * drawing on the image directory, the raw spans, the block tree or texts prepared beforehand.
 * Blocks are converted by two functions that call each other, one for a list and one for a single
 * block, with a depth that bounds the recursion. Page numbers count from zero throughout, and the
 * document is only read.
 */
#include "app/src/hooks/requests.h"

#include "app/src/hooks/content_pages.h"
#include "app/src/hooks/hook_message.h"
#include "core/src/document/block_text.h"
#include "core/src/format.h"
#include "core/src/limits.h"
#include "core/src/unicode.h"

#include <sys/stat.h>

#include <type_traits>
#include <utility>
#include <variant>

namespace zarn::app {

namespace {

// Sections below this depth still list their children.
constexpr std::uint32_t max_children_depth = core::limits::max_nesting_depth - 1;

std::string plain_text(const core::Block& block) {
    std::string text;
    core::write_block_text(block, text, 0);
    return text;
}

// Any failure of stat counts as absent, a denied permission included. The kind of file is not
// checked, so a directory of that name would pass.
bool file_exists(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

}  // namespace

// A native path may hold arbitrary bytes, while JSON text has to be valid Unicode.
std::string hook_path_text(const std::filesystem::path& path) { return core::to_valid_utf8(path.native()); }

// Empty when the document has no presentation layer or the page lies past its end: with 3 pages,
// page 2 has a height and page 3 has none. Callers take a value as proof that the page can be
// indexed.
std::optional<double> hook_page_height(const core::Document& document, std::uint64_t page) {
    if (!document.presentation || page >= document.presentation->pages.size())
        return std::nullopt;
    return document.presentation->pages[static_cast<std::size_t>(page)].height;
}

// The index in the result is the page number. Leading empty pages get their own empty entries
// first, and each page break opens another: with two leading empty pages, the content A, break, B
// gives "", "", "A", "B". The vector starts with at least one entry, so back() has something to
// refer to.
std::vector<std::string> page_texts_for_hooks(const core::Document& document) {
    std::vector<std::string> texts(1 + leading_empty_pages(document));
    for (const core::Block& block : document.content) {
        if (std::holds_alternative<core::PageBreakBlock>(block.value)) {
            texts.emplace_back();
            continue;
        }
        std::string& text = texts.back();
        // The separator depends on text already being there, so blocks that write nothing at the
        // top of a page leave no blank lines before the first real text.
        if (!text.empty())
            text += '\n';
        core::write_block_text(block, text, 0);
    }
    return texts;
}

// With a known height the box is flipped vertically, so that y counts from the opposite edge of
// the page. Each y is subtracted from the height, which reverses their order, so y_max supplies
// the first one: at height 800, a box from y 700 to 720 becomes 80 to 100. Without a height the
// coordinates go out unchanged and page_height is ignored.
JsonValue span_to_hook_json(const core::RawSpan& span, bool page_height_known, double page_height) {
    const core::BoundingBox& box = span.bbox;
    JsonArray bbox;
    if (page_height_known)
        bbox = {JsonValue(box.x_min), JsonValue(page_height - box.y_max), JsonValue(box.x_max),
                JsonValue(page_height - box.y_min)};
    else
        bbox = {JsonValue(box.x_min), JsonValue(box.y_min), JsonValue(box.x_max), JsonValue(box.y_max)};
    JsonObject object;
    object.set("text", JsonValue(span.text));
    object.set("bbox", JsonValue(std::move(bbox)));
    // The font name is an optional behind a further indirection, which must not be null here. A
    // missing name or size leaves its key out instead of sending null.
    if (const std::optional<std::string>& name = *span.font_name)
        object.set("font_name", JsonValue(*name));
    if (span.font_size)
        object.set("font_size", JsonValue(*span.font_size));
    object.set("is_bold", JsonValue(span.is_bold));
    object.set("is_italic", JsonValue(span.is_italic));
    return JsonValue(std::move(object));
}

JsonValue block_to_hook_json(const core::Block& block, std::uint32_t depth) {
    JsonObject object;
    auto put = [&](const char* type, core::NodeId id) {
        object.set("type", JsonValue(type));
        object.set("id", JsonValue(std::uint64_t{id}));
    };
    // Each block kind maps to a type name, its id and, where it has any, its text. Images, page
    // breaks and thematic breaks carry no text, and code blocks give their own string directly
    // instead of going through plain_text.
    std::visit(
        [&](const auto& node) {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, core::HeadingBlock>) {
                put("heading", node.id);
                object.set("level", JsonValue(std::uint64_t{node.level}));
                object.set("text", JsonValue(plain_text(block)));
            } else if constexpr (std::is_same_v<T, core::ParagraphBlock>) {
                put("paragraph", node.id);
                object.set("text", JsonValue(plain_text(block)));
            } else if constexpr (std::is_same_v<T, core::TableBlock>) {
                put("table", node.id);
                object.set("text", JsonValue(plain_text(block)));
            } else if constexpr (std::is_same_v<T, core::ListBlock>) {
                put("list", node.id);
                object.set("text", JsonValue(plain_text(block)));
            } else if constexpr (std::is_same_v<T, core::CodeBlock>) {
                put("code_block", node.id);
                object.set("text", JsonValue(node.text));
            } else if constexpr (std::is_same_v<T, core::ImageBlock>) {
                put("image", node.id);
            } else if constexpr (std::is_same_v<T, core::PageBreakBlock>) {
                put("page_break", node.id);
            } else if constexpr (std::is_same_v<T, core::ThematicBreakBlock>) {
                put("thematic_break", node.id);
            } else if constexpr (std::is_same_v<T, core::SectionBlock>) {
                put("section", node.id);
                object.set("text", JsonValue(plain_text(block)));
                if (depth <= max_children_depth)
                    object.set("children", JsonValue(collect_child_blocks_json(node.children, depth + 1)));
            } else {
                // A block kind added to the variant without a branch above stops the build here
                // instead of being sent as a shape.
                static_assert(std::is_same_v<T, core::ShapeBlock>);
                put("shape", node.id);
                object.set("text", JsonValue(plain_text(block)));
            }
        },
        block.value);
    return JsonValue(std::move(object));
}

// Scans the whole span list for each call and keeps its order, so the spans of a page need not be
// adjacent.
JsonArray collect_page_spans_json(std::span<const core::RawSpan> spans, std::uint64_t page, bool page_height_known,
                                  double page_height) {
    JsonArray out;
    for (const core::RawSpan& span : spans)
        if (span.page_index == page)
            out.push_back(span_to_hook_json(span, page_height_known, page_height));
    return out;
}

// Passes the depth on unchanged, since siblings share a level; the step down is made by the
// section branch of block_to_hook_json.
JsonArray collect_child_blocks_json(std::span<const core::Block> blocks, std::uint32_t depth) {
    JsonArray out;
    out.reserve(blocks.size());
    for (const core::Block& block : blocks)
        out.push_back(block_to_hook_json(block, depth));
    return out;
}

// An empty result means this page gets no request at all: an image need that cannot be met
// discards whatever earlier needs had added. The other needs cannot fail and fall back to empty
// values.
std::optional<JsonValue> build_page_request(std::string_view hook_name, std::span<const HookNeed> needs,
                                            std::uint64_t page, const std::optional<std::filesystem::path>& image_dir,
                                            const core::Document& document,
                                            std::span<const std::string> page_texts,
                                            std::span<const JsonValue> carried_spans, std::uint32_t dpi) {
    JsonObject request;
    request.set("page_index", JsonValue(std::uint64_t{page}));
    const std::optional<double> height = hook_page_height(document, page);
    for (HookNeed need : needs) {
        switch (need) {
        case HookNeed::Image: {
            if (!image_dir) {
                print_hook_message(core::format(
                    "hook {}: needs image but no page_images directory provided, skipping", hook_name));
                return std::nullopt;
            }
            std::filesystem::path file = *image_dir / core::format("page-{}.png", page);
            // Unlike a missing directory, a missing image for one page is passed over without a
            // message. The first page is looked up as page-0.png.
            if (!file_exists(file))
                return std::nullopt;
            request.set("image_path", JsonValue(hook_path_text(file)));
            request.set("dpi", JsonValue(std::uint64_t{dpi}));
            // A height exists only when the presentation is there and the page is in range, which
            // the dereference and the index below rely on.
            if (height) {
                const core::PageDef& def = document.presentation->pages[static_cast<std::size_t>(page)];
                request.set("width", JsonValue(def.width));
                request.set("height", JsonValue(def.height));
            }
            break;
        }
        case HookNeed::Spans:
            // Spans carried in by the caller win over the document's own and are sent as they are,
            // neither filtered by page nor flipped. With no carried spans and no presentation, the
            // key is still sent, holding an empty array.
            if (!carried_spans.empty())
                request.set("spans", JsonValue(JsonArray(carried_spans.begin(), carried_spans.end())));
            else if (!document.presentation)
                request.set("spans", JsonValue(JsonArray{}));
            else
                request.set("spans", JsonValue(collect_page_spans_json(document.presentation->raw_spans, page,
                                                                       height.has_value(), height.value_or(0))));
            break;
        case HookNeed::Blocks:
            request.set("blocks", JsonValue(collect_child_blocks_json(page_blocks(document, page), 0)));
            break;
        case HookNeed::Text:
            // Expects texts indexed by page, as page_texts_for_hooks returns them; a page past
            // their end is sent as an empty string.
            request.set("text", JsonValue(page < page_texts.size() ? page_texts[static_cast<std::size_t>(page)]
                                                                   : std::string()));
            break;
        // Adds nothing to a page request, so a hook with this need alone gets just the page index.
        case HookNeed::Document:
            break;
        }
    }
    return JsonValue(std::move(request));
}

// The page count is the caller's and is not checked against the document. The directory and the
// format are left out when unknown, so a hook must allow for their absence.
JsonValue build_document_request(const core::Document& document,
                                 const std::optional<std::filesystem::path>& image_dir, std::uint64_t num_pages) {
    JsonObject request;
    if (image_dir)
        request.set("page_images_dir", JsonValue(hook_path_text(*image_dir)));
    request.set("page_count", JsonValue(std::uint64_t{num_pages}));
    const auto& properties = document.metadata.properties;
    if (auto found = properties.find("zarn.format"); found != properties.end())
        request.set("format", JsonValue(found->second));
    return JsonValue(std::move(request));
}

}  // namespace zarn::app
