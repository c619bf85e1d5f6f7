/*
 * Turns the /SMask entry of an ExtGState into a mask that holds the paint of its group. The entry
 * is resolved and checked first, then looked up among the masks already made, and only a new
 * combination runs the group, nested and with its own output. The paint is packed in the same form
 * as a pattern cell's. A null result stands for no mask, whether the entry asked for none, was
 * unusable or met a limit. The list of kept masks, the running set and the depth live on the run
 * and are shared by nested groups.
 */
#include "pdf/src/content/interpreter/soft_mask_group.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/content/interpreter/form_xobject.h"
#include "pdf/src/content/interpreter/nested_run.h"
#include "pdf/src/content/interpreter/pattern_cell.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace zarn::pdf {

namespace {

// Marks a group as running for as long as it runs.
class RunningGroup {
public:
    // soft_mask_group refuses a group that is already marked, so the erase in the destructor
    // removes only the mark made here.
    RunningGroup(SoftMaskGroups& groups, ObjRef ref) : m_groups(groups), m_ref(ref) {
        m_groups.running.insert(m_ref);
        ++m_groups.depth;
    }
    ~RunningGroup() {
        m_groups.running.erase(m_ref);
        --m_groups.depth;
    }
    RunningGroup(const RunningGroup&) = delete;
    RunningGroup& operator=(const RunningGroup&) = delete;

private:
    SoftMaskGroups& m_groups;
    ObjRef m_ref;
};

// Only a direct name with exactly one of the two spellings counts. Anything else gives no subtype,
// and the caller then ignores the whole mask.
std::optional<core::SoftMaskSubtype> mask_subtype(const PdfDictionary& mask) {
    const PdfObject* entry = mask.find("S");
    const auto* name = entry ? std::get_if<PdfName>(&entry->value) : nullptr;
    if (!name)
        return std::nullopt;
    if (name->bytes == "Alpha")
        return core::SoftMaskSubtype::Alpha;
    if (name->bytes == "Luminosity")
        return core::SoftMaskSubtype::Luminosity;
    return std::nullopt;
}

// /BC as a colour: its numbers as grey, RGB or CMYK; black without them.
core::Color backdrop_color(const PdfDictionary& mask) {
    const PdfObject* entry = mask.find("BC");
    const auto* array = entry ? std::get_if<PdfArray>(&entry->value) : nullptr;
    // More than four entries fit none of the colour forms, so they give black, as does an array
    // without numbers.
    if (!array || array->items.size() > 4)
        return core::Color{0, 0, 0};
    const std::vector<double> numbers = numbers_from_array(array->items);
    if (numbers.empty())
        return core::Color{0, 0, 0};
    return components_to_rgb(numbers);
}

// The numbers of a direct array entry, when it has exactly `count`.
template <std::size_t Count>
std::optional<std::array<double, Count>> number_array(const PdfDictionary& dict, std::string_view key) {
    const PdfObject* entry = dict.find(key);
    const auto* array = entry ? std::get_if<PdfArray>(&entry->value) : nullptr;
    if (!array || array->items.size() != Count)
        return std::nullopt;
    const std::vector<double> numbers = numbers_from_array(array->items);
    // Checked again after the conversion, because an array of the right length may still hold
    // items that are not numbers.
    if (numbers.size() != Count)
        return std::nullopt;
    std::array<double, Count> out{};
    std::copy(numbers.begin(), numbers.end(), out.begin());
    // One infinite or NaN value rejects the whole array, as it would spoil every corner computed
    // from it.
    for (double number : out) {
        if (!std::isfinite(number))
            return std::nullopt;
    }
    return out;
}

// The group's /BBox through its /Matrix and `ctm`, as an axis-aligned box;
// without a usable /BBox, a box no page reaches past.
core::BoundingBox group_box(const PdfDictionary& group, const core::Transform& ctm) {
    const std::optional<std::array<double, 4>> box = number_array<4>(group, "BBox");
    if (!box) {
        constexpr double far = 1e9;
        return core::BoundingBox{-far, -far, far, far};
    }
    // Stays at its default when /Matrix is absent or unusable, so the box is then placed by the
    // CTM alone.
    core::Transform matrix;
    if (const std::optional<std::array<double, 6>> m = number_array<6>(group, "Matrix"))
        matrix = core::Transform{(*m)[0], (*m)[1], (*m)[2], (*m)[3], (*m)[4], (*m)[5]};
    const core::Transform to_page = core::multiply(matrix, ctm);
    // All four corners are needed, since a rotated or skewed box can reach its extremes at any of
    // them. With the matrix 0 1 -1 0 0 0 and an identity CTM, the box 0 0 10 20 becomes -20 0 0
    // 10. Taking minimum and maximum also copes with a /BBox whose corners are given in reverse.
    const core::Point corners[] = {
        core::transform_point(to_page, (*box)[0], (*box)[1]), core::transform_point(to_page, (*box)[2], (*box)[1]),
        core::transform_point(to_page, (*box)[0], (*box)[3]), core::transform_point(to_page, (*box)[2], (*box)[3])};
    core::BoundingBox out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const core::Point& corner : corners) {
        out.x_min = std::min(out.x_min, corner.x);
        out.y_min = std::min(out.y_min, corner.y);
        out.x_max = std::max(out.x_max, corner.x);
        out.y_max = std::max(out.y_max, corner.y);
    }
    return out;
}

