/*
 * Runs a nested content run on the caller's context by exchanging the sub-records it names, once
 * on construction and once more on destruction, since a second swap undoes the first.
 */
#include "pdf/src/content/interpreter/nested_run.h"

#include <utility>

namespace zarn::pdf {

namespace {

template <class Part>
void swap_part(Part& in_run, std::optional<Part>& nested) {
    if (nested)
        std::swap(in_run, *nested);
}

}  // namespace

NestedRun::NestedRun(ContentInterpreter& run, NestedRunParts parts) : m_run(run), m_parts(std::move(parts)) {
    swap_parts();
}

NestedRun::~NestedRun() { swap_parts(); }

void NestedRun::swap_parts() {
    swap_part(m_run.text, m_parts.text);
    swap_part(m_run.marked, m_parts.marked);
    swap_part(m_run.graphics, m_parts.graphics);
    swap_part(m_run.collect, m_parts.collect);
    // The spans live inside the output, so naming both would break the restore: the second round
    // swaps in this same order and would hand the caller's output back with the nested spans.
    swap_part(m_run.output.spans, m_parts.spans);
    swap_part(m_run.output, m_parts.output);
    swap_part(m_run.path, m_parts.path);
    swap_part(m_run.resources.named, m_parts.named_resources);
    swap_part(m_run.resources.color_spaces, m_parts.color_spaces);
    swap_part(m_run.resources.pattern_resources, m_parts.pattern_resources);
    swap_part(m_run.resources.shading_resources, m_parts.shading_resources);
}

}  // namespace zarn::pdf
