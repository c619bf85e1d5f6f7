#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/tests/content/content_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace {

using testing::ContentRun;
using testing::run_info_record;
using testing::run_warning_record;
using testing::RunRecord;

TEST(InterpretContent, OperatorsSeeOnlyTheirOwnOperands) {
    ContentRun content;
    content.interpret("1 2 3 4 5 6 7 cm");
    EXPECT_EQ(content.run.state.ctm, (Matrix{2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(content.run.operands.empty());
    EXPECT_TRUE(content.records().empty());
}

TEST(InterpretContent, OperandsAfterTheLastKeywordStay) {
    ContentRun content;
    content.interpret("q 1 /N (s)");
    ASSERT_EQ(content.run.operands.size(), 3u);
    EXPECT_EQ(content.run.operands[0], Operand{1.0});
    EXPECT_EQ(content.run.operands[1], Operand{OperandName{"N"}});
    EXPECT_EQ(content.run.operands[2], Operand{OperandString{"s"}});
}

}  // namespace
}  // namespace zarn::pdf
