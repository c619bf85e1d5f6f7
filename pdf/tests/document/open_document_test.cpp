/*
 * Checks how open_pdf_document turns a byte buffer into a PdfDocument, and what that document
 * still does once its caches are cleared or its resolver is dropped. The tests build small PDF
 * files in memory, open them, and compare page references, metadata, error texts or the warnings
 * gathered by a sink. Error texts are compared together with their context lines, so a change in
 * wording or nesting shows up here. Opening leaves the catalog empty until ensure_catalog is
 * called, and page handles share the document's font and form maps. The last test feeds files
 * without cross-reference data, whose objects and pages come from a scan.
 */
#include "pdf/src/document/open_document.h"

#include "pdf/src/document/page.h"
#include "pdf/src/resolve/resolver.h"
#include "pdf/tests/document/document_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace open_document_test {

using testing::file_with_objects;
using testing::KindAndMessage;
using testing::kinds_and_messages;
using testing::MiniPdf;
using testing::open_test_document;
using testing::RecordingSink;

// Copies by iterator range, so zero bytes inside a PDF survive; a conversion through c_str() would
// stop at the first one.
std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// These bodies become objects 2 and 3, because file_with_objects puts the catalog in as object 1.
// The number in /Kids depends on that order: 3 0 R is the second entry here.
const std::vector<std::string> one_page{"<< /Type /Pages /Kids [3 0 R] >>", "<< /Type /Page >>"};

// The limits are set to odd small values so that each one can be told apart after it has travelled
// from the options into the resolver.
TEST(OpenPdfDocument, PlainFileWithItsLimits) {
    PdfOpenOptions options;
    options.diagnostics = std::make_shared<RecordingSink>();
    options.max_decompressed_size = 1000;
    options.max_decompression_ratio = 7;
    options.ratio_check_threshold = 50;

    auto document = open_pdf_document(bytes_of(file_with_objects(one_page)), options);
    ASSERT_TRUE(document.ok()) << document.error().text();
    EXPECT_FALSE(document.value().is_encrypted);
    EXPECT_EQ(document.value().pages, (std::vector<ObjRef>{{3, 0}}));
    // The catalog was needed to find the pages, yet the document does not hold it at this point;
    // ensure_catalog fills it on demand.
    EXPECT_FALSE(document.value().catalog);
    EXPECT_EQ(document.value().diagnostics, options.diagnostics);
    PdfResolver& resolver = *document.value().resolver;
    EXPECT_EQ(resolver.limits.max_decompressed_size, 1000u);
    EXPECT_EQ(resolver.limits.max_decompression_ratio, 7u);
    EXPECT_EQ(resolver.limits.ratio_check_threshold, 50u);
    EXPECT_EQ(resolver.diagnostics, options.diagnostics);

    // Opening resolves objects of its own. Clearing first makes the count of 1 below stand for the
    // single object resolved here.
    pdf_clear_caches(document.value());
    ASSERT_TRUE(resolve_object(resolver, ObjRef{1, 0}).ok());
    EXPECT_EQ(resolver.object_cache.size(), 1u);
    pdf_clear_caches(document.value());
    EXPECT_EQ(resolver.object_cache.size(), 0u);
}

