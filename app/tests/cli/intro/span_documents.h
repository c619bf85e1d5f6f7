// Documents made in memory from raw spans, for the tests of the fonts
// listing and audit, and the three kinds of font resolution they carry.
#pragma once

#include "core/src/document/document.h"
#include "core/src/values.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::app::span_documents {

inline const core::FontResolution exact{core::ExactFont{}};
inline const core::FontResolution substituted{
    core::SubstitutedFont{"Arial", "Liberation Sans", core::FallbackReason{core::NotEmbedded{}}}};
inline const core::FontResolution synthetic{
    core::SyntheticFallbackFont{"Odd", "sans-serif", core::FallbackReason{core::EmbeddedCorrupt{"bad glyf"}}}};

inline core::RawSpan span(std::optional<std::string> name, std::optional<std::string> id, std::uint64_t page,
                          std::string text, const core::FontResolution& resolution = exact) {
    core::RawSpan raw;
    raw.font_name = core::SharedName(std::move(name));
    if (id)
        raw.font_id = core::SharedName(std::move(id));
    raw.page_index = page;
    raw.text = std::move(text);
    raw.font_resolution = core::SharedValue<core::FontResolution>(resolution);
    return raw;
}

inline core::Document document_of(std::vector<core::RawSpan> spans, std::uint64_t pages = 3) {
    core::Document document = core::new_document();
    document.metadata.page_count = pages;
    core::presentation_mut(document).raw_spans = std::move(spans);
    return document;
}

}  // namespace zarn::app::span_documents
