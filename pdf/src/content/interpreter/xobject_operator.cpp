/*
 * Carries out one Do by taking the name on top of the operand stack, finding its reference among
 * the run's XObjects and passing the resolved stream to the image or form code. The cycle and
 * depth tests need only the reference and the run's guards, so they come before the object is
 * resolved. These two refusals are also counted in the run, while the guards themselves are only
 * read here.
 */
#include "pdf/src/content/interpreter/xobject_operator.h"

#include "pdf/src/content/interpreter/form_xobject.h"
#include "pdf/src/content/interpreter/image_xobject.h"
#include "pdf/src/limits.h"

#include "core/src/format.h"
#include "core/src/unicode.h"

#include <string>
#include <utility>

namespace zarn::pdf {

void paint_xobject(ContentInterpreter& run) {
    if (run.operands.empty())
        return;
    // An operand that is not a name stays on the stack, since the pop comes after this test.
    auto* operand = std::get_if<OperandName>(&run.operands.back().value);
    if (!operand)
        return;
    // Off the stack before anything runs: a form's content shares the stack.
    std::string name = std::move(operand->text);
    run.operands.pop_back();

    const ResourceRefs& xobjects = run.resources.named.xobjects;
    auto found = xobjects.find(name);
    if (found == xobjects.end()) {
        run_warning(run, core::format("Do: XObject /{} not found in page /Resources", name));
        return;
    }
    ObjRef ref = found->second;
    // Checked before resolving, for images as well as forms: a form that
    // draws itself, directly or through others, would never end.
    if (run.guards.forms_in_progress.contains(ref)) {
        ++run.forms.refusals;
        run_warning(run, core::format("Do: circular XObject reference detected for /{} ({}), skipping", name,
                                      reference_text(ref)));
        return;
    }
    // A depth equal to the limit is already refused, and images are too, because the subtype is
    // not known yet.
    if (run.guards.form_depth >= limits::max_form_depth) {
        ++run.forms.refusals;
        run_warning(run, core::format("Do: XObject recursion depth limit ({}) exceeded for /{}, skipping",
                                      limits::max_form_depth, name));
        return;
    }
    if (!run.environment.resolver)
        return;
    auto resolved = resolve_object(*run.environment.resolver, ref);
    if (!resolved.ok()) {
        run_warning(run, core::format("Do: failed to resolve XObject /{}: {}", name, resolved.error().text()));
        return;
    }
    auto* stream = std::get_if<PdfStream>(&resolved.value().value);
    if (!stream)
        return;  // not an XObject at all; nothing to say about it

    // A /Subtype that is present but not a name is handled like a missing one.
    const PdfObject* subtype_entry = stream->dict.find("Subtype");
    const auto* subtype = subtype_entry ? std::get_if<PdfName>(&subtype_entry->value) : nullptr;
    if (!subtype) {
        run_info(run, core::format("Do: XObject /{} has no /Subtype, skipping", name));
        return;
    }
    // With image collection off, as in a Type 3 glyph probe, the image is dropped without a
    // message.
    if (subtype->bytes == "Image") {
        if (run.collect.images)
            do_image_xobject(run, name, ref, std::move(*stream));
        return;
    }
    if (subtype->bytes == "Form") {
        paint_form_xobject(run, name, ref, std::move(*stream));
        return;
    }
    // Name bytes need not be UTF-8, so they are made valid before they enter the message.
    run_warning(run, core::format("Do: XObject /{} has unrecognized /Subtype /{}, skipping", name,
                                  core::to_valid_utf8(subtype->bytes)));
}

}  // namespace zarn::pdf
