/*
 * Checks the link target that hyperlink_target takes from a field instruction, or that it finds
 * none.
 */
#include "doc/src/hyperlink_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zarn::doc {
namespace hyperlink_field_test {

TEST(HyperlinkField, TargetOfTheInstruction) {
    struct Case {
        const char* instruction;
        std::optional<std::string> target;
    };
    // The \o and \t switches take an argument that must not be mistaken for the target, while \h,
    // \m and \n take none. The argument of \l is joined on after a #. A doubled backslash in the
    // field stands for one, an unclosed quote runs to the end, and the field name matches in
    // either case but only as a whole word.
    const Case cases[] = {
        {" HYPERLINK \"https://example.com/guide\" ", "https://example.com/guide"},
        {"hyperlink https://example.com/a", "https://example.com/a"},
        {"HYPERLINK \\l \"_Toc1\"", "#_Toc1"},
        {"HYPERLINK \"https://example.com/\" \\l \"part\"", "https://example.com/#part"},
        {"HYPERLINK \\o \"tip\" \\t \"_blank\" \"https://example.com/b\"", "https://example.com/b"},
        {"HYPERLINK \\h \\m \\n \"https://example.com/c\"", "https://example.com/c"},
        {"HYPERLINK \"C:\\\\docs\\\\a b.doc\"", "C:\\docs\\a b.doc"},
        {"HYPERLINK \"\\\\server\"", "\\server"},
        {"HYPERLINK \"https://example.com/open", "https://example.com/open"},
        {"HYPERLINK", std::nullopt},
        {"HYPERLINK \\o \"tip only\"", std::nullopt},
        {"HYPERLINKS \"https://example.com\"", std::nullopt},
        {"PAGE \\* MERGEFORMAT", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instruction);
        EXPECT_EQ(hyperlink_target(c.instruction), c.target);
    }
}

}  // namespace hyperlink_field_test
}  // namespace zarn::doc
