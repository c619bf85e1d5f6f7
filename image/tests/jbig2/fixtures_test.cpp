// JBIG2 streams made by the test encoder (image/tests/tools/jbig2_encoder.py)
// and accepted only when an independent decoder gave back their source
// bitmap; make_fixtures.py beside them says how.
#include "image/src/jbig2/own_decoder.h"

#include "image/tests/fixture_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zarn::image {
namespace fixtures_test {

namespace fs = std::filesystem;

const fs::path fixture_dir = fs::path(ZARN_SOURCE_DIR) / "image/tests/data/jbig2";

TEST(DecodeJbig2Fixtures, EveryStreamDecodesToItsBitmap) {
    std::vector<fs::path> streams;
    for (const auto& entry : fs::directory_iterator(fixture_dir)) {
        if (entry.path().extension() == ".jb2")
            streams.push_back(entry.path());
    }
    // An empty or half-filled directory would otherwise let the loop pass without testing much.
    ASSERT_GE(streams.size(), 20u) << "fixtures missing in " << fixture_dir;
    // Directory iteration has no defined order; sorting makes failures appear in the same sequence
    // on each run.
    std::sort(streams.begin(), streams.end());
    for (const fs::path& stream : streams) {
        SCOPED_TRACE(stream.filename().string());
        const std::vector<std::uint8_t> page = testing::read_file(stream.string());
        fs::path globals_path = stream;
        globals_path.replace_extension(".globals");
        // Stays empty when no .globals file sits beside the stream, so that absent globals and an
        // empty globals file remain different inputs.
        std::optional<std::vector<std::uint8_t>> globals;
        if (fs::exists(globals_path))
            globals = testing::read_file(globals_path.string());
        fs::path pbm_path = stream;
        pbm_path.replace_extension(".pbm");
        const auto want = testing::read_pbm(pbm_path.string());
        ASSERT_TRUE(want) << "bad PBM " << pbm_path;

        // The view borrows the bytes of globals, which must stay alive and unchanged until the
        // decode returns.
        std::optional<std::span<const std::uint8_t>> globals_view;
        if (globals)
            globals_view = std::span<const std::uint8_t>(*globals);
        auto decoded = decode_jbig2(page, globals_view, std::uint64_t{1} << 28);
        // A stream that fails to decode is recorded and the loop moves on, whereas an unreadable
        // PBM ends the whole test.
        if (!decoded.ok()) {
            ADD_FAILURE() << "no page";
            continue;
        }
        // Comparing inside EXPECT_TRUE reports the position of the first wrong pixel in place of
        // the vectors' contents.
        EXPECT_TRUE(decoded.value() == want->pixels)
            << testing::first_difference(decoded.value(), want->pixels, want->width);
    }
}

}  // namespace fixtures_test
}  // namespace zarn::image
