// Interpreting every page of real text-heavy PDFs: the document opened, then
// each page's content decoded and run through the content interpreter into
// text spans, as `mutool draw -F txt` and `pdftotext` do for the whole file.
// Reports pages per second. The files come from ZARN_BENCH_TEXT_PDFS
// (colon-separated); `make bench` passes the long LibreOffice export that
// bench/make_long_text_pdf.py writes and the pdfTeX manual of Debian's
// texlive documentation when they exist.
#include "pdf/src/document/open_document.h"
#include "pdf/tests/support/page_run.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace zarn::pdf;

std::vector<std::string> bench_files() {
    std::vector<std::string> files;
    const char* list = std::getenv("ZARN_BENCH_TEXT_PDFS");
    std::string text = list ? list : "";
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(':', at);
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            files.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return files;
}

std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void BM_InterpretAllPages(benchmark::State& state, const std::string& path) {
    const std::vector<std::uint8_t> bytes = read_bytes(path);
    std::uint64_t pages = 0;
    std::uint64_t spans = 0;
    for (auto _ : state) {
        auto document = open_pdf_document(bytes, PdfOpenOptions{});
        if (!document.ok()) {
            state.SkipWithError("the file does not open");
            return;
        }
        for (std::uint64_t index = 0; index < pdf_page_count(document.value()); ++index) {
            auto page_spans = testing::run_page_spans(document.value(), index);
            if (page_spans.ok())
                spans += page_spans.value().size();
            ++pages;
        }
    }
    state.SetItemsProcessed(std::int64_t(pages));
    state.counters["spans/page"] = pages ? double(spans) / double(pages) : 0;
}

const bool registered = [] {
    for (const std::string& path : bench_files()) {
        std::string name = "BM_InterpretAllPages/" + path.substr(path.find_last_of('/') + 1);
        benchmark::RegisterBenchmark(name.c_str(), BM_InterpretAllPages, path)->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
