/*
 * Checks the shared helpers for reading presentation parts: signed integer attributes, element
 * matching by namespace, the depth-counting part reader with its skip, and the two warning
 * builders. The XML tests put a reader over a short string and pull events from it one at a time.
 * The readers view their input and the part reader points at an XML reader, so the string and the
 * reader must both outlive the calls that use them.
 */
#include "pptx/src/pptx_common.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zarn::pptx {
namespace pptx_common_test {

// The attributes of the first start tag; they view `reader`.
std::span<const containers::XmlAttribute> first_attributes(containers::XmlReader& reader) {
    // Ends on a start tag, at the end of the input or on a failed read. The last two give an empty
    // span, so the caller looks up its attribute in an empty list instead of looping for ever.
    while (true) {
        auto event = containers::next_event(reader);
        EXPECT_TRUE(event.ok());
        if (!event.ok())
            return {};
        if (const auto* start = std::get_if<containers::XmlStartElement>(&event.value().value))
            return start->attributes;
        if (std::holds_alternative<containers::XmlEof>(event.value().value))
            return {};
    }
}

// Text that is not a whole decimal number in range gives 0, so a caller cannot tell a bad value
// from a real zero. "12.5" is not cut to 12, and one step past either end of the 64-bit range
// gives 0 rather than the nearest limit.
TEST(PptxAttrI64, SignedDecimalOrZero) {
    struct Case {
        const char* value;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"-5000", -5000},
        {"+7", 7},
        {"0", 0},
        {"12.5", 0},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"+", 0},
        {"+-1", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", 0},
        {"-9223372036854775809", 0},
    };
    for (const Case& c : cases) {
        // Needs a name of its own: the reader and the attributes returned from it view these
        // characters until the comparison is done.
        std::string xml = std::string("<off x=\"") + c.value + "\"/>";
        auto reader = containers::xml_reader_new(std::string_view(xml));
        ASSERT_TRUE(reader.ok());
        EXPECT_EQ(attr_i64(first_attributes(reader.value()), "x"), c.expected) << c.value;
    }
    // A missing attribute gives the same 0 as an unreadable one.
    auto reader = containers::xml_reader_new(std::string_view("<off y=\"3\"/>"));
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(attr_i64(first_attributes(reader.value()), "x"), 0);
}

// The namespace bound to the element decides, whatever the prefix. A p: prefix bound to the
// DrawingML URI makes an a element, and the Transitional and Strict URIs count alike.
TEST(PptxNamespaces, ByUriNeverByPrefix) {
    struct Case {
        std::string xml;
        bool p;
        bool a;
    };
    const std::string p_uri(presentationml_uri), p_strict(presentationml_strict_uri);
    const std::string a_uri(drawingml_uri), a_strict(drawingml_strict_uri);
    const Case cases[] = {
        {"<p:sp xmlns:p=\"" + p_uri + "\"/>", true, false},
        {"<x:sp xmlns:x=\"" + p_strict + "\"/>", true, false},
        {"<sp xmlns=\"" + p_uri + "\"/>", true, false},
        {"<a:sp xmlns:a=\"" + a_uri + "\"/>", false, true},
        {"<p:sp xmlns:p=\"" + a_strict + "\"/>", false, true},
        {"<sp/>", false, false},
        {"<p:sp xmlns:p=\"urn:other\"/>", false, false},
    };
    for (const Case& c : cases) {
        auto reader = containers::xml_reader_new(std::string_view(c.xml));
        ASSERT_TRUE(reader.ok()) << c.xml;
        auto start = containers::next_event(reader.value());
        ASSERT_TRUE(start.ok());
        const auto& element = std::get<containers::XmlStartElement>(start.value().value);
        EXPECT_EQ(is_p_element(element, "sp"), c.p) << c.xml;
        EXPECT_EQ(is_a_element(element, "sp"), c.a) << c.xml;
        // The namespace alone is not enough: the local name has to match as well.
        EXPECT_FALSE(is_p_element(element, "txBody")) << c.xml;
        // A self-closing tag still produces an end event, which lets one-tag inputs test the
        // overloads for start and end elements. If it did not, std::get would throw here.
        auto end = containers::next_event(reader.value());
        ASSERT_TRUE(end.ok());
        const auto& closing = std::get<containers::XmlEndElement>(end.value().value);
        EXPECT_EQ(is_p_element(closing, "sp"), c.p) << c.xml;
        EXPECT_EQ(is_a_element(closing, "sp"), c.a) << c.xml;
    }
}

