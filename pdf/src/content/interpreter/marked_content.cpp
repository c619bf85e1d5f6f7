/*
 * Tracks the marked content sequences open at the current point of a run, with the MCID and
 * ActualText each may carry. BMC and BDC add a level and EMC removes one, while the two lookups at
 * the end search from the innermost level outwards. `depth` counts the open sequences, including
 * those past the limit; the two stacks hold only the recorded ones and must grow and shrink
 * together. BDC takes its properties from an inline dictionary or from a named resource.
 */
#include "pdf/src/content/interpreter/marked_content.h"

#include "pdf/src/limits.h"
#include "pdf/src/object/text_string.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/format.h"

#include <limits>
#include <utility>
#include <variant>

namespace zarn::pdf {

namespace {

// The largest 32-bit unsigned value, which a double holds exactly.
constexpr double max_mcid = 4294967295.0;

struct MarkedContentProperties {
    // Empty when the sequence gives no usable identifier, which lets current_mcid look further
    // out.
    std::optional<std::uint32_t> mcid;
    std::optional<std::string> actual_text;
};

// Deeper sequences are counted, so that their EMCs balance, but not recorded.
bool counted_beyond_limit(ContentInterpreter& run, std::string_view operator_name) {
    if (run.marked.depth < limits::max_marked_content_depth)
        return false;
    run_warning(run, core::format("marked content stack overflow ({})", operator_name));
    // Stops at the maximum, because wrapping to 0 would make the following EMCs look unmatched.
    if (run.marked.depth != std::numeric_limits<std::uint64_t>::max())
        ++run.marked.depth;
    return true;
}

// Call only after counted_beyond_limit has returned false. Both stacks get an entry even when the
// properties are empty, so that one EMC can pop one from each.
void record_sequence(ContentInterpreter& run, MarkedContentProperties properties) {
    ++run.marked.depth;
    run.marked.mcid_stack.push_back(properties.mcid);
    run.marked.actual_text_stack.push_back(ActualTextEntry{std::move(properties.actual_text), false});
}

// A property list written inline: later entries replace earlier ones, and an
// identifier out of the 32-bit range (or not a number) is ignored.
MarkedContentProperties inline_properties(const OperandDictionary& dict) {
    MarkedContentProperties properties;
    for (const auto& [key, value] : dict.entries) {
        if (key == "MCID") {
            const double* number = std::get_if<double>(&value.value);
            // NaN fails both comparisons.
            if (number && *number >= 0 && *number <= max_mcid)
                properties.mcid = static_cast<std::uint32_t>(*number);
        } else if (key == "ActualText") {
            if (const auto* text = std::get_if<OperandString>(&value.value))
                properties.actual_text = decode_text_string(text->bytes);
        }
    }
    return properties;
}

// Stricter than the inline form: only an integer object counts, and a real number gives no
// identifier.
std::optional<std::uint32_t> resolved_mcid(const PdfDictionary& dict) {
    const PdfObject* value = dict.find("MCID");
    const auto* integer = value ? std::get_if<PdfInteger>(&value->value) : nullptr;
    if (!integer || integer->value < 0 || integer->value > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        return std::nullopt;
    return static_cast<std::uint32_t>(integer->value);
}

std::optional<std::string> resolved_actual_text(const PdfDictionary& dict) {
    const PdfObject* value = dict.find("ActualText");
    const auto* text = value ? std::get_if<PdfString>(&value->value) : nullptr;
    if (!text)
        return std::nullopt;
    return decode_text_string(text->bytes);
}

// A property list named in /Resources /Properties, written in place or by
// reference. For a reference the identifier and the ActualText are looked
// up separately, each resolving the entry, so a failing entry reports once
// for each.
MarkedContentProperties named_properties(ContentInterpreter& run, const std::string& name) {
    MarkedContentProperties properties;
    const ResourceDictionaries& direct = run.resources.named.direct_properties;
    // A list written in place wins over a reference of the same name and needs no resolving.
    if (auto written = direct.find(name); written != direct.end()) {
        properties.mcid = resolved_mcid(written->second);
        properties.actual_text = resolved_actual_text(written->second);
        return properties;
    }
    auto found = run.resources.named.properties.find(name);
    if (found == run.resources.named.properties.end()) {
        run_warning(run, core::format("BDC: properties name /{} not found in /Resources /Properties", name));
        // The caller still records a sequence with these empty properties, so its EMC finds a
        // match.
        return properties;
    }
    const ObjRef ref = found->second;
    if (auto dict = resolve_dict(*run.environment.resolver, ref); dict.ok())
        properties.mcid = resolved_mcid(dict.value());
    else
        run_warning(run, core::format("BDC: failed to resolve properties /{}: {}", name, dict.error().text()));

    if (auto dict = resolve_dict(*run.environment.resolver, ref); dict.ok())
        properties.actual_text = resolved_actual_text(dict.value());
    else
        run_warning(run, core::format("failed to resolve /ActualText properties {}: {}", name, dict.error().text()));
    return properties;
}

}  // namespace

void begin_marked_content(ContentInterpreter& run) {
    if (!run.operands.empty())
        run.operands.pop_back();  // the tag is not used
    if (counted_beyond_limit(run, "BMC"))
        return;
    record_sequence(run, {});
}

void begin_marked_content_with_properties(ContentInterpreter& run) {
    std::optional<Operand> properties_operand;
    if (!run.operands.empty()) {
        // The property list was written after the tag and so lies on top. It is moved out before
        // the pop destroys it.
        properties_operand = std::move(run.operands.back());
        run.operands.pop_back();
        if (!run.operands.empty())
            run.operands.pop_back();  // the tag
    }
    // Checked before the properties are read, so a sequence that is only counted resolves no
    // references.
    if (counted_beyond_limit(run, "BDC"))
        return;

    MarkedContentProperties properties;
    // A missing operand, or one that is neither dictionary nor name, still opens a sequence, just
    // without properties.
    if (properties_operand) {
        if (const auto* dict = std::get_if<OperandDictionary>(&properties_operand->value))
            properties = inline_properties(*dict);
        else if (const auto* name = std::get_if<OperandName>(&properties_operand->value))
            properties = named_properties(run, name->text);
    }
    record_sequence(run, std::move(properties));
}

void end_marked_content(ContentInterpreter& run) {
    // Also keeps the unsigned depth from wrapping below zero.
    if (run.marked.depth == 0) {
        run_warning(run, "EMC without matching BMC/BDC");
        return;
    }
    --run.marked.depth;
    // Closing a sequence that was only counted leaves the stacks alone.
    if (run.marked.depth < run.marked.mcid_stack.size()) {
        run.marked.mcid_stack.pop_back();
        if (!run.marked.actual_text_stack.empty())
            run.marked.actual_text_stack.pop_back();
    }
}

std::optional<std::uint32_t> current_mcid(const ContentInterpreter& run) {
    for (auto it = run.marked.mcid_stack.rbegin(); it != run.marked.mcid_stack.rend(); ++it) {
        // Tests whether an identifier is present, not its value, so an MCID of 0 counts. Inside an
        // outer sequence with MCID 7, an inner one without any yields 7.
        if (*it)
            return *it;
    }
    return std::nullopt;
}

// The pointer leads into the stack, so use it before another sequence begins or ends. An empty
// ActualText is still a present one and hides those further out.
ActualTextEntry* current_actual_text(ContentInterpreter& run) {
    for (auto it = run.marked.actual_text_stack.rbegin(); it != run.marked.actual_text_stack.rend(); ++it) {
        if (it->text)
            return &*it;
    }
    return nullptr;
}

}  // namespace zarn::pdf
