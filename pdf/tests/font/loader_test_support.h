// Font dictionaries in MiniPdf files for the font loader's tests: objects
// are numbered from 1 in the order given, and the resolver's sink records
// every message.
#pragma once

#include "pdf/src/font/loader/font_loader.h"
#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/resolve/resolver_test_support.h"

#include <string>
#include <vector>

namespace zarn::pdf::testing {

struct Part {
    std::string body;         // the object, or the stream's data
    bool is_stream = false;
    std::string stream_extra;  // entries of the stream dictionary besides /Length
};

inline Part object(std::string body) { return {std::move(body), false, {}}; }
inline Part stream(std::string data, std::string extra = "") { return {std::move(data), true, std::move(extra)}; }

inline TestResolver resolver_with(const std::vector<Part>& parts) {
    MiniPdf pdf;
    for (const Part& part : parts) {
        if (part.is_stream)
            pdf.stream(part.body, part.stream_extra);
        else
            pdf.object(part.body);
    }
    pdf.xref_table();
    return open_resolver(pdf.bytes());
}

// The messages the loader sent, with their kinds and levels.
struct LoaderMessage {
    PdfWarningKind kind;
    core::WarningLevel level;
    std::string message;
    bool operator==(const LoaderMessage&) const = default;
};

inline LoaderMessage info(std::string message) {
    return {PdfWarningKind::FontLoaded, core::WarningLevel::Info, std::move(message)};
}
inline LoaderMessage warning(PdfWarningKind kind, std::string message) {
    return {kind, core::WarningLevel::Warning, std::move(message)};
}

inline std::vector<LoaderMessage> loader_messages(const RecordingSink& sink) {
    std::vector<LoaderMessage> out;
    for (const auto& record : sink.records)
        out.push_back({record.kind, record.level, record.message});
    return out;
}

inline void PrintTo(const LoaderMessage& value, std::ostream* out) {
    *out << "kind " << int(value.kind) << " level " << int(value.level) << " '" << value.message << "'";
}

}  // namespace zarn::pdf::testing
