// The content types of a package ([Content_Types].xml): media types by file
// extension (Default) and by part name (Override). The package layer keeps
// them for the readers; it does not consult them itself.
#pragma once

#include "containers/src/error.h"

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

namespace zarn::containers {

struct ContentTypes {
    // Extension, ASCII-lower-cased -> content type.
    std::unordered_map<std::string, std::string> defaults;
    // Part name as written (leading "/" kept), ASCII-lower-cased -> content type.
    std::unordered_map<std::string, std::string> overrides;
};

// Every Default (Extension, ContentType) and Override (PartName, ContentType)
// element, wherever it stands and whatever its namespace; a later element
// replaces an earlier one of the same key, and one missing either attribute
// is skipped without a warning. Fails only with the XML reader's error.
ContainerResult<ContentTypes> parse_content_types(std::span<const std::uint8_t> bytes);

}  // namespace zarn::containers
