/*
 * Copies a shared clip list into a plain vector of clips and counts a clip's points; an empty list
 * or clip gives an empty vector or 0.
 */
#include "pdf/src/content/interpreter/path_ops/clip_paths.h"

namespace zarn::pdf {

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
