// Resolvers over MiniPdf files or hand-made cross-reference maps, with a
// recording sink, for the resolver's tests.
#pragma once

#include "pdf/src/parse/document_parser.h"
#include "pdf/src/resolve/resolver.h"
#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf::testing {

struct TestResolver {
    PdfResolver resolver;
    std::shared_ptr<RecordingSink> sink;
};

// A resolver over a whole file; warnings of reading its structure are
// dropped so that tests see only the resolver's own.
inline TestResolver open_resolver(std::string_view bytes) {
    auto sink = std::make_shared<RecordingSink>();
    auto structure = parse_document_structure(as_bytes(bytes), sink);
    EXPECT_TRUE(structure.ok()) << structure.error().text();
    sink->records.clear();
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    return {new_resolver(std::move(data), std::move(structure).value(), sink), sink};
}

// A resolver over any bytes with the given cross-reference map.
inline TestResolver resolver_over(std::string_view bytes, XrefMap xref) {
    auto sink = std::make_shared<RecordingSink>();
    DocumentStructure structure{PdfDictionary{}, std::move(xref), PdfVersion{1, 7}};
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    return {new_resolver(std::move(data), std::move(structure), sink), sink};
}

// Replaces the "endobj" after object `number` with spaces (once the
// object's section is written).
inline void drop_endobj(MiniPdf& pdf, std::uint32_t number) {
    std::size_t at = pdf.bytes().find("endobj", pdf.offset(number));
    pdf.bytes().replace(at, 6, "      ");
}

}  // namespace zarn::pdf::testing
