/*
 * Checks how hook options become programs to run: command text is split into a program and its
 * arguments, the OCR command is put ahead of the other hooks, and defaults fill the timings that
 * were not given. The last test follows a hook that cannot start.
 */
#include "app/src/driver/hook_stage.h"

#include <gtest/gtest.h>

namespace zarn::app {
namespace hook_stage_test {

TEST(HookStage, CommandsSplitAtUnicodeWhiteSpace) {
    struct Case {
        std::string command;
        HookSpec spec;
    };
    // Quotes have no special meaning, so an argument cannot contain a space. Blank text yields an
    // empty spec, not an error.
    const Case cases[] = {
        {"ocr --lang eng", {"ocr", {"--lang", "eng"}}},
        {"  tool\t a\n", {"tool", {"a"}}},
        {"tool\xC2\xA0x\xE2\x80\x83y", {"tool", {"x", "y"}}},  // no-break space, em space
        {"'quoted arg'", {"'quoted", {"arg'"}}},
        {"", {}},
        {" \t ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(parse_hook_command(c.command), c.spec);
    }
}

TEST(HookStage, OcrStartsBeforeHooksAndConfigDefaults) {
    cli::ExtractArgs args;
    args.ocr = "ocr-tool";
    args.hook = {"layout a", "annotate"};
    std::vector<HookSpec> specs = hook_specs(args);
    ASSERT_EQ(specs.size(), 3u);
    EXPECT_EQ(specs[0].program, "ocr-tool");
    EXPECT_EQ(specs[1], (HookSpec{"layout", {"a"}}));
    EXPECT_EQ(specs[2].program, "annotate");

    EXPECT_EQ(hook_config(args), (HookConfig{60, 10, 300, false}));
    args.hook_timeout = 5;
    args.ocr_all = true;
    EXPECT_EQ(hook_config(args), (HookConfig{5, 10, 300, true}));
}

TEST(HookStage, StartFailureNamesTheStage) {
    cli::ExtractArgs args;
    // The test relies on no program called "annotate" being found. Each layer prefixes its own
    // step, and #0 is the hook's zero-based position.
    args.hook = {"annotate"};
    EXPECT_TRUE(hooks_requested(args));
    core::Document document;
    auto result = run_document_hooks(args, document);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text(),
              "initializing hooks: spawning hook #0 (annotate): spawning hook 'annotate': No such file or directory");
    EXPECT_FALSE(hooks_requested(cli::ExtractArgs{}));
}

}  // namespace hook_stage_test
}  // namespace zarn::app
