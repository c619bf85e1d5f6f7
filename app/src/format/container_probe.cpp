/*
 * Tells which Office or OpenDocument format a container holds by looking inside it. A ZIP is
 * judged by its mimetype entry, which settles the matter once it can be read, and otherwise by its
 * content types; a compound file is judged by its stream names. Each probe opens the archive for
 * itself and keeps nothing. Failures end as Format::None, so the answer alone does not tell a
 * damaged container from an unknown one.
 */
#include "app/src/format/container_probe.h"

#include "containers/src/cfb/archive.h"
#include "containers/src/xml/reader.h"
#include "containers/src/zip/archive.h"
#include "core/src/unicode.h"

#include <string_view>

namespace zarn::app {

namespace {

// Detection reads containers within these bounds and drops their warnings.
constexpr containers::ZipLimits detection_zip_limits{262'144'000, 524'288'000, 100};
constexpr std::uint64_t detection_max_stream_size = 262'144'000;
constexpr std::uint64_t detection_max_entries = 100'000;

// A substring test, so a family's lesser parts match as well as its main one: a type with
// "wordprocessingml.styles" gives Docx just as one with "wordprocessingml.document" does.
core::Format format_from_content_type(std::string_view content_type) {
    if (content_type.find("wordprocessingml") != std::string_view::npos)
        return core::Format::Docx;
    if (content_type.find("spreadsheetml") != std::string_view::npos)
        return core::Format::Xlsx;
    if (content_type.find("presentationml") != std::string_view::npos)
        return core::Format::Pptx;
    return core::Format::None;
}

// The first Override whose content type names one of the three families.
core::Format probe_content_types(const containers::ZipArchive& archive) {
    const containers::ZipEntry* entry = containers::find_entry(archive, "[Content_Types].xml");
    // The exact name is tried first, so it wins over an entry that only find_entry_ci would match.
    if (!entry)
        entry = containers::find_entry_ci(archive, "[Content_Types].xml");
    if (!entry)
        return core::Format::None;
    auto bytes = containers::read_entry(archive, *entry);
    if (!bytes.ok())
        return core::Format::None;
    auto reader = containers::xml_reader_new(std::span<const std::uint8_t>(bytes.value()));
    if (!reader.ok())
        return core::Format::None;
    // Ends at the first recognised Override, at the end of the XML or at a parse error. XML that
    // breaks after that Override therefore still gives a format, while XML that breaks before it
    // gives None.
    for (;;) {
        auto event = containers::next_element(reader.value());
        if (!event.ok() || std::holds_alternative<containers::XmlEof>(event.value().value))
            return core::Format::None;
        const auto* start = std::get_if<containers::XmlStartElement>(&event.value().value);
        if (!start || start->name != "Override")
            continue;
        auto content_type = containers::attr_value(start->attributes, "ContentType");
        if (!content_type)
            continue;
        core::Format format = format_from_content_type(*content_type);
        if (format != core::Format::None)
            return format;
    }
}

}  // namespace

core::Format probe_zip_format(std::span<const std::uint8_t> bytes) {
    auto archive = containers::zip_open(bytes, nullptr, detection_zip_limits);
    if (!archive.ok())
        return core::Format::None;
    if (const containers::ZipEntry* mimetype = containers::find_entry(archive.value(), "mimetype")) {
        auto text = containers::read_entry_text(archive.value(), *mimetype);
        // A mimetype entry that cannot be read decides nothing: control falls through to the
        // content types below.
        if (text.ok()) {
            // An OpenDocument package names itself; any other media type (an
            // e-book, say) is not ours, whatever else the archive holds.
            std::string_view media_type = core::trim_white_space(text.value());
            // The trimmed text is compared whole, so a longer type such as
            // "application/vnd.oasis.opendocument.text-template" ends in None.
            if (media_type == "application/vnd.oasis.opendocument.text")
                return core::Format::Odt;
            if (media_type == "application/vnd.oasis.opendocument.spreadsheet")
                return core::Format::Ods;
            if (media_type == "application/vnd.oasis.opendocument.presentation")
                return core::Format::Odp;
            return core::Format::None;
        }
    }
    return probe_content_types(archive.value());
}

core::Format probe_compound_file_format(std::span<const std::uint8_t> bytes) {
    return probe_compound_file_format(core::ByteSource::memory(bytes));
}

core::Format probe_compound_file_format(const core::ByteSource& source) {
    auto archive =
        containers::cfb_open(source, nullptr, detection_max_stream_size, detection_max_entries);
    // A read error of the source ends here as None too; detect_path_format asks the source for its
    // first failure to tell the two apart.
    if (!archive.ok())
        return core::Format::None;
    // The order decides when several names are present: a file with both "WordDocument" and
    // "Workbook" is Doc.
    if (containers::find_stream(archive.value(), "WordDocument"))
        return core::Format::Doc;
    if (containers::find_stream(archive.value(), "Workbook") || containers::find_stream(archive.value(), "Book"))
        return core::Format::Xls;
    if (containers::find_stream(archive.value(), "PowerPoint Document"))
        return core::Format::Ppt;
    return core::Format::None;
}

}  // namespace zarn::app
