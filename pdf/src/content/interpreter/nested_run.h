// Nested runs: a Form XObject or a Type 3 glyph procedure runs inside an
// operator of the current run, on the same run context. Each kind names the
// sub-records it starts with values of its own; those are swapped into the
// run for the nested run and swapped back when it ends, so the caller gets
// its own back whole and whatever the nested run left in them is dropped.
// What a nested run does not name it shares with its caller: the path under
// construction and the path output, the fonts and text-showing caches, the
// guards and budgets and the once-per-run warnings.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

#include <optional>
#include <vector>

namespace zarn::pdf {

// The values a nested run starts with, by sub-record; an absent one is the
// caller's, shared.
struct NestedRunParts {
    std::optional<TextObject> text;
    std::optional<MarkedContent> marked;
    std::optional<GraphicsStack> graphics;
    std::optional<CollectSwitches> collect;
    std::optional<std::vector<PdfTextSpan>> spans;  // the output's spans alone
    std::optional<RunOutput> output;  // the whole output (not with spans)
    std::optional<CurrentPath> path;
    std::optional<NamedResourceRefs> named_resources;
    std::optional<ColorSpaceTables> color_spaces;
    std::optional<PatternResources> pattern_resources;
    std::optional<ShadingResources> shading_resources;
};

// Puts `parts` in force for the lifetime of the object, and the caller's
// values back when it ends.
class NestedRun {
public:
    NestedRun(ContentInterpreter& run, NestedRunParts parts);
    ~NestedRun();
    NestedRun(const NestedRun&) = delete;
    NestedRun& operator=(const NestedRun&) = delete;

private:
    // Exchanges each named part with the run's; the same call puts the
    // nested values in and takes them out again.
    void swap_parts();

    ContentInterpreter& m_run;
    NestedRunParts m_parts;
};

}  // namespace zarn::pdf
