/*
 * Pins down the wording of PdfError and its translation into core::Error. Errors are built through
 * the factory for their category, given contexts from the innermost operation outwards, and then
 * compared as text. The conversion tests follow the same errors through to_core_error and check
 * what survives as text, kind, context and source. Callers depend on the kind to tell damaged
 * files, exceeded limits and encryption apart, so it is checked separately from the wording.
 */
#include "pdf/src/object/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace error_test {

// Adds the contexts in list order, the first being the innermost. with_context is called on a
// moved error and its result assigned back, so each round extends the error from the round before.
PdfError with_contexts(PdfError error, const std::vector<std::string>& contexts) {
    for (const auto& context : contexts)
        error = std::move(error).with_context(context);
    return error;
}

// Each context prints on its own indented "while" line, in the order it was added. An offset
// appears only when there is one: structure errors are tried with and without, and the phrase "at
// offset" vanishes with the number.
TEST(PdfError, DisplayText) {
    // The wording of the system message depends on the platform, so the expected text is built
    // from io.message() instead of being spelled out.
    const auto io = std::error_code(ENOENT, std::generic_category());
    const struct {
        PdfError error;
        std::vector<std::string> contexts;
        std::string text;
    } cases[] = {
        {PdfError::parse(57, "object", "end of input"),
         {"parsing array element", "parsing array"},
         "parse error at offset 57: expected object, found end of input\n  while parsing array element\n"
         "  while parsing array"},
        {PdfError::structure(std::nullopt, "no trailer"), {}, "invalid structure: no trailer"},
        {PdfError::structure(100, "no trailer"), {"x"}, "invalid structure at offset 100: no trailer\n  while x"},
        {PdfError::resource_limit({RecursionDepth{256}}),
         {"parsing array", "parsing dictionary"},
         "recursion depth limit (256) exceeded\n  while parsing array\n  while parsing dictionary"},
        {PdfError::resource_limit({DecompressedSize{1024}}), {}, "decompressed size limit (1024 bytes) exceeded"},
        {PdfError::resource_limit({DecompressionRatio{150, 100}}), {}, "decompression ratio 150:1 exceeds limit 100:1"},
        {PdfError::resource_limit({CacheSize{64}}), {}, "cache size limit (64) exceeded"},
        {PdfError::resource_limit({CollectionSize{1000000}}), {}, "collection size limit (1000000 elements) exceeded"},
        {PdfError::encryption({UnsupportedFilter{"Foo"}}), {}, "encryption error: unsupported encryption filter: Foo"},
        {PdfError::encryption({UnsupportedVersion{6, 7}}), {}, "encryption error: unsupported encryption version V=6, R=7"},
        {PdfError::encryption({InvalidPassword{}}), {"setting up encryption"},
         "encryption error: password required\n  while setting up encryption"},
        {PdfError::encryption({InvalidPassword{true}}), {}, "encryption error: wrong password"},
        {PdfError::encryption({MissingField{"O"}}), {}, "encryption error: missing required field: O"},
        {PdfError::encryption({InvalidField{"bad /P"}}), {}, "encryption error: invalid field value: bad /P"},
        {PdfError::encryption({DecryptionFailed{"short"}}), {}, "encryption error: decryption failed: short"},
        // An I/O error has no context list: added contexts vanish.
        {PdfError::io(io), {"reading"}, "I/O error: " + io.message()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The case table is const, so this works on a copy of its error.
        PdfError error = with_contexts(c.error, c.contexts);
        EXPECT_EQ(error.text(), c.text);
    }
}

// The helper can wrap any result on its way up: a success passes through with its value and the
// context text is dropped, while a failure gains exactly one context.
TEST(PdfError, AddResultContextOnlyTouchesFailures) {
    core::Result<int, PdfError> ok = add_result_context(core::Result<int, PdfError>(5), "unused");
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.value(), 5);

    auto failed = add_result_context(core::Result<int, PdfError>(PdfError::parse(1, "a", "b")), "resolving 3 0 R");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().context(), std::vector<std::string>{"resolving 3 0 R"});
}