// The names of the start tags read after a skip, in order.
std::vector<std::string> starts_after_skip(const std::string& xml, const std::string& skipped) {
    auto created = containers::xml_reader_new(std::string_view(xml));
    EXPECT_TRUE(created.ok());
    // Holds a pointer to the reader inside `created`, which therefore has to stay in place while
    // `reader` is in use.
    PptxPartReader reader{&created.value()};
    std::vector<std::string> names;
    while (true) {
        auto event = pptx_next_event(reader);
        EXPECT_TRUE(event.ok());
        if (!event.ok() || std::holds_alternative<containers::XmlEof>(event.value().value))
            return names;
        if (const auto* start = std::get_if<containers::XmlStartElement>(&event.value().value)) {
            names.push_back(std::string(start->name));
            // The skip has to follow the start tag directly, because it reads up to the end of the
            // element just entered. For <r><a><b><c/></b></a><d/></r> the next start seen after a
            // is d.
            if (start->name == skipped) {
                EXPECT_TRUE(pptx_skip_element(reader).ok());
            }
        }
    }
}

TEST(PptxPartReader, DepthAndSkipping) {
    // A skipped element takes its children with it; a self-closing one ends
    // at once.
    EXPECT_EQ(starts_after_skip("<r><a><b><c/></b></a><d/></r>", "a"), (std::vector<std::string>{"r", "a", "d"}));
    // Skipping a self-closing element takes its end event and nothing more; reading further would
    // swallow the sibling b.
    EXPECT_EQ(starts_after_skip("<r><a/><b/></r>", "a"), (std::vector<std::string>{"r", "a", "b"}));
    // Nothing is named x, so nothing is skipped. This shows that the missing names in the cases
    // above come from the skip.
    EXPECT_EQ(starts_after_skip("<r><a><a/></a><b/></r>", "x"), (std::vector<std::string>{"r", "a", "a", "b"}));

    auto created = containers::xml_reader_new(std::string_view("<r><a/><b>t</b></r>"));
    ASSERT_TRUE(created.ok());
    PptxPartReader reader{&created.value()};
    std::vector<std::uint32_t> depths;
    while (true) {
        auto event = pptx_next_event(reader);
        ASSERT_TRUE(event.ok());
        if (std::holds_alternative<containers::XmlEof>(event.value().value))
            break;
        // Taken after the event was read: a start tag has already raised the depth and an end tag
        // has already lowered it. A start tag and its own end tag therefore differ by one.
        depths.push_back(reader.depth);
    }
    // <r> 1, <a> 2, </a> 1, <b> 2, text 2, </b> 1, </r> 0.
    EXPECT_EQ(depths, (std::vector<std::uint32_t>{1, 2, 1, 2, 2, 1, 0}));
}

TEST(PptxPartReader, SkipFailureNamesTheStep) {
    // An unterminated tag inside the skipped element.
    auto broken = containers::xml_reader_new(std::string_view("<r><a><b </a></r>"));
    ASSERT_TRUE(broken.ok());
    PptxPartReader bad{&broken.value()};
    // These two reads pass <r> and <a>, so the broken tag is first met inside the skip and not
    // before it.
    ASSERT_TRUE(pptx_next_event(bad).ok());
    ASSERT_TRUE(pptx_next_event(bad).ok());
    auto skipped = pptx_skip_element(bad);
    ASSERT_FALSE(skipped.ok());
    // Searching backwards from position 0 can match nowhere but at the start, so this is a prefix
    // test. The reader's own message after the prefix is left open.
    EXPECT_EQ(skipped.error().text().rfind("skipping element: ", 0), 0u) << skipped.error().text();
}

TEST(PptxWarning, CustomKindAtWarningLevel) {
    core::Warning warning = pptx_warning("PptxSlideLimit", "presentation has 10001 slides, capping at 10000");
    EXPECT_EQ(warning.message, "presentation has 10001 slides, capping at 10000");
    EXPECT_EQ(warning.level, core::WarningLevel::Warning);
    EXPECT_EQ(warning.kind, core::WarningKind::custom("PptxSlideLimit"));
    // The helper is given no slide, so a caller that wants a page in the warning has to set it
    // afterwards.
    EXPECT_FALSE(warning.location.page_index.has_value());
}

// A limit that leaves slides or shapes out is of the kind shown without -v.
TEST(PptxWarning, LimitIsAResourceLimit) {
    core::Warning warning = pptx_limit_warning("presentation has 10001 slides, capping at 10000");
    EXPECT_EQ(warning.message, "presentation has 10001 slides, capping at 10000");
    EXPECT_EQ(warning.level, core::WarningLevel::Warning);
    // This is a built-in kind code, unlike the custom kind made from a name in the test above.
    EXPECT_EQ(warning.kind, core::WarningKind(core::WarningKindCode::ResourceLimit));
}

}  // namespace pptx_common_test
}  // namespace zarn::pptx
