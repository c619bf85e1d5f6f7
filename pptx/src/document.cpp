#include "pptx/src/document.h"

#include "containers/src/opc/package.h"
#include "containers/src/opc/part_name.h"
#include "containers/src/opc/rel_type.h"
#include "containers/src/xml/reader.h"
#include "core/src/document/keywords.h"
#include "core/src/format.h"
#include "pptx/src/limits.h"
#include "pptx/src/pptx_common.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>

namespace zarn::pptx {

namespace {

using containers::OpcPackage;
using containers::Relationship;

constexpr std::string_view office_document_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr std::string_view theme_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
constexpr std::string_view notes_slide_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesSlide";

// The scheme colour slots a theme defines.
constexpr std::array<std::string_view, 12> theme_slots = {"dk1",     "lt1",     "dk2",     "lt2",
                                                           "accent1", "accent2", "accent3", "accent4",
                                                           "accent5", "accent6", "hlink",   "folHlink"};

bool is_theme_slot(std::string_view name) {
    return std::find(theme_slots.begin(), theme_slots.end(), name) != theme_slots.end();
}

// A part name with exactly one leading "/", however many the target had.
std::string part_name_from_root(std::string_view target) {
    while (target.starts_with('/'))
        target.remove_prefix(1);
    std::string name;
    name.reserve(target.size() + 1);
    name += '/';
    name += target;
    return name;
}

// What presentation.xml gives: the slide list and the slide size.
struct SlideList {
    std::vector<std::string> ids;
    std::optional<PptxSlideSize> size;
};

// The relationship ids of the slide list in document order, and the slide
// size of sldSz when both its extents are positive. Only
// presentation-namespace elements count, and a slide id's relationship is
// the attribute written r:id, whatever namespace r is bound to.
core::Result<SlideList> read_slide_list(std::span<const std::uint8_t> bytes) {
    auto reader = containers::xml_reader_new(bytes);
    if (!reader.ok())
        return pptx_xml_error(std::move(reader).error(), "parsing presentation.xml");
    SlideList list;
    std::vector<std::string>& ids = list.ids;
    bool in_list = false;
    while (true) {
        auto event = containers::next_event(reader.value());
        if (!event.ok())
            return pptx_xml_error(std::move(event).error(), "reading slide ID list");
        const auto& value = event.value().value;
        if (std::holds_alternative<containers::XmlEof>(value))
            return list;
        if (const auto* start = std::get_if<containers::XmlStartElement>(&value)) {
            if (is_p_element(*start, "sldSz")) {
                const std::int64_t cx = attr_i64(start->attributes, "cx");
                const std::int64_t cy = attr_i64(start->attributes, "cy");
                if (cx > 0 && cy > 0)
                    list.size = PptxSlideSize{double(cx) / emu_per_point, double(cy) / emu_per_point};
            } else if (is_p_element(*start, "sldIdLst")) {
                in_list = true;
            } else if (in_list && is_p_element(*start, "sldId")) {
                if (auto id = containers::attr_value_ns(start->attributes, "r", "id"))
                    ids.emplace_back(*id);
            }
        } else if (const auto* end = std::get_if<containers::XmlEndElement>(&value)) {
            if (is_p_element(*end, "sldIdLst"))
                in_list = false;
        }
    }
}

}  // namespace

// Elements go by local name alone here: theme parts are read whatever
// namespace their writer used.
PptxThemeColors pptx_theme_colors(std::span<const std::uint8_t> bytes) {
    PptxThemeColors colors;
    auto reader = containers::xml_reader_new(bytes);
    if (!reader.ok())
        return colors;
    bool in_scheme = false;
    std::string_view slot;  // points into theme_slots; empty when no slot is current
    while (true) {
        auto event = containers::next_event(reader.value());
        if (!event.ok())
            return colors;
        const auto& value = event.value().value;
        if (std::holds_alternative<containers::XmlEof>(value))
            return colors;
        if (const auto* start = std::get_if<containers::XmlStartElement>(&value)) {
            if (start->name == "clrScheme") {
                in_scheme = true;
            } else if (!in_scheme) {
                continue;
            } else if (is_theme_slot(start->name)) {
                slot = *std::find(theme_slots.begin(), theme_slots.end(), start->name);
            } else if (!slot.empty() && (start->name == "sysClr" || start->name == "srgbClr")) {
                auto text = containers::attr_value(start->attributes, start->name == "sysClr" ? "lastClr" : "val");
                if (!text)
                    continue;
                if (auto color = core::parse_hex_color(*text)) {
                    colors.insert_or_assign(std::string(slot), *color);
                    slot = {};
                }
            }
        } else if (const auto* end = std::get_if<containers::XmlEndElement>(&value)) {
            if (end->name == "clrScheme") {
                in_scheme = false;
                slot = {};
            } else if (in_scheme && is_theme_slot(end->name)) {
                slot = {};
            }
        }
    }
}

namespace {

// The theme colours of the presentation's first theme; none without a theme,
// and none with a warning when the theme part cannot be read.
PptxThemeColors read_theme_colors(const OpcPackage& package, std::string_view presentation_part,
                                  std::span<const Relationship> relationships, core::DiagnosticsSink& sink) {
    const Relationship* theme = containers::first_relationship_of_type(relationships, theme_type);
    if (!theme)
        return {};
    auto bytes = containers::read_part(package, containers::resolve_part_target(presentation_part, theme->target));
    if (!bytes.ok()) {
        sink.warning(
            pptx_warning("PptxThemeReadFailed", core::format("could not read theme: {}", bytes.error().text())));
        return {};
    }
    return pptx_theme_colors(bytes.value());
}

// The pictures of a slide's shapes, in shape order, read from the parts the
// slide's image relationships name.
std::vector<PptxImage> read_slide_images(const OpcPackage& package, std::string_view slide_part,
                                         std::span<const Relationship> relationships,
                                         std::span<const PptxShape> shapes, core::DiagnosticsSink& sink,
                                         std::unordered_set<std::string>& shown) {
    std::vector<PptxImage> images;
    const auto image_rels = pptx_image_rel(relationships);
    for (std::size_t index = 0; index < shapes.size(); ++index) {
        const auto* picture = std::get_if<PptxPicture>(&shapes[index].content);
        if (!picture)
            continue;
        if (images.size() >= limits::max_slide_images) {
            sink.warning(pptx_warning("PptxImageLimit",
                                      core::format("slide has more than {} images, excess images dropped",
                                                   limits::max_slide_images)));
            break;
        }
        const auto found = image_rels.find(picture->embed_id);
        if (found == image_rels.end()) {
            sink.warning(pptx_warning("PptxImageRelMissing",
                                      core::format("image relationship {} not found", picture->embed_id)));
            continue;
        }
        // The target mode is not looked at: an external target fails to read.
        const std::string image_part = containers::resolve_part_target(slide_part, found->second->target);
        shown.insert(image_part.substr(1));  // as the ZIP names it, without the leading "/"
        auto bytes = containers::read_part(package, image_part);
        if (!bytes.ok()) {
            sink.warning(pptx_warning("PptxImageReadError", core::format("failed to read image {}: {}", image_part,
                                                                         bytes.error().text())));
            continue;
        }
        images.push_back(PptxImage{std::move(bytes).value(), picture->description, index});
    }
    return images;
}

// The notes of a slide, from its first notes-slide relationship only; empty
// when it has none or the notes part cannot be read or parsed.
std::vector<PptxParagraph> read_slide_notes(const OpcPackage& package, std::string_view slide_part,
                                            std::span<const Relationship> relationships,
                                            const std::shared_ptr<core::DiagnosticsSink>& sink,
                                            const PptxThemeColors& theme_colors, std::uint64_t slide_index) {
    const Relationship* notes = containers::first_relationship_of_type(relationships, notes_slide_type);
    if (!notes)
        return {};
    const std::string notes_part = containers::resolve_part_target(slide_part, notes->target);
    auto bytes = containers::read_part(package, notes_part);
    if (!bytes.ok()) {
        sink->warning(pptx_warning("PptxNotesReadError", core::format("failed to read notes slide {}: {}", notes_part,
                                                                      bytes.error().text())));
        return {};
    }
    PptxSlideContext context{sink, containers::part_relationships(package, notes_part), &theme_colors, slide_index,
                             false};
    auto paragraphs = pptx_parse_notes(bytes.value(), context);
    if (!paragraphs.ok()) {
        sink->warning(pptx_warning("PptxNotesParseError", core::format("failed to parse notes slide {}: {}", notes_part,
                                                                       paragraphs.error().text())));
        return {};
    }
    return std::move(paragraphs).value();
}

// One slide: its shapes, pictures and notes. A slide part that cannot be
// read still gives a slide, an empty one.
PptxSlide read_slide(const OpcPackage& package, const std::string& slide_part,
                     const std::shared_ptr<core::DiagnosticsSink>& sink, const PptxThemeColors& theme_colors,
                     std::uint64_t slide_index, std::unordered_set<std::string>& shown) {
    PptxSlide slide;
    auto bytes = containers::read_part(package, slide_part);
    if (!bytes.ok()) {
        sink->warning(pptx_warning("PptxSlideReadError", core::format("failed to read slide {}: {}", slide_index,
                                                                      bytes.error().text())));
        return slide;
    }
    const auto relationships = containers::part_relationships(package, slide_part);
    PptxSlideContext context{sink, relationships, &theme_colors, slide_index, false};
    auto shapes = parse_slide_xml(bytes.value(), context);
    if (shapes.ok()) {
        slide.shapes = std::move(shapes).value();
        slide.images = read_slide_images(package, slide_part, relationships, slide.shapes, *sink, shown);
    } else {
        // The notes are a part of their own, so a broken slide keeps them.
        sink->warning(pptx_warning("PptxSlideParseError", core::format("failed to parse slide {}: {}", slide_index,
                                                                       shapes.error().text())));
    }
    slide.notes = read_slide_notes(package, slide_part, relationships, sink, theme_colors, slide_index);
    return slide;
}

// The pictures of "ppt/media/" that no slide shows, so that every picture of
// the package is listed.
std::vector<std::vector<std::uint8_t>> read_other_pictures(const OpcPackage& package,
                                                           const std::unordered_set<std::string>& shown,
                                                           core::DiagnosticsSink& sink) {
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const containers::ZipEntry& entry : package.archive.entries()) {
        if (!entry.name.starts_with("ppt/media/") || entry.name.ends_with("/") || shown.count(entry.name) != 0)
            continue;
        if (pictures.size() >= limits::max_slide_images) {
            sink.warning(pptx_warning("PptxImageLimit", core::format("package has more than {} other images, excess "
                                                                     "images dropped",
                                                                     limits::max_slide_images)));
            break;
        }
        auto bytes = containers::read_entry(package.archive, entry);
        if (!bytes.ok()) {
            sink.warning(pptx_warning("PptxImageReadError", core::format("failed to read image {}: {}", entry.name,
                                                                         bytes.error().text())));
            continue;
        }
        pictures.push_back(std::move(bytes).value());
    }
    return pictures;
}

// The core properties, or empty metadata when the package has none or they
// cannot be read (then with a warning).
core::DocumentMetadata read_metadata(const OpcPackage& package, core::DiagnosticsSink& sink) {
    auto metadata = containers::read_package_core_properties(package);
    if (!metadata.ok()) {
        sink.warning(pptx_warning("PptxMetadataReadFailed",
                                  core::format("could not read docProps/core.xml: {}, using defaults",
                                               metadata.error().text())));
        return core::new_metadata();
    }
    return std::move(metadata).value().value_or(core::new_metadata());
}

}  // namespace

