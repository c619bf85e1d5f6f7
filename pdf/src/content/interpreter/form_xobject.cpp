#include "pdf/src/content/interpreter/form_xobject.h"

#include "pdf/src/content/color/pattern_color_space.h"
#include "pdf/src/content/interpreter/path_ops/path_records.h"
#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/content/new_content_interpreter.h"
#include "pdf/src/resolve/stream_data.h"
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

// The tables a form's own /Resources replace while it runs. The page's
// direct colour-space counts and shadings stay in force inside forms.
struct FormTables {
    ResourceRefs color_spaces;
    std::unordered_set<std::string> pattern_color_spaces;
    // FIXME: the pattern table joins these once the run keeps one.
    NamedResourceRefs named;
};

void swap_tables(ResourceTables& tables, FormTables& form) {
    std::swap(tables.color_space_resources, form.color_spaces);
    std::swap(tables.pattern_color_spaces, form.pattern_color_spaces);
    swap_named_resource_refs(tables, form.named);
}

// Copies, so that what the form adds (a font name that gs registers) goes
// with the form.
FormTables copy_tables(const ResourceTables& tables) {
    return FormTables{tables.color_space_resources, tables.pattern_color_spaces,
                      NamedResourceRefs{tables.font_resources, tables.xobject_resources, tables.ext_gstate_resources,
                                        tables.property_resources}};
}

FormTables load_form_tables(ContentInterpreter& run, const PdfDictionary& resources) {
    PdfResolver& resolver = *run.resolver;
    PdfDiagnosticsSink& sink = *run.sink;
    FormTables tables;
    tables.color_spaces = load_resource_category(resources, "ColorSpace", resolver, sink);
    tables.pattern_color_spaces = load_pattern_color_spaces(resources, resolver);
    tables.named = load_named_resource_refs(resources, resolver, sink);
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
        auto resolved = resolve_dict(*run.resolver, *ref);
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
    Matrix matrix{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
    if (!all_finite(matrix)) {
        run_warning(run, core::format("Do: Form XObject /{} has invalid /Matrix (NaN/Inf), ignoring", name));
        return;
    }
    run.state.ctm = multiply(matrix, run.state.ctm);
}

// Restores the state saved for the form (its top), when there is one.
void pop_saved_state(ContentInterpreter& run) {
    if (run.saved_states.empty())
        return;
    run.state = std::move(run.saved_states.back());
    run.saved_states.pop_back();
}

// The caller's text object and marked content, which the form neither sees
// nor changes.
struct TextAside {
    bool in_text_object = false;
    Matrix text_matrix = identity_matrix;
    Matrix line_matrix = identity_matrix;
    std::uint64_t marked_content_depth = 0;
    std::vector<std::optional<std::uint32_t>> mcid_stack;
    std::vector<ActualTextEntry> actual_text_stack;
};

TextAside set_text_aside(ContentInterpreter& run) {
    return TextAside{std::exchange(run.in_text_object, false),
                     std::exchange(run.text_matrix, identity_matrix),
                     std::exchange(run.line_matrix, identity_matrix),
                     std::exchange(run.marked_content_depth, 0),
                     std::exchange(run.mcid_stack, {}),
                     std::exchange(run.actual_text_stack, {})};
}

void restore_text(ContentInterpreter& run, TextAside& aside) {
    run.in_text_object = aside.in_text_object;
    run.text_matrix = aside.text_matrix;
    run.line_matrix = aside.line_matrix;
    run.marked_content_depth = aside.marked_content_depth;
    run.mcid_stack = std::move(aside.mcid_stack);
    run.actual_text_stack = std::move(aside.actual_text_stack);
}

// The lengths of the output lists a form can add to.
struct OutputCounts {
    std::size_t spans = 0;
    std::size_t path_items = 0;
    std::size_t paint_paths = 0;
    // FIXME: image placements are to be counted here once the run keeps
    // them, so that a form that only places an image is not taken as empty.
    bool operator==(const OutputCounts&) const = default;
};

OutputCounts output_counts(const ContentInterpreter& run) {
    return OutputCounts{run.spans.size(), run.path_items.size(), run.paint_paths.size()};
}

// Text shown without Tf inside a form uses the caller's font, and shows
// nothing where the caller has none.
bool font_selected(const ContentInterpreter& run) {
    return !run.state.font_name.empty() && run.state.font_ref.has_value();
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
        if (run.form_depth < place.form_depth || run.saved_states.size() < place.saved_states)
            continue;
        bool all_in_progress = true;
        for (ObjRef ref : place.forms_in_progress)
            all_in_progress = all_in_progress && run.forms_in_progress.contains(ref);
        if (all_in_progress)
            return true;
    }
    return false;
}