// The parts a group runs with: a fresh state under the caller's CTM, its
// own text object, marked content, path and output; images kept as a
// pattern cell keeps them, counted against the page's image limits.
NestedRunParts group_parts(const ContentInterpreter& run) {
    // Unlike a pattern cell, the group gets no resource tables here, because it is run as a form
    // and not as bare content.
    NestedRunParts parts;
    parts.text.emplace();
    parts.marked.emplace();
    GraphicsStack& graphics = parts.graphics.emplace();
    graphics.state.ctm = run.graphics.state.ctm;
    // Set together with the CTM, so patterns used in the group are placed from the space the group
    // itself starts in.
    graphics.state.pattern_space = run.graphics.state.ctm;
    CollectSwitches collect = run.collect;
    collect.images = run.collect.images && run.collect.image_samples == core::ImageSamples::Kept;
    parts.collect = collect;
    RunOutput& output = parts.output.emplace();
    output.image_bytes = run.output.image_bytes;
    // Carries the images already held into the fresh output: 4 on the page and 1 in a cell start
    // the group at 5.
    output.images_in_cells = run.output.images.size() + run.output.images_in_cells;
    parts.path.emplace();
    return parts;
}

// Runs the group `stream` (object `ref`) and keeps its paint.
std::shared_ptr<const core::PatternCell> run_group(ContentInterpreter& run, std::string_view name, ObjRef ref,
                                                   PdfStream stream) {
    // The group may paint nothing or fail to run; the result of the form run is dropped, and
    // whatever was painted, even nothing, becomes the mask's paint.
    auto paint = std::make_shared<core::PatternCell>();
    std::uint64_t image_bytes = run.output.image_bytes;
    {
        const RunningGroup running(run.soft_mask_groups, ref);
        NestedRun nested(run, group_parts(run));
        (void)run_form_xobject(run, name, ref, std::move(stream));
        // Has to happen before the block ends, while run.output is still the group's and not the
        // caller's.
        keep_nested_paint(*paint, run);
        image_bytes = run.output.image_bytes;
    }
    // The group's count started from the caller's, so it is assigned and not added; adding would
    // count the earlier images twice.
    run.output.image_bytes = image_bytes;
    run.output.images_in_cells += paint->image_placements.size();
    return paint;
}

}  // namespace

