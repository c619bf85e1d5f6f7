/*
 * Checks how a slide size in points is read from styles XML. Small string builders make a page
 * layout and a master page, each case joins them in its own order, and one wrapper puts the result
 * inside a root element that declares the namespaces. The bytes then go to odp_slide_size, whose
 * answer is either a width and height or nullopt.
 */
#include "odf/src/page_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::odf {
namespace page_layout_test {

// Declares the office, style and fo prefixes that the fragments use, so a body passed without this
// wrapper would have unbound prefixes.
std::string styles_xml(std::string_view body) {
    return "<?xml version=\"1.0\"?><office:document-styles "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\">" +
           std::string(body) + "</office:document-styles>";
}

// Both arguments go in unescaped, so properties must already be well-formed attributes with their
// own quotes.
std::string layout(std::string_view name, std::string_view properties) {
    return "<style:page-layout style:name=\"" + std::string(name) + "\"><style:page-layout-properties " +
           std::string(properties) + "/></style:page-layout>";
}

// Every master page gets the same style:name, so two in one body differ only in their order and
// the layout they name.
std::string master(std::string_view layout_name) {
    return "<office:master-styles><style:master-page style:name=\"Default\" style:page-layout-name=\"" +
           std::string(layout_name) + "\"/></office:master-styles>";
}

std::optional<OdfPageSize> size_of(const std::string& xml) {
    const std::vector<std::uint8_t> bytes(xml.begin(), xml.end());
    return odp_slide_size(bytes);
}

// The size is the layout's that the first master page names; LibreOffice's
// default slide is 28 cm by 15.75 cm.
TEST(OdpSlideSize, LayoutOfTheFirstMasterPage) {
    const std::string wide = "fo:page-width=\"28cm\" fo:page-height=\"15.75cm\"";
    struct Case {
        const char* name;
        std::string body;
        std::optional<OdfPageSize> expected;
    };
    // Order within a body matters: PM1 before its master gives a size, the same two pieces swapped
    // give nullopt. Expected values are points, 72 to the inch: 10in by 7.5in is 720 by 540, and
    // 28cm is 28 / 2.54 * 72, about 793.7.
    const Case cases[] = {
        {"centimetres", layout("PM1", wide) + master("PM1"), OdfPageSize{28 / 2.54 * 72, 15.75 / 2.54 * 72}},
        {"inches, the named layout of two", layout("PM0", "fo:page-width=\"1in\" fo:page-height=\"1in\"") +
                                                layout("PM1", "fo:page-width=\"10in\" fo:page-height=\"7.5in\"") +
                                                master("PM1"),
         OdfPageSize{720, 540}},
        {"the first master counts",
         layout("PM1", wide) + layout("PM2", "fo:page-width=\"1in\" fo:page-height=\"1in\"") + master("PM2") +
             master("PM1"),
         OdfPageSize{72, 72}},
        {"no master page", layout("PM1", wide), std::nullopt},
        {"a master naming no layout there", layout("PM1", wide) + master("PM9"), std::nullopt},
        {"a layout after the master", master("PM1") + layout("PM1", wide), std::nullopt},
        {"no height", layout("PM1", "fo:page-width=\"28cm\"") + master("PM1"), std::nullopt},
        {"a zero width", layout("PM1", "fo:page-width=\"0cm\" fo:page-height=\"15cm\"") + master("PM1"),
         std::nullopt},
        {"not a length", layout("PM1", "fo:page-width=\"wide\" fo:page-height=\"15cm\"") + master("PM1"),
         std::nullopt},
        {"lengths of another namespace",
         layout("PM1", "style:page-width=\"28cm\" style:page-height=\"15cm\"") + master("PM1"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<OdfPageSize> size = size_of(styles_xml(c.body));
        // Must be fatal: the checks below dereference c.expected whenever size is set, so a
        // mismatch has to stop here.
        ASSERT_EQ(size.has_value(), c.expected.has_value());
        if (size) {
            // Within a hundredth of a point, as the length parser rounds centimetres.
            EXPECT_NEAR(size->width, c.expected->width, 0.01);
            EXPECT_NEAR(size->height, c.expected->height, 0.01);
        }
    }
    // Passed without the wrapper, since the input itself must fail to parse; the result is
    // nullopt, like a missing size.
    EXPECT_EQ(size_of("<not xml"), std::nullopt);
    EXPECT_EQ(size_of(""), std::nullopt);
}

}  // namespace page_layout_test
}  // namespace zarn::odf
