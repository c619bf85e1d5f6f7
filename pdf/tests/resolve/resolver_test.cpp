/*
 * Exercises resolve_object(), which takes a reference through the cross-reference map to a file
 * offset or an object stream, parses the object there and caches the result. The tests run it over
 * small PDFs built in memory, either with a complete cross-reference section or with a
 * hand-written XrefMap that can point to wrong places. Warnings collect in the sink, and because a
 * cached object is not parsed again, several tests count warnings to learn how often an object was
 * read. Others inspect or preset the resolver's own state: its depth, the set of objects in
 * progress and its caches.
 */
#include "pdf/src/limits.h"
#include "pdf/src/resolve/resolver.h"

#include "core/src/format.h"
#include "pdf/src/object/text_string.h"
#include "pdf/src/resolve/stream_data.h"
#include "pdf/tests/resolve/resolver_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace resolver_test {

using testing::drop_endobj;
using testing::MiniPdf;
using testing::open_resolver;
using testing::resolver_over;
using Kind = PdfWarningKind;

PdfWarning warning_at(std::uint64_t offset, Kind kind, std::string message) {
    return pdf_warning_at(offset, kind, std::move(message));
}

TEST(ResolveObject, ParsesOnceUntilTheCacheIsCleared) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.object("<< /A [1 2.5 (text)] >>");
    pdf.object("null");
    pdf.xref_table();
    // Without its "endobj", object 2 leaves one warning for each parse, which makes the sink a
    // parse counter. The parser meets the header of object 3 instead, hence "got integer 3".
    drop_endobj(pdf, 2);
    auto [resolver, sink] = open_resolver(pdf.bytes());
    const std::vector<PdfWarning> once = {
        warning_at(pdf.offset(2), Kind::MissingEndObj, "expected 'endobj' after object body, got integer 3")};

    auto first = resolve_object(resolver, ObjRef{2, 0});
    ASSERT_TRUE(first.ok()) << first.error().text();
    EXPECT_EQ(display(first.value()), "<< /A [1 2.5 (text)] >>");
    EXPECT_EQ(sink->records, once);

    auto second = resolve_object(resolver, ObjRef{2, 0});
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value(), first.value());
    EXPECT_EQ(sink->records, once);

    // Clearing drops the parsed object but not the warnings already recorded, so the next parse
    // brings the count to two.
    clear_object_cache(resolver);
    ASSERT_TRUE(resolve_object(resolver, ObjRef{2, 0}).ok());
    EXPECT_EQ(sink->records.size(), 2u);
}

TEST(ResolveObject, FailuresOfTheCrossReferenceEntry) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.object("(two)");
    pdf.object("(five)", 5);  // 3 and 4 are listed as free
    pdf.xref_table();
    auto [resolver, sink] = open_resolver(pdf.bytes());
    struct Case {
        ObjRef ref;
        std::string text;
    };
    // A number absent from the table and a number listed as free fail with different messages. For
    // a free entry the generation asked for makes no difference: 4 0 and 4 1 fail alike.
    const Case cases[] = {
        {{99, 0}, "invalid structure: object 99 not found in xref table"},
        {{4, 0}, "invalid structure: object 4 0 R is marked as free in xref"},
        {{4, 1}, "invalid structure: object 4 1 R is marked as free in xref"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto result = resolve_object(resolver, c.ref);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text(), c.text);
    }
    EXPECT_TRUE(sink->records.empty());
    // A failed lookup must restore the depth and leave no entry in progress. Otherwise later calls
    // on the same resolver would start nearer the depth limit or be taken for a cycle.
    EXPECT_EQ(resolver.depth, 0u);
    EXPECT_TRUE(resolver.in_progress.empty());
}

