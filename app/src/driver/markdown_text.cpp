#include "app/src/driver/markdown_text.h"

#include "app/src/format/backend.h"
#include "app/src/format/extract.h"
#include "app/src/format/normalize.h"
#include "app/src/output/text_writer.h"
#include "core/src/document/content.h"
#include "markdown/src/convert.h"
#include "markdown/src/load.h"

#include <optional>
#include <vector>

namespace zarn::app {

namespace {

// Converts each stretch, dropping the result, until the conversion fails.
class ConversionCheck final : public markdown::BlockStretchConsumer {
public:
    explicit ConversionCheck(bool converts) : m_converts(converts) {}

    void take(std::vector<markdown::MarkdownBlock>& blocks) override {
        if (!m_converts || m_failure)
            return;
        auto converted = m_converter.convert(blocks, m_scratch);
        m_scratch.clear();
        if (!converted.ok())
            m_failure = std::move(converted).error();
    }

    std::optional<core::Error>& failure() { return m_failure; }

private:
    bool m_converts;
    markdown::StretchConverter m_converter;
    std::vector<core::Block> m_scratch;
    std::optional<core::Error> m_failure;
};

// Converts, normalises and writes each stretch.
class StretchWriter final : public markdown::BlockStretchConsumer {
public:
    explicit StretchWriter(ByteSink& sink) : m_stream(sink) {}

    void take(std::vector<markdown::MarkdownBlock>& blocks) override {
        if (m_failure)
            return;
        auto converted = m_converter.convert(blocks, m_scratch);
        if (!converted.ok()) {
            m_failure = std::move(converted).error();
            return;
        }
        normalize_nested_blocks(m_scratch, 0);
        m_stream.write(m_scratch);
        m_scratch.clear();
    }

    core::Result<void> finish() {
        if (m_failure)
            return std::move(*m_failure);
        return m_stream.finish();
    }

private:
    TextBlockStream m_stream;
    markdown::StretchConverter m_converter;
    std::vector<core::Block> m_scratch;
    std::optional<core::Error> m_failure;
};

}  // namespace

core::Result<void> check_markdown_extraction(std::span<const std::uint8_t> bytes, const core::OpenOptions& options) {
    ConversionCheck check(markdown::selects_content(options));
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
