#include "app/src/driver/markdown_text.h"

#include "app/src/format/backend.h"
#include "app/src/format/extract.h"
#include "app/src/format/normalize.h"
#include "app/src/output/text_writer.h"
#include "core/src/document/content.h"
#include "markdown/src/convert.h"
#include "markdown/src/load.h"

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::app {

namespace {

// Converts what the parse hands on, the blocks and the parts of open quotes
// and paragraphs alike, keeping the first failure; the converted blocks go
// to write() and the converted paragraph parts to write_part().
class StretchConversion : public markdown::BlockStretchConsumer {
public:
    // One that does not convert takes everything and drops it.
    explicit StretchConversion(bool converts = true) : m_converts(converts) {}

    void take(std::vector<markdown::MarkdownBlock>& blocks) override {
        if (stopped())
            return;
        if (record(m_converter.convert(blocks, m_blocks)))
            write(m_blocks);
        m_blocks.clear();
    }
    void open_quote() override {
        if (!stopped() && record(m_converter.take_block_id()))
            write_quote_opened();
    }
    void close_quote() override {
        if (!stopped())
            write_quote_closed();
    }
    void paragraph_part(std::vector<markdown::MarkdownInline>& inlines) override {
        if (stopped())
            return;
        if (record(m_converter.convert_inlines(inlines, m_inlines)) && !m_inlines.empty()) {
            m_paragraph_kept = true;
            write_part(m_inlines);
        }
        m_inlines.clear();
    }
    void close_paragraph() override {
        // A paragraph left with no inline is left out, as a whole one is.
        const bool kept = std::exchange(m_paragraph_kept, false);
        if (!stopped() && kept && record(m_converter.take_block_id()))
            write_paragraph_closed();
    }

    std::optional<core::Error>& failure() { return m_failure; }

protected:
    virtual void write(std::vector<core::Block>&) {}
    virtual void write_quote_opened() {}
    virtual void write_quote_closed() {}
    virtual void write_part(std::vector<core::Inline>&) {}
    virtual void write_paragraph_closed() {}

private:
    bool stopped() const { return !m_converts || m_failure; }
    bool record(core::Result<void> converted) {
        if (!converted.ok())
            m_failure = std::move(converted).error();
        return !m_failure;
    }

    bool m_converts;
    markdown::StretchConverter m_converter;
    std::vector<core::Block> m_blocks;
    std::vector<core::Inline> m_inlines;
    bool m_paragraph_kept = false;
    std::optional<core::Error> m_failure;
};

// Normalises and writes what the conversion gives, with the bytes
// write_document_text gives for the whole Document: the top-level blocks
// parted by an empty line except between two paragraphs, a quote's blocks
// by an empty line, and a paragraph's inlines followed by a line end.
class StretchWriter final : public StretchConversion {
public:
    explicit StretchWriter(ByteSink& sink) : m_out(sink) { m_part.push_back(core::Block{core::ParagraphBlock{}}); }

    core::Result<void> finish() {
        if (failure())
            return std::move(*failure());
        return m_out.finish();
    }

private:
    // One open level: the document, or a quote handed on open.
    struct Level {
        bool started = false;
        bool previous_paragraph = false;
    };

    // Parts a block of the innermost open level from the one before it.
    void separate(bool paragraph) {
        Level& level = m_levels.back();
        if (level.started && (m_levels.size() > 1 || !(level.previous_paragraph && paragraph)))
            m_out.put('\n');
        level.started = true;
        level.previous_paragraph = paragraph;
    }

    void write(std::vector<core::Block>& blocks) override {
        normalize_nested_blocks(blocks, 0);
        for (const core::Block& block : blocks) {
            if (m_out.failed())
                return;
            separate(std::holds_alternative<core::ParagraphBlock>(block.value));
            write_text(block, m_out);
        }
    }
    void write_quote_opened() override {
        separate(false);
        m_levels.emplace_back();
    }
    void write_quote_closed() override {
        if (m_levels.size() > 1)
            m_levels.pop_back();
    }
    void write_part(std::vector<core::Inline>& inlines) override {
        if (!m_paragraph_open)
            separate(true);
        m_paragraph_open = true;
        // Normalised as the paragraph's inlines would be: each text on its
        // own. The inlines are lent to a paragraph kept for the purpose.
        std::vector<core::Inline>& content = std::get_if<core::ParagraphBlock>(&m_part[0].value)->content;
        content.swap(inlines);
        normalize_nested_blocks(m_part, 0);
        write_inlines_text(content, m_out);
        content.swap(inlines);
    }
    void write_paragraph_closed() override {
        m_out.put('\n');
        m_paragraph_open = false;
    }

    OutputWriter m_out;
    std::vector<Level> m_levels = std::vector<Level>(1);
    std::vector<core::Block> m_part;
    bool m_paragraph_open = false;
};

}  // namespace

core::Result<void> check_markdown_extraction(std::span<const std::uint8_t> bytes, const core::OpenOptions& options) {
    // Converting each stretch and dropping it finds a conversion failure.
    StretchConversion check(markdown::selects_content(options));
    std::vector<markdown::MarkdownWarning> warnings = markdown::stream_markdown(bytes, check);
    if (std::shared_ptr<core::DiagnosticsSink> sink = options_sink(options)) {
        for (const markdown::MarkdownWarning& warning : warnings)
            sink->warning(markdown::to_core_warning(warning));
    }
    ZARN_TRY(check_has_selected_pages(core::Format::Markdown, 1, options));
    if (check.failure())
        return std::move(*check.failure());
    return {};
}

core::Result<void> write_markdown_stretches(std::span<const std::uint8_t> bytes, const core::OpenOptions& options,
                                            ByteSink& sink) {
    StretchWriter writer(sink);
    if (markdown::selects_content(options))
        (void)markdown::stream_markdown(bytes, writer);
    return writer.finish();
}

}  // namespace zarn::app
