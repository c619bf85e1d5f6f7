#include "app/src/driver/output_sink.h"

#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zarn::app {
namespace output_sink_test {

// A streamed document appends to the output file piece by piece, and one
// that writes nothing never opens it, so a missing file is not created.
TEST(DocumentOutputSink, AppendsPiecesAndOpensOnlyForBytes) {
    testing::TempDir dir;
    cli::ExtractArgs args;
    args.output = dir.write("out.txt", "before\n");
    {
        DocumentOutputSink sink(args);
        ASSERT_TRUE(sink.write_all("first ").ok());
        ASSERT_TRUE(sink.write_all("").ok());
        ASSERT_TRUE(sink.write_all("second\n").ok());
        EXPECT_FALSE(sink.failure());
    }
    EXPECT_EQ(testing::read_file(*args.output), "before\nfirst second\n");

    args.output = dir.path("never.txt");
    {
        DocumentOutputSink sink(args);
        ASSERT_TRUE(sink.write_all("").ok());
    }
    EXPECT_FALSE(std::filesystem::exists(*args.output));
}

// The first failure is kept for the runner and every later write fails with
// it, without trying the file again.
TEST(DocumentOutputSink, KeepsTheFirstFailure) {
    testing::TempDir dir;
    cli::ExtractArgs args;
    args.output = dir.path("missing-dir/out.txt");
    DocumentOutputSink sink(args);
    auto first = sink.write_all("x");
    ASSERT_FALSE(first.ok());
    ASSERT_TRUE(sink.failure());
    EXPECT_EQ(sink.failure()->text().rfind("opening " + *args.output + ": ", 0), 0u) << sink.failure()->text();
    EXPECT_EQ(first.error().text(), sink.failure()->text());
    std::filesystem::create_directory(dir.path("missing-dir"));
    EXPECT_FALSE(sink.write_all("y").ok());
    EXPECT_FALSE(std::filesystem::exists(*args.output));
}

}  // namespace output_sink_test
}  // namespace zarn::app
