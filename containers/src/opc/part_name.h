// Part names: resolving a relationship's target against its source part, and
// telling which ZIP entries are relationships parts and whose.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarn::containers {

// "/" followed by the path's segments without empty and "." segments, each
// ".." removing the segment before it (or nothing at the top). Never fails.
std::string normalize_part_path(std::string_view path);

// The absolute part name `target` designates from the part `source`: a target
// beginning with "/" is taken from the package root, any other is appended to
// the source's folder ("/" when the source has none), then normalised. No
// percent-decoding, fragment removal or case change; external targets are
// treated like any other, so callers check Relationship::external first.
std::string resolve_part_target(std::string_view source, std::string_view target);

// For a ZIP entry that is a part-level relationships part (a name ending in
// ".rels" inside a "_rels/" folder, other than "_rels/.rels"), the key of its
// source part: the source's name without leading "/", ASCII-lower-cased, so
// "word/_rels/document.xml.rels" gives "word/document.xml". Nothing for any
// other entry.
std::optional<std::string> relationships_source_key(std::string_view entry_name);

// The key a source part name is looked up by: leading "/" removed,
// ASCII-lower-cased.
std::string source_part_key(std::string_view part_name);

}  // namespace zarn::containers
