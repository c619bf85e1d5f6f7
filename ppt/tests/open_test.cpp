/*
 * Checks how a presentation is opened from the bytes of a compound file, from the size check to
 * the title in the metadata. The input is built in memory: a builder gives the document stream and
 * the offset of its edit, and a Current User stream then points at that offset, is damaged, or is
 * left out. The larger tests are tables of cases run through one loop, with the trace naming the
 * case that failed. A recording sink gathers the warnings, which tell a quiet open from one that
 * fell back to the stream scan. parse_current_user and ppt_first_title are also tested alone.
 */
#include "ppt/src/open.h"

#include "ppt/src/first_title.h"

#include "ppt/tests/presentation_builder.h"
#include "ppt/tests/recording_sink.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::ppt {
namespace open_test {

using test::Bytes;
using Entries = std::vector<std::pair<std::string, std::string>>;

// The inner texts follow the wording of the errors expected from parse_current_user further down,
// so a change to that wording has to be made in both tests.
std::string fallback(std::string_view inner) {
    return "Current User stream invalid (" + std::string(inner) + "), falling back to stream scan";
}

// Slide boundaries are lost in the flat list, so a caller that cares about them has to check the
// page count as well.
std::vector<std::string> block_texts(const PptDocument& document) {
    std::vector<std::string> out;
    for (const PptSlide& slide : document.slides)
        for (const PptTextBlock& block : slide.text_blocks)
            out.push_back(block.text);
    return out;
}

// Every way of finding the edit opens the same presentation; a damaged
// Current User stream only warns before the scan.
TEST(OpenPpt, OpensAWholePresentation) {
    // Each pair is a text type and a text, and makes one slide. Type 0 is the title, so the deck's
    // title comes from the second slide: its block keeps the outer spaces, while the metadata
    // holds "Welcome" without them.
    const test::Presentation built = test::presentation({{1, u"Agenda"}, {0, u" Welcome "}, {1, u"Points"}});
    // With its 8-byte record header skipped, a stream of 19 bytes leaves 11, one fewer than the 12
    // the parser needs. That is where the 11 in the expected warning comes from.
    Bytes nineteen = test::current_user(built.user_edit_offset);
    nineteen.resize(19);
    struct Case {
        const char* name;
        std::optional<Bytes> user;
        Entries warnings;
    };
    // After the token, current_user takes whether to write the record header and then the value of
    // the size field. A stream without a header and a missing stream are both accepted without a
    // word; a warning is expected just where the stream is there but cannot be used.
    const Case cases[] = {
        {"Current User with its header", test::current_user(built.user_edit_offset), {}},
        {"Current User without a header", test::current_user(built.user_edit_offset, test::token_plain, false), {}},
        {"no Current User", std::nullopt, {}},
        {"Current User of 19 bytes",
         nineteen,
         {{"CurrentUserParseError", fallback("Current User stream too short: 11 bytes (skip=8), need at least 12")}}},
        {"size field of 19",
         test::current_user(built.user_edit_offset, test::token_plain, true, 19),
         {{"CurrentUserParseError", fallback("Current User size field too small: 19, minimum is 20")}}},
        {"unknown token",
         test::current_user(built.user_edit_offset, 0x0000ABCD),
         {{"CurrentUserParseError",
           fallback("unrecognized Current User headerToken: 0x0000ABCD, expected 0xE391C05F (NoCrypt) or "
                    "0xF3D1C4DF (Crypt)")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sink = std::make_shared<test::RecordingSink>();
        auto opened = open_ppt(test::ppt_file(built.stream, c.user), sink);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        const PptDocument& document = opened.value();
        EXPECT_EQ(block_texts(document), (std::vector<std::string>{"Agenda", " Welcome ", "Points"}));
        EXPECT_EQ(document.metadata.page_count, 3u);
        EXPECT_EQ(document.metadata.title, "Welcome");
        EXPECT_FALSE(document.metadata.author);
        EXPECT_TRUE(document.metadata.properties.empty());
        // Compares kind and message of the whole list, so an empty list also proves that nothing
        // else was reported.
        EXPECT_EQ(sink->entries(), c.warnings);
    }
}

// Without a usable Current User stream the last top-level UserEditAtom of
// recVer 0 names the newest edit; each edit here names its own document.
TEST(OpenPpt, TheScanTakesTheLastUserEditAtom) {
    Bytes stream;
    std::vector<std::uint32_t> documents;
    for (const char16_t* title : {u"first", u"second", u"third", u"not an edit"}) {
        // The offset must be taken before the container is appended: it is then the container's
        // start, which is what a persist entry has to hold.
        documents.push_back(std::uint32_t(stream.size()));
        stream = test::concat({stream, test::document_container({{0, title}})});
    }
    const auto directory = std::uint32_t(stream.size());
    // An entry numbers its offsets upwards from its first ID, so IDs two apart need an entry each.
    // All four documents share this directory, which leaves the ID in the chosen edit as the one
    // thing that decides which title comes out.
    stream = test::concat({stream, test::persist_directory_atom({test::persist_entry(1, {documents[0]}),
                                                                 test::persist_entry(3, {documents[1]}),
                                                                 test::persist_entry(5, {documents[2]}),
                                                                 test::persist_entry(7, {documents[3]})})});
    // The first argument is the offset of the previous edit. With 0 each edit ends its own chain,
    // so picking the wrong one cannot lead on to the right one.
    for (std::uint32_t id : {1u, 3u, 5u})
        stream = test::concat({stream, test::user_edit_atom(0, directory, id)});
    // ID 7 leads to the document titled "not an edit", so a scan that accepted this last atom
    // would show it in the title. The version is the low half of the record's first byte.
    Bytes versioned = test::user_edit_atom(0, directory, 7);
    versioned[0] = 0x01;  // recVer 1: not a candidate
    stream = test::concat({stream, versioned, Bytes(5, 0)});  // too short a tail for another header

    for (const bool damaged_user : {false, true}) {
        SCOPED_TRACE(damaged_user ? "damaged Current User" : "no Current User");
        auto sink = std::make_shared<test::RecordingSink>();
        auto opened = open_ppt(
            test::ppt_file(stream, damaged_user ? std::optional<Bytes>(Bytes(4, 0)) : std::nullopt), sink);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        EXPECT_EQ(opened.value().metadata.title, "third");
        // Four bytes are too few for a Current User stream, which gives the one warning; a stream
        // that is absent gives none. Both ways end at the same edit.
        EXPECT_EQ(sink->kinds().size(), damaged_user ? 1u : 0u);
    }
}

TEST(OpenPpt, FailsWhenThePresentationCannotBeRead) {
    const test::Presentation built = test::presentation({{0, u"Title"}});
    const Bytes no_edit = test::document_container({{0, u"Title"}});
    // A Current User naming the persist directory instead of the edit.
    const Bytes wrong_offset = test::current_user(built.user_edit_offset - 20);
    // An edit whose document persist ID the directory does not hold.
    Bytes missing_document = built.stream;
    // Skips the 8-byte record header and 16 bytes of data to reach the document's persist ID.
    test::patch_u32(missing_document, built.user_edit_offset + 8 + 16, 9);
    struct Case {
        const char* name;
        Bytes file;
        std::string error;  // the whole text, or its start when it ends in "..."
        core::ErrorKind kind;
        std::vector<std::string> warnings;
    };
    // The encrypted, PowerPoint 95 and unreadable chain cases all carry a stream in which a scan
    // would find the edit. They fail even so, and without a warning: a token known to be
    // unsupported ends the open, and so does a well-formed Current User whose offset is wrong. The
    // scan is kept for a Current User stream that is missing or cannot be parsed.
    const Case cases[] = {
        {"not a compound file", Bytes(600, 0x41), "opening PPT CFB archive: ...", core::ErrorKind::Malformed, {}},
        {"no PowerPoint Document stream",
         test::compound_file({{"Current User", test::current_user(0)}}),
         "PowerPoint Document stream not found",
         core::ErrorKind::Malformed,
         {}},
        {"encrypted", test::ppt_file(built.stream, test::current_user(0, test::token_encrypted)),
         "encrypted PPT files are not supported", core::ErrorKind::Encryption, {}},
        {"PowerPoint 95", test::ppt_file(built.stream, test::current_user(0, test::token_powerpoint95, false)),
         "PowerPoint 95 format not supported", core::ErrorKind::UnsupportedFormat, {}},
        {"stream under 8 bytes", test::ppt_file(Bytes(7, 0), std::nullopt),
         "PowerPoint Document stream too short for any records", core::ErrorKind::Malformed, {}},
        {"no UserEditAtom", test::ppt_file(no_edit, std::nullopt),
         "no UserEditAtom found in PowerPoint Document stream (Current User stream missing/invalid and stream scan "
         "failed)",
         core::ErrorKind::Malformed, {}},
        {"no UserEditAtom after a damaged Current User", test::ppt_file(no_edit, Bytes(3, 0)),
         "no UserEditAtom found in PowerPoint Document stream (Current User stream missing/invalid and stream scan "
         "failed)",
         core::ErrorKind::Malformed, {"CurrentUserParseError"}},
        {"edit chain unreadable", test::ppt_file(built.stream, wrong_offset), "building persist directory: ...",
         core::ErrorKind::Malformed, {}},
        {"document not in the directory", test::ppt_file(missing_document, std::nullopt),
         "extracting slides: ...", core::ErrorKind::Malformed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sink = std::make_shared<test::RecordingSink>();
        auto opened = open_ppt(c.file, sink);
        ASSERT_FALSE(opened.ok());
        const std::string text = opened.error().text();
        // For "extracting slides: ..." the text must start with "extracting slides: ", the three
        // dots cut off. The rest comes from a deeper layer and is left open here.
        if (c.error.ends_with("..."))
            EXPECT_TRUE(text.starts_with(c.error.substr(0, c.error.size() - 3))) << text;
        else
            EXPECT_EQ(text, c.error);
        EXPECT_EQ(core::classified_kind(opened.error()), c.kind);
        // Warnings sent before the failure stay in the sink, as in the case where the scan finds
        // nothing after a damaged Current User.
        EXPECT_EQ(sink->kinds(), c.warnings);
    }
}

// The size is checked before a byte is read: mappings of the limit and one
// byte past it, never written, stand in for the file. At the limit the open
// goes on to the compound file, which zero bytes are not.
TEST(OpenPpt, RefusesAFileOverTheLimitUnread) {
    // The limit itself is still allowed: 268435456 bytes pass the size check and 268435457 do not.
    for (const std::size_t size : {std::size_t(max_ppt_file_size), std::size_t(max_ppt_file_size + 1)}) {
        SCOPED_TRACE(size);
        // An anonymous mapping reads as zeros and takes up memory just for the pages that are
        // touched, so 256 MiB cost next to nothing while the file is not read through.
        // MAP_NORESERVE asks the kernel not to set swap aside for it.
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        ASSERT_NE(mapped, MAP_FAILED);
        auto opened = open_ppt(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(mapped), size),
                               std::make_shared<test::RecordingSink>());
        // Unmapped before the next ASSERT, which would leave the test on failure and keep the
        // mapping. The result is still used after this, so it must not refer to the file's bytes.
        munmap(mapped, size);
        ASSERT_FALSE(opened.ok());
        if (size == max_ppt_file_size) {
            EXPECT_TRUE(opened.error().text().starts_with("opening PPT CFB archive: ")) << opened.error().text();
        } else {
            EXPECT_EQ(opened.error().text(), "PPT file too large (268435457 bytes, limit is 268435456 bytes)");
            EXPECT_EQ(opened.error().error_kind(), core::ErrorKind::ResourceLimit);
        }
    }
}

TEST(ParseCurrentUser, ReadsTheOffsetOrSaysWhyNot) {
    // No header is written, so nothing is skipped and all 11 bytes count against the needed 12.
    Bytes short_plain = test::current_user(7, test::token_plain, false);
    short_plain.resize(11);
    // Bytes 2-3 hold 0x0FF6 but the stream is too short to skip a header.
    Bytes seven = {0, 0, 0xF6, 0x0F, 0, 0, 0};
    // Only the record type decides the skip, not recVer or recInstance.
    Bytes odd_header = test::current_user(0x1234);
    odd_header[0] = 0xFF;
    odd_header[1] = 0xFF;
    struct Case {
        const char* name;
        Bytes stream;
        std::optional<std::uint64_t> offset;
        std::string error;
        // The default serves the many malformed cases; for a case with an offset neither this nor
        // the error text is looked at.
        core::ErrorKind kind = core::ErrorKind::Malformed;
    };
    // 0xDEADBEEF has its top bit set, so it shows that the 32-bit offset is widened to 64 bits
    // without a sign. The parser is given this stream alone and cannot tell whether an offset lies
    // inside the document stream; a wrong one shows up later, when the edit chain is read. The
    // skip in the messages is the number of header bytes passed over, 8 or 0.
    const Case cases[] = {
        {"with header", test::current_user(0xDEADBEEF), 0xDEADBEEF, ""},
        {"without header", test::current_user(42, test::token_plain, false), 42, ""},
        {"header of another recVer", odd_header, 0x1234, ""},
        {"eleven bytes", short_plain, std::nullopt, "Current User stream too short: 11 bytes (skip=0), need at least 12"},
        {"seven bytes", seven, std::nullopt, "Current User stream too short: 7 bytes (skip=0), need at least 12"},
        {"empty", {}, std::nullopt, "Current User stream too short: 0 bytes (skip=0), need at least 12"},
        {"size 0", test::current_user(1, test::token_plain, true, 0), std::nullopt,
         "Current User size field too small: 0, minimum is 20"},
        {"encrypted", test::current_user(1, test::token_encrypted), std::nullopt,
         "PPT file is encrypted (CurrentUserAtom headerToken = 0xF3D1C4DF Crypt); decryption is not supported",
         core::ErrorKind::Encryption},
        {"PowerPoint 95", test::current_user(1, test::token_powerpoint95), std::nullopt,
         "PowerPoint 95 format is not supported (magic 0xE391C9BF)", core::ErrorKind::UnsupportedFormat},
        {"unknown token", test::current_user(1, 0xFFFFFFFF), std::nullopt,
         "unrecognized Current User headerToken: 0xFFFFFFFF, expected 0xE391C05F (NoCrypt) or 0xF3D1C4DF (Crypt)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_current_user(c.stream);
        if (c.offset) {
            ASSERT_TRUE(parsed.ok()) << parsed.error().text();
            EXPECT_EQ(parsed.value(), *c.offset);
        } else {
            ASSERT_FALSE(parsed.ok());
            EXPECT_EQ(parsed.error().text(), c.error);
            EXPECT_EQ(parsed.error().error_kind(), c.kind);
        }
    }
}

// Slides are searched in order and blocks in order within each; the result is trimmed at both
// ends, or absent when no title has text left.
TEST(PptFirstTitle, TakesTheFirstTitleWithText) {
    auto slide = [](std::vector<PptTextBlock> blocks, std::vector<PptTextBlock> notes = {}) {
        return PptSlide{std::move(blocks), std::move(notes), 0, 0};
    };
    auto block = [](std::string text, PptTextType type) { return PptTextBlock{std::move(text), std::nullopt, type}; };
    struct Case {
        const char* name;
        std::vector<PptSlide> slides;
        std::optional<std::string> title;
    };
    // White space here includes Unicode spaces: a title of a blank, a tab, a line feed and U+3000
    // counts as empty, and the search goes on to the next slide. CenterTitle counts as a title,
    // CenterBody and HalfBody do not. The block "spoken" has the title type but sits among the
    // notes, which are not searched.
    const Case cases[] = {
        {"no slides", {}, std::nullopt},
        {"white space only, then a centred title",
         {slide({block(" \t\n\u3000", PptTextType::Title), block("Body", PptTextType::Body)}),
          slide({block("\u00a0 Centre \n", PptTextType::CenterTitle)})},
         "Centre"},
        {"other types and notes are passed over",
         {slide({block("body", PptTextType::Body), block("sub", PptTextType::CenterBody)},
                {block("spoken", PptTextType::Title)}),
          slide({block("half", PptTextType::HalfBody), block("Late title", PptTextType::Title)})},
         "Late title"},
        {"inner white space kept", {slide({block("  Two  words ", PptTextType::Title)})}, "Two  words"},
        {"the first of two", {slide({block("One", PptTextType::Title), block("Two", PptTextType::Title)})}, "One"},
        {"none with text", {slide({block("", PptTextType::Title), block("\u2003", PptTextType::CenterTitle)})},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ppt_first_title(c.slides), c.title);
    }
}

}  // namespace open_test
}  // namespace zarn::ppt
