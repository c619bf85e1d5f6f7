#include "pdf/src/document/open_document.h"

#include "pdf/src/object/resolver.h"
#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace {

using testing::MiniPdf;
using testing::RecordingSink;

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

TEST(OpenPdfDocument, PlainFileWithItsLimits) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.xref_table();
    PdfOpenOptions options;
    options.diagnostics = std::make_shared<RecordingSink>();
    options.max_decompressed_size = 1000;
    options.max_decompression_ratio = 7;
    options.ratio_check_threshold = 50;

    auto document = open_pdf_document(bytes_of(pdf.bytes()), options);
    ASSERT_TRUE(document.ok()) << document.error().text();
    EXPECT_FALSE(document.value().encrypted);
    PdfResolver& resolver = *document.value().resolver;
    EXPECT_EQ(resolver.limits.max_decompressed_size, 1000u);
    EXPECT_EQ(resolver.limits.max_decompression_ratio, 7u);
    EXPECT_EQ(resolver.limits.ratio_check_threshold, 50u);
    EXPECT_EQ(resolver.diagnostics, options.diagnostics);

    ASSERT_TRUE(resolve_object(resolver, ObjRef{1, 0}).ok());
    EXPECT_EQ(resolver.object_cache.size(), 1u);
    pdf_clear_caches(document.value());
    EXPECT_EQ(resolver.object_cache.size(), 0u);
}

TEST(OpenPdfDocument, StructureAndEncryptionFailures) {
    const std::string encrypt = "<< /Filter /Standard /V 1 /R 2 /O <00> /U <00> /P -4 >>";
    const std::string missing_id =
        "encryption error: missing required field: ID (file identifier required for encrypted documents)";
    struct Case {
        const char* name;
        std::string encrypt_object;  // object 2
        std::string trailer_extra;
        std::string text;
    };
    const Case cases[] = {
        {"no /ID", encrypt, "/Encrypt 2 0 R", missing_id},
        {"/ID not an array", encrypt, "/Encrypt 2 0 R /ID (abc)", missing_id},
        {"/ID empty", encrypt, "/Encrypt 2 0 R /ID []", missing_id},
        {"/ID of numbers", encrypt, "/Encrypt 2 0 R /ID [1 2]", missing_id},
        {"/Encrypt missing", "null", "/Encrypt 9 0 R /ID [(a) (a)]",
         "invalid structure: object 9 not found in xref table\n  while resolving /Encrypt reference"},
        {"/Encrypt not a dictionary", "null", "/Encrypt 2 0 R /ID [(a) (a)]",
         "invalid structure: expected dictionary for key /Encrypt, got null"},
        {"another handler", "<< /Filter /Custom /V 1 /R 2 >>", "/Encrypt 2 0 R /ID [(a) (a)]",
         "encryption error: unsupported encryption filter: Custom\n  while setting up encryption"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MiniPdf pdf;
        pdf.object("<< /Type /Catalog >>");
        pdf.object(c.encrypt_object);
        pdf.xref_table(c.trailer_extra);
        auto document = open_pdf_document(bytes_of(pdf.bytes()), PdfOpenOptions{});
        ASSERT_FALSE(document.ok());
        EXPECT_EQ(document.error().text(), c.text);
    }

    auto garbage = open_pdf_document(bytes_of("not a PDF file"), PdfOpenOptions{});
    ASSERT_FALSE(garbage.ok());
    const std::string text = garbage.error().text();
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "  while parsing document structure");
}

}  // namespace
}  // namespace zarn::pdf