// Each case must fail with exactly the given text. Context lines are appended from the inside out,
// so the root cause comes first and the outermost step last.
TEST(OpenPdfDocument, StructureAndEncryptionFailures) {
    // The dictionary names the Standard handler, so these cases get past the handler check and
    // fail on /ID instead.
    const std::string encrypt = "<< /Filter /Standard /V 1 /R 2 /O <00> /U <00> /P -4 >>";
    const std::string missing_id =
        "encryption error: missing required field: ID (file identifier required for encrypted documents)";
    // The case supplies objects 1 and 2 and the trailer entries; objects 3 and 4 are the same for
    // every case.
    struct Case {
        const char* name;
        std::string catalog;         // object 1
        std::string encrypt_object;  // object 2
        std::string trailer_extra;
        std::string text;
    };
    const std::string catalog = "<< /Type /Catalog /Pages 3 0 R >>";
    // An /ID given by reference counts as missing even though object 4 is an array holding a
    // string, which would have the right shape if written directly. An /Encrypt reference to an
    // absent object, and one to an object that is null, give different texts: the first fails in
    // the xref table, the second in the dictionary check. A direct /Pages dictionary is refused
    // like an absent one, since the tree has to be reached by reference.
    const Case cases[] = {
        {"no /ID", catalog, encrypt, "/Encrypt 2 0 R", missing_id},
        {"/ID not an array", catalog, encrypt, "/Encrypt 2 0 R /ID (abc)", missing_id},
        {"/ID indirect", catalog, encrypt, "/Encrypt 2 0 R /ID 4 0 R", missing_id},
        {"/ID empty", catalog, encrypt, "/Encrypt 2 0 R /ID []", missing_id},
        {"/ID of numbers", catalog, encrypt, "/Encrypt 2 0 R /ID [1 2]", missing_id},
        {"/Encrypt missing", catalog, "null", "/Encrypt 9 0 R /ID [(a) (a)]",
         "invalid structure: object 9 not found in xref table\n  while resolving /Encrypt dictionary"},
        {"/Encrypt not a dictionary", catalog, "null", "/Encrypt 2 0 R /ID [(a) (a)]",
         "invalid structure: expected dictionary, got null\n  while resolving 2 0 R as dictionary"
         "\n  while resolving /Encrypt dictionary"},
        {"/Encrypt neither dictionary nor reference", catalog, "null", "/Encrypt /Standard /ID [(a) (a)]",
         "invalid structure: /Encrypt entry is not a dictionary or reference"},
        {"direct /Encrypt of another handler", catalog, "null", "/Encrypt << /Filter /Custom >> /ID [(a) (a)]",
         "encryption error: unsupported encryption filter: Custom\n  while setting up encryption"},
        {"another handler", catalog, "<< /Filter /Custom /V 1 /R 2 >>", "/Encrypt 2 0 R /ID [(a) (a)]",
         "encryption error: unsupported encryption filter: Custom\n  while setting up encryption"},
        {"catalog unresolvable", "(catalog)", "null", "",
         "invalid structure: expected dictionary, got string\n  while resolving 1 0 R as dictionary"
         "\n  while resolving document catalog"},
        {"catalog without /Pages", "<< /Type /Catalog >>", "null", "", "invalid structure: catalog has no /Pages"},
        {"direct /Pages", "<< /Type /Catalog /Pages << /Type /Pages /Kids [] >> >>", "null", "",
         "invalid structure: catalog has no /Pages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MiniPdf pdf;
        // MiniPdf numbers objects in call order, so the order of these four calls decides what 2 0
        // R, 3 0 R and 4 0 R mean in the cases.
        pdf.object(c.catalog);
        pdf.object(c.encrypt_object);
        pdf.object("<< /Type /Pages /Kids [] >>");
        // Target of the "/ID indirect" case.
        pdf.object("[(a)]");
        pdf.xref_table(c.trailer_extra);
        auto document = open_pdf_document(bytes_of(pdf.bytes()), PdfOpenOptions{});
        ASSERT_FALSE(document.ok());
        EXPECT_EQ(document.error().text(), c.text);
    }

    auto garbage = open_pdf_document(bytes_of("not a PDF file"), PdfOpenOptions{});
    ASSERT_FALSE(garbage.ok());
    const std::string text = garbage.error().text();
    // Only the outermost context line is compared, so the parser may word its own reason freely.
    // If the text had no newline, npos + 1 would wrap to 0 and the whole text would be compared.
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "  while parsing document structure");
}

