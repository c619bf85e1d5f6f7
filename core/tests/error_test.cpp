#include "core/src/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace zarn::core {
namespace {

std::string io_text() { return std::error_code(ENOENT, std::generic_category()).message(); }

TEST(Error, TextPutsContextsOutermostFirstThenMessage) {
    struct Case {
        std::vector<std::string> contexts;  // in the order they were added
        std::string expected;
    };
    const Case cases[] = {
        {{}, "M"},
        {{"C1", "C2"}, "C2: C1: M"},
        {{""}, ": M"},  // an empty context still contributes its separator
    };
    for (const auto& c : cases) {
        Error error("M");
        for (const auto& context : c.contexts)
            error = error_add_context(std::move(error), context);
        EXPECT_EQ(error.text(), c.expected);
    }
}

TEST(Error, TypedSourcesRepeatTheirSentenceAfterTheMessage) {
    const std::string resource = "buffer allocation of 600 bytes exceeds configured limit of 500 bytes";
    struct Case {
        std::string actual;
        std::string expected;
    };
    const Case cases[] = {
        {encryption_required_error({PasswordRequired{}}).text(),
         "document is encrypted: password required: document is encrypted: password required"},
        {encryption_required_error({WrongPassword{}}).text(),
         "document is encrypted: wrong password: document is encrypted: wrong password"},
        {encryption_required_error({UnsupportedAlgorithm{"V 9"}}).message(),
         "document is encrypted: unsupported algorithm (V 9)"},
        {encryption_required_error({MalformedEncryption{"no /O"}}).message(),
         "document is encrypted: malformed encryption metadata (no /O)"},
        {encryption_required_error({OtherEncryptionError{"D"}}).message(), "document is encrypted: D"},
        {resource_limit_error(600, 500, "buffer").text(), resource + ": " + resource},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(Error, FontFallbackShowsTheReasonNameButNotItsDetail) {
    Error error = font_fallback_required_error("Foo", FallbackReason{EmbeddedCorrupt{"bad glyf table"}});
    EXPECT_EQ(error.message(), "strict_fonts: font 'Foo' requires fallback (EmbeddedCorrupt)");
    ASSERT_NE(error.source_as<FontFallbackRequired>(), nullptr);
    EXPECT_EQ(error.source_as<FontFallbackRequired>()->requested(), "Foo");
    EXPECT_EQ(error.source_as<EncryptionRequired>(), nullptr);
}

TEST(Error, NestedErrorSourceIsWalkedPastItsOwnText) {
    Error inner = error_with_source("MB", IoError(std::error_code(ENOENT, std::generic_category())));
    Error outer = error_with_source("MA", std::move(inner));
    EXPECT_EQ(outer.text(), "MA: MB: " + io_text() + ": " + io_text());
}

TEST(Error, SourceKeepsItsContextsInsideTheChain) {
    Error inner = error_add_context(Error("MB"), "CB");
    Error outer = error_add_context(error_with_source("MA", std::move(inner)), "CA");
    EXPECT_EQ(outer.text(), "CA: MA: CB: MB");
}

TEST(Error, ClassifiedKindIsTheFirstThatSaysDownTheChain) {
    struct Case {
        std::string name;
        Error error;
        ErrorKind kind;
    };
    Case cases[] = {
        {"plain message", Error("not found"), ErrorKind::Unspecified},
        {"own kind", Error("bad", ErrorKind::Malformed), ErrorKind::Malformed},
        {"set later, text unchanged", Error("bad").with_kind(ErrorKind::InvalidArgument), ErrorKind::InvalidArgument},
        {"encryption source", encryption_required_error({WrongPassword{}}), ErrorKind::Encryption},
        {"resource source", resource_limit_error(2, 1, "x"), ErrorKind::ResourceLimit},
        {"font fallback says nothing", font_fallback_required_error("F", FallbackReason{NotEmbedded{}}),
         ErrorKind::Unspecified},
        {"an I/O source says nothing",
         error_with_source("reading a", IoError(std::make_error_code(std::errc::no_such_file_or_directory))),
         ErrorKind::Unspecified},
        {"a wrapper keeps its cause's kind",
         error_with_source("opening page 1", Error("bad", ErrorKind::Malformed)).with_context("a.pdf"),
         ErrorKind::Malformed},
        {"an outer kind wins",
         error_with_source("reading a", Error("bad", ErrorKind::Malformed)).with_kind(ErrorKind::PathNotFound),
         ErrorKind::PathNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(classified_kind(c.error), c.kind);
    }
    EXPECT_EQ(Error("m").with_kind(ErrorKind::Malformed).with_context("c").text(), "c: m");
}

TEST(Error, PathOpenKindByErrno) {
    struct Case {
        std::errc code;
        ErrorKind kind;
    };
    const Case cases[] = {
        {std::errc::no_such_file_or_directory, ErrorKind::PathNotFound},
        {std::errc::permission_denied, ErrorKind::PathAccessDenied},
        {std::errc::is_a_directory, ErrorKind::Unspecified},
        {std::errc::not_a_directory, ErrorKind::Unspecified},
        {std::errc::io_error, ErrorKind::Unspecified},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::make_error_code(c.code).message());
        EXPECT_EQ(path_open_kind(std::make_error_code(c.code)), c.kind);
        EXPECT_EQ(path_open_kind(std::error_code(int(c.code), std::system_category())), c.kind);
    }
}

}  // namespace
}  // namespace zarn::core
