/*
 * Tests of how an Error is put into one line of text and how its kind is found. text() writes the
 * contexts, the message and then the chain of sources, joined by ": ", and leaves out pieces that
 * would repeat. classified_kind walks the same chain for the first link that names a kind, and
 * source_as gives typed access to a source. The tests build errors in tables of cases, with
 * LayerError as a source whose text and cause are free to choose.
 */
#include "core/src/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

namespace zarn::core {
namespace error_test {

// The wording for ENOENT comes from the platform's library, so the tests ask for it instead of
// spelling it out.
std::string io_text() { return std::error_code(ENOENT, std::generic_category()).message(); }

// The context added last is the outermost: adding C1 and then C2 to M gives "C2: C1: M".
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

// These errors carry a typed source that describes the same failure as the message. The cases
// through text() would show the wording twice if the source were written again; those through
// message() check the wording alone.
TEST(Error, TypedSourcesWhoseTextIsTheMessageShowItOnce) {
    // The amount asked for comes first and the limit second, in the same order as the arguments
    // 600 and 500.
    const std::string resource = "buffer allocation of 600 bytes exceeds configured limit of 500 bytes";
    struct Case {
        std::string actual;
        std::string expected;
    };
    const Case cases[] = {
        {encryption_required_error({PasswordRequired{}}).text(), "document is encrypted: password required"},
        {encryption_required_error({WrongPassword{}}).text(), "document is encrypted: wrong password"},
        {encryption_required_error({UnsupportedAlgorithm{"V 9"}}).message(),
         "document is encrypted: unsupported algorithm (V 9)"},
        {encryption_required_error({MalformedEncryption{"no /O"}}).message(),
         "document is encrypted: malformed encryption metadata (no /O)"},
        {encryption_required_error({OtherEncryptionError{"D"}}).message(), "document is encrypted: D"},
        {resource_limit_error(600, 500, "buffer").text(), resource},
        {resource_limit_error(600, 500, "buffer").with_context("page 2").text(), "page 2: " + resource},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(Error, FontFallbackShowsTheReasonNameButNotItsDetail) {
    Error error = font_fallback_required_error("Foo", FallbackReason{EmbeddedCorrupt{"bad glyf table"}});
    EXPECT_EQ(error.message(), "strict_fonts: font 'Foo' requires fallback (EmbeddedCorrupt)");
    // Asserted, because the next line dereferences the pointer.
    ASSERT_NE(error.source_as<FontFallbackRequired>(), nullptr);
    EXPECT_EQ(error.source_as<FontFallbackRequired>()->requested(), "Foo");
    // Asking for a type that the error does not carry gives null.
    EXPECT_EQ(error.source_as<EncryptionRequired>(), nullptr);
}

// The inner error is moved into the outer one as its source, which makes three links: MA, MB and
// the I/O error.
TEST(Error, EachLinkOfTheChainIsWrittenOnce) {
    Error inner = error_with_source("MB", IoError(std::error_code(ENOENT, std::generic_category())));
    Error outer = error_with_source("MA", std::move(inner));
    EXPECT_EQ(outer.text(), "MA: MB: " + io_text());
}

// CB was added to the inner error, so it stays in front of MB and after MA instead of joining CA
// at the start of the line.
TEST(Error, SourceKeepsItsContextsInsideTheChain) {
    Error inner = error_add_context(Error("MB"), "CB");
    Error outer = error_add_context(error_with_source("MA", std::move(inner)), "CA");
    EXPECT_EQ(outer.text(), "CA: MA: CB: MB");
}

// A source that knows only its own text, with a cause of its own.
class LayerError final : public ErrorSource {
public:
    LayerError(std::string text, std::unique_ptr<ErrorSource> cause) : m_text(std::move(text)), m_cause(std::move(cause)) {}
    std::string text() const override { return m_text; }
    // The pointer stays owned by this layer and is valid as long as the layer lives; null ends the
    // chain.
    const ErrorSource* source() const override { return m_cause.get(); }

private:
    std::string m_text;
    std::unique_ptr<ErrorSource> m_cause;
};

// A piece is dropped if it already stands on the line as a whole piece. In the first case the
// LayerError repeats "XML error: depth" and vanishes, while "depth" after "bad depth limit" stays,
// as it is just a word inside a longer piece. Line breaks in a source's text become "; " and lose
// their indent, unlike a break in the message itself.
TEST(Error, PiecesAlreadyOnTheLineAreLeftOut) {
    // Makes a new source for each call, since the Error that receives it becomes its owner.
    auto io = [] { return std::make_unique<IoError>(std::error_code(ENOENT, std::generic_category())); };
    struct Case {
        std::string name;
        Error error;
        std::string expected;
    };
    Case cases[] = {
        // A layer error turned into an Error whose message is its text, then
        // wrapped twice more: the deep cause of a reader's failure.
        {"a layer error taken as message, wrapped twice",
         error_with_source("opening DOCX",
                           error_with_source("parsing document",
                                             error_with_source("XML error: depth", LayerError("XML error: depth", nullptr))
                                                 .with_context("parsing w:r"))),
         "opening DOCX: parsing document: parsing w:r: XML error: depth"},
        {"a layer text quoting its own cause",
         Error("reading part", std::make_unique<LayerError>("I/O error: " + io_text(), io())),
         "reading part: I/O error: " + io_text()},
        {"a message quoting its cause", Error("opening a: " + io_text(), io()), "opening a: " + io_text()},
        {"the same words inside a longer piece are not a repeat",
         Error("bad depth limit", std::make_unique<LayerError>("depth", nullptr)), "bad depth limit: depth"},
        {"context lines of a layer on one line",
         Error("opening PDF", std::make_unique<LayerError>("no header\n  while parsing header\n  while opening", nullptr)),
         "opening PDF: no header; while parsing header; while opening"},
        {"a line break of the message's own stays", Error("missing input\nrun zarn --help"),
         "missing input\nrun zarn --help"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.text(), c.expected);
    }
}

// error_restating puts its own message in place of the source's text but keeps the source
// attached, so type and kind can still be asked for.
TEST(Error, RestatedSourceIsLeftOutButItsCausesFollow) {
    Error plain = error_restating("the document is encrypted", EncryptionRequired({PasswordRequired{}}));
    EXPECT_EQ(plain.text(), "the document is encrypted");
    ASSERT_NE(plain.source_as<EncryptionRequired>(), nullptr);
    // The kind comes from the hidden source; the restating call names none.
    EXPECT_EQ(classified_kind(plain), ErrorKind::Encryption);

    Error deeper = error_restating("cannot read the part", Error("MB", std::make_unique<LayerError>("T", nullptr)))
                       .with_context("CA");
    // MB is the restated message and is left out, while its cause T is still written.
    EXPECT_EQ(deeper.text(), "CA: cannot read the part: T");
}

// The search goes from the outside in and stops at the first kind other than Unspecified. "opening
// page 1" has none, so the Malformed of its cause counts; with PathNotFound set on the outside,
// the inner Malformed is not reached. Encryption and resource sources name a kind by their type,
// I/O and font fallback sources do not.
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
    // Setting a kind adds nothing to the text, and a context can still be added after it.
    EXPECT_EQ(Error("m").with_kind(ErrorKind::Malformed).with_context("c").text(), "c: m");
}

// Just a missing file and a denied permission have kinds of their own; the other codes tested stay
// Unspecified, so a caller can tell that nothing specific is known.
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
        // The same errno number under the system category has to give the same kind, because
        // failed system calls are often reported in that category.
        EXPECT_EQ(path_open_kind(std::error_code(int(c.code), std::system_category())), c.kind);
    }
}

}  // namespace error_test
}  // namespace zarn::core
