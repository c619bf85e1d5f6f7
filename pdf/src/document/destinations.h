// Link destinations as target texts. An explicit destination array becomes
// "#page" or "#page/{fit}" (no page number is worked out); a named
// destination is looked up in the /Dests name tree, then in the catalog's
// /Dests dictionary, and one that leads nowhere becomes "#" and its name.
#pragma once

#include "pdf/src/document/page.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::pdf {

// The target text of a destination value at `depth` (0 at the top); nothing
// for a value that names no target. References and names are followed at
// most ten levels deep, so a name that leads back to itself ends as "#" and
// the name. Warns (InvalidState) "failed to resolve link dest {}: {}" for a
// Reference that does not resolve.
std::optional<std::string> resolve_link_target(const PdfPage& page, const PdfObject& destination,
                                               std::uint32_t depth);

// The destination stored under `name`: first in the name tree at the
// catalog's /Names /Dests, whose value is returned as found (a dictionary
// is not opened), then in the catalog's /Dests dictionary, whose value is an
// Array or a dictionary's /D. The catalog is `catalog` when cached, else
// resolved from the trailer's /Root, warning (InvalidState) "failed to
// resolve catalog for named dest: {}" when that fails.
std::optional<PdfObject> named_destination(PdfResolver& resolver, std::string_view name, PdfDiagnosticsSink& sink,
                                           const std::optional<PdfDictionary>& catalog);

}  // namespace zarn::pdf
