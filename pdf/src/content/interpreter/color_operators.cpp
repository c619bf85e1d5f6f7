#include "pdf/src/content/interpreter/color_operators.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/content/color_space.h"
#include "pdf/src/content/named_color_space.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

namespace zarn::pdf {

// Colour operators report only a colour-space resource that cannot be read
// (once per run, by select_named_color_space): a missing or wrong operand,
// an unknown colour space or an unsupported component count leaves the
// colour as it was. The dispatch drops whatever operands an operator leaves
// behind.

namespace {

// A fill colour set directly (g, rg, k) ends any pattern selection.
void set_plain_fill(GraphicsState& state, core::Color rgb, std::uint8_t components) {
    state.fill_rgb = rgb;
    state.fill_components = components;
    state.fill_space = device_color_space(components);
    state.fill_is_pattern = false;
    state.fill_pattern_name.reset();
}

void set_target(GraphicsState& state, ColorTarget target, core::Color rgb, std::uint8_t components) {
    if (target == ColorTarget::Fill) {
        set_plain_fill(state, rgb, components);
    } else {
        state.stroke_rgb = rgb;
        state.stroke_components = components;
        state.stroke_space = device_color_space(components);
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

// The colour of the space's components on top of the stack, taken off it;
// a space without a record reads by count as above. None for too few
// operands, a non-number among them, or a space that never marks.
std::optional<core::Color> pop_space_color(ContentInterpreter& run, const ColorSpace* space, std::uint8_t count) {
    if (!space)
        return pop_color(run, count);
    std::array<double, max_color_components> numbers{};
    if (!pop_numbers(run, numbers.data(), space->components))
        return std::nullopt;
    return color_space_rgb(*space, std::span<const double>(numbers.data(), space->components));
}

// sc/scn while the fill space is a pattern space: the top operand names the
// pattern, and numbers below it, when the space has a base, colour an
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
    if (auto rgb = pop_space_color(run, state.fill_space.get(), state.fill_components))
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
    if (auto rgb = pop_space_color(run, state.stroke_space.get(), state.stroke_components))
        state.stroke_rgb = *rgb;
    state.stroke_pattern_name = std::move(pattern);
}

// The colour a newly selected space starts with; none for a space that
// never marks.
std::optional<core::Color> initial_color(const ColorSpace& space) {
    std::array<double, max_color_components> numbers{};
    initial_components(space, numbers);
    return color_space_rgb(space, std::span<const double>(numbers.data(), space.components));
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
    SelectedColorSpace selected = select_named_color_space(run, name->text);
    const std::uint8_t count = selected.space ? selected.space->components : 0;
    if (target == ColorTarget::Stroke) {
        if (selected.pattern) {
            // As for fills: the pattern stays until SC/SCN names another.
            state.stroke_is_pattern = true;
        } else {
            state.stroke_is_pattern = false;
            state.stroke_pattern_name.reset();
            // A space that cannot be read leaves the colour as it was.
            if (selected.space) {
                if (auto rgb = initial_color(*selected.space))
                    state.stroke_rgb = *rgb;
            }
        }
        state.stroke_space = std::move(selected.space);
        state.stroke_components = count;
        return;
    }
    if (selected.pattern) {
        // The pattern selected before stays until sc/scn names another; the
        // colour stays for an uncoloured pattern that names none.
        state.fill_is_pattern = true;
    } else {
        state.fill_is_pattern = false;
        state.fill_pattern_name.reset();
        if (selected.space) {
            if (auto rgb = initial_color(*selected.space))
                state.fill_rgb = *rgb;
        }
    }
    state.fill_space = std::move(selected.space);
    state.fill_components = count;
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
    const bool fill = target == ColorTarget::Fill;
    const ColorSpace* space = fill ? state.fill_space.get() : state.stroke_space.get();
    auto rgb = pop_space_color(run, space, fill ? state.fill_components : state.stroke_components);
    if (!rgb)
        return;
    if (fill)
        state.fill_rgb = *rgb;
    else
        state.stroke_rgb = *rgb;
}

}  // namespace zarn::pdf
