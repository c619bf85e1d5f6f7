// Reading a ZIP entry that holds an XML part. Packages may write an XML part
// in UTF-16 (with or without a byte-order mark); the XML reader reads UTF-8
// only, so such a part is handed out converted.
#pragma once

#include "containers/src/zip/archive.h"

#include <cstdint>
#include <vector>

namespace zarn::containers {

// The bytes of an entry; an XML part written in UTF-16 comes back as UTF-8,
// at most the archive's entry size limit long. Readers keep views into the
// bytes they are given, so the text is converted into the bytes handed out
// rather than inside the XML reader.
ContainerResult<std::vector<std::uint8_t>> read_xml_entry(const ZipArchive& archive, const ZipEntry& entry);

}  // namespace zarn::containers
