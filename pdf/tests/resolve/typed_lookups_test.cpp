/*
 * Looks up objects of one small file by reference and by dictionary key, and checks both the
 * values and the exact error texts. Each test builds the same file and opens its own resolver, so
 * cached objects do not carry over between tests. The lookups by reference come first, then the
 * shared form that points into a held cache entry, then the lookups by key, which also have to
 * tell an absent key from a failing one.
 */
#include "pdf/src/resolve/typed_lookups.h"

#include "pdf/tests/resolve/resolver_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::pdf {
namespace typed_lookups_test {

using testing::MiniPdf;
using testing::open_resolver;

// 1 catalog, 2 a stream, 3 an integer, 4 a dictionary whose entries are of
// every kind the lookups meet.
MiniPdf lookup_file() {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    // The four bytes of "data" are what the data_length check counts.
    pdf.stream("data", "/Subtype /Form");
    pdf.object("42");
    // Object 99 is deliberately not in the file. In the last key #ff is the name escape for the
    // single byte 0xFF, which is not valid UTF-8.
    pdf.object("<< /Direct << /A 1 >> /Stream 2 0 R /Number 3 0 R /Array [1 2] /ArrayRef 5 0 R /Missing 99 0 R "
               "/Na#ffme 3 0 R >>");
    pdf.object("[3 0 R (x)]");
    pdf.xref_table();
    return pdf;
}

TEST(ResolveTyped, DictionariesAndStreams) {
    MiniPdf pdf = lookup_file();
    auto [resolver, sink] = open_resolver(pdf.bytes());

    // Asking for a dictionary where the object is a stream succeeds and gives the stream's own
    // dictionary.
    auto stream_dict = resolve_dict(resolver, ObjRef{2, 0});
    ASSERT_TRUE(stream_dict.ok());
    EXPECT_NE(stream_dict.value().find("Subtype"), nullptr);
    auto stream = resolve_stream(resolver, ObjRef{2, 0});
    ASSERT_TRUE(stream.ok());
    EXPECT_EQ(stream.value().data_length, 4u);

    struct Case {
        bool as_stream;
        ObjRef ref;
        std::string text;
    };
    // An object of the wrong kind gains a line saying what it was being resolved as; an object
    // that is not found keeps its plain error.
    const Case cases[] = {
        {false, {3, 0}, "invalid structure: expected dictionary, got integer\n  while resolving 3 0 R as dictionary"},
        {true, {1, 0}, "invalid structure: expected stream, got dictionary\n  while resolving 1 0 R as stream"},
        {false, {99, 0}, "invalid structure: object 99 not found in xref table"},
        {true, {99, 0}, "invalid structure: object 99 not found in xref table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Reads error() without asking ok() first, so every row must be a lookup that fails.
        std::string text = c.as_stream ? resolve_stream(resolver, c.ref).error().text()
                                       : resolve_dict(resolver, c.ref).error().text();
        EXPECT_EQ(text, c.text);
    }
}

// The shared lookup reads the cache's entry: the same dictionary as the
// copying one (a stream's own for a stream), the same failures, and the
// entry stays held after the cache lets it go.
TEST(ResolveTyped, SharedDictionaryMatchesTheCopy) {
    MiniPdf pdf = lookup_file();
    auto [resolver, sink] = open_resolver(pdf.bytes());
    struct Case {
        ObjRef ref;
        const char* key;   // an entry the dictionary has, or null for a failure
        std::string text;  // the failure's text
    };
    const Case cases[] = {
        {{1, 0}, "Type", ""},
        {{2, 0}, "Subtype", ""},
        {{3, 0}, nullptr, "invalid structure: expected dictionary, got integer\n  while resolving 3 0 R as dictionary"},
        {{99, 0}, nullptr, "invalid structure: object 99 not found in xref table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref.num);
        // Owns the entry that the returned pointer leads into, so it must live as long as the
        // pointer is used. Each case starts with an empty one.
        SharedObject held;
        auto shared = resolve_dict_shared(resolver, c.ref, held);
        auto copied = resolve_dict(resolver, c.ref);
        ASSERT_EQ(shared.ok(), c.key != nullptr);
        ASSERT_EQ(copied.ok(), c.key != nullptr);
        if (!c.key) {
            EXPECT_EQ(shared.error().text(), c.text);
            EXPECT_EQ(copied.error().text(), c.text);
            continue;
        }
        // Compares addresses: the result must point into the held object and not at a copy. The
        // next check compares contents with the copying lookup.
        EXPECT_EQ(shared.value(), dictionary_of(*held));
        EXPECT_EQ(*shared.value(), copied.value());
        // Drops the cache's own hold, so the lookup after it reads memory that only `held` keeps
        // alive.
        clear_object_cache(resolver);
        EXPECT_NE(shared.value()->find(c.key), nullptr);
    }
}

TEST(DictGet, FollowsOneReferenceAndChecksTheKind) {
    MiniPdf pdf = lookup_file();
    auto [resolver, sink] = open_resolver(pdf.bytes());
    auto holder = resolve_dict(resolver, ObjRef{4, 0});
    ASSERT_TRUE(holder.ok());
    // Refers into `holder`, which has to stay in scope for the rest of the test.
    const PdfDictionary& dict = holder.value();

    // An absent key is a success with an empty optional, so callers can treat optional entries
    // apart from broken ones.
    auto absent = dict_get_dict(resolver, dict, "Nothing");
    ASSERT_TRUE(absent.ok());
    EXPECT_FALSE(absent.value().has_value());
    auto absent_array = dict_get_array(resolver, dict, "Nothing");
    ASSERT_TRUE(absent_array.ok());
    EXPECT_FALSE(absent_array.value().has_value());

    auto direct = dict_get_dict(resolver, dict, "Direct");
    ASSERT_TRUE(direct.ok() && direct.value());
    EXPECT_NE(direct.value()->find("A"), nullptr);
    // A reference to a stream passes as a dictionary here too, just as in resolve_dict.
    auto of_stream = dict_get_dict(resolver, dict, "Stream");
    ASSERT_TRUE(of_stream.ok() && of_stream.value());
    EXPECT_NE(of_stream.value()->find("Subtype"), nullptr);
    // This lookup follows the reference but expects no particular kind, so the integer comes back
    // as it is.
    auto number = dict_get_resolved(resolver, dict, "Number");
    ASSERT_TRUE(number.ok() && number.value());
    EXPECT_EQ(*number.value(), PdfObject(PdfInteger{42}));
    // Only one reference is followed: the array's elements stay references.
    auto array = dict_get_array(resolver, dict, "ArrayRef");
    ASSERT_TRUE(array.ok() && array.value());
    // Object 5 begins with 3 0 R; following that as well would have given 42.
    EXPECT_EQ(array.value()->front(), PdfObject(ObjRef{3, 0}));

    struct Case {
        bool as_array;
        std::string key;
        std::string text;
    };
    // /Number is reported as an integer, the kind behind the reference. For /Missing the added
    // line names the key, where resolve_dict adds nothing. The last key is looked up by its raw
    // byte 0xFF, but the message shows EF BF BD, the UTF-8 replacement character, so error texts
    // stay valid UTF-8.
    const Case cases[] = {
        {false, "Number", "invalid structure: expected dictionary for key /Number, got integer"},
        {false, "Array", "invalid structure: expected dictionary for key /Array, got array"},
        {true, "Direct", "invalid structure: expected array for key /Direct, got dictionary"},
        {false, "Missing",
         "invalid structure: object 99 not found in xref table\n  while resolving /Missing reference"},
        {true, "Missing", "invalid structure: object 99 not found in xref table\n  while resolving /Missing reference"},
        {false, "Na\xFFme", "invalid structure: expected dictionary for key /Na\xEF\xBF\xBDme, got integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        std::string text = c.as_array ? dict_get_array(resolver, dict, c.key).error().text()
                                      : dict_get_dict(resolver, dict, c.key).error().text();
        EXPECT_EQ(text, c.text);
    }
}

}  // namespace typed_lookups_test
}  // namespace zarn::pdf
