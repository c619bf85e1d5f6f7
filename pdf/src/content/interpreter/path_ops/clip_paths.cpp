#include "pdf/src/content/interpreter/path_ops/clip_paths.h"

#include <utility>

namespace zarn::pdf {

ClipPaths ClipPaths::with(core::ClipPath clip) const {
    auto list = std::make_shared<std::vector<Entry>>();
    list->reserve(size() + 1);
    if (m_list)
        list->insert(list->end(), m_list->begin(), m_list->end());
    list->push_back(std::make_shared<const core::ClipPath>(std::move(clip)));
    ClipPaths result;
    result.m_list = std::move(list);
    return result;
}

bool ClipPaths::operator==(const ClipPaths& other) const {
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

std::vector<core::ClipPath> clone_clip_paths(const ClipPaths& clips) {
    std::vector<core::ClipPath> copy;
    copy.reserve(clips.size());
    for (const ClipPaths::Entry& clip : clips.entries())
        copy.push_back(*clip);
    return copy;
}

std::uint64_t clip_point_count(const core::ClipPath& clip) {
    std::uint64_t count = 0;
    for (const core::Subpath& subpath : clip.subpaths)
        count += subpath.size();
    return count;
}

}  // namespace zarn::pdf
