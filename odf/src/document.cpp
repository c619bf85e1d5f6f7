#include "odf/src/document.h"

#include "containers/src/error.h"
#include "containers/src/xml/reader.h"
#include "containers/src/zip/archive.h"
#include "containers/src/zip/xml_entry.h"
#include "core/src/format.h"
#include "core/src/image.h"
#include "core/src/unicode.h"
#include "odf/src/limits.h"
#include "odf/src/meta.h"
#include "odf/src/odf_common.h"
#include "odf/src/odt/page_sections.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>

namespace zarn::odf {

namespace {

constexpr std::string_view mimetype_entry = "mimetype";
constexpr std::string_view manifest_entry = "META-INF/manifest.xml";
constexpr std::string_view content_entry = "content.xml";
constexpr std::string_view meta_entry = "meta.xml";
constexpr std::string_view styles_entry = "styles.xml";

constexpr std::string_view odt_media_type = "application/vnd.oasis.opendocument.text";
constexpr std::string_view ods_media_type = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view odp_media_type = "application/vnd.oasis.opendocument.presentation";

constexpr containers::ZipLimits odf_zip_limits{262'144'000, 524'288'000, 100};

using Bytes = std::vector<std::uint8_t>;

std::string_view kind_noun(OdfKind kind) {
    switch (kind) {
    case OdfKind::Text:
        return "text";
    case OdfKind::Spreadsheet:
        return "spreadsheet";
    case OdfKind::Presentation:
        return "presentation";
    }
    return "text";
}

std::optional<OdfKind> kind_of_media_type(std::string_view media_type) {
    if (media_type == odt_media_type)
        return OdfKind::Text;
    if (media_type == ods_media_type)
        return OdfKind::Spreadsheet;
    if (media_type == odp_media_type)
        return OdfKind::Presentation;
    return std::nullopt;
}

// content.xml is read at most once: by the kind scan when the mimetype and
// the manifest say nothing, and otherwise when the body is read. Each read
// counts against the archive's total, so a large body is not paid for twice.
class ContentEntry {
public:
    explicit ContentEntry(const containers::ZipArchive& archive)
        : m_archive(archive), m_entry(containers::find_entry(archive, content_entry)) {}

    bool present() const { return m_entry != nullptr; }

    const containers::ContainerResult<Bytes>& bytes() {
        if (!m_bytes)
            m_bytes.emplace(containers::read_xml_entry(m_archive, *m_entry));
        return *m_bytes;
    }

