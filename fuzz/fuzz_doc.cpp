// Word 97-2003 documents of any bytes: opening reads the whole document
// (FIB, piece table, stories, formatting runs, fonts, tables, metadata) and
// must finish without a fault, whatever the compound file holds.
#include "core/src/diagnostics.h"
#include "doc/src/open.h"

#include <cstdint>
#include <memory>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn;
    auto document = doc::doc_open(std::span<const std::uint8_t>(data, size), std::make_shared<core::NullDiagnostics>());
    if (document.ok()) {
        // Every piece of text the open kept must be free of cell marks.
        for (const auto& paragraph : document.value().paragraphs)
            if (paragraph.text.find('\x07') != std::string::npos)
                __builtin_trap();
    }
    return 0;
}
