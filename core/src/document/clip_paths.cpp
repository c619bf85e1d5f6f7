/*
 * Compares clips by content and extends clip lists by copying, with pointer tests between lists
 * and entries first so that shared clips skip the comparison of their points.
 */
#include "core/src/document/clip_paths.h"

#include "core/src/document/text_clip.h"

#include <utility>

namespace zarn::core {

bool ClipPath::operator==(const ClipPath& other) const {
    if (subpaths != other.subpaths || fill_rule != other.fill_rule)
        return false;
    // Covers a shared text and none on both sides; past this, a null on one side alone means
    // unequal.
    if (text == other.text)
        return true;
    return text && other.text && *text == *other.text;
}

ClipPaths ClipPaths::with(ClipPath clip) const {
    auto list = std::make_shared<std::vector<Entry>>();
    // Only pointers are copied: the old clips' polygons stay shared with the list they came from.
    list->reserve(size() + 1);
    if (m_list)
        list->insert(list->end(), m_list->begin(), m_list->end());
    list->push_back(std::make_shared<const ClipPath>(std::move(clip)));
    ClipPaths result;
    result.m_list = std::move(list);
    return result;
}

bool ClipPaths::operator==(const ClipPaths& other) const {
    if (m_list == other.m_list)
        return true;
    if (size() != other.size())
        return false;
    for (std::size_t i = 0; i < size(); ++i) {
        const Entry& mine = (*m_list)[i];
        const Entry& theirs = (*other.m_list)[i];
        if (mine != theirs && *mine != *theirs)
            return false;
    }
    return true;
}

}  // namespace zarn::core
