#include "pdf/src/document/document_info.h"

#include "core/src/date_text.h"
#include "core/src/unicode.h"
#include "core/src/values.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/text_string.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <optional>
#include <string>
#include <string_view>

namespace zarn::pdf {

namespace {

// The keys that fill the record's named fields; every other key is a property.
constexpr std::string_view named_keys[] = {"Title",   "Author",       "Subject", "Creator",
                                           "Producer", "CreationDate", "ModDate"};

bool is_named_key(std::string_view key) {
    for (std::string_view named : named_keys) {
        if (key == named)
            return true;
    }
    return false;
}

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

std::optional<std::string> info_date(const PdfDictionary& info, std::string_view key) {
    std::optional<std::string> text = info_text(info, key);
    if (!text)
        return std::nullopt;
    return core::iso_date_from_pdf(*text);
}

// The readable text of a value: a string decoded, a name without its slash,
// numbers and booleans as written, an array as its readable items joined by
// ", ". Null, dictionaries, streams and references give nothing: the
// reference is not followed, as for the named fields.
std::optional<std::string> readable_text(const PdfObject& object) {
    return std::visit(
        core::Overloaded{
            [](const PdfNull&) -> std::optional<std::string> { return std::nullopt; },
            [&](const PdfBoolean&) -> std::optional<std::string> { return display(object); },
            [&](const PdfInteger&) -> std::optional<std::string> { return display(object); },
            [&](const PdfReal&) -> std::optional<std::string> { return display(object); },
            [](const PdfName& name) -> std::optional<std::string> { return core::to_valid_utf8(name.bytes); },
            [](const PdfString& string) -> std::optional<std::string> { return decode_text_string(string.bytes); },
            [](const PdfArray& array) -> std::optional<std::string> {
                std::string joined;
                for (const PdfObject& item : array.items) {
                    std::optional<std::string> text = readable_text(item);
                    if (!text || text->empty())
                        continue;
                    if (!joined.empty())
                        joined += ", ";
                    joined += *text;
                    if (joined.size() > limits::max_info_value_bytes)
                        break;
                }
                return joined;
            },
            [](const PdfDictionary&) -> std::optional<std::string> { return std::nullopt; },
            [](const PdfStream&) -> std::optional<std::string> { return std::nullopt; },
            [](const ObjRef&) -> std::optional<std::string> { return std::nullopt; },
        },
        object.value);
}

// Cuts `text` to at most `size` bytes without splitting a character.
void cut_at_character(std::string& text, std::size_t size) {
    if (text.size() <= size)
        return;
    while (size > 0 && (std::uint8_t(text[size]) & 0xC0) == 0x80)
        --size;
    text.resize(size);
}

// Every entry of /Info that names no field of the record, under its own key
// ("Keywords" under "keywords", as the other formats name it).
void add_info_properties(const PdfDictionary& info, core::DocumentMetadata& metadata) {
    for (const PdfDictionaryEntry& entry : info.entries) {
        if (metadata.properties.size() >= limits::max_info_properties)
            return;
        if (is_named_key(entry.key))
            continue;
        std::optional<std::string> text = readable_text(entry.value);
        if (!text || text->empty())
            continue;
        cut_at_character(*text, limits::max_info_value_bytes);
        std::string key = entry.key == "Keywords" ? std::string("keywords") : core::to_valid_utf8(entry.key);
        if (key.empty())
            continue;
        metadata.properties.insert_or_assign(std::move(key), std::move(*text));
    }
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
    metadata.creation_date = info_date(*info, "CreationDate");
    metadata.modification_date = info_date(*info, "ModDate");
    add_info_properties(*info, metadata);
    return metadata;
}

}  // namespace zarn::pdf
