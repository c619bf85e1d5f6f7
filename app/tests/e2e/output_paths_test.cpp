// Where the commands write: an output that names the input is refused by
// every command that reads a file, with the message extraction gives, and
// the input stays whole; a link planted where an output file goes is
// replaced, never written through.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zarn::app::testing {
namespace output_paths_test {

TEST(OutputPaths, EveryCommandRefusesToWriteOverItsInput) {
    TempDir dir;
    const std::string pdf_bytes = read_source_file("app/tests/data/intro/titled.pdf");
    const std::string doc = dir.write("doc.pdf", pdf_bytes);
    const std::string link = dir.path("link.pdf");
    std::filesystem::create_symlink(doc, link);
    struct Case {
        std::vector<std::string> arguments;
        std::string prefix;
        std::string output;
    };
    const Case cases[] = {
        {{"-o", doc, doc}, "zarn", doc},
        {{"metadata", doc, "-o", doc}, "zarn metadata", doc},
        {{"metadata", doc, "-o", link}, "zarn metadata", link},
        {{"fonts", doc, "-o", doc}, "zarn fonts", doc},
        {{"fonts", doc, "--audit", "-o", doc}, "zarn fonts", doc},
        {{"images", doc, "-o", doc}, "zarn images", doc},
        {{"tables", doc, "-o", doc}, "zarn tables", doc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments, bounded());
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.err, c.prefix + ": output file '" + c.output + "' is also an input; refusing to overwrite it\n");
        EXPECT_EQ(read_file(doc), pdf_bytes);
    }
    // Page images and extracted images never overwrite the document either.
    const std::string pages = dir.path("pages");
    std::filesystem::create_directories(pages);
    const std::string page_named_doc = pages + "/page-0.png";
    std::filesystem::copy_file(doc, page_named_doc);
    RunOutput render = run_zarn({"--dpi", "20", "render", page_named_doc, "-o", pages}, bounded());
    EXPECT_NE(render.exit_status, 0);
    EXPECT_NE(render.err.find("is also an input; refusing to overwrite it"), std::string::npos) << render.err;
    EXPECT_EQ(read_file(page_named_doc), pdf_bytes);
}

// A link planted at an output path points at a file of someone else's;
// the command replaces the link and leaves that file as it was.
TEST(OutputPaths, PlantedLinksAreReplacedNotWrittenThrough) {
    TempDir dir;
    const std::string doc = source_file("app/tests/data/intro/titled.pdf");
    const std::string victim = dir.write("victim.txt", "precious");
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::string planted;  // where the link goes
    };
    const std::string pages = dir.path("pages");
    std::filesystem::create_directories(pages);
    const Case cases[] = {
        {"render page file", {"--dpi", "20", "render", doc, "-o", pages}, pages + "/page-0.png"},
        {"extraction output", {"-o", dir.path("out.txt"), doc}, dir.path("out.txt")},
        {"metadata report", {"metadata", doc, "-o", dir.path("meta.json")}, dir.path("meta.json")},
        {"tables output", {"tables", doc, "-o", dir.path("tables.tsv")}, dir.path("tables.tsv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_symlink(victim, c.planted);
        RunOutput run = run_zarn(c.arguments, bounded());
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(read_file(victim), "precious");
        EXPECT_FALSE(std::filesystem::is_symlink(c.planted));
        EXPECT_TRUE(std::filesystem::is_regular_file(c.planted));
    }
    const std::string image_dir = dir.path("images");
    std::filesystem::create_directories(image_dir);
    const std::string jpeg = source_file("pdf/tests/data/images/img2pdf_jpeg.pdf");
    std::filesystem::create_symlink(victim, image_dir + "/image-1.jpg");
    RunOutput images = run_zarn({"images", jpeg, "--extract", image_dir}, bounded());
    EXPECT_EQ(images.exit_status, 0) << images.err;
    EXPECT_EQ(read_file(victim), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(image_dir + "/image-1.jpg"));
}

}  // namespace output_paths_test
}  // namespace zarn::app::testing
