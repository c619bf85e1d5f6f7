#include "pdf/src/content/interpreter/color_operators.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/content/color/color_space_components.h"
#include "pdf/src/content/color/pattern_color_space.h"
#include "pdf/src/content/named_color_space.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

namespace zarn::pdf {

// Colour operators never report: a missing or wrong operand, an unknown
// colour space or an unsupported component count leaves the colour as it
// was. The dispatch drops whatever operands an operator leaves behind.

namespace {

// A fill colour set directly (g, rg, k) ends any pattern selection.
void set_plain_fill(GraphicsState& state, core::Color rgb, std::uint8_t components) {
    state.fill_rgb = rgb;
    state.fill_components = components;
    state.fill_is_pattern = false;
    state.fill_pattern_name.reset();
}

void set_target(GraphicsState& state, ColorTarget target, core::Color rgb, std::uint8_t components) {
    if (target == ColorTarget::Fill) {
        set_plain_fill(state, rgb, components);
    } else {
        state.stroke_rgb = rgb;
        state.stroke_components = components;
        state.stroke_is_pattern = false;
        state.stroke_pattern_name.reset();
    }
}

// The colour of `count` numbers on top of the stack, taken off it. Only
// gray, RGB and CMYK counts make a colour; any other count, too few
// operands or a non-number among them give none.
std::optional<core::Color> pop_color(ContentInterpreter& run, std::uint8_t count) {
    std::array<double, 4> numbers{};
    switch (count) {
    case 1:
        if (!pop_numbers(run, numbers.data(), 1))
            return std::nullopt;
        return components_to_rgb(std::span<const double>(numbers.data(), 1));
    case 3:
        if (!pop_numbers(run, numbers.data(), 3))
            return std::nullopt;
        return components_to_rgb(std::span<const double>(numbers.data(), 3));
    case 4:
        // Not components_to_rgb: the operators keep unclamped CMYK.
        if (!pop_numbers(run, numbers.data(), 4))
            return std::nullopt;
        return color_to_rgb(numbers[0], numbers[1], numbers[2], numbers[3]);
    default:
        return std::nullopt;
    }
}

// The component count of a colour space named by a cs/CS operand: a known
// family name, else the run's /ColorSpace resource of that name, else 0.
std::uint8_t count_of(ContentInterpreter& run, const std::string& name) {
    if (std::uint8_t count = color_space_components(name))
        return count;
    return named_color_space_components(run, name).value_or(0);
}

// Whether a cs operand names a pattern space: the family itself, a direct
// /ColorSpace entry known from the start, or an indirect entry resolved now.
// A reference that fails to resolve is silently not a pattern space.
bool names_pattern_space(ContentInterpreter& run, const std::string& name) {
    if (name == "Pattern")
        return true;
    if (run.resources.color_spaces.direct_patterns.contains(name))
        return true;
    auto entry = run.resources.color_spaces.references.find(name);
    if (entry == run.resources.color_spaces.references.end())
        return false;
    auto resolved = resolve_object(*run.environment.resolver, entry->second);
    if (!resolved.ok())
        return false;
    return pattern_color_space_kind(resolved.value(), *run.environment.resolver) != PatternSpaceKind::NotPattern;
}

// sc/scn while the fill space is a pattern space: the top operand names the
// pattern, and numbers below it, when the space counts any, colour an
// uncoloured pattern.
void select_fill_pattern(ContentInterpreter& run) {
    GraphicsState& state = run.graphics.state;
    auto* name = run.operands.empty() ? nullptr : std::get_if<OperandName>(&run.operands.back().value);
    if (!name) {
        state.fill_pattern_name.reset();
        return;
    }
    std::string pattern = std::move(name->text);
    run.operands.pop_back();
    if (auto rgb = pop_color(run, state.fill_components))
        state.fill_rgb = *rgb;
    state.fill_pattern_name = std::move(pattern);
}

// SC/SCN while the stroke space is a pattern space, as select_fill_pattern.
void select_stroke_pattern(ContentInterpreter& run) {
    GraphicsState& state = run.graphics.state;
    auto* name = run.operands.empty() ? nullptr : std::get_if<OperandName>(&run.operands.back().value);
    if (!name) {
        state.stroke_pattern_name.reset();
        return;
    }
    std::string pattern = std::move(name->text);
    run.operands.pop_back();
    if (auto rgb = pop_color(run, state.stroke_components))
        state.stroke_rgb = *rgb;
    state.stroke_pattern_name = std::move(pattern);
}

}  // namespace

void set_gray(ContentInterpreter& run, ColorTarget target) {
    if (auto rgb = pop_color(run, 1))
        set_target(run.graphics.state, target, *rgb, 1);
}

void set_rgb(ContentInterpreter& run, ColorTarget target) {
    if (auto rgb = pop_color(run, 3))
        set_target(run.graphics.state, target, *rgb, 3);
}

void set_cmyk(ContentInterpreter& run, ColorTarget target) {
    if (auto rgb = pop_color(run, 4))
        set_target(run.graphics.state, target, *rgb, 4);
}

void set_color_space(ContentInterpreter& run, ColorTarget target) {
    if (run.operands.empty())
        return;
    const auto* name = std::get_if<OperandName>(&run.operands.back().value);
    if (!name)
        return;
    GraphicsState& state = run.graphics.state;
    // A new colour space brings no initial colour: the RGB triple stays.
    if (target == ColorTarget::Stroke) {
        state.stroke_is_pattern = names_pattern_space(run, name->text);
        if (!state.stroke_is_pattern)
            state.stroke_pattern_name.reset();
        state.stroke_components = count_of(run, name->text);
        return;
    }
    if (names_pattern_space(run, name->text)) {
        // The pattern selected before stays until sc/scn names another.
        state.fill_is_pattern = true;
    } else {
        state.fill_is_pattern = false;
        state.fill_pattern_name.reset();
    }
    state.fill_components = count_of(run, name->text);
}

void set_color(ContentInterpreter& run, ColorTarget target) {
    GraphicsState& state = run.graphics.state;
    if (target == ColorTarget::Fill && state.fill_is_pattern) {
        select_fill_pattern(run);
        return;
    }
    if (target == ColorTarget::Stroke && state.stroke_is_pattern) {
        select_stroke_pattern(run);
        return;
    }
    std::uint8_t count = target == ColorTarget::Fill ? state.fill_components : state.stroke_components;
    auto rgb = pop_color(run, count);
    if (!rgb)
        return;
    if (target == ColorTarget::Fill)
        state.fill_rgb = *rgb;
    else
        state.stroke_rgb = *rgb;
}

}  // namespace zarn::pdf
