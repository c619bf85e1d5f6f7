// Packages written by LibreOffice (containers/tests/data/make_fixtures.py):
// every part read, every XML part pulled to the end, every internal
// relationship resolved to a part that exists, and the core properties the
// script set read back.
#include "containers/src/opc/core_properties.h"
#include "containers/src/opc/package.h"
#include "containers/src/opc/part_name.h"
#include "containers/src/opc/rel_type.h"

#include "containers/tests/data/fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zarn::containers {
namespace real_package_test {

using testing::fixture_title;
using testing::read_fixture;

// The two pieces are joined without a separator, so the namespace constant has to end in a slash
// for the result to be a usable type.
const std::string office_document = std::string(transitional_relationships_namespace) + "officeDocument";
const std::string core_properties(core_properties_relationship_type);

struct PackageCase {
    std::string_view file;
    std::string_view main_part;
    std::string_view main_content_type;
    // A relationship type the main part must have, and how many of it.
    std::string_view child_type;
    // Compared for equality, so a package with extra children of this type fails as well: the
    // presentation must have exactly two slides.
    std::size_t child_count;
};

const PackageCase package_cases[] = {
    {"text.docx", "/word/document.xml",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml", "styles", 1},
    {"sheet.xlsx", "/xl/workbook.xml",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", "worksheet", 1},
    {"slides.pptx", "/ppt/presentation.xml",
     "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml", "slide", 2},
};

TEST(RealPackages, EveryPartReadsAndEveryXmlPartParses) {
    for (const PackageCase& c : package_cases) {
        SCOPED_TRACE(c.file);
        auto bytes = read_fixture(c.file);
        // A failed ASSERT leaves the whole test function, so the packages after this one in the
        // table are not looked at.
        ASSERT_FALSE(bytes.empty());
        auto sink = std::make_shared<core::DiagnosticsCollector>();
        auto opened = opc_open(bytes, sink);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        const OpcPackage& package = opened.value();

        std::size_t xml_parts = 0;
        for (const ZipEntry& entry : package.archive.entries()) {
            SCOPED_TRACE(entry.name);
            // Archive entry names have no leading slash while part names do: "word/document.xml"
            // is asked for as "/word/document.xml".
            auto part = read_part(package, "/" + entry.name);
            ASSERT_TRUE(part.ok()) << part.error().text();
            // The bytes handed back must be as many as the archive entry states for its unpacked
            // size, which catches a part cut short without an error.
            EXPECT_EQ(part.value().size(), entry.uncompressed_size);
            // Parts that are not XML have had their check by now: they are read and measured, but
            // not parsed.
            if (!testing::is_xml_part_name(entry.name))
                continue;
            ++xml_parts;
            auto pulled = testing::pull_xml_to_end(part.value());
            ASSERT_TRUE(pulled.ok()) << pulled.error().text();
            // An ok result alone would also come from a pull that stopped at once, so the amount
            // pulled must be above zero.
            EXPECT_GT(pulled.value(), 0u);
        }
        // Without this floor the loop would pass on an archive with hardly an entry in it.
        EXPECT_GE(xml_parts, 5u);
        // Overrides are keyed by the full part name with its slash, defaults by the bare
        // extension. A missing key makes at() throw, which fails the test.
        EXPECT_EQ(package.content_types.overrides.at(std::string(c.main_part)), c.main_content_type);
        EXPECT_EQ(package.content_types.defaults.at("rels"), "application/vnd.openxmlformats-package.relationships+xml");
        EXPECT_TRUE(sink->warnings_snapshot().empty());
    }
}

TEST(RealPackages, RelationshipsLeadToPartsThatExist) {
    for (const PackageCase& c : package_cases) {
        SCOPED_TRACE(c.file);
        auto bytes = read_fixture(c.file);
        auto opened = opc_open(bytes, nullptr);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        const OpcPackage& package = opened.value();

        auto main = relationships_by_type(package.root_relationships, office_document);
        // Exactly one match is required before main[0] is used; an empty result would make that
        // index invalid.
        ASSERT_EQ(main.size(), 1u);
        EXPECT_EQ(resolve_part_target("/", main[0]->target), c.main_part);
        // The table holds only the last piece of the type, so "slide" is joined to the namespace
        // before the lookup.
        auto children = relationships_by_type(part_relationships(package, c.main_part),
                                              std::string(transitional_relationships_namespace) +
                                                  std::string(c.child_type));
        EXPECT_EQ(children.size(), c.child_count);

        // Every internal target of every relationships part names a part.
        ASSERT_FALSE(package.rels_by_part.empty());
        // The map key is the part that owns the relationships, and it is the base against which
        // their relative targets are resolved.
        for (const auto& [source, relationships] : package.rels_by_part) {
            for (const Relationship& relationship : relationships) {
                // External targets point outside the package, so there is no part to look for.
                if (relationship.external)
                    continue;
                std::string target = resolve_part_target(source, relationship.target);
                SCOPED_TRACE(source + " -> " + target);
                // EXPECT rather than ASSERT lets the loop go on, so one run lists each broken
                // target with its source.
                EXPECT_TRUE(read_part(package, target).ok());
            }
        }
    }
}

TEST(RealPackages, CorePropertiesCarryTheTitleSet) {
    for (const PackageCase& c : package_cases) {
        SCOPED_TRACE(c.file);
        auto bytes = read_fixture(c.file);
        auto opened = opc_open(bytes, nullptr);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        auto found = relationships_by_type(opened.value().root_relationships, core_properties);
        ASSERT_EQ(found.size(), 1u);
        // The core properties part is found through the root relationships, not by a fixed name,
        // so its target is resolved against "/".
        auto part = read_part(opened.value(), resolve_part_target("/", found[0]->target));
        ASSERT_TRUE(part.ok()) << part.error().text();
        core::DocumentMetadata metadata = read_core_properties(part.value());
        EXPECT_EQ(metadata.title, fixture_title);
        EXPECT_EQ(metadata.subject, testing::fixture_subject);
        EXPECT_EQ(metadata.author, testing::fixture_author);
        // The one author value is expected in three places: author, creator and the lastModifiedBy
        // property.
        EXPECT_EQ(metadata.creator, testing::fixture_author);
        EXPECT_EQ(metadata.properties.at("lastModifiedBy"), testing::fixture_author);
    }
}

}  // namespace real_package_test
}  // namespace zarn::containers
