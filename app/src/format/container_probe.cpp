#include "app/src/format/container_probe.h"

namespace zarn::app {

// FIXME: the ZIP and compound-file readers are not built yet; until they are,
// containers are never recognised by content and fall back on the file name.
core::Format probe_zip_format(std::span<const std::uint8_t>) { return core::Format::None; }

core::Format probe_compound_file_format(std::span<const std::uint8_t>) { return core::Format::None; }

}  // namespace zarn::app