core::Result<PptxDocument> open_pptx(std::span<const std::uint8_t> bytes, std::shared_ptr<core::DiagnosticsSink> sink) {
    auto opened = containers::opc_open(bytes, sink);
    if (!opened.ok())
        return pptx_xml_error(std::move(opened).error(), "opening PPTX OPC package");
    const OpcPackage& package = opened.value();

    const Relationship* main =
        containers::first_relationship_of_type(package.root_relationships, office_document_type);
    if (!main)
        return core::Error(core::format("missing required PPTX part: {}", "officeDocument relationship"),
                           core::ErrorKind::Malformed);
    SlideList slide_list;
    {
        auto presentation = containers::read_part(package, main->target);
        if (!presentation.ok())
            return pptx_xml_error(std::move(presentation).error(), "reading presentation.xml");
        ZARN_TRY_ASSIGN(slide_list, read_slide_list(presentation.value()));
    }  // the presentation part's bytes are not needed past the slide list
    const std::vector<std::string>& slide_ids = slide_list.ids;

    const std::string presentation_part = part_name_from_root(main->target);
    const auto presentation_rels = containers::part_relationships(package, presentation_part);
    const auto rels_by_id = pptx_rels_by_id(presentation_rels);
    const PptxThemeColors theme_colors = read_theme_colors(package, presentation_part, presentation_rels, *sink);

    PptxDocument document;
    document.slide_size = slide_list.size;
    document.slides.reserve(std::min(slide_ids.size(), limits::max_slides));
    // Each slide part is read once: an id listed again, or another id
    // naming the same part, gets a copy of the slide already read, which
    // shares its shapes, notes and pictures (a hostile list can name one
    // part ten thousand times). A copy still costs the package's
    // decompressed total what reading the slide, its pictures and its notes
    // cost, since its text is converted again: copies of a large slide end
    // at the total as reads would.
    struct ReadSlide {
        std::size_t index = 0;
        std::uint64_t cost = 0;
    };
    std::unordered_map<std::string, ReadSlide> slide_of_part;
    std::unordered_set<std::string> shown;  // the image parts slides show
    const containers::ZipArchive& archive = package.archive;
    for (std::size_t i = 0; i < slide_ids.size(); ++i) {
        if (document.slides.size() >= limits::max_slides) {
            sink->warning(pptx_limit_warning(
                core::format("presentation has {} slides, capping at {}", slide_ids.size(), limits::max_slides)));
            break;
        }
        // Any relationship the id names is read as a slide, whatever its type.
        const auto found = rels_by_id.find(slide_ids[i]);
        if (found == rels_by_id.end()) {
            sink->warning(pptx_warning("PptxMissingSlideRel",
                                       core::format("slide relationship {} not found, skipping slide {}",
                                                    slide_ids[i], i)));
            continue;
        }
        std::string slide_part = containers::resolve_part_target(presentation_part, found->second->target);
        if (auto read = slide_of_part.find(slide_part); read != slide_of_part.end()) {
            const std::uint64_t total = archive.add_decompressed(read->second.cost);
            if (total > archive.limits().max_total_size) {
                const auto error = containers::ContainerError::zip(
                    core::format("archive decompressed total {} exceeds limit {} (triggered by entry '{}')", total,
                                 archive.limits().max_total_size, slide_part));
                sink->warning(pptx_warning("PptxSlideReadError",
                                           core::format("failed to read slide {}: {}", i, error.text())));
                document.slides.emplace_back();
                continue;
            }
            PptxSlide copy = document.slides[read->second.index];
            document.slides.push_back(std::move(copy));
            continue;
        }
        const std::uint64_t before = archive.total_decompressed();
        document.slides.push_back(read_slide(package, slide_part, sink, theme_colors, i, shown));
        slide_of_part.emplace(std::move(slide_part),
                              ReadSlide{document.slides.size() - 1, archive.total_decompressed() - before});
    }

    document.other_pictures = read_other_pictures(package, shown, *sink);
    document.metadata = read_metadata(package, *sink);
    document.metadata.page_count = document.slides.size();
    return document;
}

std::unordered_map<std::string_view, const containers::Relationship*> pptx_rels_by_id(
    std::span<const containers::Relationship> relationships) {
    std::unordered_map<std::string_view, const containers::Relationship*> map;
    for (const containers::Relationship& relationship : relationships)
        map.insert_or_assign(std::string_view(relationship.id), &relationship);
    return map;
}

std::unordered_map<std::string_view, const containers::Relationship*> pptx_image_rel(
    std::span<const containers::Relationship> relationships) {
    constexpr std::string_view image_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
    std::unordered_map<std::string_view, const containers::Relationship*> map;
    for (const containers::Relationship& relationship : relationships)
        if (containers::rel_type_matches(relationship.rel_type, image_type))
            map.insert_or_assign(std::string_view(relationship.id), &relationship);
    return map;
}

}  // namespace zarn::pptx
