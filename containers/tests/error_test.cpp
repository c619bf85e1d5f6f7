/*
 * Checks how a container failure reads as text and what survives when it becomes a core::Error.
 * Errors are built through the variant factories, gather context lines from with_context or
 * push_result_context, and then pass through container_error_to_error. The expected strings are
 * compared whole, so a change of prefix, line break or indentation fails here.
 */
#include "containers/src/error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zarn::containers {
namespace error_test {

TEST(ContainerError, DisplayTextByVariant) {
    struct Case {
        ContainerError error;
        std::string text;
    };
    // Context lines come out in the order they were added, so "a" stands above "b", the innermost
    // step first. An offset of 0 is still printed, which keeps "at offset 0" distinct from an
    // error built without an offset.
    Case cases[] = {
        {ContainerError::zip("bad signature"), "ZIP error: bad signature"},
        {ContainerError::xml("unclosed start tag", 120).with_context("parsing <w:p>"),
         "XML error: at offset 120: unclosed start tag\n  while parsing <w:p>"},
        {ContainerError::cfb("bad header", 0), "CFB error: at offset 0: bad header"},
        {ContainerError::opc("part not found: x").with_context("a").with_context("b"),
         "OPC error: part not found: x\n  while a\n  while b"},
        {ContainerError::resource_limit("too many entries").with_context("opening archive"),
         "resource limit: too many entries\n  while opening archive"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error.text(), c.text);
}

// The context is folded into the message, so the converted error's own context list must be empty
// or the same step would be reported twice. An I/O failure has two sources below it, the last
// being the system error.
TEST(ContainerError, ConvertedErrorKeepsTheDisplayTextAndTheCauseChain) {
    std::error_code missing(ENOENT, std::generic_category());
    core::Error io = container_error_to_error(ContainerError::io(missing).with_context("reading part x"));
    EXPECT_EQ(io.message(), "I/O error: " + missing.message() + "\n  while reading part x");
    EXPECT_TRUE(io.context().empty());
    ASSERT_NE(io.source(), nullptr);
    ASSERT_NE(io.source()->source(), nullptr);  // the I/O error itself
    EXPECT_EQ(io.source()->source()->text(), missing.message());

    core::Error zip = container_error_to_error(ContainerError::zip("bad"));
    ASSERT_NE(zip.source(), nullptr);
    // With no system error underneath, the chain ends one level earlier than in the I/O case.
    EXPECT_EQ(zip.source()->source(), nullptr);
}

TEST(ContainerError, ConvertedErrorKeepsTheKindOfItsVariant) {
    struct Case {
        ContainerError error;
        core::ErrorKind kind;
    };
    // The kind follows the variant and not the wording: "part not found" and "entry not found" are
    // Malformed, as a looping FAT chain is.
    const Case cases[] = {
        // An I/O error inside a container does not say whose path failed.
        {ContainerError::io(std::error_code(ENOENT, std::generic_category())), core::ErrorKind::Unspecified},
        {ContainerError::zip("entry not found in central directory"), core::ErrorKind::Malformed},
        {ContainerError::xml("unclosed start tag", 120), core::ErrorKind::Malformed},
        {ContainerError::cfb("FAT chain loops"), core::ErrorKind::Malformed},
        {ContainerError::opc("part not found"), core::ErrorKind::Malformed},
        {ContainerError::resource_limit("zip entry count 70000 exceeds 65536"), core::ErrorKind::ResourceLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.text());
        EXPECT_EQ(core::classified_kind(container_error_to_error(c.error)), c.kind);
    }
}

TEST(ContainerError, ResultContextOnlyTouchesFailures) {
    ContainerResult<int> good = push_result_context<int>(5, "ignored");
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.value(), 5);
    ContainerResult<int> bad = push_result_context<int>(ContainerError::xml("x"), "parsing y");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().text(), "XML error: x\n  while parsing y");
}

}  // namespace error_test
}  // namespace zarn::containers
