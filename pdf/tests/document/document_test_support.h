// Opening MiniPdf files as documents for the document layer's tests, with
// every warning recorded.
#pragma once

#include "pdf/src/document/open_document.h"
#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/recording_sink.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf::testing {

struct TestDocument {
    core::Result<PdfDocument, PdfError> document;
    std::shared_ptr<RecordingSink> sink;
};

inline TestDocument open_test_document(std::string_view bytes, std::optional<std::string> password = std::nullopt) {
    auto sink = std::make_shared<RecordingSink>();
    PdfOpenOptions options;
    options.diagnostics = sink;
    options.password = std::move(password);
    auto document = open_pdf_document(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), std::move(options));
    return {std::move(document), std::move(sink)};
}

// A file whose object 1 is a catalog with /Pages 2 0 R, followed by
// `objects` as objects 2, 3, ... and a classic cross-reference table.
inline std::string file_with_objects(const std::vector<std::string>& objects, std::string_view trailer_extra = "") {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
    for (const std::string& body : objects)
        pdf.object(body);
    pdf.xref_table(trailer_extra);
    return pdf.bytes();
}

// Messages and kinds of the records, for table comparisons.
struct KindAndMessage {
    PdfWarningKind kind;
    std::string message;
    bool operator==(const KindAndMessage&) const = default;
};

inline std::vector<KindAndMessage> kinds_and_messages(const std::vector<PdfWarning>& records) {
    std::vector<KindAndMessage> out;
    for (const auto& record : records)
        out.push_back({record.kind, record.message});
    return out;
}

inline void PrintTo(const KindAndMessage& value, std::ostream* out) {
    *out << "kind " << int(value.kind) << " '" << value.message << "'";
}

}  // namespace zarn::pdf::testing
