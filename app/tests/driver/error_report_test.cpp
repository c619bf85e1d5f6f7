/*
 * Checks the path a failure takes from an error value to what the user sees. An error is
 * classified into a code, the code gives a stable name, an exit status and a batch priority, and
 * the name goes into the JSON form of the printed line. When several failures are offered in turn,
 * the priority decides which message is kept. The tests pass plain values from table to function,
 * so the expected names, numbers and texts here are the contract that scripts reading the output
 * depend on.
 */
#include "app/src/driver/error_report.h"

#include <gtest/gtest.h>

#include <system_error>

namespace zarn::app {
namespace error_report_test {

// Codes come from the kinds errors carry, wherever they sit in the chain;
// the words of a message (a path, a token quoted from the input) never
// decide.
TEST(ClassifyError, ByKindNeverByWords) {
    // Builds an I/O error straight from a standard error code, so the rows carry a system failure
    // without opening a file.
    auto io = [](std::errc code) { return core::IoError(std::make_error_code(code)); };
    struct Case {
        std::string name;
        core::Error error;
        ErrorCode code;
    };
    // Compare the rows that share a system code: no_such_file_or_directory becomes FileNotFound
    // once its wrapper is marked PathNotFound, but stays ExtractionFailed under the plain
    // "starting hook" wrapper. Encryption and resource limits are also recognised from the typed
    // source their helper builds, with no kind set by the row itself. ExtractionFailed is the
    // fallback when no kind is known.
    Case cases[] = {
        {"missing input path",
         core::error_with_source("reading a.md", io(std::errc::no_such_file_or_directory))
             .with_kind(core::ErrorKind::PathNotFound),
         ErrorCode::FileNotFound},
        {"refused input path",
         core::error_with_source("reading a.md", io(std::errc::permission_denied))
             .with_kind(core::ErrorKind::PathAccessDenied),
         ErrorCode::PermissionDenied},
        // The system's own words alone do not make a file code: only the
        // opening of a path the user gave says whose path it was.
        {"an I/O error of no given path",
         core::error_with_source("starting hook", io(std::errc::no_such_file_or_directory)),
         ErrorCode::ExtractionFailed},
        {"a message that reads like a missing file", core::Error("object 5 not found in xref table"),
         ErrorCode::ExtractionFailed},
        {"a message that names a password", core::Error("Permission denied while reading password file"),
         ErrorCode::ExtractionFailed},
        {"format without a reader", core::Error("format DOCX not yet supported", core::ErrorKind::UnsupportedFormat),
         ErrorCode::FormatUnsupported},
        {"encryption source", core::encryption_required_error({core::PasswordRequired{}}),
         ErrorCode::EncryptionRequired},
        {"bad argument", core::Error("page 9 out of range", core::ErrorKind::InvalidArgument),
         ErrorCode::InvalidArgument},
        {"malformed input", core::Error("bad token", core::ErrorKind::Malformed), ErrorCode::ParseError},
        {"resource limit source", core::resource_limit_error(600, 500, "buffer"), ErrorCode::ExtractionFailed},
        {"resource limit kind", core::Error("memory allocation failed", core::ErrorKind::ResourceLimit),
         ErrorCode::ExtractionFailed},
        {"nothing known", core::Error(""), ErrorCode::ExtractionFailed},
        // A wrapper that says nothing keeps its cause's kind, and contexts
        // (which may quote a path) play no part.
        {"wrapped cause",
         core::error_with_source("opening page 2", core::Error("bad token", core::ErrorKind::Malformed))
             .with_context("not found/a.pdf"),
         ErrorCode::ParseError},
        // The outermost kind that says something wins.
        {"outer kind over inner",
         core::error_with_source("reading a.pdf", core::Error("inner", core::ErrorKind::Malformed))
             .with_kind(core::ErrorKind::PathNotFound),
         ErrorCode::FileNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(classify_error(c.error), c.code);
    }
}

TEST(ClassifyError, CodeNamesReadBack) {
    // The list is written out by hand, so a new ErrorCode has to be added here before its round
    // trip is tested.
    for (ErrorCode code : {ErrorCode::FileNotFound, ErrorCode::PermissionDenied, ErrorCode::FormatUnsupported,
                           ErrorCode::EncryptionRequired, ErrorCode::InvalidArgument, ErrorCode::ParseError,
                           ErrorCode::ExtractionFailed})
        EXPECT_EQ(error_code_from_name(error_code_name(code)), code);
    // Reading a name back is an exact match of the whole text: a trailing newline, lower case or a
    // shortened name gives nullopt, and so does the empty string.
    for (std::string_view other : {"", "E_FILE_NOT_FOUND\n", "e_parse_error", "E_PARSE"})
        EXPECT_EQ(error_code_from_name(other), std::nullopt) << other;
}

TEST(ClassifyError, NamesStatusesAndPriorities) {
    struct Case {
        ErrorCode code;
        std::string_view name;
        std::uint8_t exit_status;
        std::uint8_t priority;
    };
    // Exit status and priority are separate scales and do not rise together. FormatUnsupported
    // exits with 2 but has priority 1, while EncryptionRequired exits with 1 and has priority 2,
    // so neither number can be derived from the other.
    const Case cases[] = {
        {ErrorCode::FileNotFound, "E_FILE_NOT_FOUND", 3, 3},
        {ErrorCode::PermissionDenied, "E_PERMISSION_DENIED", 3, 3},
        {ErrorCode::FormatUnsupported, "E_FORMAT_UNSUPPORTED", 2, 1},
        {ErrorCode::EncryptionRequired, "E_ENCRYPTION_REQUIRED", 1, 2},
        {ErrorCode::InvalidArgument, "E_INVALID_ARGUMENT", 2, 1},
        {ErrorCode::ParseError, "E_PARSE_ERROR", 1, 1},
        {ErrorCode::ExtractionFailed, "E_EXTRACTION_FAILED", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_code_name(c.code), c.name);
        EXPECT_EQ(error_exit_status(c.code), c.exit_status);
        EXPECT_EQ(error_batch_priority(c.code), c.priority);
    }
}

TEST(ErrorLine, HumanAndJsonForms) {
    struct Case {
        cli::ErrorFormat format;
        ErrorCode code;
        std::string_view message;
        std::optional<std::string_view> context;
        std::string_view line;
    };
    // In the human form the context is appended in parentheses unless the message starts with it
    // as a whole name: "a.md.bak: gone" does not count as starting with "a.md". The input "-" is
    // looked for under its spoken name "standard input", which is why "-: gone" still gets "(-)".
    // The JSON form keeps the context in its own field even when the message repeats it, and
    // writes null when there is none. It also escapes a newline inside the message, so the record
    // stays on one line, whereas the human form lets it through.
    const Case cases[] = {
        // A message that names its input in front does not get it again.
        {cli::ErrorFormat::Human, ErrorCode::FileNotFound, "a.md: gone", "a.md", "zarn: a.md: gone\n"},
        {cli::ErrorFormat::Human, ErrorCode::FormatUnsupported, "standard input: no format", "-",
         "zarn: standard input: no format\n"},
        // Elsewhere, or only as a prefix of a longer name, the context is added.
        {cli::ErrorFormat::Human, ErrorCode::ExtractionFailed, "running hooks: a.md: gone", "a.md",
         "zarn: running hooks: a.md: gone (a.md)\n"},
        {cli::ErrorFormat::Human, ErrorCode::ExtractionFailed, "a.md.bak: gone", "a.md",
         "zarn: a.md.bak: gone (a.md)\n"},
        {cli::ErrorFormat::Human, ErrorCode::ExtractionFailed, "-: gone", "-", "zarn: -: gone (-)\n"},
        {cli::ErrorFormat::Json, ErrorCode::FileNotFound, "a.md: gone", "a.md",
         "{\"code\":\"E_FILE_NOT_FOUND\",\"context\":\"a.md\",\"message\":\"a.md: gone\"}\n"},
        {cli::ErrorFormat::Human, ErrorCode::ExtractionFailed, "two\nlines", std::nullopt, "zarn: two\nlines\n"},
        {cli::ErrorFormat::Json, ErrorCode::ExtractionFailed, "boom", std::nullopt,
         "{\"code\":\"E_EXTRACTION_FAILED\",\"context\":null,\"message\":\"boom\"}\n"},
        {cli::ErrorFormat::Json, ErrorCode::FormatUnsupported, "say \"hi\"\n", "-",
         "{\"code\":\"E_FORMAT_UNSUPPORTED\",\"context\":\"-\",\"message\":\"say \\\"hi\\\"\\n\"}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(error_line(c.format, c.code, c.message, c.context), c.line);
    }
}

TEST(KeptFailure, StrictlyHigherPriorityReplaces) {
    struct Offer {
        std::string message;
        ErrorCode code;
    };
    struct Case {
        std::string name;
        std::vector<Offer> offers;
        // Stays nullopt when no failure was offered, which differs from a kept failure with an
        // empty message.
        std::optional<std::string> kept;
    };
    // Traced with the priorities above: format (1) then file (3) replaces, since 3 > 1; format (1)
    // then parse (1) keeps "fmt", since a tie is not enough; file (3) then encryption (2) keeps
    // "nf". The order of offers therefore matters only between equal priorities, where the first
    // one stays.
    const Case cases[] = {
        {"nothing offered", {}, std::nullopt},
        {"file code replaces format", {{"fmt", ErrorCode::FormatUnsupported}, {"nf", ErrorCode::FileNotFound}}, "nf"},
        {"equal priority keeps the first", {{"fmt", ErrorCode::FormatUnsupported}, {"parse", ErrorCode::ParseError}},
         "fmt"},
        {"encryption over parse", {{"parse", ErrorCode::ParseError}, {"enc", ErrorCode::EncryptionRequired}}, "enc"},
        {"lower priority never replaces", {{"nf", ErrorCode::FileNotFound}, {"enc", ErrorCode::EncryptionRequired}},
         "nf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each row, because offers accumulate and an earlier row's winner would
        // otherwise compete with the next row's.
        KeptFailure kept;
        for (const Offer& offer : c.offers)
            kept.offer(offer.message, offer.code);
        EXPECT_EQ(kept.message(), c.kept);
    }
}

}  // namespace error_report_test
}  // namespace zarn::app
