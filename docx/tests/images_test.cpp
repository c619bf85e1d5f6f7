/*
 * Checks how image parts are picked from the main part's relationships and how their bytes are
 * later read from the package. Picking turns relationship targets into part names up to a limit.
 * Loading happens on request, after the package has been parsed: the first call reads the named
 * parts and reports to the document's sink, and later calls return the same vector. The tests
 * therefore put a fresh sink into the document before the first load, so that they count the
 * warnings of loading alone.
 */
#include "docx/src/images.h"

#include "docx/src/limits.h"
#include "docx/src/package.h"
#include "docx/tests/docx_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zarn::docx {
namespace images_test {

using containers::Relationship;
using testing::warning_texts;

const std::string image_type = std::string(testing::office_relationships) + "image";
const std::string styles_type = std::string(testing::office_relationships) + "styles";

// Targets resolve against the folder of /word/document.xml and lose the leading slash:
// "../media/x.png" climbs out of word to "media/x.png", and "/img/abs.jpeg" starts at the root.
// The styles relationship is passed over. The last target is marked external and still goes
// through the same path resolution, where its double slash collapses to one.
TEST(DocxImageParts, NamesResolvedAgainstTheMainPart) {
    const std::vector<Relationship> relationships = {
        {"rId1", image_type, "media/image1.png", false},
        {"rId2", styles_type, "styles.xml", false},
        {"rId3", image_type, "../media/x.png", false},
        {"rId4", image_type, "/img/abs.jpeg", false},
        {"rId5", image_type, "http://example.test/a.png", true},  // target mode not consulted
    };
    core::DiagnosticsCollector sink;
    EXPECT_EQ(docx_image_parts(relationships, "/word/document.xml", sink),
              (std::vector<std::string>{"word/media/image1.png", "media/x.png", "img/abs.jpeg",
                                        "word/http:/example.test/a.png"}));
    EXPECT_TRUE(sink.take_warnings().empty());
}

TEST(DocxImageParts, LimitWarnsOnlyWhenARelationshipFollows) {
    struct Case {
        const char* name;
        std::size_t images;
        bool another_after;
        std::size_t kept;
        std::size_t warnings;
    };
    // With the limit reached, one further relationship of any type brings the warning, as the
    // styles entry in the second case shows. Five surplus images still give a single warning, so
    // the scan stops there. One image below the limit, the trailing styles entry is just passed
    // over.
    const Case cases[] = {
        {"the limit exactly, nothing after", limits::max_image_parts, false, limits::max_image_parts, 0},
        {"another relationship after the limit", limits::max_image_parts, true, limits::max_image_parts, 1},
        {"more images after the limit", limits::max_image_parts + 5, false, limits::max_image_parts, 1},
        {"below the limit", limits::max_image_parts - 1, true, limits::max_image_parts - 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The images share one target, so the expected counts also show that repeated targets are
        // kept and counted one by one.
        std::vector<Relationship> relationships(c.images, Relationship{"rId", image_type, "media/i.png", false});
        if (c.another_after)
            relationships.push_back(Relationship{"rIdS", styles_type, "styles.xml", false});
        core::DiagnosticsCollector sink;
        EXPECT_EQ(docx_image_parts(relationships, "/word/document.xml", sink).size(), c.kept);
        std::vector<std::string> warnings = warning_texts(sink);
        EXPECT_EQ(warnings.size(), c.warnings);
        if (!warnings.empty()) {
            EXPECT_EQ(warnings[0], "DocxMaxImages: image limit (10000) reached, skipping remaining");
        }
    }
}

// A parsed document with three image relationships, of which the second names a part the package
// lacks. Parsing must succeed all the same, since a missing image is reported when images are
// loaded. The contents are short texts and no real pictures, which is enough because the bytes are
// returned as stored.
DocxDocument document_with_images() {
    testing::MiniDocx docx = testing::MiniDocx::with_document(testing::document_xml("<w:p/>"));
    docx.main_relationships(testing::office_relationship("rId1", "image", "media/a.png") +
                            testing::office_relationship("rId2", "image", "media/missing.png") +
                            testing::office_relationship("rId3", "image", "media/b.gif"));
    docx.add("word/media/a.png", "\x89PNG-a").add("word/media/b.gif", "GIF89a-b");
    auto parsed = parse_docx_package(docx.bytes(), std::make_shared<core::DiagnosticsCollector>());
    EXPECT_TRUE(parsed.ok());
    return std::move(parsed).value();
}

std::vector<std::string> as_texts(const std::vector<DocxSharedBytes>& images) {
    std::vector<std::string> texts;
    for (const DocxSharedBytes& image : images)
        texts.emplace_back(image->begin(), image->end());
    return texts;
}

TEST(DocxLoadImages, ReadableImagesOnceWithAWarningForAMissingOne) {
    DocxDocument document = document_with_images();
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    // Replaces the collector given to the parser, so that the warnings counted below come from
    // loading.
    document.sink = sink;
    const auto& first = docx_load_images(document);
    EXPECT_EQ(as_texts(first), (std::vector<std::string>{"\x89PNG-a", "GIF89a-b"}));
    const auto& second = docx_load_images(document);
    // Comparing addresses shows that the second call returns the stored vector and not an equal
    // copy; callers may keep the reference while the document lives.
    EXPECT_EQ(&first, &second);
    std::vector<std::string> warnings = warning_texts(*sink);
    ASSERT_EQ(warnings.size(), 1u);  // the second request reads nothing again
    EXPECT_TRUE(warnings[0].starts_with(
        "DocxImageMissing: could not read image part word/media/missing.png: OPC error: part not found"))
        << warnings[0];
}

// Four threads ask for the images of one document that has not loaded them yet. They must all get
// the same vector, and the single warning about the missing part shows that the package was read
// once; a second read would report that part again.
TEST(DocxLoadImages, ConcurrentFirstRequestsReadOnce) {
    DocxDocument document = document_with_images();
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    document.sink = sink;
    const std::vector<DocxSharedBytes>* seen[4] = {};
    std::vector<std::thread> threads;
    // Each thread writes its own slot, so the slots need no lock. The slot is captured by
    // reference to the array element, which outlives the loop.
    for (auto& slot : seen)
        threads.emplace_back([&document, &slot] { slot = &docx_load_images(document); });
    // Joining comes before the slots are read: it makes the threads' writes visible here and keeps
    // document alive until they are done.
    for (auto& thread : threads)
        thread.join();
    for (const auto* images : seen)
        EXPECT_EQ(images, seen[0]);
    EXPECT_EQ(seen[0]->size(), 2u);
    EXPECT_EQ(warning_texts(*sink).size(), 1u);
}

TEST(DocxLoadImages, PackageReopenedOnlyForNames) {
    struct Case {
        const char* name;
        std::vector<std::string> image_parts;
        std::vector<std::string> warnings;
    };
    // Bytes that are no package show whether the package is opened at all.
    const Case cases[] = {
        {"no names, no re-opening", {}, {}},
        {"names and a broken package", {"word/media/a.png"},
         {"DocxImageReopenFailed: could not re-open package for images: "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sink = std::make_shared<core::DiagnosticsCollector>();
        auto bytes = std::make_shared<const std::vector<std::uint8_t>>(containers::testing::to_bytes("not a zip"));
        auto images = docx_read_image_parts(bytes, c.image_parts, sink);
        EXPECT_TRUE(images.empty());
        std::vector<std::string> warnings = warning_texts(*sink);
        // The sizes must agree before the loop, which indexes both vectors. Only the start of the
        // warning is compared, because the reason after it comes from the package reader.
        ASSERT_EQ(warnings.size(), c.warnings.size());
        for (std::size_t i = 0; i < warnings.size(); ++i)
            EXPECT_TRUE(warnings[i].starts_with(c.warnings[i])) << warnings[i];
    }
}

// A document that has not loaded its images can be moved first: what loading needs, the package
// bytes and the part names, has to travel with it. Both readable images are then found through the
// new object.
TEST(DocxLoadImages, ImagesOfTheMovedDocument) {
    DocxDocument document = document_with_images();
    DocxDocument moved = std::move(document);
    EXPECT_EQ(docx_load_images(moved).size(), 2u);
}

}  // namespace images_test
}  // namespace zarn::docx