std::shared_ptr<const core::SoftMaskGroup> soft_mask_group(ContentInterpreter& run, std::string_view name,
                                                           const PdfObject& entry) {
    if (std::holds_alternative<PdfName>(entry.value) || !run.collect.paint)
        return nullptr;  // /None, or a run that draws nothing
    // Declared out here because mask may point into it for the rest of the function.
    PdfDictionary resolved;
    const PdfDictionary* mask = std::get_if<PdfDictionary>(&entry.value);
    if (const auto* ref = std::get_if<ObjRef>(&entry.value)) {
        auto found = resolve_dict(*run.environment.resolver, *ref);
        if (!found.ok()) {
            run_warning(run, core::format("gs: ExtGState /{} /SMask does not resolve: {}", name,
                                          found.error().text()));
            return nullptr;
        }
        resolved = std::move(found).value();
        mask = &resolved;
    }
    if (!mask) {
        run_warning(run, core::format("gs: ExtGState /{} /SMask is neither /None nor a dictionary", name));
        return nullptr;
    }
    const std::optional<core::SoftMaskSubtype> subtype = mask_subtype(*mask);
    const PdfObject* group_entry = mask->find("G");
    const auto* group_ref = group_entry ? std::get_if<ObjRef>(&group_entry->value) : nullptr;
    // The group must be a reference, as its object number is what the kept masks and the running
    // set are keyed by.
    if (!subtype || !group_ref) {
        run_warning(run, core::format("gs: ExtGState /{} /SMask lacks a known /S or a /G reference, ignored", name));
        return nullptr;
    }
    const core::Color backdrop = backdrop_color(*mask);
    // This refers to the live graphics state and is read again after the group has run, so it
    // relies on the nested run having put the caller's state back.
    const core::Transform& ctm = run.graphics.state.ctm;

    SoftMaskGroups& groups = run.soft_mask_groups;
    // All four values must match exactly. The CTM belongs to the key because the box and the paint
    // depend on it: one group set under two scales makes two masks.
    for (const SoftMaskGroupRun& kept : groups.kept) {
        if (kept.group == *group_ref && kept.ctm == ctm && kept.subtype == *subtype && kept.backdrop == backdrop)
            return kept.mask;
    }
    // Stops a group whose content selects itself as a mask, directly or through others, and bounds
    // chains of different groups. Nothing is kept for a refusal, so the group can still be used
    // elsewhere.
    if (groups.running.contains(*group_ref) || groups.depth >= limits::max_soft_mask_depth)
        return nullptr;
    // Comes after the lookup, so masks already made stay available when the list is full; only new
    // combinations are turned away. The flag limits the warning to one.
    if (groups.kept.size() >= limits::max_soft_mask_groups) {
        if (!groups.warned_limit)
            run_warning(run,
                        core::format("gs: more than {} soft-mask groups on the page, further masks left off",
                                     limits::max_soft_mask_groups),
                        PdfWarningKind::ResourceLimit);
        groups.warned_limit = true;
        return nullptr;
    }
    auto object = resolve_object(*run.environment.resolver, *group_ref);
    auto* stream = object.ok() ? std::get_if<PdfStream>(&object.value().value) : nullptr;
    if (!stream) {
        run_warning(run, core::format("gs: ExtGState /{} /SMask /G is not a stream, ignored", name));
        return nullptr;
    }

    auto made = std::make_shared<core::SoftMaskGroup>();
    made->subtype = *subtype;
    made->backdrop = backdrop;
    // Reads the stream's dictionary, so it must come before the stream is moved into run_group.
    made->bbox = group_box(stream->dict, ctm);
    made->paint = run_group(run, name, *group_ref, std::move(*stream));
    std::shared_ptr<const core::SoftMaskGroup> mask_group = std::move(made);
    // Kept only after the run, so masks made inside the group enter the list before it. The shared
    // pointer is to const, so no later user can change a mask that others hold.
    groups.kept.push_back(SoftMaskGroupRun{*group_ref, ctm, *subtype, backdrop, mask_group});
    return mask_group;
}

}  // namespace zarn::pdf
