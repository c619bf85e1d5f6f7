#include "containers/src/xml/entities.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::containers {
namespace entities_test {

using namespace std::string_view_literals;

TEST(XmlEntities, DecodesPredefinedAndNumericReferences) {
    struct Case {
        std::string_view text;
        std::string_view decoded;
    };
    const Case cases[] = {
        {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"x&#65;y", "xAy"},
        {"&#x41;&#X41;&#+65;&#x+41;&#0065;", "AAAAA"},
        {"&#9;&#10;&#13;&#32;", "\t\n\r "},
        {"&#xE9;&#x20AC;&#128512;", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"&#xFFFE;&#xFFFF;", "\xEF\xBF\xBE\xEF\xBF\xBF"},  // noncharacters pass
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        // Decoding resumes after the ";": output is never decoded twice.
        {"&amp;lt;", "&lt;"},
        {"&amp;amp;", "&amp;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string scratch;
        EXPECT_EQ(decode_entities(c.text, scratch), c.decoded);
    }
}

TEST(XmlEntities, KeepsUnknownAndForbiddenReferencesAsWritten) {
    const std::string_view kept[] = {
        "a&nbsp;b", "&LT;",    "&Amp;",        "&;",          "&#;",       "&#x;",    "&#+;",
        "&#++65;",  "&#x+;",   "&#0;",         "&#12;",       "&#31;",     "&#xD800;", "&#xDFFF;",
        "&#x110000;", "&#4294967296;", "&#xFFFFFFFFF;", "&#6a;", "&#xG;", "&# 65;", "&#65 ;",
        "a & b",    "tail &",  "&amp",         "&lt",
    };
    for (std::string_view text : kept) {
        SCOPED_TRACE(text);
        std::string scratch;
        EXPECT_EQ(decode_entities(text, scratch), text);
    }
}

TEST(XmlEntities, AnUnknownReferenceSwallowsReferencesInsideIt) {
    std::string scratch;
    // The first "&" finds the ";" of "&amp;" and its body is unknown, so the
    // whole stretch is copied as written.
    EXPECT_EQ(decode_entities("a & b &amp; c", scratch), "a & b &amp; c");
}

TEST(XmlEntities, SemicolonMustLieWithinThirtyTwoBytes) {
    std::string scratch;
    // Body of 31 bytes: a reference, unknown, copied whole (so &amp; stays).
    std::string near = "&" + std::string(27, 'x') + "&amp;";
    EXPECT_EQ(decode_entities(near, scratch), near);
    // Body of 32 bytes: no reference, the "&" is plain and &amp; decodes.
    std::string far = "&" + std::string(28, 'x') + "&amp;";
    EXPECT_EQ(decode_entities(far, scratch), "&" + std::string(28, 'x') + "&");
}

TEST(XmlEntities, BorrowsTextWithoutAmpersand) {
    std::string scratch = "untouched";
    std::string_view text = "plain text; no references";
    std::string_view out = decode_entities(text, scratch);
    EXPECT_EQ(out.data(), text.data());
    EXPECT_EQ(scratch, "untouched");

    out = decode_entities("a&amp;b", scratch);
    EXPECT_EQ(out.data(), scratch.data());
    EXPECT_EQ(out, "a&b");
}

TEST(XmlEntities, AppendKeepsWhatIsAlreadyThere) {
    std::string out = "x=";
    append_decoded_entities("&lt;1&gt;", out);
    append_decoded_entities("!", out);
    EXPECT_EQ(out, "x=<1>!");
}

}  // namespace entities_test
}  // namespace zarn::containers