TEST(ResolveObject, FailuresAtTheObjectOffset) {
    struct Case {
        std::string_view bytes;
        std::uint64_t offset;
        std::string text;
    };
    // Apart from the valid second case, no input offers a usable object 1 elsewhere, so the error
    // found at the given offset is the one reported. In the first case the text is 16 bytes long,
    // and an offset equal to the size already counts as beyond the end. In the last the header is
    // read, and the missing body is reported at offset 7, where the input stops.
    const Case cases[] = {
        {"2 0 obj 5 endobj", 16,
         "invalid structure at offset 16: object offset 16 is beyond end of file (16)\n  while resolving 1 0 R"},
        {"xx 1 0 obj 5 endobj", 3, ""},  // a clean object
        {"/Name 0 obj 5 endobj", 0,
         "parse error at offset 0: expected object number, found name /Name\n  while resolving 1 0 R"},
        {"1 (0) obj 5 endobj", 0,
         "parse error at offset 0: expected generation number, found string (0)\n  while resolving 1 0 R"},
        {"1 0 R 5 endobj", 0, "parse error at offset 0: expected 'obj' keyword, found keyword 'R'\n  while resolving 1 0 R"},
        {"1 0 obj", 0,
         "parse error at offset 7: expected object, found end of input\n  while parsing object body at offset 0\n"
         "  while resolving 1 0 R"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        auto [resolver, sink] = resolver_over(c.bytes, XrefMap{{1, xref::InUse{c.offset, 0}}});
        auto result = resolve_object(resolver, ObjRef{1, 0});
        if (c.text.empty()) {
            ASSERT_TRUE(result.ok()) << result.error().text();
            EXPECT_EQ(result.value(), PdfObject(PdfInteger{5}));
            continue;
        }
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text(), c.text);
        // Failures are not cached, so a later request for the same object tries again.
        EXPECT_EQ(resolver.object_cache.size(), 0u);
    }
}

