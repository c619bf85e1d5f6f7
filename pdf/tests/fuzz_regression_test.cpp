// Replays the inputs on which the fuzz targets under fuzz/ once found a fault
// (pdf/tests/data/fuzz/<target>/) through every fuzz entry. Each must finish
// with its contracts kept; the sanitizer build reports the crashes, leaks and
// undefined behaviour the faults were.
#include "pdf/tests/support/fuzz_entries.h"
#include "pdf/tests/support/table_fuzz_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace fuzz_regression_test {

struct Entry {
    const char* name;
    fuzzing::Violation (*run)(fuzzing::Bytes);
};

const Entry entries[] = {
    {"lexer", fuzzing::run_lexer},
    {"object_parser", fuzzing::run_object_parser},
    {"document_structure", fuzzing::run_document_structure},
    {"filter_chain", fuzzing::run_filter_chain},
    {"document_opener", fuzzing::run_document_opener},
    {"page_content", fuzzing::run_page_content},
    {"page_extraction", fuzzing::run_page_extraction},
    {"table_detection", fuzzing::run_table_detection},
};

std::vector<std::filesystem::path> saved_inputs() {
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(ZARN_SOURCE_DIR "/pdf/tests/data/fuzz")) {
        if (item.is_regular_file())
            files.push_back(item.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzRegression, SavedInputsKeepEveryContract) {
    auto files = saved_inputs();
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        auto bytes = read_file(file);
        for (const Entry& entry : entries)
            EXPECT_EQ(entry.run(bytes), std::nullopt) << entry.name << " on " << file.string();
    }
}

}  // namespace fuzz_regression_test
}  // namespace zarn::pdf
