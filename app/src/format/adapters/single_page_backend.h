// The FormatBackend shape shared by readers whose document is one logical
// page: a page count of 1, never encrypted, nothing cached, and every page
// operation refuses any index but 0 (check_single_page) before it asks the
// reader. An adapter supplies the operations of that one page, its metadata
// and its conversion.
#pragma once

#include "app/src/format/backend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::app {

class SinglePageBackend : public FormatBackend {
public:
    std::uint64_t page_count() const final { return 1; }
    bool is_encrypted() const final { return false; }
    core::Format format() const final { return m_format; }
    void clear_caches() final {}
    // Any index but 0 fails with "opening page {}" over "page {} out of range
    // ({} has 1 logical page)" and the format's display name.
    core::Result<std::string> page_text(std::uint64_t index) final;
    core::Result<std::vector<core::TextLine>> page_lines(std::uint64_t index) final;
    core::Result<std::vector<core::TextSpan>> page_spans(std::uint64_t index) final;
    core::Result<std::vector<core::PageTable>> page_tables(std::uint64_t index) final;
    core::Result<std::vector<core::PageImage>> page_images(std::uint64_t index) final;

protected:
    explicit SinglePageBackend(core::Format format) : m_format(format) {}

    // The operations of page 0.
    virtual core::Result<std::string> text() = 0;
    virtual core::Result<std::vector<core::TextLine>> lines() = 0;
    virtual core::Result<std::vector<core::TextSpan>> spans() = 0;
    virtual core::Result<std::vector<core::PageTable>> tables() = 0;
    virtual core::Result<std::vector<core::PageImage>> images() = 0;

private:
    core::Format m_format;
};

}  // namespace zarn::app