TEST(ResolveObject, OffsetWithoutTheHeaderFallsBackOnTheScannedObject) {
    // Three objects, each "N 0 obj (N) endobj" and 17 bytes long.
    const std::string bytes = "1 0 obj (1) endobj\n2 0 obj (2) endobj\n3 0 obj (3) endobj\n";
    struct Case {
        const char* name;
        std::uint32_t num;
        std::uint64_t offset;
        std::string object;
    };
    // With its newline each object takes 19 bytes, so the headers start at 0, 19 and 38. Offset 14
    // falls inside the "endobj" of object 1, 24 inside the "obj" of object 2, and 19 on a valid
    // header that belongs to object 2 rather than 3. Even that last one must lead to the scan, not
    // to the wrong object.
    const Case cases[] = {
        {"offset a few bytes short", 2, 14, "(2)"},
        {"offset a few bytes long", 2, 24, "(2)"},
        {"offset of another object", 3, 19, "(3)"},
        {"offset past the end", 1, 500, "(1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [resolver, sink] = resolver_over(bytes, XrefMap{{c.num, xref::InUse{c.offset, 0}}});
        auto result = resolve_object(resolver, ObjRef{c.num, 0});
        ASSERT_TRUE(result.ok()) << result.error().text();
        EXPECT_EQ(display(result.value()), c.object);
        const std::uint64_t found = (c.num - 1) * 19;
        EXPECT_EQ(sink->records,
                  std::vector<PdfWarning>{warning_at(
                      c.offset, Kind::MalformedXref,
                      core::format("no header for {} 0 R at offset {} given by the cross-reference data, using the "
                                   "one found at offset {}",
                                   c.num, c.offset, found))});
    }

    // A file whose offsets hold is never scanned.
    auto [resolver, sink] = resolver_over(bytes, XrefMap{{1, xref::InUse{0, 0}}, {2, xref::InUse{3, 0}}});
    // Object 1 is at its stated offset, so resolving it builds no scan. Offset 3 lies inside the
    // header of object 1, so asking for object 2 triggers the scan, which records the three
    // objects in the file although the map names only two.
    ASSERT_TRUE(resolve_object(resolver, ObjRef{1, 0}).ok());
    EXPECT_FALSE(resolver.scanned_objects.has_value());
    ASSERT_TRUE(resolve_object(resolver, ObjRef{2, 0}).ok());
    ASSERT_TRUE(resolver.scanned_objects.has_value());
    EXPECT_EQ(resolver.scanned_objects->size(), 3u);
}

TEST(ResolveObject, MismatchedNumbersWarnAndStillRead) {
    const std::string bytes = "5 0 obj (five) endobj 6 0 obj (six) endobj";
    struct Case {
        ObjRef ref;
        std::uint64_t offset;
        std::vector<PdfWarning> warnings;
        std::string_view object;
    };
    // In the first case the generation asked for differs from both the cross-reference entry and
    // the header, which gives two warnings in this order. In the second only the header differs,
    // since 6 0 obj starts at offset 22.
    const Case cases[] = {
        {{5, 1}, 0,
         {warning_at(0, Kind::ObjectHeaderMismatch, "generation mismatch for 5 1 R: xref has gen 0"),
          warning_at(0, Kind::ObjectHeaderMismatch, "object header says 5 0 obj but xref says 5 1 R")},
         "(five)"},
        // No object 4 anywhere in the file: the one at the offset is read.
        {{4, 0}, 22, {warning_at(22, Kind::ObjectHeaderMismatch, "object header says 6 0 obj but xref says 4 0 R")},
         "(six)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        auto [resolver, sink] = resolver_over(bytes, XrefMap{{c.ref.num, xref::InUse{c.offset, 0}}});
        auto result = resolve_object(resolver, c.ref);
        ASSERT_TRUE(result.ok()) << result.error().text();
        EXPECT_EQ(display(result.value()), c.object);
        EXPECT_EQ(sink->records, c.warnings);
        // The object is cached under the reference asked for, not under the numbers in its header.
        EXPECT_TRUE(resolver.object_cache.contains(c.ref));
    }
}

TEST(ResolveObject, HeaderNumbersOutOfRangeWarn) {
    // 4294967301 is 2^32 + 5, so cutting it to 32 bits would give 5 and make the object number
    // seem to match. The warning must show both numbers as written.
    const std::string bytes = "4294967301 70000 obj 1 endobj";
    auto [resolver, sink] = resolver_over(bytes, XrefMap{{5, xref::InUse{0, 0}}});
    ASSERT_TRUE(resolve_object(resolver, ObjRef{5, 0}).ok());
    EXPECT_EQ(sink->records, (std::vector<PdfWarning>{warning_at(
                                 0, Kind::ObjectHeaderMismatch,
                                 "object header says 4294967301 70000 obj but xref says 5 0 R")}));
}

TEST(ResolveObject, AReferenceStoredAsTheObjectIsNotFollowed) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.object("3 0 R");
    pdf.object("(three)");
    pdf.xref_table();
    auto [resolver, sink] = open_resolver(pdf.bytes());
    auto result = resolve_object(resolver, ObjRef{2, 0});
    ASSERT_TRUE(result.ok());
    // The caller gets the reference itself as the value and has to resolve it in a further call if
    // it wants "(three)".
    EXPECT_EQ(result.value(), PdfObject(ObjRef{3, 0}));
}

TEST(ResolveObject, StreamDataOffsetsAreFilePositions) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.stream("stream content");
    pdf.xref_table();
    auto [resolver, sink] = open_resolver(pdf.bytes());
    auto result = resolve_object(resolver, ObjRef{2, 0});
    ASSERT_TRUE(result.ok());
    const auto* stream = std::get_if<PdfStream>(&result.value().value);
    ASSERT_NE(stream, nullptr);
    // data_offset counts from the start of the file, not of the object, so it can index the whole
    // file's bytes directly.
    EXPECT_EQ(pdf.bytes().substr(stream->data_offset, stream->data_length), "stream content");
}

