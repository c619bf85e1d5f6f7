#include "pdf/src/content/interpreter/form_xobject.h"

#include "pdf/src/content/color/pattern_color_space.h"
#include "pdf/src/content/interpreter/nested_run.h"
#include "pdf/src/content/interpreter/path_ops/path_records.h"
#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/content/named_color_space.h"
#include "pdf/src/content/new_content_interpreter.h"
#include "pdf/src/content/paint_resources.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/decoded_content_cache.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/format.h"

#include <array>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

namespace zarn::pdf {
namespace {

// The tables a form's own /Resources replace while it runs: a form names
// its fonts, patterns and shadings in its own resources (a TikZ shading is
// a form whose sh names its own /Shading). The page's direct colour-space
// counts stay in force inside forms.
struct FormTables {
    NamedResourceRefs named;
    ColorSpaceTables color_spaces;
    PatternResources patterns;
    ShadingResources shadings;
};

FormTables load_form_tables(ContentInterpreter& run, const PdfDictionary& resources) {
    PdfResolver& resolver = *run.environment.resolver;
    PdfDiagnosticsSink& sink = *run.environment.sink;
    FormTables tables;
    tables.color_spaces.references = load_resource_category(resources, "ColorSpace", resolver, sink);
    tables.color_spaces.direct_patterns = load_pattern_color_spaces(resources, resolver);
    tables.color_spaces.direct = load_direct_color_spaces(resources, resolver);
    tables.patterns = load_pattern_resources(resources, resolver);
    tables.shadings = load_shading_resources(resources, resolver);
    tables.named = load_named_resource_refs(resources, resolver, sink, *run.fonts.direct);
    return tables;
}

// The form's /Resources dictionary: direct, or resolved from a reference
// (a failure is reported); none for anything else.
std::optional<PdfDictionary> form_resources(ContentInterpreter& run, const PdfDictionary& form) {
    const PdfObject* entry = form.find("Resources");
    if (!entry)
        return std::nullopt;
    if (const auto* dictionary = std::get_if<PdfDictionary>(&entry->value))
        return *dictionary;
    if (const auto* ref = std::get_if<ObjRef>(&entry->value)) {
        auto resolved = resolve_dict(*run.environment.resolver, *ref);
        if (resolved.ok())
            return std::move(resolved).value();
        run_warning(run, core::format("Do: failed to resolve Form XObject /Resources: {}", resolved.error().text()));
    }
    return std::nullopt;
}

// Concatenates the form's /Matrix to the CTM. Anything but an array that
// yields six numbers is passed over in silence.
void apply_form_matrix(ContentInterpreter& run, std::string_view name, const PdfDictionary& form) {
    const PdfObject* entry = form.find("Matrix");
    const auto* array = entry ? std::get_if<PdfArray>(&entry->value) : nullptr;
    if (!array || array->items.size() < 6)
        return;
    std::vector<double> numbers = numbers_from_array(array->items);
    if (numbers.size() < 6)
        return;
    core::Transform matrix{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
    if (!core::all_finite(matrix)) {
        run_warning(run, core::format("Do: Form XObject /{} has invalid /Matrix (NaN/Inf), ignoring", name));
        return;
    }
    run.graphics.state.ctm = core::multiply(matrix, run.graphics.state.ctm);
}

// Whether the form is an isolated transparency group (/Group << /S
// /Transparency /I true >>): what it paints blends with a transparent
// backdrop of its own, not with the page.
bool isolated_group(ContentInterpreter& run, const PdfDictionary& form) {
    const PdfObject* entry = form.find("Group");
    if (!entry)
        return false;
    const PdfDictionary* group = std::get_if<PdfDictionary>(&entry->value);
    SharedObject held;
    if (const auto* ref = std::get_if<ObjRef>(&entry->value)) {
        auto resolved = resolve_dict_shared(*run.environment.resolver, *ref, held);
        if (!resolved.ok())
            return false;
        group = resolved.value();
    }
    if (!group)
        return false;
    const PdfObject* subtype = group->find("S");
    const auto* subtype_name = subtype ? std::get_if<PdfName>(&subtype->value) : nullptr;
    const PdfObject* isolated = group->find("I");
    const auto* isolated_flag = isolated ? std::get_if<PdfBoolean>(&isolated->value) : nullptr;
    return subtype_name && subtype_name->bytes == "Transparency" && isolated_flag && isolated_flag->value;
}

// Restores the state saved for the form (its top), when there is one.
void pop_saved_state(ContentInterpreter& run) {
    if (run.graphics.saved_states.empty())
        return;
    run.graphics.state = std::move(run.graphics.saved_states.back());
    run.graphics.saved_states.pop_back();
}

// The lengths of the output lists a form can add to.
struct OutputCounts {
    std::size_t spans = 0;
    std::size_t path_items = 0;
    std::size_t paint_paths = 0;
    std::size_t paint_shadings = 0;
    std::size_t paint_patterns = 0;
    // A form that only places an image (a logo drawn through one form on
    // every page) is not empty: skipping it would lose the image.
    std::size_t images = 0;
    bool operator==(const OutputCounts&) const = default;
};

OutputCounts output_counts(const ContentInterpreter& run) {
    return OutputCounts{run.output.spans.size(),          run.output.path_items_made,
                        run.output.paint_paths.size(),    run.output.paint_shadings.size(),
                        run.output.paint_patterns.size(), run.output.images.size()};
}

// Text shown without Tf inside a form uses the caller's font, and shows
// nothing where the caller has none.
bool font_selected(const ContentInterpreter& run) {
    return !run.graphics.state.font_name.empty() && run.graphics.state.font_ref.has_value();
}

bool shared_holds(EmptyFormXObjects& shared, const EmptyFormKey& key) {
    std::lock_guard lock(shared.mutex);
    return shared.value.contains(key);
}

void shared_insert(EmptyFormXObjects& shared, const EmptyFormKey& key) {
    std::lock_guard lock(shared.mutex);
    shared.value.insert(key);
}

// Whether the run is now somewhere a form drew nothing for want of a guard:
// as deep or deeper, with as many saved states or more, and every form then
// in progress in progress now. Deeper nesting and more forms in progress
// only refuse more, so the form would draw nothing again.
bool within_guarded_place(const ContentInterpreter& run, const std::vector<GuardedEmptyForm>& places) {
    for (const GuardedEmptyForm& place : places) {
        if (run.guards.form_depth < place.form_depth || run.graphics.saved_states.size() < place.saved_states)
            continue;
        bool all_in_progress = true;
        for (ObjRef ref : place.forms_in_progress)
            all_in_progress = all_in_progress && run.guards.forms_in_progress.contains(ref);
        if (all_in_progress)
            return true;
    }
    return false;
}

void record_guarded_place(ContentInterpreter& run, const EmptyFormKey& key, GuardedEmptyForm place) {
    std::vector<GuardedEmptyForm>& places = run.forms.guarded_empty_forms[key];
    if (places.size() < limits::max_guarded_empty_places)
        places.push_back(std::move(place));
}

}  // namespace

std::vector<double> numbers_from_array(std::span<const PdfObject> elements) {
    std::vector<double> numbers;
    numbers.reserve(elements.size());
    for (const PdfObject& element : elements) {
        if (const auto* integer = std::get_if<PdfInteger>(&element.value))
            numbers.push_back(double(integer->value));
        else if (const auto* real = std::get_if<PdfReal>(&element.value))
            numbers.push_back(real->value);
    }
    return numbers;
}

FormRunOutcome run_form_xobject(ContentInterpreter& run, std::string_view name, ObjRef ref, PdfStream stream) {
    if (run.graphics.saved_states.size() >= limits::max_saved_states) {
        run_warning(run, "Do: graphics state stack overflow, skipping Form XObject");
        return FormRunOutcome::Refused;
    }
    run.graphics.saved_states.push_back(run.graphics.state);
    apply_form_matrix(run, name, stream.dict);
    // Pages are drawn without offscreen groups: inside an isolated group a
    // blend mode would mix with the page under the group instead of with
    // the group's own transparent backdrop, and paints its colours plainly.
    if (isolated_group(run, stream.dict))
        run.graphics.state.in_isolated_group = true;
    // Patterns the form paints with are placed in the form's space.
    run.graphics.state.pattern_space = run.graphics.state.ctm;

    std::optional<PdfDictionary> resources = form_resources(run, stream.dict);
    // Without usable resources of its own the form runs on copies of the
    // caller's tables, so that what it adds (a font name that gs registers)
    // goes with it.
    FormTables tables = resources ? load_form_tables(run, *resources)
                                  : FormTables{run.resources.named, run.resources.color_spaces,
                                               run.resources.pattern_resources, run.resources.shading_resources};
    const FormRunOutcome outcome = resources ? FormRunOutcome::Ran : FormRunOutcome::RanOnCallerResources;
    resources.reset();

    auto decoded = decode_content_stream(*run.environment.resolver, stream, ref);
    if (!decoded.ok()) {
        PdfError error =
            std::move(decoded).error().with_context(core::format("decoding Form XObject /{} stream", name));
        run_warning(run, core::format("Do: failed to decode Form XObject /{}: {}", name, error.text()),
                    PdfWarningKind::DecodeError);
        pop_saved_state(run);
        return FormRunOutcome::DecodeFailed;
    }
    // Held for the run: the cache may let the entry go meanwhile.
    const SharedBytes held = std::move(decoded).value();
    const std::vector<std::uint8_t>& content = *held;
    if (!spend_operators(run, form_run_cost(content.size())) ||
        !spend_document(run, ContentBudgetKind::FormRuns, 1)) {
        pop_saved_state(run);
        return FormRunOutcome::Refused;
    }

    run.guards.forms_in_progress.insert(ref);
    ++run.guards.form_depth;
    {
        // The form neither sees nor changes the caller's text object and
        // marked content, and its own tables replace the caller's.
        NestedRunParts parts;
        parts.text.emplace();
        parts.marked.emplace();
        parts.named_resources = std::move(tables.named);
        parts.color_spaces = std::move(tables.color_spaces);
        parts.pattern_resources = std::move(tables.patterns);
        parts.shading_resources = std::move(tables.shadings);
        NestedRun nested(run, std::move(parts));
        interpret_content(run, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
    }
    run.guards.forms_in_progress.erase(ref);
    --run.guards.form_depth;
    pop_saved_state(run);
    return outcome;
}

void paint_form_xobject(ContentInterpreter& run, std::string_view name, ObjRef ref, PdfStream stream) {
    const EmptyFormKey key{ref, run.collect.paths, run.collect.paint, run.collect.images, font_selected(run)};
    if (run.forms.empty_forms.contains(key))
        return;
    if (run.forms.shared_empty_forms && shared_holds(*run.forms.shared_empty_forms, key)) {
        // Remembered here too, so later uses in the run take no lock.
        run.forms.empty_forms.insert(key);
        return;
    }
    if (!run.forms.guarded_empty_forms.empty()) {
        auto places = run.forms.guarded_empty_forms.find(key);
        if (places != run.forms.guarded_empty_forms.end() && within_guarded_place(run, places->second)) {
            // Skipped for the guards' sake: the caller's verdict is tied to
            // this place as well.
            ++run.forms.refusals;
            return;
        }
    }

    GuardedEmptyForm place{run.guards.form_depth, run.graphics.saved_states.size(), {}};
    const OutputCounts before = output_counts(run);
    const std::uint64_t refusals = run.forms.refusals;
    FormRunOutcome outcome = run_form_xobject(run, name, ref, std::move(stream));
    if (outcome == FormRunOutcome::Refused)
        ++run.forms.refusals;

    // A verdict of "draws nothing" must hold wherever the form is used
    // again, on this page or another. It does not when the form read its
    // caller's resources, or when a limit of the run held output back; when
    // a guard refused something inside it holds only where the guard would
    // refuse again.
    const bool lasting = outcome == FormRunOutcome::Ran || outcome == FormRunOutcome::DecodeFailed;
    if (!lasting || output_limited(run) || output_counts(run) != before)
        return;
    if (run.forms.refusals != refusals) {
        place.forms_in_progress.assign(run.guards.forms_in_progress.begin(), run.guards.forms_in_progress.end());
        record_guarded_place(run, key, std::move(place));
        return;
    }
    run.forms.empty_forms.insert(key);
    if (run.forms.shared_empty_forms)
        shared_insert(*run.forms.shared_empty_forms, key);
}

}  // namespace zarn::pdf
