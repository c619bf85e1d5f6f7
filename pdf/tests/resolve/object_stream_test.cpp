#include "pdf/src/limits.h"
#include "pdf/src/resolve/object_stream.h"

#include "pdf/src/resolve/stream_data.h"
#include "pdf/tests/resolve/resolver_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zarn::pdf {
namespace object_stream_test {

using testing::MiniPdf;
using testing::open_resolver;
using Kind = PdfWarningKind;

struct Member {
    std::uint32_t number;
    std::string text;
};

// An object stream's decoded data: the header pairs, then the objects one
// per line; `first` is where the objects start.
struct StreamData {
    std::string data;
    std::size_t first = 0;
};

StreamData object_stream_data(const std::vector<Member>& members) {
    std::string header;
    std::string body;
    for (const auto& member : members) {
        header += std::to_string(member.number) + " " + std::to_string(body.size()) + " ";
        body += member.text + "\n";
    }
    return {header + body, header.size()};
}

std::string object_stream_dict(const StreamData& data, std::size_t count) {
    return "/Type /ObjStm /N " + std::to_string(count) + " /First " + std::to_string(data.first);
}

// Object 1 is the catalog, object 2 the stream holding 10 (a dictionary), 11
// (a string) and 12 (an array), listed in that order.
MiniPdf three_member_file() {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    StreamData data = object_stream_data({{10, "<< /Ten 10 >>"}, {11, "(eleven)"}, {12, "[12]"}});
    pdf.stream(data.data, object_stream_dict(data, 3));
    pdf.compressed(10, 2, 0).compressed(11, 2, 1).compressed(12, 2, 2);
    pdf.xref_stream();
    return pdf;
}

// Each request parses its own member and nothing else; the stream stays
// decoded, so a sibling asked for afterwards is neither decoded again nor
// parsed with the others.
TEST(ObjectStream, EachRequestParsesOnlyItsOwnMember) {
    MiniPdf pdf = three_member_file();
    auto [resolver, sink] = open_resolver(pdf.bytes());

    auto eleven = resolve_object(resolver, ObjRef{11, 0});
    ASSERT_TRUE(eleven.ok()) << eleven.error().text();
    EXPECT_EQ(display(eleven.value()), "(eleven)");
    // The container and the member.
    EXPECT_EQ(resolver.objects_parsed, 2u);
    EXPECT_FALSE(resolver.object_cache.contains(ObjRef{10, 0}));
    EXPECT_FALSE(resolver.object_cache.contains(ObjRef{12, 0}));
    EXPECT_TRUE(sink->records.empty()) << testing::describe(sink->records);

    // Twelve comes from the kept stream: it is not decoded again.
    resolver.decoded_cache.clear();
    auto twelve = resolve_object(resolver, ObjRef{12, 0});
    ASSERT_TRUE(twelve.ok());
    EXPECT_EQ(display(twelve.value()), "[12]");
    EXPECT_TRUE(resolver.decoded_cache.empty());
    EXPECT_EQ(resolver.objects_parsed, 3u);

    // Eleven again is a hit of the object cache.
    ASSERT_TRUE(resolve_object(resolver, ObjRef{11, 0}).ok());
    EXPECT_EQ(resolver.objects_parsed, 3u);
}

TEST(ObjectStream, BrokenStreamsAndMissingObjects) {
    struct Case {
        const char* name;
        std::string dict;  // empty: the valid dictionary
        std::string data;  // empty: the valid data
        ObjRef ask;
        std::string text;
    };
    StreamData valid = object_stream_data({{10, "<< /Ten 10 >>"}, {11, "(eleven)"}});
    const std::string context = "\n  while resolving 10 0 R from ObjStm 2";
    const Case cases[] = {
        {"missing /Type", "/N 2 /First 11", "", {10, 0}, "invalid structure: ObjStm 2 missing required /Type entry"},
        {"other /Type", "/Type /XObject /N 2 /First 11", "", {10, 0},
         "invalid structure: ObjStm 2 has /Type /XObject, expected /ObjStm"},
        {"missing /N", "/Type /ObjStm /First 11", "", {10, 0}, "invalid structure: ObjStm 2 missing required /N entry"},
        {"/N 0", "/Type /ObjStm /N 0 /First 11", "", {10, 0},
         "invalid structure: ObjStm 2 /N = 0 out of valid range 1..=100000"},
        {"/N 100001", "/Type /ObjStm /N 100001 /First 11", "", {10, 0},
         "invalid structure: ObjStm 2 /N = 100001 out of valid range 1..=100000"},
        {"missing /First", "/Type /ObjStm /N 2", "", {10, 0},
         "invalid structure: ObjStm 2 missing required /First entry"},
        {"negative /First", "/Type /ObjStm /N 2 /First -1", "", {10, 0},
         "invalid structure: ObjStm 2 /First = -1 is negative"},
        {"/First past the data", "/Type /ObjStm /N 2 /First 999", "", {10, 0},
         "invalid structure: ObjStm 2 /First (999) exceeds decoded data length (34)"},
        {"offset not an integer", "/Type /ObjStm /N 1 /First 8", "10 /x   (ten)", {10, 0},
         "invalid structure: ObjStm 2 header entry 0: expected offset, got /x"},
        // Two integers and an R read as a reference, wherever it stands in
        // the header or just after it.
        {"reference for an object number", "/Type /ObjStm /N 1 /First 11", "10 0 R 0   (ten)", {10, 0},
         "invalid structure: ObjStm 2 header entry 0: expected object number, got 10 0 R"},
        {"reference for an offset", "/Type /ObjStm /N 1 /First 9", "10 0 5 R (ten)", {10, 0},
         "invalid structure: ObjStm 2 header entry 0: expected offset, got 0 5 R"},
        {"offset a real", "/Type /ObjStm /N 1 /First 8", "10 0.5 (ten)", {10, 0},
         "invalid structure: ObjStm 2 header entry 0: expected offset, got 0.5"},
        {"negative object number", "/Type /ObjStm /N 1 /First 6", "-10 0 (ten)", {10, 0},
         "invalid structure: ObjStm 2 header entry 0: expected object number, got -10"},
        {"offset past the data", "/Type /ObjStm /N 1 /First 7", "10 500 (ten)", {10, 0},
         "invalid structure: ObjStm 2 header entry 0: offset 500 + /First 7 = 507 exceeds decoded data length (12)"},
        {"header shorter than /N", "/Type /ObjStm /N 2 /First 5", "10 0 (ten)", {10, 0},
         "parse error at offset 4: expected object, found end of input\n"
         "  while ObjStm 2 header entry 1: reading object number"},
        {"other generation", "", "", {10, 1},
         "invalid structure: object 10 1 R not found in ObjStm 2 (2 objects parsed)"},
        {"not in the header", "", "", {12, 0},
         "invalid structure: object 12 0 R not found in ObjStm 2 (2 objects parsed)"},
        {"target does not parse", "/Type /ObjStm /N 1 /First 5", "10 0 ]", {10, 0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MiniPdf pdf;
        pdf.object("<< /Type /Catalog >>");
        pdf.stream(c.data.empty() ? valid.data : c.data, c.dict.empty() ? object_stream_dict(valid, 2) : c.dict);
        pdf.compressed(10, 2, 0).compressed(11, 2, 1).compressed(12, 2, 2);
        pdf.xref_stream();
        auto [resolver, sink] = open_resolver(pdf.bytes());
        auto result = resolve_object(resolver, c.ask);
        ASSERT_FALSE(result.ok());
        std::string expected = c.text;
        if (expected.empty()) {
            ASSERT_EQ(result.error().context().size(), 2u) << result.error().text();
            EXPECT_EQ(result.error().context().front(), "parsing target object 10 in ObjStm 2");
            continue;
        }
        std::string ask_context = "\n  while resolving " + reference_text(c.ask) + " from ObjStm 2";
        EXPECT_EQ(result.error().text(), expected + ask_context);
    }
}

TEST(ObjectStream, BrokenContainers) {
    struct Case {
        const char* name;
        std::uint32_t stream;
        std::string text;
    };
    const Case cases[] = {
        {"not a stream", 1, "invalid structure: ObjStm 1 is dictionary, expected stream"},
        {"container missing", 50,
         "invalid structure: object 50 not found in xref table\n  while resolving ObjStm container 50"},
        {"container compressed", 11,
         "invalid structure: ObjStm container 11 is itself compressed (nested ObjStm prohibited)"},
        {"its own container", 10,
         "invalid structure: ObjStm container 10 is itself compressed (nested ObjStm prohibited)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MiniPdf pdf;
        pdf.object("<< /Type /Catalog >>");
        pdf.compressed(10, c.stream, 0).compressed(11, 1, 0);
        pdf.xref_stream();
        auto [resolver, sink] = open_resolver(pdf.bytes());
        auto result = resolve_object(resolver, ObjRef{10, 0});
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text(),
                  c.text + "\n  while resolving 10 0 R from ObjStm " + std::to_string(c.stream));
    }
}

// A header index naming another object warns and the object is found by
// its number; a member that does not parse fails its own requests only.
TEST(ObjectStream, DamagedHeaderIndexWarnsAndBrokenMembersFailAlone) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    StreamData data = object_stream_data({{10, "]"}, {11, "(eleven)"}, {12, "[12]"}});
    pdf.stream(data.data, object_stream_dict(data, 3));
    pdf.compressed(10, 2, 0).compressed(11, 2, 2).compressed(12, 2, 2);
    pdf.xref_stream();
    auto [resolver, sink] = open_resolver(pdf.bytes());

    auto eleven = resolve_object(resolver, ObjRef{11, 0});
    ASSERT_TRUE(eleven.ok()) << eleven.error().text();
    EXPECT_EQ(display(eleven.value()), "(eleven)");
    const std::uint64_t data_offset = pdf.bytes().find("stream\n", pdf.offset(2)) + 7;
    ASSERT_EQ(sink->records.size(), 1u) << testing::describe(sink->records);
    EXPECT_EQ(sink->records[0], pdf_warning_at(data_offset, Kind::ObjectHeaderMismatch,
                                               "ObjStm 2 xref index 2 maps to obj 12 but expected obj 11"));

    auto twelve = resolve_object(resolver, ObjRef{12, 0});
    ASSERT_TRUE(twelve.ok()) << twelve.error().text();
    EXPECT_EQ(display(twelve.value()), "[12]");
    EXPECT_EQ(sink->records.size(), 1u) << testing::describe(sink->records);

    auto ten = resolve_object(resolver, ObjRef{10, 0});
    ASSERT_FALSE(ten.ok());
    ASSERT_EQ(ten.error().context().size(), 2u) << ten.error().text();
    EXPECT_EQ(ten.error().context().front(), "parsing target object 10 in ObjStm 2");
    EXPECT_FALSE(resolver.object_cache.contains(ObjRef{10, 0}));
}

// A later update that redefines an object of the stream makes the stream's
// copy stale: resolving a sibling must not put it in the cache.
TEST(ObjectStream, SiblingsRedefinedElsewhereAreNotCached) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    StreamData data = object_stream_data({{10, "(old ten)"}, {11, "(old eleven)"}});
    pdf.stream(data.data, object_stream_dict(data, 2));
    pdf.object("(new eleven)", 11);
    pdf.compressed(10, 2, 0);
    pdf.xref_stream();
    auto [resolver, sink] = open_resolver(pdf.bytes());

    auto ten = resolve_object(resolver, ObjRef{10, 0});
    ASSERT_TRUE(ten.ok()) << ten.error().text();
    EXPECT_EQ(display(ten.value()), "(old ten)");
    EXPECT_FALSE(resolver.object_cache.contains(ObjRef{11, 0}));
    auto eleven = resolve_object(resolver, ObjRef{11, 0});
    ASSERT_TRUE(eleven.ok());
    EXPECT_EQ(display(eleven.value()), "(new eleven)");
}

// The cache holds 1,024 objects; a stream with more must still hand back the
// one asked for, wherever it stands, without parsing every member each time.
TEST(ObjectStream, TargetSurvivesStreamsLargerThanTheCache) {
    std::vector<Member> members;
    for (std::uint32_t n = 10; n < 10 + 1500; ++n)
        members.push_back({n, "(member " + std::to_string(n) + ")"});
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    StreamData data = object_stream_data(members);
    pdf.stream(data.data, object_stream_dict(data, members.size()));
    for (std::uint32_t i = 0; i < members.size(); ++i)
        pdf.compressed(members[i].number, 2, i);
    pdf.xref_stream();
    for (std::uint32_t n : {10u, 500u, 1509u}) {
        SCOPED_TRACE(n);
        auto [resolver, sink] = open_resolver(pdf.bytes());
        auto result = resolve_object(resolver, ObjRef{n, 0});
        ASSERT_TRUE(result.ok()) << result.error().text();
        EXPECT_EQ(display(result.value()), "(member " + std::to_string(n) + ")");
        EXPECT_TRUE(resolver.object_cache.contains(ObjRef{n, 0}));
        // Siblings that would only push each other out are not parsed: the
        // cache holds the container and the target.
        EXPECT_EQ(resolver.object_cache.size(), 2u);
    }
}

// A stream too large for the decoded-stream cache is decoded once however
// many of its members are read, and a stream that cannot be read fails the
// same way for each of them without being decoded again. The data carries one
// invalid hex byte, so each decode leaves one warning.
TEST(ObjectStream, TheStreamReadLastIsDecodedOnce) {
    std::vector<Member> members;
    for (std::uint32_t n = 10; n < 10 + 1500; ++n)
        members.push_back({n, "(member " + std::to_string(n) + ")" + std::string(700, ' ')});
    StreamData data = object_stream_data(members);
    ASSERT_GT(data.data.size(), limits::max_decoded_cache_entry);
    std::string hex;
    for (unsigned char c : data.data) {
        hex += "0123456789ABCDEF"[c >> 4];
        hex += "0123456789ABCDEF"[c & 15];
    }
    hex += "x>";

    struct Case {
        const char* name;
        std::size_t declared;  // /N
        std::string error;     // empty when the members read
    };
    const Case cases[] = {
        {"readable", members.size(), ""},
        {"header shorter than /N", members.size() + 1,
         "  while ObjStm 2 header entry 1500: reading object number\n  while resolving"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MiniPdf pdf;
        pdf.object("<< /Type /Catalog >>");
        pdf.stream(hex, object_stream_dict(data, c.declared) + " /Filter /ASCIIHexDecode");
        for (std::uint32_t i = 0; i < members.size(); ++i)
            pdf.compressed(members[i].number, 2, i);
        pdf.xref_stream();
        auto [resolver, sink] = open_resolver(pdf.bytes());
        for (std::uint32_t n : {10u, 11u, 1509u, 12u}) {
            auto result = resolve_object(resolver, ObjRef{n, 0});
            if (c.error.empty()) {
                ASSERT_TRUE(result.ok()) << result.error().text();
                EXPECT_EQ(display(result.value()), "(member " + std::to_string(n) + ")");
            } else {
                ASSERT_FALSE(result.ok());
                EXPECT_NE(result.error().text().find(c.error), std::string::npos) << result.error().text();
            }
        }
        ASSERT_EQ(sink->records.size(), 1u) << testing::describe(sink->records);
        EXPECT_EQ(sink->records[0].message, "ASCIIHexDecode: invalid hex byte 0x78");
    }
}

// Requests that alternate between streams that cannot be decoded fail
// without decoding either again. The hex step warns once per decode before
// the unknown filter fails the chain, which the decoded-stream cache never
// keeps.
TEST(ObjectStream, FailuresAreKeptForEveryStream) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    StreamData data = object_stream_data({{10, "(ten)"}, {12, "(twelve)"}});
    const std::string dict = object_stream_dict(data, 2) + " /Filter [/ASCIIHexDecode /Bogus]";
    pdf.stream("3130x>", dict);
    pdf.stream("3131x>", dict);
    pdf.compressed(10, 2, 0).compressed(11, 3, 0).compressed(12, 2, 1).compressed(13, 3, 1);
    pdf.xref_stream();
    auto [resolver, sink] = open_resolver(pdf.bytes());
    for (std::uint32_t n : {10u, 11u, 12u, 13u, 10u}) {
        auto result = resolve_object(resolver, ObjRef{n, 0});
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().text().find("unsupported stream filter: Bogus"), std::string::npos)
            << result.error().text();
    }
    ASSERT_EQ(sink->records.size(), 2u) << testing::describe(sink->records);
    EXPECT_EQ(sink->records[0].message, "ASCIIHexDecode: invalid hex byte 0x78");
}

