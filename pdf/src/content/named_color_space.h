// A run's /ColorSpace resources by name: what cs and CS find when the name
// is not a device space. Counts of direct entries come from the run's
// tables; indirect entries are resolved on demand.
#pragma once

#include "pdf/src/content/color_space.h"
#include "pdf/src/content/interpreter/content_interpreter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace zarn::pdf {

// The count of a /ColorSpace resource of the run by its name: the count
// computed for a direct entry when the run was built, else the indirect
// entry resolved now (on every call) and counted. Nothing for an unknown
// name, a failing resolution or an unknown count.
std::optional<std::uint8_t> named_color_space_components(ContentInterpreter& run, const std::string& name);

// What a cs or CS operand selects: a pattern space or not, and the colour
// space whose components the colour operators then read (an uncoloured
// pattern's base space for a pattern space that has one). No space for an
// unknown name or a space that cannot be read.
struct SelectedColorSpace {
    std::shared_ptr<const ColorSpace> space = {};
    bool pattern = false;
};

// The space a cs/CS operand names: a family name, else the run's
// /ColorSpace resource of that name (read once per table and kept there),
// else a device space of the count the page's direct entry has (in force
// inside forms). A resource that cannot be read is reported once per run,
// as "cs: /ColorSpace /{name} cannot be used: {why}".
SelectedColorSpace select_named_color_space(ContentInterpreter& run, const std::string& name);

// The run's /ColorSpace resource of that name as written, a reference
// followed: what an inline image's /CS names when it is no family name.
// Nothing for an unknown name or a reference that fails.
std::optional<PdfObject> named_color_space_object(ContentInterpreter& run, const std::string& name);

// The /ColorSpace entries of the resources written in place (not
// references), by resource-name text; empty when there is no usable
// /ColorSpace dictionary. At most the dictionary's own entries.
std::unordered_map<std::string, PdfObject> load_direct_color_spaces(const PdfDictionary& resources,
                                                                    PdfResolver& resolver);

}  // namespace zarn::pdf
