#include "app/src/driver/error_report.h"

#include <gtest/gtest.h>

namespace zarn::app {
namespace {

TEST(ClassifyError, RulesInOrder) {
    struct Case {
        std::string_view message;
        ErrorCode code;
    };
    const Case cases[] = {
        {"a.pdf: opening a.pdf: No such file or directory", ErrorCode::FileNotFound},
        {"font NOT FOUND", ErrorCode::FileNotFound},
        {"directory does not exist", ErrorCode::FileNotFound},
        // Rule 2 comes before the password rule.
        {"Permission denied while reading password file", ErrorCode::PermissionDenied},
        {"unknown format 'md5'. Supported: pdf", ErrorCode::FormatUnsupported},
        {"Unsupported Format", ErrorCode::FormatUnsupported},
        {"unable to detect format from bytes (unknown magic)", ErrorCode::FormatUnsupported},
        {"document is encrypted: password required", ErrorCode::EncryptionRequired},
        {"wrong PASSWORD", ErrorCode::EncryptionRequired},
        {"invalid page range '0': page numbers are 1-based, got 0", ErrorCode::InvalidArgument},
        // "invalid" without "page range" falls through.
        {"invalid page number: 'x'", ErrorCode::ExtractionFailed},
        {"invalid token: cannot parse", ErrorCode::ParseError},
        {"unparseable", ErrorCode::ParseError},
        {"malformed header", ErrorCode::ParseError},
        {"broken XREF table", ErrorCode::ParseError},
        {"no pages rendered (from 3 attempted)", ErrorCode::ExtractionFailed},
        {"", ErrorCode::ExtractionFailed},
        // Lower-casing is not limited to ASCII: the Kelvin sign becomes "k".
        {"un\xE2\x84\xAAnown format", ErrorCode::FormatUnsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(classify_error(c.message), c.code);
    }
}

TEST(ClassifyError, NamesStatusesAndPriorities) {
    struct Case {
        ErrorCode code;
        std::string_view name;
        std::uint8_t exit_status;
        std::uint8_t priority;
    };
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
    const Case cases[] = {
        {cli::ErrorFormat::Human, ErrorCode::FileNotFound, "a.md: gone", "a.md", "zarn: a.md: gone (a.md)\n"},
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
        std::optional<std::string> kept;
    };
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
        KeptFailure kept;
        for (const Offer& offer : c.offers)
            kept.offer(offer.message, offer.code);
        EXPECT_EQ(kept.message(), c.kept);
    }
}

}  // namespace
}  // namespace zarn::app
