#include "pdf/src/resolve/typed_lookups.h"

#include "pdf/tests/resolve/resolver_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::pdf {
namespace {

using testing::MiniPdf;
using testing::open_resolver;

// 1 catalog, 2 a stream, 3 an integer, 4 a dictionary whose entries are of
// every kind the lookups meet.
MiniPdf lookup_file() {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.stream("data", "/Subtype /Form");
    pdf.object("42");
    pdf.object("<< /Direct << /A 1 >> /Stream 2 0 R /Number 3 0 R /Array [1 2] /ArrayRef 5 0 R /Missing 99 0 R "
               "/Na#ffme 3 0 R >>");
    pdf.object("[3 0 R (x)]");
    pdf.xref_table();
    return pdf;
}

TEST(ResolveTyped, DictionariesAndStreams) {
    MiniPdf pdf = lookup_file();
    auto [resolver, sink] = open_resolver(pdf.bytes());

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
    const Case cases[] = {
        {false, {3, 0}, "invalid structure: expected dictionary, got integer\n  while resolving 3 0 R as dictionary"},
        {true, {1, 0}, "invalid structure: expected stream, got dictionary\n  while resolving 1 0 R as stream"},
        {false, {99, 0}, "invalid structure: object 99 not found in xref table"},
        {true, {99, 0}, "invalid structure: object 99 not found in xref table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.as_stream ? resolve_stream(resolver, c.ref).error().text()
                                       : resolve_dict(resolver, c.ref).error().text();
        EXPECT_EQ(text, c.text);
    }
}

TEST(DictGet, FollowsOneReferenceAndChecksTheKind) {
    MiniPdf pdf = lookup_file();
    auto [resolver, sink] = open_resolver(pdf.bytes());
    auto holder = resolve_dict(resolver, ObjRef{4, 0});
    ASSERT_TRUE(holder.ok());
    const PdfDictionary& dict = holder.value();

    auto absent = dict_get_dict(resolver, dict, "Nothing");
    ASSERT_TRUE(absent.ok());
    EXPECT_FALSE(absent.value().has_value());
    auto absent_array = dict_get_array(resolver, dict, "Nothing");
    ASSERT_TRUE(absent_array.ok());
    EXPECT_FALSE(absent_array.value().has_value());

    auto direct = dict_get_dict(resolver, dict, "Direct");
    ASSERT_TRUE(direct.ok() && direct.value());
    EXPECT_NE(direct.value()->find("A"), nullptr);
    auto of_stream = dict_get_dict(resolver, dict, "Stream");
    ASSERT_TRUE(of_stream.ok() && of_stream.value());
    EXPECT_NE(of_stream.value()->find("Subtype"), nullptr);
    auto number = dict_get_resolved(resolver, dict, "Number");
    ASSERT_TRUE(number.ok() && number.value());
    EXPECT_EQ(*number.value(), PdfObject(PdfInteger{42}));
    // Only one reference is followed: the array's elements stay references.
    auto array = dict_get_array(resolver, dict, "ArrayRef");
    ASSERT_TRUE(array.ok() && array.value());
    EXPECT_EQ(array.value()->front(), PdfObject(ObjRef{3, 0}));

    struct Case {
        bool as_array;
        std::string key;
        std::string text;
    };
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

}  // namespace
}  // namespace zarn::pdf
