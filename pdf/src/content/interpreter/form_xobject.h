// Form XObjects: a Do of a form runs its content nested in the current run,
// under its own matrix and resources, within the run's nesting guards; forms
// known to draw nothing are skipped.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/object/object.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::pdf {

// The Form branch of Do, once the XObject `ref` named `name` has resolved to
// `stream`. A form recorded as empty (in the run's set, or in the document's
// when the run shares it) under the run's collection switches and font is
// skipped; otherwise it runs, and when it added no span, path item, paint
// path or image placement it is recorded in both sets. A form whose output
// could differ at another use is not recorded: one that ran on its caller's
// resources, or while a span or path limit or the operator budget held
// output back. One inside which a guard refused a form (a cycle, the depth
// or saved-state limit) is recorded for the run only, with where it ran:
// it is skipped where it starts at least as deep, with at least as many
// saved states and the same forms in progress.
void paint_form_xobject(ContentInterpreter& run, std::string_view name, ObjRef ref, PdfStream stream);

// What became of one form's run.
enum class FormRunOutcome : std::uint8_t {
    Ran,                   // under its own /Resources
    RanOnCallerResources,  // without usable /Resources, on copies of the caller's tables
    DecodeFailed,          // its content did not decode; nothing ran
    Refused,               // the saved-state limit or the operator budget; nothing ran
};

// Runs the form `stream` (object `ref`, named `name` in the caller's
// resources) inside the current run: the current state is saved on the run's
// stack, /Matrix is concatenated to the CTM, the form's /Resources replace the
// caller's font, XObject, ExtGState, Properties, ColorSpace and pattern-space
// tables, and the text object and marked content start afresh; afterwards
// all of it is put back and the saved state popped (so unbalanced q and Q
// inside the form shift which state comes back). Warnings of the run:
// "Do: graphics state stack overflow, skipping Form XObject", "Do: Form
// XObject /{} has invalid /Matrix (NaN/Inf), ignoring", "Do: failed to
// resolve Form XObject /Resources: {}" and, DecodeError, "Do: failed to
// decode Form XObject /{}: {}". Running the form spends form_run_cost of
// the run's operator budget beyond its keywords; when the budget cannot
// cover it the form is refused.
FormRunOutcome run_form_xobject(ContentInterpreter& run, std::string_view name, ObjRef ref, PdfStream stream);

// What one run of a form costs the operator budget besides its keywords:
// setting up a nested run (resolving, decoding, loading its resource
// tables) costs as much as some dozens of operators, and reading its content
// grows with its size, so forms padded with operands, arrays or inline
// images, or forms that do little but are run over and over, cannot
// multiply that work for the price of a few keywords.
inline constexpr std::uint64_t form_run_operators = 32;
inline constexpr std::uint64_t form_bytes_per_operator = 8;

inline std::uint64_t form_run_cost(std::uint64_t content_bytes) {
    return form_run_operators + content_bytes / form_bytes_per_operator;
}

// The numbers among array elements, in order: integers converted, reals as
// they are, every other element skipped.
std::vector<double> numbers_from_array(std::span<const PdfObject> elements);

}  // namespace zarn::pdf