TEST(ResolveObject, StreamsWithoutEndstreamSearchTheFileOnce) {
    // Each stream's /Length is indirect and no "endstream" follows any of
    // them; every object used to search from its data to the end of the file.
    const std::uint32_t streams = 1000;
    std::string bytes = "%PDF-1.7\n";
    XrefMap xref;
    for (std::uint32_t number = 1; number <= streams; ++number) {
        xref.insert_or_assign(number, xref::InUse{bytes.size(), 0});
        bytes += std::to_string(number) + " 0 obj << /Length 9999 0 R >>\nstream\ndata\n";
    }
    auto [resolver, sink] = resolver_over(bytes, std::move(xref));
    // Going from the last object to the first means each request starts earlier in the file than
    // the one before, so the index must reuse what it learned about the later part.
    for (std::uint32_t number = streams; number >= 1; --number)
        ASSERT_TRUE(resolve_object(resolver, ObjRef{number, 0}).ok()) << number;
    // The searches went through the resolver's index, and covered the file
    // about once.
    EXPECT_GT(resolver.endstreams->bytes_searched(), 0u);
    // The file is about 45,000 bytes, so the bound is near 54,000. Searching from each stream to
    // the end would cost about 22 million bytes in total.
    EXPECT_LE(resolver.endstreams->bytes_searched(), bytes.size() + 9 * streams);
    // Each stream's data ends at the next object's header, found through
    // the same index.
    EXPECT_LE(resolver.endstreams->boundary_bytes_searched(), bytes.size() + 3 * streams);
    auto middle = resolve_object(resolver, ObjRef{500, 0});
    ASSERT_TRUE(middle.ok());
    const auto& stream = std::get<PdfStream>(middle.value().value);
    EXPECT_EQ(bytes.substr(stream.data_offset, stream.data_length), "data");
}

TEST(ResolveObject, NestingAndCycleGuards) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.xref_table();
    auto [resolver, sink] = open_resolver(pdf.bytes());

    // Presetting the depth stands in for 64 nested calls. A depth equal to the limit is already
    // refused, and the refusal must leave the counter as it found it.
    resolver.depth = limits::max_resolve_depth;
    auto deep = resolve_object(resolver, ObjRef{1, 0});
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error().text(), "recursion depth limit (64) exceeded");
    EXPECT_EQ(resolver.depth, limits::max_resolve_depth);
    EXPECT_TRUE(resolver.in_progress.empty());

    resolver.depth = 0;
    // Marking object 1 as in progress imitates a call that reached it again while still resolving
    // it. The depth is reset first so that the depth limit cannot be the reason for the failure.
    resolver.in_progress.insert(cache_key(ObjRef{1, 0}));
    auto cycle = resolve_object(resolver, ObjRef{1, 0});
    ASSERT_FALSE(cycle.ok());
    EXPECT_EQ(cycle.error().text(), "invalid structure: circular reference detected while resolving 1 0 R");
    EXPECT_EQ(resolver.depth, 0u);

    // The guards leave nothing behind: the object resolves once they are gone.
    resolver.in_progress.clear();
    EXPECT_TRUE(resolve_object(resolver, ObjRef{1, 0}).ok());
    EXPECT_EQ(resolver.depth, 0u);
    EXPECT_TRUE(resolver.in_progress.empty());
}

