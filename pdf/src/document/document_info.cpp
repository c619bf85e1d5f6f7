#include "pdf/src/document/document_info.h"

#include "pdf/src/object/text_string.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <optional>
#include <string>
#include <string_view>

namespace zarn::pdf {

namespace {

std::optional<std::string> info_text(const PdfDictionary& info, std::string_view key) {
    const PdfObject* value = info.find(key);
    const auto* string = value ? std::get_if<PdfString>(&value->value) : nullptr;
    if (!string)
        return std::nullopt;
    std::string text = decode_text_string(string->bytes);
    if (text.empty())
        return std::nullopt;
    return text;
}

}  // namespace

core::DocumentMetadata read_document_info(PdfResolver& resolver, std::uint64_t page_count) {
    core::DocumentMetadata metadata = core::metadata_with_page_count(page_count);
    std::optional<PdfDictionary> info = dict_get_dict_or_none(resolver, resolver.trailer, "Info");
    if (!info)
        return metadata;
    metadata.title = info_text(*info, "Title");
    metadata.author = info_text(*info, "Author");
    metadata.subject = info_text(*info, "Subject");
    metadata.creator = info_text(*info, "Creator");
    metadata.producer = info_text(*info, "Producer");
    metadata.creation_date = info_text(*info, "CreationDate");
    metadata.modification_date = info_text(*info, "ModDate");
    return metadata;
}

}  // namespace zarn::pdf
