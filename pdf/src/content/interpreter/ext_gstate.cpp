#include "pdf/src/content/interpreter/ext_gstate.h"

#include "pdf/src/content/interpreter/font_selection.h"
#include "pdf/src/content/interpreter/soft_mask_group.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/format.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zarn::pdf {

namespace {

// A direct integer or real entry as a float; anything else counts as absent.
std::optional<double> number_entry(const PdfDictionary& dict, std::string_view key) {
    const PdfObject* value = dict.find(key);
    if (!value)
        return std::nullopt;
    if (const auto* integer = std::get_if<PdfInteger>(&value->value))
        return double(integer->value);
    if (const auto* real = std::get_if<PdfReal>(&value->value))
        return real->value;
    return std::nullopt;
}

double clamp_alpha(double alpha) { return std::clamp(alpha, 0.0, 1.0); }

// The blend mode a /BM name stands for; Compatible is Normal's old name.
std::optional<core::BlendMode> blend_mode_named(std::string_view name) {
    using core::BlendMode;
    static constexpr std::pair<std::string_view, BlendMode> modes[] = {
        {"Normal", BlendMode::Normal},         {"Compatible", BlendMode::Normal},
        {"Multiply", BlendMode::Multiply},     {"Screen", BlendMode::Screen},
        {"Overlay", BlendMode::Overlay},       {"Darken", BlendMode::Darken},
        {"Lighten", BlendMode::Lighten},       {"ColorDodge", BlendMode::ColorDodge},
        {"ColorBurn", BlendMode::ColorBurn},   {"HardLight", BlendMode::HardLight},
        {"SoftLight", BlendMode::SoftLight},   {"Difference", BlendMode::Difference},
        {"Exclusion", BlendMode::Exclusion},   {"Hue", BlendMode::Hue},
        {"Saturation", BlendMode::Saturation}, {"Color", BlendMode::Color},
        {"Luminosity", BlendMode::Luminosity},
    };
    for (const auto& [mode_name, mode] : modes) {
        if (mode_name == name)
            return mode;
    }
    return std::nullopt;
}

// /BM: a name, or an array of names of which the first one known counts (a
// producer lists a newer mode first and an older one to fall back on).
// Nothing known leaves the mode as it is.
std::optional<core::BlendMode> blend_mode_entry(const PdfDictionary& dict) {
    const PdfObject* value = dict.find("BM");
    if (!value)
        return std::nullopt;
    if (const auto* name = std::get_if<PdfName>(&value->value))
        return blend_mode_named(name->bytes);
    if (const auto* array = std::get_if<PdfArray>(&value->value)) {
        for (const PdfObject& item : array->items) {
            const auto* name = std::get_if<PdfName>(&item.value);
            if (!name)
                continue;
            if (std::optional<core::BlendMode> mode = blend_mode_named(name->bytes))
                return mode;
        }
    }
    return std::nullopt;
}

// The resource name the run knows the font by. A dictionary may name a font
// the page's /Font resources do not list; it then gets a name of its own,
// registered so that later look-ups by name (set_font, Tf) find it. When
// several names hold the reference, the smallest is taken so that runs do
// not depend on the table's order.
std::string font_resource_name(ContentInterpreter& run, ObjRef font) {
    font = file_font_reference(font);
    const std::string* found = nullptr;
    for (const auto& [name, ref] : run.resources.named.fonts) {
        if (ref == font && (!found || name < *found))
            found = &name;
    }
    if (found)
        return *found;
    std::string synthetic = "_gs_" + reference_text(font);
    run.resources.named.fonts.emplace(synthetic, font);
    return synthetic;
}

// /Font [font-reference size]: the font and size, selected as Tf does.
// Only a direct array is read; a damaged one warns and changes nothing.
void apply_font(ContentInterpreter& run, std::string_view name, const PdfArray& font) {
    if (font.items.size() < 2) {
        run_warning(run, core::format("gs: ExtGState /{} /Font array has {} elements, expected 2", name,
                                      font.items.size()));
        return;
    }
    std::optional<double> size;
    if (const auto* integer = std::get_if<PdfInteger>(&font.items[1].value))
        size = double(integer->value);
    else if (const auto* real = std::get_if<PdfReal>(&font.items[1].value))
        size = real->value;
    if (!size) {
        run_warning(run, core::format("gs: ExtGState /{} /Font size is not a number", name));
        return;
    }
    const auto* ref = std::get_if<ObjRef>(&font.items[0].value);
    if (!ref) {
        run_warning(run, core::format("gs: ExtGState /{} /Font[0] is not a reference", name));
        return;
    }
    GraphicsState& state = run.graphics.state;
    state.font_name = font_resource_name(run, *ref);
    state.font_ref = file_font_reference(*ref);
    state.font_size = *size;
    // Kept as given, like a Tf size: the text is still there.
    if (*size <= 0)
        run_warning(run, core::format("gs: ExtGState /{} /Font size is {} (zero or negative)", name, *size));
    set_font(run);
}

}  // namespace

void apply_ext_gstate(ContentInterpreter& run, std::string_view name) {
    const NamedResourceRefs& named = run.resources.named;
    const std::string key(name);
    // Applying a /Font adds names to the font table only, so a dictionary
    // written in place stays where it is while it is read.
    PdfDictionary resolved_dict;
    const PdfDictionary* found = nullptr;
    if (auto entry = named.ext_gstates.find(key); entry != named.ext_gstates.end()) {
        auto resolved = resolve_dict(*run.environment.resolver, entry->second);
        if (!resolved.ok()) {
            run_warning(run, core::format("gs: failed to resolve ExtGState /{}: {}", name, resolved.error().text()));
            return;
        }
        resolved_dict = std::move(resolved).value();
        found = &resolved_dict;
    } else if (auto direct = named.direct_ext_gstates.find(key); direct != named.direct_ext_gstates.end()) {
        found = &direct->second;
    } else {
        run_warning(run, core::format("gs: ExtGState /{} not found in /Resources", name));
        return;
    }
    const PdfDictionary& dict = *found;

    if (const PdfObject* font = dict.find("Font")) {
        // An indirect /Font array is not followed.
        if (const auto* array = std::get_if<PdfArray>(&font->value))
            apply_font(run, name, *array);
    }

    // Text state, line width, the constant alphas, the blend mode and the
    // soft mask; every other entry (dash, caps, joins, overprint, ...) is
    // ignored.
    GraphicsState& state = run.graphics.state;
    if (const PdfObject* mask = dict.find("SMask"))
        state.soft_mask = soft_mask_group(run, name, *mask);
    if (auto value = number_entry(dict, "Tc"))
        state.char_spacing = *value;
    if (auto value = number_entry(dict, "Tw"))
        state.word_spacing = *value;
    if (auto value = number_entry(dict, "Tz"))
        state.horizontal_scaling = *value;
    if (auto value = number_entry(dict, "TL"))
        state.leading = *value;
    if (auto value = number_entry(dict, "Ts"))
        state.rise = *value;
    if (auto value = number_entry(dict, "LW"); value && std::isfinite(*value) && *value >= 0)
        state.line_width = *value;  // -0.0 passes, as for w
    if (auto value = number_entry(dict, "ca"))
        state.fill_alpha = clamp_alpha(*value);
    if (auto value = number_entry(dict, "CA"))
        state.stroke_alpha = clamp_alpha(*value);
    // An isolated group's colours would blend with the page under it, not
    // with the group's transparent backdrop: they are painted plainly.
    if (std::optional<core::BlendMode> mode = blend_mode_entry(dict); mode && !state.in_isolated_group)
        state.blend_mode = *mode;
}

}  // namespace zarn::pdf
