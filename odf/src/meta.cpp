#include "odf/src/meta.h"

#include "containers/src/xml/reader.h"
#include "core/src/date_text.h"
#include "core/src/unicode.h"
#include "odf/src/limits.h"
#include "odf/src/odf_common.h"

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::odf {
namespace {

using containers::XmlEvent;

constexpr std::string_view text_media_type = "application/vnd.oasis.opendocument.text";
constexpr std::string_view spreadsheet_media_type = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view presentation_media_type = "application/vnd.oasis.opendocument.presentation";

std::optional<OdfKind> kind_of_media_type(std::optional<std::string_view> media_type) {
    if (media_type == text_media_type)
        return OdfKind::Text;
    if (media_type == spreadsheet_media_type)
        return OdfKind::Spreadsheet;
    if (media_type == presentation_media_type)
        return OdfKind::Presentation;
    return std::nullopt;
}

core::Error reader_error(containers::ContainerError error, std::string context) {
    return odf_error_context(containers::container_error_to_error(std::move(error)), std::move(context));
}

// The field of the metadata record a direct child of `office:meta` fills.
enum class MetaField : std::uint8_t { None, Title, Subject, Creator, InitialCreator, Date, CreationDate, Keyword };

MetaField meta_field(std::string_view namespace_uri, std::string_view name) {
    if (namespace_uri == dc_ns) {
        if (name == "title")
            return MetaField::Title;
        if (name == "subject")
            return MetaField::Subject;
        if (name == "creator")
            return MetaField::Creator;
        if (name == "date")
            return MetaField::Date;
    } else if (namespace_uri == meta_ns) {
        if (name == "creation-date")
            return MetaField::CreationDate;
        if (name == "initial-creator")
            return MetaField::InitialCreator;
        if (name == "keyword")
            return MetaField::Keyword;
    }
    return MetaField::None;
}

void store_meta_field(MetaField field, std::string_view text, core::DocumentMetadata& metadata,
                      std::vector<std::string>& keywords) {
    switch (field) {
    case MetaField::None:
        return;
    case MetaField::Title:
        metadata.title = std::string(text);
        return;
    case MetaField::Subject:
        metadata.subject = std::string(text);
        return;
    // dc:creator names whoever saved the document last; the author is the
    // one who created it. The last editor is kept under the name the
    // package readers give it.
    case MetaField::Creator:
        metadata.properties.insert_or_assign("lastModifiedBy", std::string(text));
        return;
    case MetaField::InitialCreator:
        metadata.author = std::string(text);
        metadata.creator = std::string(text);
        return;
    case MetaField::Date:
        metadata.modification_date = core::iso_date_normalized(text);
        return;
    case MetaField::CreationDate:
        metadata.creation_date = core::iso_date_normalized(text);
        return;
    case MetaField::Keyword:
        if (keywords.size() < limits::max_keywords)
            keywords.emplace_back(text);
        return;
    }
}

}  // namespace

core::Result<std::optional<OdfKind>> parse_odf_manifest(std::span<const std::uint8_t> bytes) {
    auto created = containers::xml_reader_new(bytes);
    if (!created.ok())
        return core::Failure{reader_error(std::move(created).error(), "initializing XML parser for manifest.xml")};
    containers::XmlReader reader = std::move(created).value();

    std::optional<OdfKind> kind;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event, odf_event_with_context(containers::next_element(reader), "parsing manifest.xml"));
        if (std::holds_alternative<containers::XmlEof>(event.value))
            return kind;
        const auto* start = std::get_if<containers::XmlStartElement>(&event.value);
        if (!start || start->name != "file-entry")
            continue;
        // Only the root entry names the package's own type; a later root
        // entry overrides an earlier one, even with a type not read here.
        if (containers::attr_value(start->attributes, "full-path") == std::string_view("/"))
            kind = kind_of_media_type(containers::attr_value(start->attributes, "media-type"));
    }
}

core::Result<core::DocumentMetadata> parse_odf_meta(std::span<const std::uint8_t> bytes) {
    auto created = containers::xml_reader_new(bytes);
    if (!created.ok())
        return core::Failure{reader_error(std::move(created).error(), "initializing XML parser for meta.xml")};
    containers::XmlReader reader = std::move(created).value();

    core::DocumentMetadata metadata = core::new_metadata();
    std::vector<std::string> keywords;
    bool inside_meta = false;
    std::uint64_t depth = 0;
    // What the direct child of office:meta being read fills; None for an
    // element without a namespace or of no interest.
    MetaField current = MetaField::None;
    std::string text;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event, odf_event_with_context(containers::next_event(reader), "parsing meta.xml"));
        if (std::holds_alternative<containers::XmlEof>(event.value))
            break;
        if (const auto* start = std::get_if<containers::XmlStartElement>(&event.value)) {
            if (is_element(*start, office_ns, "meta")) {
                inside_meta = true;
                depth = 0;
                continue;
            }
            if (!inside_meta)
                continue;
            ++depth;
            if (depth == 1) {
                current = meta_field(start->namespace_uri, start->name);
                text.clear();
            }
        } else if (const auto* end = std::get_if<containers::XmlEndElement>(&event.value)) {
            if (is_element(*end, office_ns, "meta")) {
                inside_meta = false;
                continue;
            }
            if (!inside_meta)
                continue;
            // Only the end of the direct child itself closes it: the text of
            // a span inside a subject is not read, but the subject's own text
            // around the span still is.
            if (depth == 1) {
                const std::string_view trimmed = core::trim_white_space(text);
                if (!trimmed.empty())
                    store_meta_field(current, trimmed, metadata, keywords);
                current = MetaField::None;
            }
            if (depth > 0)
                --depth;
        } else if (const auto* run = std::get_if<containers::XmlText>(&event.value)) {
            if (inside_meta && depth == 1)
                text.append(run->text);
        } else if (const auto* cdata = std::get_if<containers::XmlCData>(&event.value)) {
            if (inside_meta && depth == 1)
                text.append(cdata->text);
        }
    }

    // A document that names no initial creator (one written by a converter,
    // say) still has its dc:creator as the only person it names.
    if (!metadata.author) {
        if (const auto last = metadata.properties.find("lastModifiedBy"); last != metadata.properties.end()) {
            metadata.author = last->second;
            metadata.creator = last->second;
        }
    }
    if (!keywords.empty()) {
        std::string joined;
        for (const std::string& keyword : keywords) {
            if (!joined.empty())
                joined.append(", ");
            joined.append(keyword);
        }
        metadata.properties.insert_or_assign("keywords", std::move(joined));
    }
    return metadata;
}

}  // namespace zarn::odf
