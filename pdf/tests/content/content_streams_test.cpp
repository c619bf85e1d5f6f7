/*
 * Checks how the /Contents of a page becomes one run of content text, and what is reported when
 * parts of it cannot be used. Each test builds a small file in memory or opens a fixture, loads
 * the contents through a resolver, joins the returned parts and compares the text and the warnings
 * the sink recorded. Two outcomes are kept apart: a bad element of an array is skipped with a
 * warning, while a single reference that cannot be resolved or decoded fails the load. Objects in
 * the built files are numbered from 2, after the catalog.
 */
#include "pdf/src/content/content_streams.h"

#include "pdf/src/document/page.h"
#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/resolve/resolver_test_support.h"
#include "pdf/tests/support/dictionary_text.h"
#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/poppler_oracles.h"
#include "pdf/tests/support/recording_sink.h"

#include "pdf/src/limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace content_streams_test {

using testing::dictionary_from_text;
using testing::MiniPdf;
using testing::open_resolver;

// The part of a warning that differs between cases. Level, offset and page index are checked in
// page_records instead, so expected lists need to spell out just kind and message.
struct Record {
    PdfWarningKind kind;
    std::string message;
    bool operator==(const Record&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison shows the kind and
// message instead of raw bytes.
void PrintTo(const Record& record, std::ostream* out) { *out << "kind " << int(record.kind) << " '" << record.message << "'"; }

// The records of the resolver's sink, each checked to be a warning with the
// given page and no offset.
std::vector<Record> page_records(const testing::RecordingSink& sink, std::optional<std::uint64_t> page) {
    // The checks do not stop the loop, so a record with a wrong page or level is still returned
    // and compared. The order of the sink is kept.
    std::vector<Record> out;
    for (const auto& record : sink.records) {
        EXPECT_EQ(record.level, core::WarningLevel::Warning) << record.message;
        EXPECT_EQ(record.offset, std::nullopt) << record.message;
        EXPECT_EQ(record.page_index, page) << record.message;
        out.push_back({record.kind, record.message});
    }
    return out;
}

// The page dictionary is given to load_page_contents as text.
std::string file_with(const std::vector<std::string>& objects) { return testing::file_after_bare_catalog(objects); }

std::string stream_object(std::string_view data, std::string_view dict_extra = "") {
    // /Length counts the data alone; the line break before endstream is not part of it. For "q Q"
    // it is 3.
    return "<< /Length " + std::to_string(data.size()) + " " + std::string(dict_extra) + " >>\nstream\n" +
           std::string(data) + "\nendstream";
}

// The decode error of a stream with /Filter /Foo.
constexpr std::string_view unsupported_filter =
    "invalid structure: unsupported stream filter: Foo\n  while applying filter /Foo\n  while decoding stream data "
    "through filter chain";

TEST(LoadPageContents, JoinsArrayStreamsWithOneSpace) {
    struct Case {
        std::string_view name;
        std::vector<std::string> streams;  // objects 2, 3, ...
        std::string_view contents;
        std::string_view expected;
    };
    // In the second case the empty first stream adds nothing, BT comes without a space, and the
    // empty last stream still brings its separator, giving "BT " with a trailing space.
    const Case cases[] = {
        {"two streams", {"q", "Q"}, "[2 0 R 3 0 R]", "q Q"},
        // No separator before the first non-empty stream, one before the empty last.
        {"empty streams", {"", "BT", ""}, "[2 0 R 3 0 R 4 0 R]", "BT "},
        {"empty array", {}, "[]", ""},
        {"single stream", {"BT ET"}, "2 0 R", "BT ET"},
        {"empty single stream", {""}, "2 0 R", ""},
        {"indirect array", {"[3 0 R 3 0 R]", "f"}, "2 0 R", "f f"},
        {"no contents", {}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> objects;
        // Text that begins with a bracket is stored as a plain array object and the rest as
        // streams. For the indirect array, object 2 is therefore the array and object 3 the stream
        // "f" that it names twice.
        for (const auto& data : c.streams)
            objects.push_back(data.starts_with('[') ? data : stream_object(data));
        auto [resolver, sink] = open_resolver(file_with(objects));
        std::string page = c.contents.empty() ? "<< >>" : "<< /Contents " + std::string(c.contents) + " >>";
        auto contents = load_page_contents(resolver, dictionary_from_text(page), 0);
        ASSERT_TRUE(contents.ok()) << contents.error().text();
        EXPECT_EQ(joined_page_contents(contents.value().parts), c.expected);
        EXPECT_EQ(page_records(*sink, 0), std::vector<Record>{});
    }
}

// A large content stream shared by several pages is decoded twice for the
// document (it is kept from its second use), whether a page names it alone
// or in an array, and each page still gets its own joined content.
TEST(LoadPageContents, SharedLargeStreamIsDecodedTwice) {
    // The padding makes the stream 100 bytes longer than max_decoded_cache_entry, while the short
    // streams "q" and "Q" stay far smaller.
    std::string large = "BT ET";
    large.resize(limits::max_decoded_cache_entry + 100, ' ');
    const std::string file = file_with({stream_object(large), stream_object("q"), stream_object("Q")});
    // All four pages must share this resolver, because it holds the decoded data that later pages
    // reuse.
    auto [resolver, sink] = open_resolver(file);
    // The large stream is decoded for the first page and again for the second, then reused by the
    // last two. Object 3 is decoded for the second page and object 4 for the third, which makes 2
    // + 1 + 1 = 4 lines on stderr.
    const std::string pages[] = {"<< /Contents 2 0 R >>", "<< /Contents [3 0 R 2 0 R] >>",
                                 "<< /Contents [2 0 R 4 0 R] >>", "<< /Contents [3 0 R 2 0 R 4 0 R] >>"};
    const std::string expected[] = {large, "q " + large, large + " Q", "q " + large + " Q"};
    ::setenv("ZARN_JBIG2_DEBUG", "", 1);
    ::testing::internal::CaptureStderr();
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        auto contents = load_page_contents(resolver, dictionary_from_text(pages[i]), i);
        ASSERT_TRUE(contents.ok()) << contents.error().text();
        // Comparing inside EXPECT_TRUE keeps the large text out of the failure output; the page
        // number is printed instead.
        EXPECT_TRUE(joined_page_contents(contents.value().parts) == expected[i]) << i;
    }
    const std::string printed = ::testing::internal::GetCapturedStderr();
    ::unsetenv("ZARN_JBIG2_DEBUG");
    // Two decodes of the large stream, one of each small one.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 4) << printed;
    // Three streams were used, yet decoded_content holds a single entry.
    EXPECT_EQ(resolver.decoded_content.size(), 1u);
}

TEST(LoadPageContents, ValueNeitherStreamNorArrayGivesNoText) {
    struct Case {
        std::string_view contents;
        std::string_view type;
    };
    // The last case is a reference to object 2, the boolean true, so the warning must name the
    // type of the resolved value. The load still succeeds, with no parts.
    const Case cases[] = {{"null", "null"},   {"5", "integer"},     {"/Stream", "name"},
                          {"(q Q)", "string"}, {"<< >>", "dictionary"}, {"2 0 R", "boolean"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents);
        auto [resolver, sink] = open_resolver(file_with({"true"}));
        auto contents =
            load_page_contents(resolver, dictionary_from_text("<< /Contents " + std::string(c.contents) + " >>"), 4);
        ASSERT_TRUE(contents.ok());
        EXPECT_TRUE(contents.value().parts.empty());
        EXPECT_EQ(page_records(*sink, 4),
                  (std::vector<Record>{{PdfWarningKind::InvalidState,
                                        "/Contents is " + std::string(c.type) +
                                            " (expected stream or array), page will have no text"}}));
    }
}

TEST(LoadPageContents, BadArrayElementsAreSkipped) {
    // 2: content, 3: a dictionary, 4: a stream whose filter fails, 9: missing.
    auto [resolver, sink] = open_resolver(file_with({stream_object("BT"), "<< /Type /Page >>",
                                                     stream_object("zz", "/Filter /Foo"),
                                                     stream_object("ET")}));
    // The warnings number elements from 0: 7 is element 1, (x) is element 3 and null is element 6.
    // The two usable streams, at 0 and 7, join as "BT ET" with one space, so skipped elements
    // leave no separators behind.
    auto page = dictionary_from_text("<< /Contents [2 0 R 7 3 0 R (x) 9 0 R 4 0 R null 5 0 R] >>");
    auto contents = load_page_contents(resolver, page, 2);
    ASSERT_TRUE(contents.ok());
    EXPECT_EQ(joined_page_contents(contents.value().parts), "BT ET");
    const std::vector<Record> expected = {
        {PdfWarningKind::InvalidState, "/Contents array element 1 is integer (expected reference), skipping"},
        {PdfWarningKind::DecodeError,
         "failed to resolve content stream 3 0 R: invalid structure: expected stream, got dictionary\n  while resolving 3 0 R as stream"},
        {PdfWarningKind::InvalidState, "/Contents array element 3 is string (expected reference), skipping"},
        {PdfWarningKind::DecodeError, "failed to resolve content stream 9 0 R: invalid structure: object 9 not found in xref table"},
        {PdfWarningKind::DecodeError, "failed to decode content stream 4 0 R: " + std::string(unsupported_filter)},
        {PdfWarningKind::InvalidState, "/Contents array element 6 is null (expected reference), skipping"},
    };
    EXPECT_EQ(page_records(*sink, 2), expected);
}

TEST(LoadPageContents, WarningsWithoutPageIndex) {
    auto [resolver, sink] = open_resolver(file_with({}));
    auto contents = load_page_contents(resolver, dictionary_from_text("<< /Contents [1] >>"), std::nullopt);
    ASSERT_TRUE(contents.ok());
    EXPECT_EQ(page_records(*sink, std::nullopt),
              (std::vector<Record>{
                  {PdfWarningKind::InvalidState, "/Contents array element 0 is integer (expected reference), skipping"}}));
}

TEST(LoadPageContents, UnresolvableReferenceFailsThePage) {
    auto [resolver, sink] = open_resolver(file_with({}));
    // Object 9 is missing here too, but as the whole of /Contents it leaves nothing to fall back
    // on, so an error is returned instead of a warning.
    auto contents = load_page_contents(resolver, dictionary_from_text("<< /Contents 9 0 R >>"), 0);
    ASSERT_FALSE(contents.ok());
    EXPECT_EQ(contents.error().text(), "invalid structure: object 9 not found in xref table\n  while resolving page /Contents");
}

TEST(LoadPageContents, UndecodableSingleStreamFailsThePage) {
    auto [resolver, sink] = open_resolver(file_with({stream_object("zz", "/Filter /Foo")}));
    auto contents = load_page_contents(resolver, dictionary_from_text("<< /Contents 2 0 R >>"), 0);
    ASSERT_FALSE(contents.ok());
    EXPECT_EQ(contents.error().text(), std::string(unsupported_filter) + "\n  while decoding page /Contents stream");
}

TEST(LoadPageContents, DirectStreamIsDecoded) {
    // A parsed file never holds a stream directly in a dictionary, but a page
    // dictionary built by other means may.
    auto [resolver, sink] = open_resolver(file_with({stream_object("<4254>", "/Filter /ASCIIHexDecode")}));
    // Resolving first gives the stream object itself, which goes into the page in place of a
    // reference. Its filter still has to run: hex 42 54 is "BT".
    auto stored = resolve_object(resolver, ObjRef{2, 0});
    ASSERT_TRUE(stored.ok());
    PdfDictionary page;
    page.insert("Contents", stored.value());
    auto contents = load_page_contents(resolver, page, 0);
    ASSERT_TRUE(contents.ok()) << contents.error().text();
    EXPECT_EQ(joined_page_contents(contents.value().parts), "BT");
}

// An array may name one stream any number of times; the joined content stops
// at the resolver's decompressed-size limit instead of growing without bound.
TEST(LoadPageContents, JoinedContentIsCappedAtTheStreamLimit) {
    struct Case {
        std::uint64_t limit;
        std::string_view expected;
    };
    // The first copy takes 3 bytes and each further one 4 with its separator, so the length runs
    // 3, 7, 11. A copy that would pass the limit is dropped whole, not cut.
    const Case cases[] = {
        {10, "q Q q Q"},      // the third copy and its separator need 11 bytes
        {11, "q Q q Q q Q"},  // exactly the limit fits
        {2, ""},              // not even the first copy fits
    };
    std::string page = "<< /Contents [";
    // With 100000 elements even the limit of 11 is passed, at the fourth copy. A single warning is
    // expected however many elements remain.
    for (int i = 0; i < 100000; ++i)
        page += "2 0 R ";
    page += "] >>";
    const PdfDictionary page_dict = dictionary_from_text(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        auto [resolver, sink] = open_resolver(file_with({stream_object("q Q")}));
        // The limit is set on the opened resolver before the load, which reads it from there.
        resolver.limits.max_decompressed_size = c.limit;
        auto contents = load_page_contents(resolver, page_dict, 1);
        ASSERT_TRUE(contents.ok());
        EXPECT_EQ(joined_page_contents(contents.value().parts), c.expected);
        EXPECT_EQ(page_records(*sink, 1),
                  (std::vector<Record>{{PdfWarningKind::ResourceLimit,
                                        "page content exceeds " + std::to_string(c.limit) +
                                            " bytes, ignoring the rest of /Contents"}}));
    }
}

// The streams of an encrypted file are decrypted with their own object's key.
TEST(LoadPageContents, DecryptsEachStreamOfAnEncryptedFile) {
    auto [document, sink] = testing::open_test_document(testing::read_file(testing::fixture_path("encrypted.pdf")),
                                                        "user-secret");
    ASSERT_TRUE(document.ok()) << document.error().text();
    auto page = pdf_page_handle(document.value(), 0);
    ASSERT_TRUE(page.ok()) << page.error().text();
    // The page handle brings its own resolver and dictionary, and both are needed: the resolver
    // opened with the password decrypts what the dictionary refers to.
    auto contents = load_page_contents(*page.value().resolver, page.value().dict, 0);
    ASSERT_TRUE(contents.ok()) << contents.error().text();
    const std::string joined = joined_page_contents(contents.value().parts);
    // The operators BT and Tf are looked for because undecrypted data could still load without an
    // error but would hardly contain both.
    EXPECT_NE(joined.find("BT"), std::string::npos);
    EXPECT_NE(joined.find("Tf"), std::string::npos);
}

}  // namespace content_streams_test
}  // namespace zarn::pdf
