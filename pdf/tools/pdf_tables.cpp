// zarn_pdf_tables FILE [PASSWORD]: finds every page's tables and prints each
// as
//
//   # page N table K KIND
//
// (pages and tables counted from 1, KIND ruled, hline or text) followed by
// its rows, one line per row with the cells' texts separated by tabs. A tab,
// line feed, carriage return or backslash inside a cell is written as \t,
// \n, \r or \\, so every row stays on one line. Warnings go to standard
// error. Exit status: 0 when the file opened, 1 when it did not, 2 for bad
// usage. A tool for comparing detected tables with their sources by hand.
#include "core/src/format.h"
#include "pdf/src/convert/page_extraction.h"
#include "pdf/tools/tool_document.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace zarn;

class PrintingSink final : public pdf::PdfDiagnosticsSink {
public:
    void warning(pdf::PdfWarning record) override { pdf::tools::print_tool_warning(record); }
    void info(pdf::PdfWarning) override {}
};

const char* kind_name(pdf::PdfTableKind kind) {
    switch (kind) {
    case pdf::PdfTableKind::Ruled:
        return "ruled";
    case pdf::PdfTableKind::HorizontalRules:
        return "hline";
    case pdf::PdfTableKind::TextAlignment:
        return "text";
    }
    return "unknown";
}

void append_escaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
}

void print_table(std::uint64_t page, std::size_t number, const pdf::PdfTable& table) {
    std::printf("# page %llu table %zu %s\n", static_cast<unsigned long long>(page), number, kind_name(table.kind));
    for (const auto& row : table.rows) {
        std::string line;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            if (i > 0)
                line += '\t';
            append_escaped(line, row.cells[i].text);
        }
        std::printf("%s\n", line.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    auto sink = std::make_shared<PrintingSink>();
    auto opened = pdf::tools::open_tool_document(argc, argv, "zarn_pdf_tables", sink);
    if (!opened.document)
        return opened.exit_status;
    pdf::PdfDocument& document = *opened.document;
    for (std::uint64_t index = 0; index < pdf::pdf_page_count(document); ++index) {
        auto page = pdf::pdf_page_handle(document, index);
        if (!page.ok()) {
            std::fprintf(stderr, "page %llu: %s\n", static_cast<unsigned long long>(index + 1),
                         page.error().text().c_str());
            continue;
        }
        auto tables = pdf::pdf_page_tables(page.value());
        if (!tables.ok()) {
            std::fprintf(stderr, "page %llu: %s\n", static_cast<unsigned long long>(index + 1),
                         tables.error().text().c_str());
            continue;
        }
        for (std::size_t k = 0; k < tables.value().size(); ++k)
            print_table(index + 1, k + 1, tables.value()[k]);
    }
    return 0;
}
