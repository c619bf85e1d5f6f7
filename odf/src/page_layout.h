// The slide size of a presentation: the page layout that the first master
// page of styles.xml names, its width and height in points.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace zarn::odf {

struct OdfPageSize {
    double width = 0;
    double height = 0;
    bool operator==(const OdfPageSize&) const = default;
};

// The fo:page-width and fo:page-height of the style:page-layout that the
// first style:master-page names by style:page-layout-name. None when the
// XML cannot be read, there is no master page, the layout is not there, or
// either length is missing, not a length or not positive. At most
// limits::max_styles_per_part layouts are looked at; the rest are passed.
std::optional<OdfPageSize> odp_slide_size(std::span<const std::uint8_t> styles_xml);

}  // namespace zarn::odf
