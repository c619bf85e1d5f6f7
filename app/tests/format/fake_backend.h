// A FormatBackend over no real reader, for tests of opening and extraction:
// its conversion sends a chosen number of warnings to its sink and builds a
// one-paragraph document, or fails.
#pragma once

#include "app/src/format/backend.h"
#include "core/src/document/builders.h"

#include <memory>
#include <string>

namespace zarn::app::testing {

class FakeBackend final : public FormatBackend {
public:
    // The sink may be null only when no warnings are asked for, as the conversion dereferences it
    // once per warning.
    FakeBackend(std::shared_ptr<core::DiagnosticsSink> sink, std::size_t warnings, std::string text = "text")
        : m_sink(std::move(sink)), m_warnings(warnings), m_text(std::move(text)) {}

    // Both flags are public and read at call time, so a test sets them after construction and
    // before the backend is consumed.
    bool encrypted = false;
    bool fail = false;

    std::uint64_t page_count() const override { return 1; }
    bool is_encrypted() const override { return encrypted; }
    // The index check comes first, so a bad index returns its error and not the text.
    core::Result<std::string> page_text(std::uint64_t index) override {
        ZARN_TRY(check_single_page(index, core::Format::Markdown));
        return m_text;
    }
    core::Result<std::vector<core::TextLine>> page_lines(std::uint64_t) override { return std::vector<core::TextLine>{}; }
    core::Result<std::vector<core::TextSpan>> page_spans(std::uint64_t) override { return std::vector<core::TextSpan>{}; }
    core::Result<std::vector<core::PageTable>> page_tables(std::uint64_t) override {
        return std::vector<core::PageTable>{};
    }
    core::Result<std::vector<core::PageImage>> page_images(std::uint64_t) override {
        return std::vector<core::PageImage>{};
    }
    core::DocumentMetadata metadata() const override { return core::metadata_with_page_count(1); }
    core::Format format() const override { return core::Format::Markdown; }
    // Callable on an rvalue only, as the conversion uses the backend up. The options are ignored.
    core::Result<core::Document> into_document(const core::OpenOptions&) && override {
        // Messages count from 0, so the last of 1500 is "warning 1499"; the tests tell by that
        // number which warnings were kept.
        for (std::size_t i = 0; i < m_warnings; ++i)
            m_sink->warning(core::new_warning("FakeWarning", "warning " + std::to_string(i)));
        // Checked after the loop, so a failing conversion has already sent its warnings.
        if (fail)
            return core::Error("conversion failed");
        core::Document document = core::new_document();
        // The paragraph is built against the document it is then added to, so the document must
        // exist first.
        document.content.push_back(core::paragraph_from_text(document, m_text).value());
        return document;
    }
    void clear_caches() override {}

private:
    std::shared_ptr<core::DiagnosticsSink> m_sink;
    std::size_t m_warnings;
    std::string m_text;
};

}  // namespace zarn::app::testing
