// The link annotations of a page as target texts with their rectangles, for
// the document's hyperlinks: a URI action's URI, or the text that
// resolve_link_target makes of a GoTo action's or the link's destination.
#pragma once

#include "pdf/src/document/page.h"

#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {

struct PdfLink {
    std::optional<PageRect> rect;  // /Rect with ordered corners; none when unusable
    std::string target;  // the URI or destination text; empty only for an empty /URI
    bool operator==(const PdfLink&) const = default;
};

// The page's links in /Annots order. Only /Subtype /Link dictionaries give
// records, and only those with a target. /A wins over /Dest whatever it
// yields: a URI action gives its /URI, a GoTo action its /D, any other
// action nothing. Never fails.
//
// Direct dictionaries of other subtypes are dropped before counting; of the
// rest at most 500 are examined, after which the annotation warning
// "link annotation limit (500) reached, skipping remaining" ends the walk.
// Warns (InvalidState) "failed to resolve annotation {}: {}" and "failed to
// resolve link action {}: {}" for references that do not resolve to
// dictionaries, and (ResourceLimit) "URI truncated from {} to {} bytes" for
// a URI longer than 65,536 bytes, which is cut before the character that
// would cross that length.
std::vector<PdfLink> page_links(PdfPage& page);

}  // namespace zarn::pdf