// Requests that alternate between two streams decode each once while the
// set holds both, and each time when it holds one only. Each decode of the
// hex data warns once; the decoded-stream cache, which would hide
// decodes, is emptied after every request.
TEST(ObjectStream, AlternatingStreamsStayDecoded) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    StreamData first = object_stream_data({{10, "(ten)"}, {12, "(twelve)"}});
    StreamData second = object_stream_data({{11, "(eleven)"}, {13, "(thirteen)"}});
    auto hex = [](const std::string& data) {
        std::string out;
        for (unsigned char c : data) {
            out += "0123456789ABCDEF"[c >> 4];
            out += "0123456789ABCDEF"[c & 15];
        }
        return out + "x>";
    };
    pdf.stream(hex(first.data), object_stream_dict(first, 2) + " /Filter /ASCIIHexDecode");
    pdf.stream(hex(second.data), object_stream_dict(second, 2) + " /Filter /ASCIIHexDecode");
    pdf.compressed(10, 2, 0).compressed(12, 2, 1).compressed(11, 3, 0).compressed(13, 3, 1);
    pdf.xref_stream();

    struct Case {
        const char* name;
        std::uint64_t budget;
        std::size_t decodes;
    };
    const Case cases[] = {
        {"both kept", limits::max_object_stream_bytes, 2},
        {"one kept at a time", 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [resolver, sink] = open_resolver(pdf.bytes());
        resolver.object_streams = ObjectStreamSet(c.budget);
        const std::vector<std::pair<std::uint32_t, std::string>> requests = {
            {10, "(ten)"}, {11, "(eleven)"}, {12, "(twelve)"}, {13, "(thirteen)"}};
        for (const auto& [number, text] : requests) {
            auto result = resolve_object(resolver, ObjRef{number, 0});
            ASSERT_TRUE(result.ok()) << result.error().text();
            EXPECT_EQ(display(result.value()), text);
            resolver.decoded_cache.clear();
        }
        ASSERT_EQ(sink->records.size(), c.decodes) << testing::describe(sink->records);
        for (const auto& record : sink->records)
            EXPECT_EQ(record.message, "ASCIIHexDecode: invalid hex byte 0x78");
    }
}

