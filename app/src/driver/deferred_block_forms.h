// The writers whose output can wait for a document's heading levels: plain
// text, Markdown, JSON and JSON Lines, each giving the bytes its
// whole-document writer gives for the same blocks.
#pragma once

#include "app/src/driver/deferred_heading_text.h"
#include "app/src/output/json_writer.h"
#include "app/src/output/markdown_writer.h"
#include "app/src/output/sink.h"
#include "core/src/document/document.h"
#include "core/src/document/presentation.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zarn::app {

// write_document_text's bytes.
class TextBlockForm final : public DeferredBlockForm {
public:
    TextBlockForm();

    DeferredLayout layout() const override;
    std::string& output() override { return m_text; }
    void block(const core::Block& block) override;
    void lead(core::NodeId) override {}
    void paragraph(std::span<const core::Inline> inlines) override;
    void heading(std::span<const core::Inline> inlines) override;

private:
    std::string m_text;
    StringSink m_sink;  // into m_text
    OutputWriter m_out;
};

// write_markdown's bytes with citations on. Blocks name their images by
// their places in `document`'s list, whose bytes are not read; citations
// read `presentation` (none when it is null), which may be a layer gathered
// beside the document while it is made. Both must outlive the form. A
// document with notes listed at the end is not written so.
class MarkdownBlockForm final : public DeferredBlockForm {
public:
    MarkdownBlockForm(const core::Document& document, const core::Presentation* presentation);

    DeferredLayout layout() const override;
    std::string& output() override { return m_writer.output; }
    void block(const core::Block& block) override;
    void lead(core::NodeId paragraph) override;
    void paragraph(std::span<const core::Inline> inlines) override;
    void heading(std::span<const core::Inline> inlines) override;

private:
    MarkdownWriter m_writer;
};

// What a JSON form keeps before a paragraph, whose object the writer of the
// whole output makes once its level is known: the paragraph's id and, when
// the presentation layer assigns it one, its page.
struct JsonParagraphLead {
    core::NodeId id = 0;
    std::optional<std::uint64_t> page;
};

std::string encode_json_paragraph_lead(const JsonParagraphLead& lead);
// A lead of another length than encode gives reads as id 0 without a page.
JsonParagraphLead decode_json_paragraph_lead(std::string_view bytes);

// The members of write_document_json's "content" array: a block that is no
// paragraph as the value the writer of the document places with raw(), a
// paragraph's inlines as the array its object places under "content".
class JsonBlockForm final : public DeferredBlockForm {
public:
    explicit JsonBlockForm(JsonStyle style);

    DeferredLayout layout() const override;
    std::string& output() override { return m_text; }
    void block(const core::Block& block) override;
    void lead(core::NodeId paragraph) override;
    void paragraph(std::span<const core::Inline> inlines) override;
    void heading(std::span<const core::Inline> inlines) override { paragraph(inlines); }

private:
    JsonStyle m_style;
    std::string m_text;
    StringSink m_sink;  // into m_text
    OutputWriter m_out;
};

// write_jsonl's block records: a block that is no paragraph as its whole
// record with its line feed, a paragraph's inlines as the array of its
// record's "content". A block's page is read from `presentation` (none when
// it is null), which must outlive the form.
class JsonLinesBlockForm final : public DeferredBlockForm {
public:
    explicit JsonLinesBlockForm(const core::Presentation* presentation);

    DeferredLayout layout() const override;
    std::string& output() override { return m_text; }
    void block(const core::Block& block) override;
    void lead(core::NodeId paragraph) override;
    void paragraph(std::span<const core::Inline> inlines) override;
    void heading(std::span<const core::Inline> inlines) override { paragraph(inlines); }

private:
    std::optional<std::uint64_t> page_of(core::NodeId id) const;

    const core::Presentation* m_presentation;
    std::string m_text;
    StringSink m_sink;  // into m_text
    OutputWriter m_out;
};

}  // namespace zarn::app
