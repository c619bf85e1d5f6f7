// zarn_pdf_lines FILE [PASSWORD]: runs every page's content through the
// reading order and prints, per page, the tier messages of the page as
//
//   # page N: MESSAGE
//
// then one line of text per text line, in reading order (the spans' texts
// joined as they are; word spaces are part of them). A vertical column is
// printed as one line too. Warnings go to standard error. Exit status: 0
// when the file opened, 1 when it did not, 2 for bad usage. A tool for
// looking into files by hand; the tests read lines through the library.
#include "core/src/format.h"
#include "pdf/tests/text/page_lines.h"
#include "pdf/tools/tool_document.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zarn;

class PrintingSink final : public pdf::PdfDiagnosticsSink {
public:
    void warning(pdf::PdfWarning record) override { pdf::tools::print_tool_warning(record); }
    // The reading order's reports, printed with the page they belong to;
    // other notes (fonts loaded) are left out.
    void info(pdf::PdfWarning record) override {
        if (record.kind == pdf::PdfWarningKind::TierSelection || record.kind == pdf::PdfWarningKind::ReadingOrder)
            infos.push_back(std::move(record));
    }

    std::vector<pdf::PdfWarning> infos;
};

}  // namespace

int main(int argc, char** argv) {
    auto sink = std::make_shared<PrintingSink>();
    auto opened = pdf::tools::open_tool_document(argc, argv, "zarn_pdf_lines", sink);
    if (!opened.document)
        return opened.exit_status;
    pdf::PdfDocument& document = *opened.document;
    for (std::uint64_t index = 0; index < pdf::pdf_page_count(document); ++index) {
        sink->infos.clear();
        auto lines = pdf::testing::run_page_lines(document, index);
        for (const auto& info : sink->infos)
            std::printf("# page %llu: %s\n", static_cast<unsigned long long>(index + 1), info.message.c_str());
        if (!lines.ok()) {
            std::fprintf(stderr, "page %llu: %s\n", static_cast<unsigned long long>(index + 1),
                         lines.error().text().c_str());
            continue;
        }
        for (const auto& line : lines.value())
            std::printf("%s\n", pdf::testing::line_text(line).c_str());
    }
    return 0;
}
