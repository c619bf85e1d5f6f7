#include "app/src/driver/docx_text.h"

#include "app/src/format/backend.h"
#include "app/src/format/convert.h"
#include "app/src/format/normalize.h"
#include "app/src/output/text_writer.h"
#include "core/src/limits.h"
#include "docx/src/convert.h"
#include "docx/src/open.h"

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::app {

namespace {

void write_blocks(TextBlockStream& stream, std::vector<core::Block>& content) {
    normalize_nested_blocks(content, 0);
    stream.write(content);
    content.clear();
}

// Writes what the steps made so far and drops it, with the presentation
// overlays of its nodes, which text leaves out and nothing reads back.
void write_step(TextBlockStream& stream, core::Document& document) {
    write_blocks(stream, document.content);
    document.presentation.reset();
}

}  // namespace

core::Result<DocxTextSource> open_docx_text(std::vector<std::uint8_t> bytes, const core::OpenOptions& options,
                                            std::size_t stretch) {
    ZARN_TRY_ASSIGN(docx::DocxParts parts, docx::docx_open_parts(std::move(bytes), options_sink(options)));
    auto checked = docx::docx_check_body(parts, stretch);
    if (!checked.ok())
        return docx::docx_open_error(std::move(checked).error());
    return DocxTextSource{std::move(parts), checked.value()};
}

core::Result<void> write_docx_text(DocxTextSource source, const core::OpenOptions& options,
                                   std::string_view context, ByteSink& sink, std::size_t stretch) {
    TextBlockStream stream(sink);
    // A selection without the one page converts to metadata alone.
    if (!selection_includes_any(options, 1))
        return stream.finish();
    auto failed = [&](core::Error error) { return std::move(error).with_context(std::string(context)); };
    docx::DocxDocument& document = source.parts.document;
    // The first reading gave the body's warnings and bookmarks, and within
    // the same bytes the second cannot fail.
    core::NullDiagnostics quiet;
    docx::DocxParseContext parse_context = docx::docx_body_context(document, quiet);
    std::vector<std::string> bookmarks;
    std::optional<docx::DocxBodyReader> body;
    if (!source.body.kept) {
        auto reread = source.parts.body.again();
        if (!reread.ok())
            return failed(docx::docx_open_error(std::move(reread).error()));
        body.emplace(std::move(reread).value());
    }
    // The next stretch into `elements`; false after the last.
    auto read_stretch = [&](docx::DocxBody& elements, std::size_t count) -> core::Result<bool> {
        if (!body) {
            elements = std::move(document.body);
            document.body.clear();
            return false;
        }
        auto read = body->next(parse_context, elements, bookmarks, count);
        if (!read.ok())
            return failed(docx::docx_open_error(std::move(read).error()));
        return read.value();
    };

    if (source.body.node_id_bound > core::limits::max_node_ids) {
        docx::DocxBody whole_body;
        ZARN_TRY(read_stretch(whole_body, std::numeric_limits<std::size_t>::max()));
        document.body = std::move(whole_body);
        auto whole = docx::docx_to_document(std::move(document));
        if (!whole.ok())
            return failed(std::move(whole).error());
        write_blocks(stream, whole.value().content);
        return stream.finish();
    }

    // Within the bound no step fails, so nothing is written before a
    // failure.
    docx::DocxStretchConverter converter(document);
    core::Document& converted = converter.document();
    if (auto begun = converter.begin(); !begun.ok())
        return failed(std::move(begun).error());
    write_step(stream, converted);
    docx::DocxBody elements;
    for (bool more = true; more;) {
        ZARN_TRY_ASSIGN(more, read_stretch(elements, stretch));
        for (; !elements.empty(); elements.pop_front())
            if (auto step = converter.convert(elements.front()); !step.ok())
                return failed(std::move(step).error());
        write_step(stream, converted);
    }
    if (auto finished = converter.finish(); !finished.ok())
        return failed(std::move(finished).error());
    write_step(stream, converted);
    return stream.finish();
}

}  // namespace zarn::app