// A stream whose data ends before its last header entry keeps the members
// before the cut, warns once however many of them are read, and does not
// hold the member past it.
TEST(ObjectStream, StreamCutShortKeepsTheMembersBeforeTheCut) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    const std::string header = "10 0 11 6 12 900 ";
    const std::string data = header + "(ten) (eleven)";
    pdf.stream(data, "/Type /ObjStm /N 3 /First " + std::to_string(header.size()));
    pdf.compressed(10, 2, 0).compressed(11, 2, 1).compressed(12, 2, 2);
    pdf.xref_stream();
    auto [resolver, sink] = open_resolver(pdf.bytes());

    for (std::uint32_t number : {10u, 11u}) {
        auto result = resolve_object(resolver, ObjRef{number, 0});
        ASSERT_TRUE(result.ok()) << result.error().text();
        EXPECT_EQ(display(result.value()), number == 10 ? "(ten)" : "(eleven)");
    }
    auto past = resolve_object(resolver, ObjRef{12, 0});
    ASSERT_FALSE(past.ok());
    EXPECT_EQ(past.error().text(),
              "invalid structure: object 12 0 R not found in ObjStm 2 (2 objects parsed)\n"
              "  while resolving 12 0 R from ObjStm 2");
    const std::uint64_t data_offset = pdf.bytes().find("stream\n", pdf.offset(2)) + 7;
    ASSERT_EQ(sink->records.size(), 1u) << testing::describe(sink->records);
    EXPECT_EQ(sink->records[0],
              pdf_warning_at(data_offset, Kind::DecodeError,
                             "ObjStm 2 data ends before header entry 2 (offset 900 + /First 17 = 917, data length "
                             "31), dropping the 1 objects from there"));
    // The container and one parse per member asked for.
    EXPECT_EQ(resolver.objects_parsed, 3u);
}

}  // namespace object_stream_test
}  // namespace zarn::pdf
