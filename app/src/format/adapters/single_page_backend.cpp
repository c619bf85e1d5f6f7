/*
 * Puts an index check in front of the operations of a one-page reader. Each page operation calls
 * check_single_page first and then the matching operation without an index, so those operations
 * can assume page 0.
 */
#include "app/src/format/adapters/single_page_backend.h"

namespace zarn::app {

core::Result<std::string> SinglePageBackend::page_text(std::uint64_t index) {
    // Index 0 passes; index 1 already fails, and text() is not called.
    ZARN_TRY(check_single_page(index, m_format));
    return text();
}

core::Result<std::vector<core::TextLine>> SinglePageBackend::page_lines(std::uint64_t index) {
    ZARN_TRY(check_single_page(index, m_format));
    return lines();
}

core::Result<std::vector<core::TextSpan>> SinglePageBackend::page_spans(std::uint64_t index) {
    ZARN_TRY(check_single_page(index, m_format));
    return spans();
}

core::Result<std::vector<core::PageTable>> SinglePageBackend::page_tables(std::uint64_t index) {
    ZARN_TRY(check_single_page(index, m_format));
    return tables();
}

core::Result<std::vector<core::PageImage>> SinglePageBackend::page_images(std::uint64_t index) {
    ZARN_TRY(check_single_page(index, m_format));
    return images();
}

}  // namespace zarn::app
