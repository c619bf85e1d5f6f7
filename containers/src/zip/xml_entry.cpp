/*
 * Reads an entry with read_entry and offers its bytes to utf16_xml_to_utf8 under the archive's
 * entry size limit; a converted text replaces the bytes, no conversion returns them as read, and a
 * failure in either step is passed on.
 */
#include "containers/src/zip/xml_entry.h"

#include "containers/src/xml/utf16.h"

#include <optional>
#include <string>
#include <string_view>

namespace zarn::containers {

ContainerResult<std::vector<std::uint8_t>> read_xml_entry(const ZipArchive& archive, const ZipEntry& entry) {
    ZARN_TRY_ASSIGN(std::vector<std::uint8_t> bytes, read_entry(archive, entry));
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ZARN_TRY_ASSIGN(std::optional<std::string> converted, utf16_xml_to_utf8(text, archive.limits().max_entry_size));
    if (converted)
        return std::vector<std::uint8_t>(converted->begin(), converted->end());
    return bytes;
}

}  // namespace zarn::containers
