#include "app/src/driver/doc_text.h"

#include "app/src/format/convert.h"
#include "app/src/format/normalize.h"
#include "app/src/output/text_writer.h"
#include "core/src/limits.h"
#include "doc/src/body_walk.h"
#include "doc/src/convert.h"

#include <string>
#include <vector>

namespace zarn::app {

namespace {

// Writes the converter's steps, `stretch` body paragraphs at a time.
core::Result<void> write_steps(doc::DocStretchConverter& converter, std::string_view context,
                               TextBlockStream& stream, std::size_t stretch) {
    std::vector<core::Block>& content = converter.document().content;
    for (;;) {
        // Within the bound no step fails, so nothing is written before a
        // failure.
        auto more = converter.next(stretch);
        if (!more.ok())
            return std::move(more).error().with_context(std::string(context));
        normalize_nested_blocks(content, 0);
        stream.write(content);
        content.clear();
        if (!more.value())
            break;
    }
    return stream.finish();
}

}  // namespace

core::Result<void> write_doc_text(doc::DocTextDocument document, const core::OpenOptions& options,
                                  std::string_view context, ByteSink& sink, std::size_t stretch) {
    if (!document.body)
        return write_doc_text(std::move(document.document), options, context, sink, stretch);
    // Within the bound the conversion cannot fail; past it the body is read
    // and the document converted as a whole one is.
    if (doc::doc_node_id_bound(document.document) + doc::body_node_id_bound(*document.body) >
        core::limits::max_node_ids) {
        ZARN_TRY_ASSIGN(doc::DocDocument whole, doc::doc_read_body(std::move(document)));
        return write_doc_text(std::move(whole), options, context, sink, stretch);
    }
    TextBlockStream stream(sink);
    if (!selection_includes_any(options, 1))
        return stream.finish();
    doc::DocStretchConverter converter(std::move(document), doc::DocConversion{.text_styling = false});
    return write_steps(converter, context, stream, stretch);
}

core::Result<void> write_doc_text(doc::DocDocument document, const core::OpenOptions& options,
                                  std::string_view context, ByteSink& sink, std::size_t stretch) {
    TextBlockStream stream(sink);
    // A selection without the one page converts to metadata alone.
    if (!selection_includes_any(options, 1))
        return stream.finish();
    // Text carries no sizes or font names.
    const doc::DocConversion conversion{.text_styling = false};
    if (doc::doc_node_id_bound(document) > core::limits::max_node_ids) {
        auto whole = doc::doc_to_document(std::move(document), conversion);
        if (!whole.ok())
            return std::move(whole).error().with_context(std::string(context));
        normalize_nested_blocks(whole.value().content, 0);
        stream.write(whole.value().content);
        return stream.finish();
    }
    doc::DocStretchConverter converter(std::move(document), conversion);
    return write_steps(converter, context, stream, stretch);
}

}  // namespace zarn::app
