#include "pdf/src/content/interpreter/soft_mask_group.h"

#include "pdf/tests/content/content_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace zarn::pdf {
namespace soft_mask_group_test {

using testing::ContentRun;
using testing::MiniPdf;

// Objects: 1 catalog, 2 the mask ExtGState under test (/M), 3 the group
// it names, 4 an ExtGState clearing the mask (/N), 5 a quarter-alpha
// ExtGState, 6 a second group that sets the mask /M again.
std::string mask_file(std::string_view mask, std::string_view group_content, std::string_view group_resources) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.object(mask);
    pdf.stream(group_content, "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >> "
                              "/Resources " + std::string(group_resources));
    pdf.object("<< /SMask /None >>");
    pdf.object("<< /ca 0.25 >>");
    pdf.xref_table();
    return pdf.bytes();
}

struct MaskRun {
    MaskRun(std::string_view mask, std::string_view group_content = "0 0 50 50 re f",
            std::string_view group_resources = "<< /ExtGState << /Q 5 0 R /M 2 0 R >> >>")
        : file(mask_file(mask, group_content, group_resources)) {
        content.run.collect.paths = true;
        content.run.collect.paint = true;
        content.run.resources.named.ext_gstates["M"] = ObjRef{2, 0};
        content.run.resources.named.ext_gstates["N"] = ObjRef{4, 0};
    }
    const std::shared_ptr<const core::SoftMaskGroup>& mask() const { return content.run.graphics.state.soft_mask; }

    std::string file;
    ContentRun content{file};
};

constexpr std::string_view alpha_mask = "<< /SMask << /Type /Mask /S /Alpha /G 3 0 R >> >>";

// gs sets the mask and every record painted after it refers to it; q/Q and
// /SMask /None take it away again.
TEST(SoftMaskGroup, IsInForceFromGsUntilQOrNone) {
    struct Case {
        std::string_view content;
        bool in_force;
    };
    const Case cases[] = {
        {"/M gs", true},
        {"q /M gs Q", false},
        {"/M gs /N gs", false},
        {"/M gs q Q", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.content));
        MaskRun run(alpha_mask);
        run.content.interpret(c.content);
        run.content.interpret("0 0 10 10 re f");
        ASSERT_EQ(run.content.run.output.paint_paths.size(), 1u);
        EXPECT_EQ(run.content.run.output.paint_paths[0].mask_group, run.mask());
        EXPECT_EQ(run.mask() != nullptr, c.in_force);
    }
}

TEST(SoftMaskGroup, KeepsTheGroupsPaintInPageSpace) {
    MaskRun run("<< /SMask << /S /Luminosity /G 3 0 R /BC [1] >> >>", "/Q gs 0 0 50 50 re f");
    run.content.interpret("2 0 0 2 10 10 cm /M gs");
    ASSERT_NE(run.mask(), nullptr);
    const core::SoftMaskGroup& mask = *run.mask();
    EXPECT_EQ(mask.subtype, core::SoftMaskSubtype::Luminosity);
    EXPECT_EQ(mask.backdrop, (core::Color{255, 255, 255}));
    EXPECT_EQ(mask.bbox, (core::BoundingBox{10, 10, 210, 210}));
    ASSERT_NE(mask.paint, nullptr);
    ASSERT_EQ(mask.paint->paths.size(), 1u);
    // The group's own gs applies inside it; the page's output gains nothing.
    EXPECT_EQ(mask.paint->paths[0].fill_alpha, 64);
    EXPECT_EQ(mask.paint->paths[0].ctm, (core::Transform{2, 0, 0, 2, 10, 10}));
    EXPECT_TRUE(run.content.run.output.paint_paths.empty());
    // Set again under the same CTM, the group is not run again.
    const core::SoftMaskGroup* first = run.mask().get();
    run.content.interpret("/N gs /M gs");
    EXPECT_EQ(run.mask().get(), first);
}

TEST(SoftMaskGroup, NoMaskWhenTheDictionaryIsUnusable) {
    const std::string_view masks[] = {
        "<< /SMask << /S /Alpha >> >>",
        "<< /SMask << /S /Other /G 3 0 R >> >>",
        "<< /SMask << /S /Alpha /G 4 0 R >> >>",  // not a stream
        "<< /SMask 7 >>",
    };
    for (std::string_view mask : masks) {
        SCOPED_TRACE(std::string(mask));
        MaskRun run(mask);
        run.content.interpret("/M gs");
        EXPECT_EQ(run.mask(), nullptr);
        EXPECT_FALSE(run.content.messages().empty());
    }
}

// A group that sets the mask naming itself runs once: inside it the mask
// is left off, so the run ends.
TEST(SoftMaskGroup, AGroupSettingItselfAsMaskRunsOnce) {
    MaskRun run(alpha_mask, "/M gs 0 0 50 50 re f");
    run.content.interpret("/M gs");
    ASSERT_NE(run.mask(), nullptr);
    ASSERT_EQ(run.mask()->paint->paths.size(), 1u);
    EXPECT_EQ(run.mask()->paint->paths[0].mask_group, nullptr);
}

TEST(SoftMaskGroup, NoMaskWhereThePaintIsNotCollected) {
    MaskRun run(alpha_mask);
    run.content.run.collect.paint = false;
    run.content.interpret("/M gs");
    EXPECT_EQ(run.mask(), nullptr);
}

}  // namespace soft_mask_group_test
}  // namespace zarn::pdf