// In core text the contexts follow on the same line, joined by "; while", where text() breaks the
// line. Encryption errors carry two parts: the PDF wording, then the core reason beginning
// "document is encrypted". Version 6 with revision 7 thus appears once as "V=6, R=7" and again as
// "(V=6 R=7)".
TEST(PdfError, ToCoreErrorKeepsTextAndKind) {
    const struct {
        PdfError error;
        std::string core_text;
        core::ErrorKind kind;
    } cases[] = {
        {PdfError::parse(3, "object", "end of input").with_context("parsing array"),
         "parse error at offset 3: expected object, found end of input; while parsing array",
         core::ErrorKind::Malformed},
        // A message that reads like a missing file is still a damaged file.
        {PdfError::structure(std::nullopt, "object 5 not found in xref table"),
         "invalid structure: object 5 not found in xref table", core::ErrorKind::Malformed},
        {PdfError::io(std::make_error_code(std::errc::no_such_file_or_directory)),
         "I/O error: " + std::make_error_code(std::errc::no_such_file_or_directory).message(),
         core::ErrorKind::Unspecified},
        {PdfError::resource_limit({CollectionSize{5}}), "collection size limit (5 elements) exceeded",
         core::ErrorKind::ResourceLimit},
        {PdfError::encryption({UnsupportedFilter{"AESV9"}}),
         "encryption error: unsupported encryption filter: AESV9: document is encrypted: unsupported algorithm "
         "(filter=AESV9)",
         core::ErrorKind::Encryption},
        {PdfError::encryption({UnsupportedVersion{6, 7}}),
         "encryption error: unsupported encryption version V=6, R=7: document is encrypted: unsupported algorithm "
         "(V=6 R=7)",
         core::ErrorKind::Encryption},
        {PdfError::encryption({InvalidPassword{}}),
         "encryption error: password required: document is encrypted: password required",
         core::ErrorKind::Encryption},
        {PdfError::encryption({InvalidPassword{true}}), "encryption error: wrong password: document is encrypted: wrong password",
         core::ErrorKind::Encryption},
        {PdfError::encryption({MissingField{"ID"}}),
         "encryption error: missing required field: ID: document is encrypted: malformed encryption metadata "
         "(missing field: ID)",
         core::ErrorKind::Encryption},
        {PdfError::encryption({DecryptionFailed{"bad pad"}}),
         "encryption error: decryption failed: bad pad: document is encrypted: bad pad",
         core::ErrorKind::Encryption},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.core_text);
        // The kind is asked for before and after the conversion, since code that sees only the
        // core error must reach the same answer as code holding the PdfError.
        EXPECT_EQ(c.error.error_kind(), c.kind);
        core::Error error = to_core_error(c.error);
        EXPECT_EQ(error.text(), c.core_text);
        EXPECT_EQ(core::classified_kind(error), c.kind);
    }
}

// The parse context is already folded into the message, so keeping it in the context list as well
// would print it twice.
TEST(PdfError, CoreErrorOfParseErrorHasNoContextOrSource) {
    core::Error error = to_core_error(PdfError::parse(3, "object", "end of input").with_context("parsing array"));
    EXPECT_TRUE(error.context().empty());
    EXPECT_EQ(error.source(), nullptr);
}

// Here the structured reason becomes the source, so callers can inspect it by type. The complete
// PDF text, line break and "while" line included, becomes one single context entry and isn't split
// into two.
TEST(PdfError, CoreErrorOfEncryptionCarriesReasonAndOneContext) {
    core::Error error = to_core_error(PdfError::encryption({InvalidField{"bad /P"}}).with_context("setting up"));
    EXPECT_EQ(error.context(),
              std::vector<std::string>{"encryption error: invalid field value: bad /P\n  while setting up"});
    const auto* source = error.source_as<core::EncryptionRequired>();
    ASSERT_NE(source, nullptr);
    // The text of an invalid field passes unchanged into MalformedEncryption; a missing field, in
    // the table above, gets the prefix "missing field: " instead.
    EXPECT_EQ(source->reason(), (core::EncryptionErrorKind{core::MalformedEncryption{"bad /P"}}));
}

// A PdfError can also be wrapped as it is, without to_core_error. Its text follows the caller's
// after a colon, it can be fetched back by type, and classification finds Malformed through it.
TEST(PdfError, ServesAsSourceOfCoreError) {
    core::Error error = core::error_with_source("opening PDF 'a.pdf'", PdfError::parse(9, "object", "end of input"));
    EXPECT_EQ(error.text(), "opening PDF 'a.pdf': parse error at offset 9: expected object, found end of input");
    ASSERT_NE(error.source_as<PdfError>(), nullptr);
    EXPECT_EQ(core::classified_kind(error), core::ErrorKind::Malformed);
}

}  // namespace error_test
}  // namespace zarn::pdf
