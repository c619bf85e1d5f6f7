// XML parts written in UTF-16 turned into the UTF-8 the XML reader reads.
// A part is UTF-16 when it begins with a UTF-16 byte-order mark, or, without
// one, with "<?" in UTF-16 (the start of a declaration, which must then name
// UTF-16); the mark is dropped and the declaration left as written, since the
// reader never consults its encoding.
#pragma once

#include "containers/src/error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::containers {

enum class Utf16Order : std::uint8_t { Little, Big };

// The byte order of a UTF-16 XML part and the length of its byte-order mark
// (0 or 2), or nothing for any other text.
struct Utf16Start {
    Utf16Order order = Utf16Order::Little;
    std::size_t mark_length = 0;
};
std::optional<Utf16Start> detect_utf16_xml(std::string_view bytes);

// The UTF-8 text of a UTF-16 XML part, byte-order mark dropped, or nothing
// when `bytes` is not UTF-16 (detect_utf16_xml). Fails with an Xml error on
// an odd byte count or an unpaired surrogate, and with a ResourceLimit error
// when the UTF-8 text would pass `max_output` bytes.
ContainerResult<std::optional<std::string>> utf16_xml_to_utf8(std::string_view bytes, std::uint64_t max_output);

}  // namespace zarn::containers
