/*
 * Checks how a document's summary texts are read from a compound file and turned into document
 * metadata. The reading tests build a property set by hand, put it into a compound file in memory,
 * open that and compare both the texts and the warnings. The metadata test needs no file and
 * starts from summary values directly.
 */
#include "doc/src/summary_info.h"

#include "containers/tests/cfb/cfb_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zarn::doc {
namespace summary_info_test {

using containers::testing::CfbBuilder;
using containers::testing::put_u16;
using containers::testing::put_u32;

// The leading byte 5 belongs to the stream's name. The escape ends before the "S" because that is
// no hex digit.
const std::string summary_name = "\x05SummaryInformation";

// A property set with one section at offset 48 whose properties are all
// 8-bit strings (type 30), as (id, text) pairs.
std::vector<std::uint8_t> summary_stream(const std::vector<std::pair<std::uint32_t, std::string>>& texts) {
    std::vector<std::uint8_t> out(48, 0);
    put_u16(out, 0, 0xFFFE);
    // One section, whose offset at byte 44 is 48, right behind this header.
    put_u32(out, 24, 1);
    put_u32(out, 44, 48);
    // The section starts with its size and property count, then eight bytes for each property.
    // With three texts the first value therefore begins at offset 32.
    std::vector<std::uint8_t> section(8 + 8 * texts.size(), 0);
    put_u32(section, 4, std::uint32_t(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        put_u32(section, 8 + 8 * i, texts[i].first);
        // The offset counts from the start of the section. It is the section's size so far, so it
        // must be taken before the value is appended.
        put_u32(section, 12 + 8 * i, std::uint32_t(section.size()));
        std::vector<std::uint8_t> value(8, 0);
        put_u32(value, 0, 30);
        // The length includes the terminating zero: "Large" is stored as 6.
        put_u32(value, 4, std::uint32_t(texts[i].second.size() + 1));
        value.insert(value.end(), texts[i].second.begin(), texts[i].second.end());
        // Adds the terminating zero and pads to a multiple of four: "Large" makes 8 + 5 = 13
        // bytes, which become 16.
        value.resize((value.size() + 1 + 3) / 4 * 4, 0);
        section.insert(section.end(), value.begin(), value.end());
    }
    // The size is known only now, after the last value has been added.
    put_u32(section, 0, std::uint32_t(section.size()));
    out.insert(out.end(), section.begin(), section.end());
    return out;
}

// One stream to put into the compound file, besides the WordDocument stream that is added each
// time.
struct Stream {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// What a read gave back: the texts and the warnings left in the sink.
struct Read {
    containers::SummaryInfo summary;
    std::vector<core::Warning> warnings;
};

// Builds a compound file with a small WordDocument stream and `streams`,
// opens it with the given stream size limit and reads its summary.
Read read_from(const std::vector<Stream>& streams, std::uint64_t max_stream_size = 262'144'000) {
    CfbBuilder builder;
    builder.add_stream("WordDocument", std::vector<std::uint8_t>(64, 0));
    for (const Stream& stream : streams)
        builder.add_stream(stream.name, stream.bytes);
    const std::vector<std::uint8_t> file = builder.build();
    // Opening and reading share this sink, so a warning that either reports to it shows up in the
    // result.
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto archive = containers::cfb_open(file, sink, max_stream_size, 100'000);
    EXPECT_TRUE(archive.ok());
    if (!archive.ok())
        return {};
    Read read;
    read.summary = read_doc_summary(archive.value(), *sink);
    read.warnings = sink->take_warnings();
    return read;
}

TEST(DocSummary, MissingOrUnreadableStreamsLeaveEveryTextAbsent) {
    std::vector<std::uint8_t> large = summary_stream({{2, "Large"}});
    large.resize(5000, 0);  // past the mini-stream cutoff, so the limit applies to it alone
    struct Case {
        const char* name;
        std::vector<Stream> streams;
        std::uint64_t max_stream_size;
        const char* kind;  // nullptr: no warning
        std::string message;
    };
    // A stream that isn't there is normal and stays silent, while one that is there but can't be
    // read or parsed gives one warning. The last case has 5000 bytes against a limit of 4096; the
    // 64-byte WordDocument stream stays below it.
    const Case cases[] = {
        {"no stream", {}, 262'144'000, nullptr, ""},
        {"name without the leading 0x05", {{"SummaryInformation", summary_stream({{2, "T"}})}}, 262'144'000, nullptr,
         ""},
        {"too short to parse",
         {{summary_name, std::vector<std::uint8_t>(10, 0)}},
         262'144'000,
         "DocSummaryInfoParseFailed",
         "failed to parse SummaryInformation: CFB error: SummaryInformation stream too short (10 bytes, need at "
         "least 28)"},
        {"over the stream size limit",
         {{summary_name, large}},
         4096,
         "DocSummaryInfoReadFailed",
         "failed to read SummaryInformation stream: resource limit: stream '\x05SummaryInformation' size 5000 "
         "exceeds limit of 4096 bytes\n  while reading stream '\x05SummaryInformation'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read read = read_from(c.streams, c.max_stream_size);
        EXPECT_EQ(read.summary, containers::SummaryInfo{});
        if (!c.kind) {
            EXPECT_TRUE(read.warnings.empty());
            continue;
        }
        // Stops the test here if the count is wrong, since the next lines index the first warning.
        ASSERT_EQ(read.warnings.size(), 1u);
        EXPECT_EQ(core::warning_kind_name(read.warnings[0].kind), c.kind);
        EXPECT_EQ(read.warnings[0].message, c.message);
    }
}

TEST(DocSummary, ReadsTitleSubjectAndAuthor) {
    // Property ids 2, 3 and 4 are the title, subject and author, the same order as the first three
    // fields of the summary.
    Read read = read_from({{summary_name, summary_stream({{2, "Annual report"}, {3, "Finance"}, {4, "Ann Lee"}})}});
    EXPECT_TRUE(read.warnings.empty());
    EXPECT_EQ(read.summary, (containers::SummaryInfo{"Annual report", "Finance", "Ann Lee"}));
}

TEST(DocSummary, MetadataIsOnePageWithTheNonEmptyTexts) {
    struct Case {
        const char* name;
        containers::SummaryInfo summary;
        core::DocumentMetadata expected;
    };
    // The parameters run title, author, subject, but the summary's fields run title, subject,
    // author. That is why "T", "S", "A" below is matched with "T", "A", "S".
    auto metadata = [](std::optional<std::string> title, std::optional<std::string> author,
                       std::optional<std::string> subject) {
        core::DocumentMetadata m = core::metadata_with_page_count(1);
        m.title = std::move(title);
        m.author = std::move(author);
        m.subject = std::move(subject);
        return m;
    };
    const Case cases[] = {
        {"nothing", {}, metadata({}, {}, {})},
        {"all three", {"T", "S", "A"}, metadata("T", "A", "S")},
        {"empty texts count as absent", {"", "S", ""}, metadata({}, {}, "S")},
        {"keywords, last author and times",
         {{}, {}, {}, "a, b", "Grace", "2021-03-04T05:06:07Z", "2022-08-09T10:11:12Z"},
         [&] {
             core::DocumentMetadata m = metadata({}, {}, {});
             m.creation_date = "2021-03-04T05:06:07Z";
             m.modification_date = "2022-08-09T10:11:12Z";
             // Keywords and the last author have no field of their own and are expected as named
             // properties, in this order.
             m.properties = {{"keywords", "a, b"}, {"lastModifiedBy", "Grace"}};
             return m;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doc_metadata(c.summary), c.expected);
    }
}

}  // namespace summary_info_test
}  // namespace zarn::doc