TEST(ResolveObject, LeastRecentlyUsedObjectLeavesFirst) {
    // Object 1 has no "endobj", so each parse of it shows as a warning.
    MiniPdf pdf;
    for (std::uint32_t n = 1; n <= 1026; ++n)
        pdf.object(n == 1 ? "<< /Type /Catalog >>" : "(filler)");
    pdf.xref_table();
    drop_endobj(pdf, 1);
    struct Case {
        const char* name;
        bool touch_in_between;
        std::size_t parses_of_1;
    };
    // The cache holds 1,024 objects. Without the extra request, objects 2 to 1025 fill it and
    // object 1 is gone, so the last request parses it again. Requesting it at n == 1000 makes it
    // newer than 2 to 999, and object 2 leaves in its place.
    const Case cases[] = {
        {"1,024 others push it out", false, 2},
        {"a request in between keeps it", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [resolver, sink] = open_resolver(pdf.bytes());
        ASSERT_TRUE(resolve_object(resolver, ObjRef{1, 0}).ok());
        for (std::uint32_t n = 2; n <= 1025; ++n) {
            if (c.touch_in_between && n == 1000) {
                ASSERT_TRUE(resolve_object(resolver, ObjRef{1, 0}).ok());
            }
            ASSERT_TRUE(resolve_object(resolver, ObjRef{n, 0}).ok());
        }
        ASSERT_TRUE(resolve_object(resolver, ObjRef{1, 0}).ok());
        EXPECT_EQ(sink->records.size(), c.parses_of_1);
        EXPECT_EQ(resolver.object_cache.size(), 1024u);
    }
}

// What was read after a mark is read again after dropping back to it, its
// warnings included; what was read before stays cached. Object 3 lies in
// object stream 5, whose data draws a warning each time it is decoded.
TEST(ResolverCacheMark, DroppingBackReadsAgainWithWarnings) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.object("(two)");
    pdf.object("(four)", 4);
    // Object stream layout: the pair "3 0" gives the object number and its offset counted from
    // /First, which is 4, where "(three)" begins. The 11 characters become 22 hex digits, and the
    // "x>" added below brings /Length to 24. The "x" is not a hex digit and draws the warning, and
    // ">" ends the data.
    const std::string members = "3 0 (three)";
    std::string hex;
    for (unsigned char c : members) {
        hex += "0123456789ABCDEF"[c >> 4];
        hex += "0123456789ABCDEF"[c & 15];
    }
    pdf.object("<< /Length " + std::to_string(hex.size() + 2) +
                   " /Type /ObjStm /N 1 /First 4 /Filter /ASCIIHexDecode >>\nstream\n" + hex + "x>\nendstream",
               5);
    pdf.compressed(3, 5, 0);
    pdf.xref_stream();
    drop_endobj(pdf, 2);
    drop_endobj(pdf, 4);
    auto [resolver, sink] = open_resolver(pdf.bytes());
    // A failed ASSERT_TRUE in here leaves only the lambda, and the test itself carries on.
    auto resolve_all = [&](std::initializer_list<std::uint32_t> numbers) {
        for (std::uint32_t number : numbers)
            ASSERT_TRUE(resolve_object(resolver, ObjRef{number, 0}).ok()) << number;
    };
    auto messages = [&] {
        std::vector<std::string> out;
        for (const auto& record : sink->records)
            out.push_back(record.message);
        // Emptying the sink makes each call return only the warnings recorded since the previous
        // one.
        sink->records.clear();
        return out;
    };

    resolve_all({2});
    const std::vector<std::string> two = {"expected 'endobj' after object body, got integer 4"};
    EXPECT_EQ(messages(), two);
    // The mark has to come after object 2 is read and before 4 and 3, since it decides which of
    // them survive the drop.
    const ResolverCacheMark mark = mark_resolver_caches(resolver);
    resolve_all({4, 3});
    const std::vector<std::string> after_mark = {"expected 'endobj' after object body, got integer 5",
                                                 "ASCIIHexDecode: invalid hex byte 0x78"};
    EXPECT_EQ(messages(), after_mark);
    resolve_all({2, 4, 3});
    EXPECT_TRUE(messages().empty());

    drop_resolver_caches_since(resolver, mark);
    EXPECT_TRUE(resolver.object_cache.contains(ObjRef{2, 0}));
    EXPECT_FALSE(resolver.object_cache.contains(ObjRef{4, 0}));
    EXPECT_FALSE(resolver.object_cache.contains(ObjRef{3, 0}));
    // The parsed object stream and its decoded data must go as well. If either stayed, object 3
    // could be read again without decoding, and its warning would not return.
    EXPECT_EQ(resolver.object_streams.find(5), nullptr);
    EXPECT_TRUE(resolver.decoded_cache.empty());
    // Object 2 comes from the cache and adds no warning, so the messages match those of the first
    // read of 4 and 3.
    resolve_all({2, 4, 3});
    EXPECT_EQ(messages(), after_mark);
}

}  // namespace resolver_test
}  // namespace zarn::pdf
