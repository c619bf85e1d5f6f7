// Markup-compatibility alternatives (mc:AlternateContent) in the walks over
// a part's events: the mc:Choice branch is dropped and the mc:Fallback
// branch read like ordinary content, so content that a writer gives in two
// forms (a text box as a drawing and as a picture) is read once.
#pragma once

#include "containers/src/xml/reader.h"

#include <cstddef>
#include <string_view>

namespace zarn::docx {

// The markup-compatibility namespace of Office Open XML.
inline constexpr std::string_view markup_compatibility_uri =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";

// The state a walk keeps beside its depth count. One level is tracked: an
// mc:AlternateContent or mc:Choice nested in another overwrites the recorded
// depth of the outer one. mc:Choice and mc:Fallback outside
// mc:AlternateContent are plain containers.
class AlternateContentFilter {
public:
    // Called for each start tag after the walk's depth was raised to the
    // element's depth. Whether the walk may interpret the element: false for
    // mc:AlternateContent, for mc:Choice and mc:Fallback inside it, and for
    // every element inside a dropped mc:Choice.
    bool admits(const containers::XmlStartElement& element, std::size_t depth);

    // Called for each end tag before the walk lowers its depth.
    void end(std::size_t depth);

private:
    bool m_in_alternate = false;
    std::size_t m_alternate_depth = 0;
    bool m_in_choice = false;
    std::size_t m_choice_depth = 0;
};

}  // namespace zarn::docx
