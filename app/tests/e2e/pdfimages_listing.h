// The image rows of a `pdfimages -list` listing, which the image tests
// compare zarn's listings and extracted assets with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace zarn::app::pdfimages {

struct Row {
    std::uint64_t page = 0;  // 1-based, as listed
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t bits_per_component = 0;
    std::string encoding;  // as listed: "jpeg", "jpx", "ccitt", "jbig2", "image", ...
};

// The rows of type "image"; "smask" and "mask" rows are masks of the image
// before them, not images of their own. An unreadable row fails the test.
inline std::vector<Row> image_rows(const std::string& listing) {
    std::vector<Row> rows;
    std::istringstream lines(listing);
    std::string line;
    std::getline(lines, line);  // heading
    std::getline(lines, line);  // rule
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::uint64_t number = 0;
        std::uint64_t components = 0;
        std::string type;
        std::string colour;
        Row row;
        if (!(fields >> row.page >> number >> type >> row.width >> row.height >> colour >> components >>
              row.bits_per_component >> row.encoding)) {
            ADD_FAILURE() << "unreadable listing line: " << line;
            continue;
        }
        if (type == "image")
            rows.push_back(row);
    }
    return rows;
}

// The filter zarn names for a listed encoding: JPEG and JPEG 2000 data pass
// through unchanged, every other image is decoded to raw samples.
inline std::string zarn_filter_name(const std::string& listed) {
    if (listed == "jpeg")
        return "jpeg";
    if (listed == "jpx")
        return "jpeg2000";
    return "raw";
}

}  // namespace zarn::app::pdfimages