    // The bytes read, moved out for the body, their last reader.
    Bytes take_bytes() { return std::move(*m_bytes).value(); }

private:
    const containers::ZipArchive& m_archive;
    const containers::ZipEntry* m_entry;
    std::optional<containers::ContainerResult<Bytes>> m_bytes;
};

std::optional<OdfKind> kind_from_mimetype(const containers::ZipArchive& archive) {
    const containers::ZipEntry* entry = containers::find_entry(archive, mimetype_entry);
    if (!entry)
        return std::nullopt;
    auto text = containers::read_entry_text(archive, *entry);
    if (!text.ok())
        return std::nullopt;
    return kind_of_media_type(core::trim_white_space(text.value()));
}

std::optional<OdfKind> kind_from_manifest(const containers::ZipArchive& archive) {
    const containers::ZipEntry* entry = containers::find_entry(archive, manifest_entry);
    if (!entry)
        return std::nullopt;
    auto bytes = containers::read_xml_entry(archive, *entry);
    if (!bytes.ok())
        return std::nullopt;
    auto kind = parse_odf_manifest(bytes.value());
    if (!kind.ok())
        return std::nullopt;
    return kind.value();
}

// What a scan of content.xml for its body element found.
struct BodyScan {
    std::optional<OdfKind> kind;  // the first office body element
    bool complete = false;        // the input was read to its end or to that element without a fault
};

// Reads content.xml only up to its first office:text, office:spreadsheet or
// office:presentation element, whatever encloses it.
BodyScan scan_body_kind(std::span<const std::uint8_t> content) {
    auto reader = containers::xml_reader_new(content);
    if (!reader.ok())
        return {};
    for (;;) {
        auto event = containers::next_element(reader.value());
        if (!event.ok())
            return {};
        const auto& value = event.value().value;
        if (std::holds_alternative<containers::XmlEof>(value))
            return {std::nullopt, true};
        const auto* start = std::get_if<containers::XmlStartElement>(&value);
        if (!start || start->namespace_uri != office_ns)
            continue;
        if (start->name == "text")
            return {OdfKind::Text, true};
        if (start->name == "spreadsheet")
            return {OdfKind::Spreadsheet, true};
        if (start->name == "presentation")
            return {OdfKind::Presentation, true};
    }
}

OdfKind detect_kind(const containers::ZipArchive& archive, ContentEntry& content, core::DiagnosticsSink& sink) {
    if (auto kind = kind_from_mimetype(archive))
        return *kind;
    if (auto kind = kind_from_manifest(archive))
        return *kind;
    if (content.present() && content.bytes().ok())
        if (auto kind = scan_body_kind(content.bytes().value()).kind)
            return *kind;
    sink.warning(odf_warning("OdfTypeDetectionFailed", "could not determine ODF subformat, defaulting to ODT"));
    return OdfKind::Text;
}

core::DocumentMetadata read_metadata(const containers::ZipArchive& archive, core::DiagnosticsSink& sink) {
    const containers::ZipEntry* entry = containers::find_entry(archive, meta_entry);
    if (!entry)
        return {};
    auto bytes = containers::read_xml_entry(archive, *entry);
    if (!bytes.ok()) {
        sink.warning(odf_warning("OdfMetaReadFailed",
                                 core::format("could not read meta.xml: {}, using defaults", bytes.error().text())));
        return {};
    }
    auto metadata = parse_odf_meta(bytes.value());
    if (!metadata.ok())
        return {};
    return std::move(metadata).value();
}

// The body that content.xml actually holds decides how it is read, whatever
// the package's media type says: a mismatch is reported and the body found
// is read. A scan that fails on malformed XML leaves the detected kind, so
// that the body parser reports the fault with its own context.
core::Result<OdfKind> body_kind(std::span<const std::uint8_t> content, OdfKind detected,
                                core::DiagnosticsSink& sink) {
    const BodyScan scan = scan_body_kind(content);
    if (!scan.complete)
        return detected;
    if (!scan.kind)
        return core::Failure{
            core::Error("content.xml holds no text, spreadsheet or presentation body", core::ErrorKind::Malformed)};
    if (*scan.kind != detected)
        sink.warning(odf_warning("OdfKindMismatch",
                                 core::format("package says {} but content.xml holds a {} body; reading the {} body",
                                              kind_noun(detected), kind_noun(*scan.kind), kind_noun(*scan.kind))));
    return *scan.kind;
}

// The styles of one part; a part that cannot be parsed has none.
OdfStyleMap styles_or_empty(std::span<const std::uint8_t> bytes, const std::shared_ptr<core::DiagnosticsSink>& sink) {
    auto styles = parse_odf_styles(bytes, sink);
    if (!styles.ok())
        return {};
    return std::move(styles).value();
}

// styles.xml, when the package has one that can be read.
std::optional<Bytes> read_styles_part(const containers::ZipArchive& archive, core::DiagnosticsSink& sink) {
    const containers::ZipEntry* entry = containers::find_entry(archive, styles_entry);
    if (!entry)
        return std::nullopt;
    auto bytes = containers::read_xml_entry(archive, *entry);
    if (!bytes.ok()) {
        sink.warning(
            odf_warning("OdfStylesReadFailed", core::format("could not read styles.xml: {}", bytes.error().text())));
        return std::nullopt;
    }
    return std::move(bytes).value();
}

// The automatic styles of content.xml, completed by the common styles of
// styles.xml; on a name clash the automatic style stays.
OdfStyleMap read_text_styles(std::span<const std::uint8_t> content, const std::optional<Bytes>& styles_part,
                             const std::shared_ptr<core::DiagnosticsSink>& sink) {
    OdfStyleMap styles = styles_or_empty(content, sink);
    if (!styles_part)
        return styles;
    OdfStyleMap common = styles_or_empty(*styles_part, sink);
    styles.merge(common);
    return styles;
}

// The list styles of both parts, merged the same way; a part whose list
// styles cannot be read lends none, and its lists are bulleted.
OdfListStyleMap read_list_styles(std::span<const std::uint8_t> content, const std::optional<Bytes>& styles_part,
                                 const std::shared_ptr<core::DiagnosticsSink>& sink) {
    auto parsed = parse_odf_list_styles(content, sink);
    OdfListStyleMap list_styles = parsed.ok() ? std::move(parsed).value() : OdfListStyleMap{};
    if (!styles_part)
        return list_styles;
    auto common = parse_odf_list_styles(*styles_part, sink);
    if (common.ok())
        list_styles.merge(common.value());
    return list_styles;
}

// The slide size from the first master page of styles.xml; none without
// the part, with a warning when it cannot be read.
std::optional<OdfPageSize> read_slide_size(const containers::ZipArchive& archive, core::DiagnosticsSink& sink) {
    const containers::ZipEntry* entry = containers::find_entry(archive, styles_entry);
    if (!entry)
        return std::nullopt;
    auto bytes = containers::read_xml_entry(archive, *entry);
    if (!bytes.ok()) {
        sink.warning(
            odf_warning("OdfStylesReadFailed", core::format("could not read styles.xml: {}", bytes.error().text())));
        return std::nullopt;
    }
    return odp_slide_size(bytes.value());
}

// The number styles of a spreadsheet: those of content.xml, completed by
// those of styles.xml. A part that cannot be read keeps what was read of it
// before the fault, with a warning: cells then show their unstyled values.
OdsNumberStyles read_number_styles(const containers::ZipArchive& archive, std::span<const std::uint8_t> content,
                                   const std::shared_ptr<core::DiagnosticsSink>& sink) {
    OdsNumberStyles styles;
    auto warn = [&](std::string_view part, const core::Error& error) {
        sink->warning(odf_warning("OdsNumberStylesUnread",
                                  core::format("could not read the number styles of {}: {}", part, error.text())));
    };
    if (auto read = read_ods_number_styles(content, styles, sink); !read.ok())
        warn("content.xml", read.error());
    const containers::ZipEntry* entry = containers::find_entry(archive, styles_entry);
    if (!entry)
        return styles;
    auto bytes = containers::read_xml_entry(archive, *entry);
    if (!bytes.ok()) {
        sink->warning(
            odf_warning("OdfStylesReadFailed", core::format("could not read styles.xml: {}", bytes.error().text())));
        return styles;
    }
    if (auto read = read_ods_number_styles(bytes.value(), styles, sink); !read.ok())
        warn(styles_entry, read.error());
    return styles;
}

core::PageImage page_image(Bytes bytes) {
    core::PageImage image;
    image.format = core::sniff_image_format(bytes);
    const core::ImageSize size = core::image_dimensions(bytes);
    image.width = size.width;
    image.height = size.height;
    image.bits_per_component = 8;
    image.data = std::move(bytes);
    return image;
}

// The images the body names, looked up by the reference exactly as written;
// a reference named again is read once.
void read_images(OdfDocument& document, const containers::ZipArchive& archive,
                 std::span<const std::string> image_refs, core::DiagnosticsSink& sink) {
    std::unordered_set<std::string_view> tried;
    for (const std::string& reference : image_refs) {
        if (!tried.insert(reference).second)
            continue;
        const containers::ZipEntry* entry = containers::find_entry(archive, reference);
        if (!entry) {
            sink.warning(odf_warning("OdfImageMissing", core::format("image not found in ZIP: {}", reference)));
            continue;
        }
        auto bytes = containers::read_entry(archive, *entry);
        if (!bytes.ok()) {
            sink.warning(odf_warning("OdfImageReadFailed",
                                     core::format("could not read image {}: {}", reference, bytes.error().text())));
            continue;
        }
        document.image_of_href.emplace(reference, document.images.size());
        document.images.push_back(page_image(std::move(bytes).value()));
    }
}

// The pictures under "Pictures/" that the body does not name (a header's,
// a master page's, a background's), so that every picture of the package is
// listed; at most limits::max_package_pictures, then OdfMaxPackagePictures.
void read_package_pictures(OdfDocument& document, const containers::ZipArchive& archive,
                           core::DiagnosticsSink& sink) {
    std::uint64_t read = 0;
    for (const containers::ZipEntry& entry : archive.entries()) {
        if (!entry.name.starts_with("Pictures/") || entry.name.ends_with("/") ||
            document.image_of_href.count(entry.name) != 0)
            continue;
        if (read == limits::max_package_pictures) {
            sink.warning(odf_warning("OdfMaxPackagePictures",
                                     core::format("package picture limit ({}) reached, skipping remaining",
                                                  limits::max_package_pictures)));
            return;
        }
        ++read;
        auto bytes = containers::read_entry(archive, entry);
        if (!bytes.ok()) {
            sink.warning(odf_warning("OdfImageReadFailed",
                                     core::format("could not read image {}: {}", entry.name, bytes.error().text())));
            continue;
        }
        document.image_of_href.emplace(entry.name, document.images.size());
        document.images.push_back(page_image(std::move(bytes).value()));
        ++document.package_images;
    }
}

// A spreadsheet's body is read last of the content part, which it gives up
// as it reads it: nothing reads `content` after its body.
core::Result<void> read_body(OdfDocument& document, OdfKind kind, const containers::ZipArchive& archive,
                             std::span<std::uint8_t> content,
                             const std::shared_ptr<core::DiagnosticsSink>& sink) {
    switch (kind) {
    case OdfKind::Presentation: {
        auto slides = parse_odp_body(content, sink);
        if (!slides.ok())
            return core::Failure{odf_error_context(std::move(slides).error(), "parsing ODP body")};
        std::vector<std::string> refs;
        for (const OdpSlide& slide : slides.value())
            for (const OdpImage& image : slide.images)
                refs.push_back(image.href);
        read_images(document, archive, refs, *sink);
        read_package_pictures(document, archive, *sink);
        document.body = std::move(slides).value();
        document.slide_size = read_slide_size(archive, *sink);
        return {};
    }
    case OdfKind::Spreadsheet: {
        const OdsNumberStyles number_styles = read_number_styles(archive, content, sink);
        auto sheets = parse_ods_body_releasing(content, number_styles, sink);
        if (!sheets.ok())
            return core::Failure{odf_error_context(std::move(sheets).error(), "parsing ODS body")};
        std::vector<std::string> refs;
        for (const OdsSheet& sheet : sheets.value())
            refs.insert(refs.end(), sheet.image_refs.begin(), sheet.image_refs.end());
        read_images(document, archive, refs, *sink);
        read_package_pictures(document, archive, *sink);
        document.body = std::move(sheets).value();
        return {};
    }
    case OdfKind::Text:
        break;
    }
    const std::optional<Bytes> styles_part = read_styles_part(archive, *sink);
    document.styles = read_text_styles(content, styles_part, sink);
    auto body = parse_odt_body(content, document.styles, sink);
    if (!body.ok())
        return core::Failure{odf_error_context(std::move(body).error(), "parsing ODT body")};
    OdtBody& text = body.value();
    text.list_styles = read_list_styles(content, styles_part, sink);
    if (styles_part) {
        // Running text that cannot be read is lost alone; the body stands.
        auto sections = parse_odt_page_sections(*styles_part, document.styles, sink);
        if (sections.ok()) {
            text.header = std::move(sections.value().header);
            text.footer = std::move(sections.value().footer);
        } else {
            sink->warning(odf_warning("OdtPageSectionsUnreadable",
                                      core::format("page headers and footers skipped: {}", sections.error().text())));
        }
    }
    document.parse_warnings = text.skipped;
    read_images(document, archive, text.image_refs, *sink);
    read_package_pictures(document, archive, *sink);
    document.body = std::move(text);
    return {};
}

}  // namespace

OdfKind odf_kind(const OdfDocument& document) { return OdfKind(document.body.index()); }

std::uint64_t odf_page_count(const OdfDocument& document) {
    switch (odf_kind(document)) {
    case OdfKind::Text:
        return 1;
    case OdfKind::Spreadsheet:
        return std::get<std::vector<OdsSheet>>(document.body).size();
    case OdfKind::Presentation:
        return std::get<std::vector<OdpSlide>>(document.body).size();
    }
    return 0;
}

core::Result<OdfDocument> open_odf(std::span<const std::uint8_t> bytes,
                                   const std::shared_ptr<core::DiagnosticsSink>& sink) {
    auto opened = containers::zip_open(bytes, sink, odf_zip_limits);
    if (!opened.ok())
        return core::Failure{odf_error_context(containers::container_error_to_error(std::move(opened).error()),
                                               "opening ODF ZIP archive")};
    const containers::ZipArchive& archive = opened.value();

    ContentEntry content(archive);
    const OdfKind detected = detect_kind(archive, content, *sink);

    OdfDocument document;
    document.metadata = read_metadata(archive, *sink);

    if (!content.present())
        return core::Failure{core::Error("ODF archive missing content.xml", core::ErrorKind::Malformed)};
    if (!content.bytes().ok())
        return core::Failure{
            odf_error_context(containers::container_error_to_error(content.bytes().error()), "reading content.xml")};
    Bytes content_bytes = content.take_bytes();

    ZARN_TRY_ASSIGN(const OdfKind kind, body_kind(content_bytes, detected, *sink));
    ZARN_TRY(read_body(document, kind, archive, content_bytes, sink));
    return document;
}

}  // namespace zarn::odf
