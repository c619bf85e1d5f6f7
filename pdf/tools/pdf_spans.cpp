// zarn_pdf_spans FILE [PASSWORD]: runs every page's content and prints one
// line per text span, tab-separated:
//
//   page  x  y  width  font_size  rotation  font_name  text
//
// with numbers to two decimals, page numbers from 1 and y growing upwards as
// in the file. Warnings go to standard error. Exit status: 0 when the file
// opened, 1 when it did not, 2 for bad usage. A tool for looking into files
// by hand; the tests read spans through the library.
#include "core/src/format.h"
#include "pdf/tests/support/page_run.h"
#include "pdf/tools/tool_document.h"

#include <cstdio>
#include <string>
#include <utility>

namespace {

using namespace zarn;

class StderrSink final : public pdf::PdfDiagnosticsSink {
public:
    void warning(pdf::PdfWarning record) override { print("warning", record); }
    void info(pdf::PdfWarning) override {}

private:
    static void print(const char* level, const pdf::PdfWarning& record) {
        std::string page = record.page_index ? core::format(" page {}", *record.page_index + 1) : std::string();
        std::fprintf(stderr, "%s%s: %s\n", level, page.c_str(), record.message.c_str());
    }
};

}  // namespace

int main(int argc, char** argv) {
    auto opened = pdf::tools::open_tool_document(argc, argv, "zarn_pdf_spans", std::make_shared<StderrSink>());
    if (!opened.document)
        return opened.exit_status;
    pdf::PdfDocument& document = *opened.document;
    for (std::uint64_t index = 0; index < pdf::pdf_page_count(document); ++index) {
        auto spans = pdf::testing::run_page_spans(document, index);
        if (!spans.ok()) {
            std::fprintf(stderr, "page %llu: %s\n", static_cast<unsigned long long>(index + 1),
                         spans.error().text().c_str());
            continue;
        }
        for (const pdf::PdfTextSpan& span : spans.value())
            std::printf("%llu\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%s\t%s\n", static_cast<unsigned long long>(index + 1),
                        span.x, span.y, span.width, span.font_size, span.rotation, span.font_name->c_str(),
                        span.text.c_str());
    }
    return 0;
}
