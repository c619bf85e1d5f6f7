/*
 * Feeds literal XML to parse_content_types and compares the two maps it returns, defaults by
 * extension and overrides by part name. The first test pins which elements count and how their
 * keys are normalised, the second how a reader failure comes back. The inputs are string literals,
 * so the byte views made from them stay valid throughout.
 */
#include "containers/src/opc/content_types.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

namespace zarn::containers {
namespace content_types_test {

using Map = std::map<std::string, std::string>;

std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Copies into an ordered map, because an unordered_map can't be compared with a std::map directly;
// a failed check then also prints its entries in a stable order.
Map sorted(const std::unordered_map<std::string, std::string>& map) {
    return Map(map.begin(), map.end());
}

TEST(ContentTypes, DefaultsAndOverridesByLowerCasedKey) {
    struct Case {
        std::string_view name;
        std::string_view xml;
        Map defaults;
        Map overrides;
    };
    // Keys are lower-cased before they are stored, which is why "/a.xml" and "/A.XML" are one
    // override and the second type replaces the first. The content type itself keeps its spelling.
    // "Defaults" is a different local name from "Default" and adds nothing, and an empty document
    // is an empty result rather than an error.
    const Case cases[] = {
        {"both kinds, keys lower-cased, leading slash kept",
         R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="XML" ContentType="application/xml"/>)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Override PartName="/Word/Document.xml" ContentType="main+xml"/></Types>)",
         {{"xml", "application/xml"}, {"rels", "application/vnd.openxmlformats-package.relationships+xml"}},
         {{"/word/document.xml", "main+xml"}}},
        {"a later element of the same key replaces the earlier",
         R"(<Types><Override PartName="/a.xml" ContentType="first"/><Override PartName="/A.XML" ContentType="second"/>)"
         R"(<Default Extension="png" ContentType="image/png"/><Default Extension="PNG" ContentType="image/x-png"/></Types>)",
         {{"png", "image/x-png"}},
         {{"/a.xml", "second"}}},
        {"elements missing an attribute are skipped",
         R"(<Types><Default Extension="bin"/><Default ContentType="x"/><Override PartName="/p"/>)"
         R"(<Override ContentType="y"/></Types>)",
         {},
         {}},
        {"matched by local name whatever the prefix or depth; entities decoded",
         R"(<ct:Types xmlns:ct="urn:other"><group><ct:Override PartName="/a&amp;b.xml" ContentType="t"/></group>)"
         R"(<Defaults Extension="no" ContentType="no"/></ct:Types>)",
         {},
         {{"/a&b.xml", "t"}}},
        {"empty document", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto types = parse_content_types(as_bytes(c.xml));
        ASSERT_TRUE(types.ok()) << types.error().text();
        EXPECT_EQ(sorted(types.value().defaults), c.defaults);
        EXPECT_EQ(sorted(types.value().overrides), c.overrides);
    }
}

TEST(ContentTypes, ReaderErrorsPassUnchanged) {
    struct Case {
        std::string_view xml;
        std::string_view error;
    };
    // Offsets count bytes from the start of the input. "<Types>" takes bytes 0 to 6, so the
    // unclosed Default tag is reported at its opening bracket, offset 7, and the stray 0xFF byte
    // also sits at index 7. The UTF-8 error carries no "while parsing" line.
    const Case cases[] = {
        {"<Types><Default Extension=\"xml\" ContentType=\"a\"", "XML error: at offset 7: unclosed start tag\n"
                                                               "  while parsing <Default>"},
        {"<Types>\xFF</Types>", "XML error: invalid UTF-8: invalid utf-8 sequence of 1 bytes from index 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto types = parse_content_types(as_bytes(c.xml));
        ASSERT_FALSE(types.ok());
        EXPECT_EQ(types.error().text(), c.error);
    }
}

}  // namespace content_types_test
}  // namespace zarn::containers
