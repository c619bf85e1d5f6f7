/*
 * Covers the pure string rules for OPC part names, with no archive involved. resolve_part_target
 * turns a source and a target into an absolute name, relationships_source_key maps a relationships
 * entry to the part it describes, and source_part_key maps a caller's part name to the same form
 * of key. The last two have to agree, or a part's relationships would be stored under a key no
 * lookup finds.
 */
#include "containers/src/opc/part_name.h"

#include <gtest/gtest.h>

namespace zarn::containers {
namespace part_name_test {

TEST(ResolvePartTarget, AgainstTheSourceFolder) {
    struct Case {
        std::string_view source;
        std::string_view target;
        std::string_view resolved;
    };
    // The source's last segment is dropped before the target is applied. For "./a//b/../c.xml"
    // from the word folder, the dot and the empty segment vanish, b is cancelled by the two dots,
    // and /word/a/c.xml remains. Going above the root stops at the root, and an empty target gives
    // the folder itself.
    const Case cases[] = {
        {"word/document.xml", "media/image1.png", "/word/media/image1.png"},
        {"/word/document.xml", "media/image1.png", "/word/media/image1.png"},
        {"word/document.xml", "../customXml/item1.xml", "/customXml/item1.xml"},
        {"word/document.xml", "/word/styles.xml", "/word/styles.xml"},
        {"word/document.xml", "../../../x.xml", "/x.xml"},
        {"word/document.xml", "./a//b/../c.xml", "/word/a/c.xml"},
        {"document.xml", "x.xml", "/x.xml"},
        {"", "x.xml", "/x.xml"},
        {"word/document.xml", "", "/word"},
        {"word/document.xml", "..", "/"},
        {"ppt/slides/slide1.xml", "../slideLayouts/slideLayout2.xml", "/ppt/slideLayouts/slideLayout2.xml"},
        {"word/document.xml", "/../../a.xml", "/a.xml"},
        // Nothing is decoded or cut, and case is kept.
        {"word/document.xml", "Media/a%20b.png#frag", "/word/Media/a%20b.png#frag"},
        // An external target is not a part: callers check the target mode
        // before resolving, and resolution makes no exception for it.
        {"word/document.xml", "http://example.test/a", "/word/http:/example.test/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " + " + std::string(c.target));
        EXPECT_EQ(resolve_part_target(c.source, c.target), c.resolved);
    }
}

TEST(RelationshipsSourceKey, OnlyPartLevelRelationshipsParts) {
    struct Case {
        std::string_view entry;
        std::optional<std::string> key;
    };
    // The _rels folder must be a whole segment and the .rels ending lower-case. With two such
    // folders the first is removed, so "a/_rels/b/_rels/c.rels" gives "a/b/_rels/c".
    const Case cases[] = {
        {"word/_rels/document.xml.rels", "word/document.xml"},
        {"Word/_rels/Document.XML.rels", "word/document.xml"},
        {"ppt/slides/_rels/slide1.xml.rels", "ppt/slides/slide1.xml"},
        {"_rels/foo.xml.rels", "foo.xml"},
        {"a/_rels/b/_rels/c.rels", "a/b/_rels/c"},
        {"word/_rels/.rels", "word/"},
        {"_rels/.rels", std::nullopt},
        {"word/_rels/document.xml.RELS", std::nullopt},
        {"word/document.xml.rels", std::nullopt},
        {"word/rels/document.xml.rels", std::nullopt},
        {"x_rels/a.rels", std::nullopt},
        {"word/document.xml", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(relationships_source_key(c.entry), c.key);
    }
}

TEST(SourcePartKey, DropsLeadingSlashesAndCase) {
    EXPECT_EQ(source_part_key("/WORD/Document.XML"), "word/document.xml");
    EXPECT_EQ(source_part_key("//word/document.xml"), "word/document.xml");
    EXPECT_EQ(source_part_key("word/document.xml"), "word/document.xml");
}

}  // namespace part_name_test
}  // namespace zarn::containers
