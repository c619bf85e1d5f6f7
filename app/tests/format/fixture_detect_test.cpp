// Detection of the files LibreOffice wrote for the container tests
// (containers/tests/data): each by its content alone, and the damaged
// compound files still by their stream names.
#include "app/src/format/detect.h"

#include "containers/tests/data/fixtures.h"

#include <gtest/gtest.h>

namespace zarn::app {
namespace fixture_detect_test {

using core::Format;

TEST(FixtureDetection, EachFileByItsContent) {
    struct Case {
        std::string_view file;
        Format format;
    };
    const Case cases[] = {
        {"text.docx", Format::Docx},      {"sheet.xlsx", Format::Xlsx},  {"slides.pptx", Format::Pptx},
        {"text.odt", Format::Odt},        {"sheet.ods", Format::Ods},    {"slides.odp", Format::Odp},
        {"text.doc", Format::Doc},        {"sheet.xls", Format::Xls},    {"slides.ppt", Format::Ppt},
        {"fat_cycle.doc", Format::Doc},   {"past_end.doc", Format::Doc}, {"huge_stream.doc", Format::Doc},
        {"methods.zip", Format::None},    {"zip64.zip", Format::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto bytes = containers::testing::read_fixture(c.file);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(detect_format(bytes), c.format);
    }
}

}  // namespace fixture_detect_test
}  // namespace zarn::app
