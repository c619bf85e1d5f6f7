#include "odf/src/odt/note.h"

namespace zarn::odf {

core::Result<void> parse_odt_note(containers::XmlReader&, std::uint64_t&, std::string_view, OdtParagraphContext&) {
    return {};
}

}  // namespace zarn::odf