// Damages the trailer of a good file by overwriting text in place. "/Root 1 0 R" and both of its
// replacements are 11 characters long, so the bytes after them keep their offsets.
TEST(OpenPdfDocument, TrailerAndRootShapes) {
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        std::string text;
        std::size_t password_warnings;
    };
    // A password for a file without a trailer gives no warning.
    const Case cases[] = {
        {"empty trailer", "<< /Size 4 /Root 1 0 R  >>", "<<                      >>",
         "invalid structure: no trailer in document", 0},
        {"direct /Root", "/Root 1 0 R", "/Root <<>> ", "invalid structure: trailer has no /Root", 1},
        {"/Root of another type", "/Root 1 0 R", "/Root 1    ", "invalid structure: trailer has no /Root", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = file_with_objects(one_page);
        std::size_t at = bytes.find(c.from);
        // The search text depends on how the helper lays out its trailer. Without this check a
        // changed layout would make replace() throw for npos instead of naming the case.
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, c.from.size(), c.to);
        auto [document, sink] = open_test_document(bytes, std::string("secret"));
        ASSERT_FALSE(document.ok());
        EXPECT_EQ(document.error().text(), c.text);
        // The count covers the whole sink, so the password warning has to be the only record, and
        // it is given even though opening fails afterwards.
        EXPECT_EQ(sink->records.size(), c.password_warnings);
    }
}

// An unneeded password is reported as a warning and does not stop the file from opening.
TEST(OpenPdfDocument, PasswordForAPlainFile) {
    auto [document, sink] = open_test_document(file_with_objects(one_page), std::string("secret"));
    ASSERT_TRUE(document.ok()) << document.error().text();
    EXPECT_FALSE(document.value().is_encrypted);
    EXPECT_EQ(document.value().pages.size(), 1u);
    ASSERT_EQ(sink->records.size(), 1u);
    // The warning concerns the file as a whole, so it carries neither an offset nor a page index.
    EXPECT_EQ(sink->records[0], (PdfWarning{std::nullopt, std::nullopt,
                                            "password provided but document is not encrypted",
                                            PdfWarningKind::EncryptedDocument, core::WarningLevel::Warning}));
}