void record_guarded_place(ContentInterpreter& run, const EmptyFormKey& key, GuardedEmptyForm place) {
    std::vector<GuardedEmptyForm>& places = run.guarded_empty_forms[key];
    if (places.size() < max_guarded_empty_places)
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
    if (run.saved_states.size() >= max_saved_states) {
        run_warning(run, "Do: graphics state stack overflow, skipping Form XObject");
        return FormRunOutcome::Refused;
    }
    run.saved_states.push_back(run.state);
    apply_form_matrix(run, name, stream.dict);

    std::optional<PdfDictionary> resources = form_resources(run, stream.dict);
    FormTables tables = resources ? load_form_tables(run, *resources) : copy_tables(run.resources);
    const FormRunOutcome outcome = resources ? FormRunOutcome::Ran : FormRunOutcome::RanOnCallerResources;
    resources.reset();

    auto decoded = decode_stream_data(*run.resolver, stream, ref);
    if (!decoded.ok()) {
        PdfError error =
            std::move(decoded).error().with_context(core::format("decoding Form XObject /{} stream", name));
        run_warning(run, core::format("Do: failed to decode Form XObject /{}: {}", name, error.text()),
                    PdfWarningKind::DecodeError);
        pop_saved_state(run);
        return FormRunOutcome::DecodeFailed;
    }
    const std::vector<std::uint8_t>& content = decoded.value();
    if (!spend_operators(run, form_run_cost(content.size()))) {
        pop_saved_state(run);
        return FormRunOutcome::Refused;
    }

    run.forms_in_progress.insert(ref);
    ++run.form_depth;
    swap_tables(run.resources, tables);
    TextAside text = set_text_aside(run);

    interpret_content(run, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));

    restore_text(run, text);
    swap_tables(run.resources, tables);
    run.forms_in_progress.erase(ref);
    --run.form_depth;
    pop_saved_state(run);
    return outcome;
}

void paint_form_xobject(ContentInterpreter& run, std::string_view name, ObjRef ref, PdfStream stream) {
    const EmptyFormKey key{ref, run.collect_paths, run.collect_paint, run.collect_images, font_selected(run)};
    if (run.empty_forms.contains(key))
        return;
    if (run.shared_empty_forms && shared_holds(*run.shared_empty_forms, key)) {
        // Remembered here too, so later uses in the run take no lock.
        run.empty_forms.insert(key);
        return;
    }
    if (!run.guarded_empty_forms.empty()) {
        auto places = run.guarded_empty_forms.find(key);
        if (places != run.guarded_empty_forms.end() && within_guarded_place(run, places->second)) {
            // Skipped for the guards' sake: the caller's verdict is tied to
            // this place as well.
            ++run.form_refusals;
            return;
        }
    }

    GuardedEmptyForm place{run.form_depth, run.saved_states.size(), {}};
    const OutputCounts before = output_counts(run);
    const std::uint64_t refusals = run.form_refusals;
    FormRunOutcome outcome = run_form_xobject(run, name, ref, std::move(stream));
    if (outcome == FormRunOutcome::Refused)
        ++run.form_refusals;

    // A verdict of "draws nothing" must hold wherever the form is used
    // again, on this page or another. It does not when the form read its
    // caller's resources, or when a limit of the run held output back; when
    // a guard refused something inside it holds only where the guard would
    // refuse again.
    const bool lasting = outcome == FormRunOutcome::Ran || outcome == FormRunOutcome::DecodeFailed;
    const bool unlimited = run.spans.size() < max_spans_per_run && !run.span_limit_warned &&
                           run.path_items.size() < max_path_items && !run.path_limit_warned &&
                           !run.operator_budget_spent;
    if (!lasting || !unlimited || output_counts(run) != before)
        return;
    if (run.form_refusals != refusals) {
        place.forms_in_progress.assign(run.forms_in_progress.begin(), run.forms_in_progress.end());
        record_guarded_place(run, key, std::move(place));
        return;
    }
    run.empty_forms.insert(key);
    if (run.shared_empty_forms)
        shared_insert(*run.shared_empty_forms, key);
}

}  // namespace zarn::pdf
