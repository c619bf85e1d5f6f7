// Word 97-2003 documents of any bytes: opening reads the whole document
// (FIB, piece table, stories, formatting runs, fonts, tables, metadata) and
// the conversion and page operations read what it kept; all must finish
// without a fault, whatever the compound file holds.
#include "core/src/diagnostics.h"
#include "doc/src/convert.h"
#include "doc/src/open.h"
#include "doc/src/page.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace {

// No control character but tab and line feed may reach any text.
void check_clean(std::string_view text) {
    for (char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
            __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn;
    auto document = doc::doc_open(std::span<const std::uint8_t>(data, size), std::make_shared<core::NullDiagnostics>());
    if (!document.ok())
        return 0;
    const doc::DocDocument& opened = document.value();
    check_clean(doc::doc_page_text(opened));
    for (const auto& table : opened.tables)
        for (const auto& row : table.rows)
            for (const auto& cell : row.cells)
                check_clean(cell.text);
    for (const auto& span : doc::doc_page_spans(opened))
        check_clean(span.text);
    (void)doc::doc_page_lines(opened);
    auto converted = doc::doc_to_document(opened);
    if (!converted.ok())
        __builtin_trap();  // only node identifiers can run out, far past any input's size
    return 0;
}