// Compares whole metadata values, so a field that a case does not fill must still have its default
// from metadata_with_page_count.
TEST(OpenPdfDocument, DocumentInformation) {
    struct Case {
        const char* name;
        std::string info_object;  // object 4
        std::string trailer_extra;
        core::DocumentMetadata expected;
    };
    // The page count is 1 because every file here is built on one_page. The callback is generic so
    // that the cases can pass short lambdas taking auto&.
    auto metadata = [](auto fill) {
        core::DocumentMetadata m = core::metadata_with_page_count(1);
        fill(m);
        return m;
    };
    // In the first case \\351 reaches the PDF as an octal escape, while \351 in the second is
    // already the raw byte E9; both must come out as é. Strings starting with FEFF are read as
    // UTF-16.
    const Case cases[] = {
        {"every field by reference",
         "<< /Title (T\\351t) /Author <FEFF004100E9> /Subject (S) /Creator (C) /Producer (P) "
         "/CreationDate (D:20240102030405+01'00') /ModDate (D:2025) /Keywords (k) /Custom (x) >>",
         "/Info 4 0 R", metadata([](auto& m) {
             m.title = "T\u00E9t";
             // From FEFF 0041 00E9: the byte order mark is dropped, leaving the two characters A
             // and é.
             m.author = "A\u00E9";
             m.subject = "S";
             m.creator = "C";
             m.producer = "P";
             // The PDF offset +01'00' becomes +01:00, and a date given only as a year, as below,
             // stays a year.
             m.creation_date = "2024-01-02T03:04:05+01:00";
             m.modification_date = "2025";
             // /Keywords is listed under the lower-case key "keywords", while other entries keep
             // the spelling of the file.
             m.properties = {{"keywords", "k"}, {"Custom", "x"}};
         })},
        {"further entries as properties",
         "<< /Keywords <FEFF006B00E9> /PTEX.Fullbanner (This is pdfTeX) /Company (Ex\351) /Trapped /False "
         "/Pages 12 /Ratio 0.5 /Signed true /Tags [(a) /b 3 [(c)]] /Empty () /Missing null /Nested << /A (x) >> "
         "/Indirect 5 0 R /CreationDate (yesterday) /ModDate (D:20231114221320Z00'00') >>",
         "/Info 4 0 R", metadata([](auto& m) {
             // Text that does not parse as a date is passed through unchanged rather than dropped.
             m.creation_date = "yesterday";
             m.modification_date = "2023-11-14T22:13:20Z";
             // Names lose their slash and nested arrays are flattened, so [(a) /b 3 [(c)]] gives
             // "a, b, 3, c". The empty string, null, the nested dictionary and the reference 5 0 R
             // leave no property.
             m.properties = {{"keywords", "k\u00E9"},  {"PTEX.Fullbanner", "This is pdfTeX"},
                             {"Company", "Ex\u00E9"},   {"Trapped", "False"},
                             {"Pages", "12"},            {"Ratio", "0.5"},
                             {"Signed", "true"},         {"Tags", "a, b, 3, c"}};
         })},
        {"direct dictionary", "null", "/Info << /Title (Direct) >>",
         metadata([](auto& m) { m.title = "Direct"; })},
        {"indirect and empty values are absent", "<< /Title 5 0 R /Author () /Subject <FEFF> /Creator 7 >>",
         "/Info 4 0 R", metadata([](auto&) {})},
        {"/Info unresolvable", "null", "/Info 99 0 R", metadata([](auto&) {})},
        {"/Info of another type", "null", "/Info (x)", metadata([](auto&) {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> objects = one_page;
        // Pushed even when it is "null", so that the next string keeps the number 5.
        objects.push_back(c.info_object);
        // Object 5 resolves to a good string, which shows that the references to it are skipped on
        // purpose and not because they fail.
        objects.push_back("(indirect title)");
        auto [document, sink] = open_test_document(file_with_objects(objects, c.trailer_extra));
        ASSERT_TRUE(document.ok()) << document.error().text();
        EXPECT_EQ(pdf_document_metadata(document.value()), c.expected);
        // Even an /Info that points to a missing object is passed over without a warning.
        EXPECT_TRUE(sink->records.empty()) << testing::describe(sink->records);
    }
}

TEST(OpenPdfDocument, CatalogCacheAndClearing) {
    auto [opened, sink] = open_test_document(file_with_objects(one_page));
    ASSERT_TRUE(opened.ok());
    PdfDocument& document = opened.value();
    ensure_catalog(document);
    ASSERT_TRUE(document.catalog);
    EXPECT_NE(document.catalog->find("Pages"), nullptr);

    // One entry goes into each shared map, so that a map left out of the clearing would show up
    // below.
    document.empty_form_xobjects->value.insert(EmptyFormKey{ObjRef{7, 0}});
    document.font_name_cache->value.by_ref[ObjRef{8, 0}] = {};
    document.font_asset_registry->value["F"] = {};
    document.font_resource_registry->value["T"] = {};
    // Taken before the clearing, so the checks on the handle prove that it shares the maps and
    // holds no copies.
    auto page = pdf_page_handle(document, 0);
    ASSERT_TRUE(page.ok());
    pdf_clear_caches(document);
    // Clearing drops cached data but keeps the catalog and the page list, which the document still
    // needs.
    EXPECT_TRUE(document.catalog);
    EXPECT_EQ(document.pages.size(), 1u);
    // The page handle sees the same, now empty, maps.
    EXPECT_TRUE(page.value().empty_form_xobjects->value.empty());
    EXPECT_TRUE(page.value().font_name_cache->value.by_ref.empty());
    EXPECT_TRUE(page.value().font_asset_registry->value.empty());
    EXPECT_TRUE(page.value().font_resource_registry->value.empty());

    // A closed document still empties its maps, and refuses pages.
    document.resolver.reset();
    // The earlier clearing kept the catalog, so it is removed by hand; otherwise the check after
    // ensure_catalog could not tell a refusal from a leftover.
    document.catalog.reset();
    document.font_asset_registry->value["F"] = {};
    pdf_clear_caches(document);
    // Without a resolver this must leave the catalog empty and return normally.
    ensure_catalog(document);
    EXPECT_FALSE(document.catalog);
    EXPECT_TRUE(document.font_asset_registry->value.empty());
    auto closed = pdf_page_handle(document, 0);
    ASSERT_FALSE(closed.ok());
    EXPECT_EQ(closed.error().text(), "invalid structure: document has been closed (resolver dropped)");
}

TEST(OpenPdfDocument, CatalogThatStopsResolvingIsRetried) {
    // The catalog resolves at open, from the file; after the object cache is
    // emptied a damaged copy would not, so ensure_catalog stays empty and
    // tries again. Simulated by pointing the trailer elsewhere.
    auto [opened, sink] = open_test_document(file_with_objects(one_page));
    ASSERT_TRUE(opened.ok());
    PdfDocument& document = opened.value();
    // Replaces the /Root entry with a reference to an object that the file does not have.
    document.resolver->trailer.insert("Root", ObjRef{99, 0});
    ensure_catalog(document);
    EXPECT_FALSE(document.catalog);
    document.resolver->trailer.insert("Root", ObjRef{1, 0});
    ensure_catalog(document);
    EXPECT_TRUE(document.catalog);
    // The failed attempt is silent as well; ensure_catalog reports nothing to the sink.
    EXPECT_TRUE(sink->records.empty());
}

// The data of an uncompressed object stream holding `objects` as (number,
// body) pairs; the header may list more entries than the data holds.
std::string object_stream_data(const std::vector<std::pair<std::uint32_t, std::string>>& objects,
                               const std::vector<std::pair<std::uint32_t, std::uint64_t>>& extra_entries = {}) {
    std::string header;
    std::string body;
    for (const auto& [number, text] : objects) {
        // The offset is the body length before this object is added. Two bodies of 39 characters,
        // numbered 2 and 3, give the header "2 0 3 40 ", as each body is followed by a newline.
        header += std::to_string(number) + " " + std::to_string(body.size()) + " ";
        body += text + "\n";
    }
    // These entries get a header pair but no body, so the caller has to include them in the count
    // for /N.
    for (const auto& [number, offset] : extra_entries)
        header += std::to_string(number) + " " + std::to_string(offset) + " ";
    return header + body;
}

// Works only while the first body starts with "<<", since the header consists of digits and
// spaces. A header "2 0 3 40 " gives /First 9.
std::string object_stream_dict(std::size_t count, const std::string& data) {
    // /First is where the bodies start: after the header, whose length the
    // data's first object body starts at.
    return "/Type /ObjStm /N " + std::to_string(count) + " /First " + std::to_string(data.find("<<"));
}

std::vector<std::uint32_t> page_numbers(const PdfDocument& document) {
    std::vector<std::uint32_t> out;
    for (const ObjRef& page : document.pages)
        out.push_back(page.num);
    return out;
}

// Matches a piece of a message, so a case can pin the telling part and leave out details such as
// computed offsets.
bool has_warning(const RecordingSink& sink, std::string_view piece) {
    for (const auto& record : sink.records)
        if (record.message.find(piece) != std::string::npos)
            return true;
    return false;
}

// Files without any cross-reference data, as a cut or stripped file leaves
// them: the repair scan finds the objects in the body, the object streams
// it opens find the rest, and the page objects found stand in for a page
// tree that is gone.
TEST(OpenPdfDocument, RepairedFilesFindObjectsInObjectStreamsAndPagesWithoutTheirTree) {
    // None of these files gets an xref_table call, which is what forces the repair scan.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::uint32_t> pages;
        std::string warning;
    };
    const std::string packed = object_stream_data({{2, "<< /Type /Catalog /Pages 3 0 R >>"},
                                                   {3, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>"},
                                                   {4, "<< /Type /Page /MediaBox [0 0 10 10] >>"}});
    MiniPdf catalog_packed;
    // The stream itself is object 1 and the only one visible in the body; the catalog, the tree
    // and the page exist solely inside it.
    catalog_packed.stream(packed, object_stream_dict(3, packed));

    MiniPdf tree_lost;
    tree_lost.object("<< /Type /Catalog /Pages 9 0 R >>");
    tree_lost.object("<< /Type /Page /MediaBox [0 0 10 10] >>");
    // An empty tree node that the catalog does not refer to. It must be neither taken for the page
    // tree nor counted as a page.
    tree_lost.object("<< /Type /Pages /Kids [] /Count 0 >>");
    // Written without spaces between the names, so the search for page objects cannot rely on the
    // text "/Type /Page".
    tree_lost.object("<< /Type/Page/MediaBox [0 0 20 20] >>");

    // Header entry 5 points past the data, as in a stream cut short.
    const std::string cut = object_stream_data(
        {{2, "<< /Type /Catalog /Pages 3 0 R >>"}, {3, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>"}}, {{5, 900}});
    MiniPdf stream_cut;
    // /N is 3: two real members and the entry for object 5. Counting from 0, that last one is the
    // "header entry 2" of the warning.
    stream_cut.stream(cut, object_stream_dict(3, cut));
    // The number is given because the next free one would be 2, which the stream already uses for
    // the catalog.
    stream_cut.object("<< /Type /Page /MediaBox [0 0 10 10] >>", 4);

    // Packed pages, the tree gone with the rest of the file.
    const std::string pages_only = object_stream_data(
        {{2, "<< /Type /Page /MediaBox [0 0 10 10] >>"}, {3, "<< /Type /Page /MediaBox [0 0 10 10] >>"}});
    MiniPdf packed_pages;
    packed_pages.stream(pages_only, object_stream_dict(2, pages_only));

    // Object streams that list themselves and each other among their members.
    const std::string first_members = object_stream_data({{1, "<< /Type /Catalog /Pages 3 0 R >>"},
                                                          {2, "<< /Type /Catalog /Pages 3 0 R >>"},
                                                          {3, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>"}});
    const std::string second_members = object_stream_data({{5, "<< /Type /Page >>"}, {1, "<< >>"}});
    MiniPdf circular;
    circular.stream(first_members, object_stream_dict(3, first_members));
    circular.object("<< /Type /Page /MediaBox [0 0 10 10] >>", 4);
    circular.stream(second_members, object_stream_dict(2, second_members) );
    // A second object numbered 1, written raw to control each byte. /First 4 skips "5 0 ", and
    // /Length 9 is those 4 characters plus the 5 of "<< >>".
    circular.raw("1 0 obj << /Type /ObjStm /N 1 /First 4 /Length 9 >>\nstream\n5 0 << >>\nendstream\nendobj\n");

    const Case cases[] = {
        {"catalog and tree packed", catalog_packed.bytes(), {4}, "rebuilt xref via repair scan"},
        {"object streams listing themselves", circular.bytes(), {4}, "rebuilt xref via repair scan"},
        {"tree missing", tree_lost.bytes(), {2, 4}, "using the 2 page objects found by scanning the file"},
        {"object stream cut short", stream_cut.bytes(), {4},
         "ObjStm 1 data ends before header entry 2 (offset 900 + /First"},
        {"pages packed, no catalog", packed_pages.bytes(), {2, 3},
         "page tree unusable (invalid structure: trailer has no /Root), using the 2 page objects"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [document, sink] = open_test_document(c.bytes);
        ASSERT_TRUE(document.ok()) << document.error().text();
        // The order counts too: pages found by scanning are expected by ascending object number.
        EXPECT_EQ(page_numbers(document.value()), c.pages);
        EXPECT_TRUE(has_warning(*sink, c.warning)) << testing::describe(sink->records);
        // The file was scanned once; a bad offset later uses that scan.
        EXPECT_TRUE(document.value().resolver->scanned_objects.has_value());
    }
}

}  // namespace open_document_test
}  // namespace zarn::pdf
