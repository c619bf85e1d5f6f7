#include "app/src/driver/pipeline.h"

#include "app/src/driver/doc_text.h"
#include "app/src/driver/docx_text.h"
#include "app/src/driver/hook_stage.h"
#include "app/src/driver/image_files.h"
#include "app/src/driver/markdown_text.h"
#include "app/src/driver/pdf_json.h"
#include "app/src/driver/pdf_text.h"
#include "app/src/driver/warning_report.h"
#include "app/src/format/adapters/doc_backend.h"
#include "app/src/format/adapters/pdf_backend.h"
#include "app/src/format/adapters/single_page_backend.h"
#include "app/src/format/detect.h"
#include "app/src/format/extract.h"
#include "app/src/format/input_errors.h"
#include "app/src/format/open.h"
#include "app/src/format/openers.h"
#include "app/src/output/chunk_writer.h"
#include "app/src/output/json_document.h"
#include "app/src/output/jsonl_writer.h"
#include "app/src/output/markdown_writer.h"
#include "app/src/output/text_writer.h"
#include "app/src/output/tsv_writer.h"
#include "core/src/format.h"

#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <unistd.h>

namespace zarn::app {

namespace {

struct OpenedInput {
    core::Document document;
    std::string format_name;
    core::Format format = core::Format::None;  // the format it was opened as
};

core::Result<OpenedInput> open_standard_input_document(const core::OpenOptions& options) {
    auto bytes = read_standard_input(options.max_file_size);
    if (!bytes.ok()) {
        core::Error error = std::move(bytes).error();
        // An input over the size limit keeps its own message; a failed read
        // is reported with the system's text.
        if (const auto* io = dynamic_cast<const core::IoError*>(error.source()))
            return core::Error(core::format("reading it: {}", io->text()));
        return error;
    }
    // Content detection alone names the format: a forced format decides how
    // the bytes are opened, not what the header calls them.
    core::Format detected = detect_format(bytes.value());
    core::Format format = options.format != core::Format::None ? options.format : detected;
    ZARN_TRY_ASSIGN(OpenedDocument opened,
                    open_bytes_document(std::move(bytes).value(), format, copy_run_options(options)));
    ZARN_TRY_ASSIGN(core::Document document, extract_document(std::move(opened)));
    return OpenedInput{std::move(document), std::string(format_name(detected)), format};
}

// Every failure names the input once, in front: the layers below do not.
core::Result<OpenedInput> open_standard_input(const core::OpenOptions& options) {
    auto opened = open_standard_input_document(options);
    if (!opened.ok())
        return std::move(opened).error().with_context(input_display_name("-"));
    return opened;
}

// A path opened, its format settled (forced, or detected from its start).
struct FoundFile {
    PathInput input;
    core::Format format = core::Format::None;
    std::string name;  // the format named in records: the forced one, else the one found
};

// The path is opened once: detection reads its start (a FIFO or device was
// read whole on opening) and the reader the rest, onto the same bytes.
core::Result<FoundFile> find_file(const core::OpenOptions& options, core::Format forced_format,
                                  const std::string& path) {
    auto input = open_path_input(path, options.max_file_size);
    if (!input.ok())
        return std::move(input).error().with_context(path);
    core::Format format = options.format;
    if (format == core::Format::None) {
        auto detected = detect_path_format(input.value());
        if (!detected.ok())
            return std::move(detected).error().with_context(path);
        format = detected.value();
    }
    std::string name(format_name(forced_format != core::Format::None ? forced_format : format));
    return FoundFile{std::move(input).value(), format, std::move(name)};
}

core::Result<OpenedInput> open_file(const core::OpenOptions& options, FoundFile file, const std::string& path) {
    auto opened = open_path_document(std::move(file.input), file.format, copy_run_options(options));
    if (!opened.ok())
        return suggest_forced_format(std::move(opened).error()).with_context(path);
    auto document = extract_document(std::move(opened).value());
    if (!document.ok())
        return std::move(document).error().with_context(path);
    return OpenedInput{std::move(document).value(), std::move(file.name), file.format};
}

// Markdown as text needs no Document: it is written a stretch of blocks at a
// time, so a large file costs little more than its bytes. What extract_one
// does for such a file, in the same order: the reader's warnings and the
// failures of opening and extraction, then the page-limit warning, then the
// output.
core::Result<void> write_markdown_file(const core::OpenOptions& run_options,
                                       const std::shared_ptr<core::DiagnosticsCollector>& collector, FoundFile file,
                                       const std::string& path, ByteSink& sink) {
    core::OpenOptions options = copy_run_options(run_options);
    auto read = read_path_for_view(file.input, file.format, options);
    if (!read.ok())
        return suggest_forced_format(std::move(read).error()).with_context(path);
    auto checked = check_markdown_extraction(file.input.bytes(), options);
    if (!checked.ok())
        return std::move(checked).error().with_context(path);
    if (std::optional<core::Warning> cut =
            page_limit_warning(path, file.format, 1, options.max_pages, options.pages))
        collector->warning(std::move(*cut));
    return write_markdown_stretches(file.input.bytes(), options, sink);
}

// The file opened, its failures named after it, and the page selection
// checked against it: the first steps of the DOC and PDF text writers.
core::Result<OpenedDocument> open_with_selected_pages(const core::OpenOptions& run_options, FoundFile file,
                                                      const std::string& path) {
    auto opened = open_path_document(std::move(file.input), file.format, copy_run_options(run_options));
    if (!opened.ok())
        return suggest_forced_format(std::move(opened).error()).with_context(path);
    if (auto checked = check_has_selected_pages(*opened.value().backend, opened.value().options); !checked.ok())
        return std::move(checked).error().with_context(path);
    return opened;
}

// DOC as text needs no whole Document either: the body is read and
// converted and written a stretch of paragraphs at a time, from the input's
// bytes, which are kept until then, or from the file as the walk reaches
// its parts. What extract_one does for such a file,
// in the same order: the reader's warnings and the failures of opening and
// of the page selection, then the page-limit warning, then the output.
core::Result<void> write_doc_file(const core::OpenOptions& run_options,
                                  const std::shared_ptr<core::DiagnosticsCollector>& collector, FoundFile file,
                                  const std::string& path, ByteSink& sink) {
    const core::Format format = file.format;
    core::OpenOptions options = copy_run_options(run_options);
    const bool empty = path_input_is_empty(file.input);
    // A regular file is read where the reader needs it, never held whole;
    // any other input is read whole.
    auto read = read_path_for_source(file.input, format, options);
    if (!read.ok())
        return suggest_forced_format(std::move(read).error()).with_context(path);
    auto opened = read.value() ? doc::doc_open_text(*read.value(), options_sink(options))
                               : doc::doc_open_text(file.input.bytes(), options_sink(options));
    if (!opened.ok())
        return suggest_forced_format(path_reader_failure(format, std::move(opened).error(), empty))
            .with_context(path);
    // A one-page document.
    if (auto checked = check_has_selected_pages(format, 1, options); !checked.ok())
        return std::move(checked).error().with_context(path);
    if (std::optional<core::Warning> cut =
            page_limit_warning(path, format, doc::doc_metadata(opened.value().document).page_count,
                               options.max_pages, options.pages))
        collector->warning(std::move(*cut));
    return write_doc_text(std::move(opened).value(), options, path, sink);
}

// DOCX as text likewise: the body is read and converted a stretch at a time.
// What extract_one does for such a file, in the same order: the reader's
// warnings and the failures of opening, the body's included, and of the
// page selection, then the page-limit warning, then the output.
core::Result<void> write_docx_file(const core::OpenOptions& run_options,
                                   const std::shared_ptr<core::DiagnosticsCollector>& collector, FoundFile file,
                                   const std::string& path, ByteSink& sink) {
    const core::Format format = file.format;
    core::OpenOptions options = copy_run_options(run_options);
    auto read = read_path_for_view(file.input, format, options);
    if (!read.ok())
        return suggest_forced_format(std::move(read).error()).with_context(path);
    const bool empty = path_input_is_empty(file.input);
    auto opened = open_docx_text(std::move(file.input).take_bytes(), options);
    if (!opened.ok())
        return suggest_forced_format(path_reader_failure(format, std::move(opened).error(), empty)).with_context(path);
    if (auto checked = check_has_selected_pages(format, 1, options); !checked.ok())
        return std::move(checked).error().with_context(path);
    if (std::optional<core::Warning> cut = page_limit_warning(path, format, 1, options.max_pages, options.pages))
        collector->warning(std::move(*cut));
    return write_docx_text(std::move(opened).value(), options, path, sink);
}

// A PDF as text, Markdown, JSON or JSON Lines needs no whole Document: each
// page is written into bytes as it is converted (`convert` takes the opened
// PDF and the options), and the bytes are written out after the last page
// (`write` takes what `convert` gave). What extract_one does for such a file,
// in the same order: the failures of opening and of the page selection, the
// conversion with its warnings, then the page-limit warning, then the output.
template <class Convert, class Write>
core::Result<void> write_pdf_pages(const core::OpenOptions& run_options,
                                   const std::shared_ptr<core::DiagnosticsCollector>& collector, FoundFile file,
                                   const std::string& path, Convert convert, Write write) {
    const core::Format format = file.format;
    ZARN_TRY_ASSIGN(OpenedDocument document, open_with_selected_pages(run_options, std::move(file), path));
    auto* backend = dynamic_cast<PdfBackend*>(document.backend.get());
    if (!backend)
        return core::Error("PDF reader expected").with_context(path);
    const std::uint64_t page_count = backend->metadata().page_count;
    auto converted = convert(std::move(*backend).take_document(), document.options);
    if (!converted.ok())
        return std::move(converted).error().with_context(path);
    if (std::optional<core::Warning> cut =
            page_limit_warning(path, format, page_count, document.options.max_pages, document.options.pages))
        collector->warning(std::move(*cut));
    return write(converted.value());
}

core::Result<void> write_pdf_file(const core::OpenOptions& run_options,
                                  const std::shared_ptr<core::DiagnosticsCollector>& collector, FoundFile file,
                                  const std::string& path, ByteSink& sink) {
    return write_pdf_pages(
        run_options, collector, std::move(file), path,
        [](pdf::PdfDocument pdf, const core::OpenOptions& options) { return convert_pdf_text(std::move(pdf), options); },
        [&](PdfPageText& text) { return text.write(sink); });
}

core::Result<void> write_pdf_as_markdown(const core::OpenOptions& run_options,
                                         const std::shared_ptr<core::DiagnosticsCollector>& collector, FoundFile file,
                                         const std::string& path, ByteSink& sink) {
    return write_pdf_pages(
        run_options, collector, std::move(file), path,
        [](pdf::PdfDocument pdf, const core::OpenOptions& options) {
            return convert_pdf_markdown(std::move(pdf), options);
        },
        [&](PdfPageText& text) { return text.write(sink); });
}

// The JSON's layout and parts as the command line asks for them.
JsonDocumentOptions json_document_options(const cli::ExtractArgs& args, const std::string& path) {
    JsonDocumentOptions options;
    options.style = json_is_pretty(args, ::isatty(STDOUT_FILENO) == 1) ? JsonStyle::Pretty : JsonStyle::Compact;
    options.include_presentation = !args.no_presentation;
    options.include_raw_spans = args.raw_spans;
    options.source = path;
    return options;
}

// A PDF as JSON or JSON Lines without hooks, written as write_output writes
// its whole Document.
bool writes_pdf_json(const cli::ExtractArgs& args, cli::OutputMode mode, core::Format format) {
    return format == core::Format::Pdf && (mode == cli::OutputMode::Json || mode == cli::OutputMode::Jsonl) &&
           !hooks_requested(args);
}

core::Result<void> write_pdf_json_file(const cli::ExtractArgs& args, const core::OpenOptions& run_options,
                                       const std::shared_ptr<core::DiagnosticsCollector>& collector,
                                       cli::OutputMode mode, FoundFile file, const std::string& path,
                                       ByteSink& sink) {
    if (mode == cli::OutputMode::Json) {
        const JsonDocumentOptions json_options = json_document_options(args, path);
        return write_pdf_pages(
            run_options, collector, std::move(file), path,
            [&](pdf::PdfDocument pdf, const core::OpenOptions& options) {
                return convert_pdf_json(std::move(pdf), options, json_options);
            },
            [&](PdfPageJson& json) { return json.write(sink); });
    }
    const std::string format_name = file.name;
    return write_pdf_pages(
        run_options, collector, std::move(file), path,
        [](pdf::PdfDocument pdf, const core::OpenOptions& options) { return convert_pdf_jsonl(std::move(pdf), options); },
        // The warnings counted are those of the conversion and the page limit.
        [&](PdfPageJsonLines& lines) {
            return lines.write(sink, format_name, collector->warnings_snapshot().size(), path);
        });
}

// How a file is written whose text goes out as it is read, with no whole
// Document (the writers above); null for every other file. Only plain text,
// and a PDF's Markdown, without hooks are written so.
using StreamedTextWriter = core::Result<void> (*)(const core::OpenOptions&,
                                                  const std::shared_ptr<core::DiagnosticsCollector>&, FoundFile,
                                                  const std::string&, ByteSink&);

StreamedTextWriter streamed_text_writer(const cli::ExtractArgs& args, cli::OutputMode mode, core::Format format) {
    if (hooks_requested(args))
        return nullptr;
    // Pictures written beside the Markdown are the whole Document's images.
    if (mode == cli::OutputMode::Markdown)
        return format == core::Format::Pdf && !args.image_dir ? write_pdf_as_markdown : nullptr;
    if (mode != cli::OutputMode::Text)
        return nullptr;
    switch (format) {
    case core::Format::Markdown:
        return write_markdown_file;
    case core::Format::Doc:
        return write_doc_file;
    case core::Format::Docx:
        return write_docx_file;
    case core::Format::Pdf:
        return write_pdf_file;
    default:
        return nullptr;
    }
}

const core::DenseOverlay<std::uint64_t>* page_assignments_of(const core::Document& document) {
    return document.presentation ? &document.presentation->page_assignments : nullptr;
}

core::Result<void> write_output(const cli::ExtractArgs& args, const core::DiagnosticsCollector& collector,
                                cli::OutputMode mode, const OpenedInput& input, const std::string& path,
                                ByteSink& sink) {
    const core::Document& document = input.document;
    switch (mode) {
    case cli::OutputMode::Text: return write_document_text(document, sink);
    case cli::OutputMode::Json: return write_document_json(document, sink, json_document_options(args, path));
    case cli::OutputMode::Jsonl:
        return write_jsonl(document, input.format_name, sink, page_assignments_of(document),
                           collector.warnings_snapshot().size(), path);
    case cli::OutputMode::Tsv: return write_tables_tsv(document, sink, page_assignments_of(document));
    case cli::OutputMode::Markdown:
        // The pictures the links name are written before the text that links them.
        if (args.image_dir)
            ZARN_TRY(write_referenced_images(document, *args.image_dir));
        return write_markdown(document, Citations::On, sink);
    case cli::OutputMode::Chunks:
        if (!args.chunk_by)
            return core::Error("--out chunks requires --chunk-by <page|heading|section|size>");
        if (args.image_dir)
            ZARN_TRY(write_referenced_images(document, *args.image_dir));
        return write_chunks(document, *args.chunk_by, args.chunk_size, sink, path);
    }
    return {};
}

}  // namespace

core::OpenOptions copy_run_options(const core::OpenOptions& options) { return options; }

std::string_view format_name(core::Format format) {
    return format == core::Format::None ? std::string_view("unknown") : format_display_name(format);
}

bool json_is_pretty(const cli::ExtractArgs& args, bool stdout_is_terminal) {
    return args.pretty || (!args.output && stdout_is_terminal);
}

namespace {

// A run of one document ends the process right after its output, so that
// document's memory can go back with the process instead of being freed
// node by node, which for a large document is a quarter of the whole run.
// Only the latest such document is held: a process that runs many (a test
// program) never gathers more than one.
void keep_until_exit(core::Document document) {
    static std::mutex lock;
    static auto* kept = new std::unique_ptr<core::Document>();
    auto moved = std::make_unique<core::Document>(std::move(document));
    std::lock_guard<std::mutex> guard(lock);
    *kept = std::move(moved);
}

}  // namespace

core::Result<DocumentOutput> extract_one(const cli::ExtractArgs& args, const core::OpenOptions& options,
                                         const std::shared_ptr<core::DiagnosticsCollector>& collector,
                                         core::Format forced_format, cli::OutputMode mode, const std::string& path,
                                         ByteSink* stream) {
    DocumentOutput output;
    StringSink buffer(output.bytes);
    ByteSink& sink = stream ? *stream : buffer;
    std::optional<OpenedInput> opened;
    if (path == "-") {
        ZARN_TRY_ASSIGN(OpenedInput standard_input, open_standard_input(options));
        opened.emplace(std::move(standard_input));
    } else {
        ZARN_TRY_ASSIGN(FoundFile file, find_file(options, forced_format, path));
        if (StreamedTextWriter write = streamed_text_writer(args, mode, file.format)) {
            ZARN_TRY(write(options, collector, std::move(file), path, sink));
            return output;
        }
        if (writes_pdf_json(args, mode, file.format)) {
            ZARN_TRY(write_pdf_json_file(args, options, collector, mode, std::move(file), path, sink));
            return output;
        }
        ZARN_TRY_ASSIGN(OpenedInput file_input, open_file(options, std::move(file), path));
        opened.emplace(std::move(file_input));
    }
    OpenedInput& input = *opened;
    if (std::optional<core::Warning> cut =
            page_limit_warning(path, input.format, input.document.metadata.page_count, options.max_pages, options.pages))
        collector->warning(std::move(*cut));
    if (hooks_requested(args))
        ZARN_TRY(run_document_hooks(args, input.document));
    ZARN_TRY(write_output(args, *collector, mode, input, path, sink));
    if (args.files.size() == 1)
        keep_until_exit(std::move(input.document));
    return output;
}

core::Result<DocumentOutput> extract_within_memory(DocumentExtractor extract, const cli::ExtractArgs& args,
                                                   const core::OpenOptions& options,
                                                   const std::shared_ptr<core::DiagnosticsCollector>& collector,
                                                   core::Format forced_format, cli::OutputMode mode,
                                                   const std::string& path, ByteSink* stream) {
    // Everything the document allocated is released as the exception
    // unwinds, so the next document starts with that memory free again.
    try {
        return extract(args, options, collector, forced_format, mode, path, stream);
    } catch (const std::bad_alloc& failure) {
        return core::Error(core::format("memory allocation failed: {}", failure.what()),
                           core::ErrorKind::ResourceLimit);
    } catch (const std::length_error& failure) {
        return core::Error(core::format("memory allocation failed: {}", failure.what()),
                           core::ErrorKind::ResourceLimit);
    }
}

}  // namespace zarn::app
