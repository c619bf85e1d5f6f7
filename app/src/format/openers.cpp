#include "app/src/format/openers.h"

#include "app/src/format/adapters/markdown_backend.h"
#include "app/src/format/adapters/rtf_backend.h"
#include "core/src/format.h"

namespace zarn::app {

namespace {

core::Result<std::unique_ptr<FormatBackend>> not_yet_supported(std::span<const std::uint8_t>, core::Format requested,
                                                               std::shared_ptr<core::DiagnosticsSink>) {
    return core::Error(core::format("format {} not yet supported", core::format_display_name(requested)));
}

}  // namespace

ReaderOpener reader_opener(core::Format format) {
    switch (format) {
    case core::Format::Docx:
    case core::Format::Xlsx:
    case core::Format::Pptx:
    case core::Format::Doc:
    case core::Format::Xls:
    case core::Format::Ppt:
    case core::Format::Odt:
    case core::Format::Ods:
    case core::Format::Odp:
    case core::Format::Pdf:
    case core::Format::None: return not_yet_supported;
    case core::Format::Rtf: return open_rtf;
    case core::Format::Markdown: return open_markdown;
    }
    return not_yet_supported;
}

bool has_reader(core::Format format) { return reader_opener(format) != not_yet_supported; }

std::string_view read_label(core::Format format) {
    switch (format) {
    case core::Format::Odt:
    case core::Format::Ods:
    case core::Format::Odp: return "ODF";
    case core::Format::Pdf:
    case core::Format::Docx:
    case core::Format::Xlsx:
    case core::Format::Pptx:
    case core::Format::Doc:
    case core::Format::Xls:
    case core::Format::Ppt:
    case core::Format::Rtf:
    case core::Format::Markdown:
    case core::Format::None: break;
    }
    return core::format_display_name(format);
}

}  // namespace zarn::app
