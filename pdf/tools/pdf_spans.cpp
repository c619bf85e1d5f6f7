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
#include "core/src/input_file.h"
#include "pdf/src/document/open_document.h"
#include "pdf/tests/support/page_run.h"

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
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: zarn_pdf_spans FILE [PASSWORD]\n");
        return 2;
    }
    auto bytes = core::read_input_file(argv[1], std::uint64_t(1) << 32, "input");
    if (!bytes.ok()) {
        std::fprintf(stderr, "%s\n", bytes.error().message().c_str());
        return 1;
    }
    pdf::PdfOpenOptions options;
    options.diagnostics = std::make_shared<StderrSink>();
    if (argc == 3)
        options.password = argv[2];
    auto document = pdf::open_pdf_document(std::move(bytes).value(), options);
    if (!document.ok()) {
        std::fprintf(stderr, "%s\n", document.error().text().c_str());
        return 1;
    }
    for (std::uint64_t index = 0; index < pdf::pdf_page_count(document.value()); ++index) {
        auto spans = pdf::testing::run_page_spans(document.value(), index);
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
