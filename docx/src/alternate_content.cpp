/*
 * Decides from a walk's start and end tags which elements it may interpret, by remembering the
 * depths at which the open alternate and its dropped branch began.
 */
#include "docx/src/alternate_content.h"

namespace zarn::docx {

bool AlternateContentFilter::admits(const containers::XmlStartElement& element, std::size_t depth) {
    const bool markup_compatibility = element.namespace_uri == markup_compatibility_uri;
    if (markup_compatibility && element.name == "AlternateContent") {
        m_in_alternate = true;
        m_alternate_depth = depth;
        return false;
    }
    if (m_in_alternate && markup_compatibility) {
        if (element.name == "Choice") {
            m_in_choice = true;
            m_choice_depth = depth;
            return false;
        }
        if (element.name == "Fallback")
            return false;
    }
    // With the choice at depth 5, depths 6 and deeper are refused; end(5) clears the flag, so the
    // content of a following Fallback is admitted.
    return !(m_in_choice && depth > m_choice_depth);
}

void AlternateContentFilter::end(std::size_t depth) {
    if (m_in_alternate && depth == m_alternate_depth) {
        m_in_alternate = false;
        m_in_choice = false;
    } else if (m_in_choice && depth == m_choice_depth) {
        m_in_choice = false;
    }
}

}  // namespace zarn::docx
