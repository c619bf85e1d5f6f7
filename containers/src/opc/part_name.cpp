/*
 * Turns part names and relationship targets into the forms in which the package layer compares
 * them. Resolved targets are absolute and begin with "/", while the two key functions drop that
 * slash and lower the case. Those two must stay in step, because the map is filled under the key
 * of one and searched with the key of the other.
 */
#include "containers/src/opc/part_name.h"

#include "containers/src/zip/archive.h"

#include <vector>

namespace zarn::containers {

namespace {

constexpr std::string_view rels_folder = "/_rels/";
constexpr std::string_view root_rels_folder = "_rels/";
constexpr std::string_view rels_suffix = ".rels";

std::string_view without_leading_slashes(std::string_view name) {
    while (name.starts_with('/'))
        name.remove_prefix(1);
    return name;
}

std::string_view without_rels_suffix(std::string_view name) {
    if (name.ends_with(rels_suffix))
        name.remove_suffix(rels_suffix.size());
    return name;
}

}  // namespace

std::string normalize_part_path(std::string_view path) {
    std::vector<std::string_view> kept;
    // Segments are taken from the left: "/word/../media/./a.png" keeps "word", drops it again at
    // "..", skips "." and ends as "/media/a.png".
    while (!path.empty()) {
        std::size_t cut = path.find('/');
        std::string_view segment = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        if (segment.empty() || segment == ".")
            continue;
        // A target cannot climb out of the package: ".." at the top is dropped.
        if (segment == "..") {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(segment);
    }
    std::string out;
    for (std::string_view segment : kept) {
        out += '/';
        out.append(segment);
    }
    return out.empty() ? std::string("/") : out;
}

std::string resolve_part_target(std::string_view source, std::string_view target) {
    if (target.starts_with('/'))
        return normalize_part_path(target);
    // The slash stays with the folder: from "/word/document.xml" the folder is "/word/", so the
    // target "media/a.png" joins to "/word/media/a.png". A source without a leading "/" gets one
    // from the normalisation.
    std::size_t slash = source.rfind('/');
    std::string joined = slash == std::string_view::npos ? std::string("/") : std::string(source.substr(0, slash + 1));
    joined.append(target);
    return normalize_part_path(joined);
}

std::optional<std::string> relationships_source_key(std::string_view entry_name) {
    if (!entry_name.ends_with(rels_suffix) || entry_name == "_rels/.rels")
        return std::nullopt;
    std::size_t folder = entry_name.find(rels_folder);
    const bool at_root = entry_name.starts_with(root_rels_folder);
    if (folder == std::string_view::npos && !at_root)
        return std::nullopt;
    std::string_view name = without_leading_slashes(entry_name);
    // The search is repeated because dropping leading slashes shifts the offsets and can remove
    // the match. In "/_rels/a.xml.rels" the folder is first found at 0, is gone after the slash is
    // dropped, and the root case below gives "a.xml".
    folder = name.find(rels_folder);
    if (folder != std::string_view::npos) {
        std::string key(name.substr(0, folder));
        key += '/';
        key.append(without_rels_suffix(name.substr(folder + rels_folder.size())));
        return ascii_lower(key);
    }
    if (name.starts_with(root_rels_folder))
        return ascii_lower(without_rels_suffix(name.substr(root_rels_folder.size())));
    return ascii_lower(name);
}

std::string source_part_key(std::string_view part_name) {
    return ascii_lower(without_leading_slashes(part_name));
}

}  // namespace zarn::containers
