// What the by-hand PDF tools share: reading FILE [PASSWORD] from the command
// line and opening the document, with their common exit statuses (1 when
// the file does not open, 2 for bad usage) and messages on standard error.
#pragma once

#include "core/src/format.h"
#include "core/src/input_file.h"
#include "pdf/src/document/open_document.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace zarn::pdf::tools {

// "warning[ page N]: message" on standard error, pages counted from 1.
inline void print_tool_warning(const PdfWarning& record) {
    std::string page = record.page_index ? core::format(" page {}", *record.page_index + 1) : std::string();
    std::fprintf(stderr, "warning%s: %s\n", page.c_str(), record.message.c_str());
}

struct ToolDocument {
    std::optional<PdfDocument> document;
    int exit_status = 0;  // the status to end with when there is no document
};

inline ToolDocument open_tool_document(int argc, char** argv, const char* name,
                                       std::shared_ptr<PdfDiagnosticsSink> sink) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FILE [PASSWORD]\n", name);
        return {std::nullopt, 2};
    }
    auto bytes = core::read_input_file(argv[1], std::uint64_t(1) << 32, "input");
    if (!bytes.ok()) {
        std::fprintf(stderr, "%s\n", bytes.error().message().c_str());
        return {std::nullopt, 1};
    }
    PdfOpenOptions options;
    options.diagnostics = std::move(sink);
    if (argc == 3)
        options.password = argv[2];
    auto document = open_pdf_document(std::move(bytes).value(), options);
    if (!document.ok()) {
        std::fprintf(stderr, "%s\n", document.error().text().c_str());
        return {std::nullopt, 1};
    }
    return {std::move(document).value(), 0};
}

}  // namespace zarn::pdf::tools
