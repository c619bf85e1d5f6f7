/*
 * Turns a page's annotation array into a list of records. Each element is resolved if it is a
 * reference, filtered by subtype and rectangle, and then filled entry by entry, with its
 * appearance stream read last. One byte budget is passed by reference through the whole page, so
 * what earlier annotations take is gone for later ones. A bad optional entry leaves its field
 * unset or at a default and does not drop the record.
 */
#include "pdf/src/document/annotations.h"

#include "core/src/format.h"
#include "pdf/src/document/annotation_entries.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/text_string.h"
#include "pdf/src/resolve/stream_data.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace zarn::pdf {

namespace {

// What a page's records may still hold of appearance data and markup
// geometry. Once spent, the rest is left out with one warning, and no
// further appearance is decoded.
struct DataBudget {
    std::uint64_t room = limits::max_annotation_bytes_per_page;
    bool spent = false;
};

// Takes `bytes` from the budget; false, with the page's one warning, when
// they do not fit.
bool take(PdfPage& page, DataBudget& budget, std::uint64_t bytes) {
    // The flag makes the first refusal final: with 100 bytes of room a request for 150 fails, and
    // a later one for 10 fails too, although it would fit.
    if (!budget.spent && bytes <= budget.room) {
        budget.room -= bytes;
        return true;
    }
    if (!budget.spent)
        annotation_warning(page, core::format("data limit ({} bytes) reached, dropping remaining appearances and "
                                              "markup geometry",
                                              limits::max_annotation_bytes_per_page));
    budget.spent = true;
    return false;
}

// Bytes a list of numbers from `array` would take, counted before copying.
std::uint64_t number_bytes(const PdfArray& array) { return std::uint64_t(array.items.size()) * sizeof(double); }

// Entries are read as stored: a Reference in place of a value counts as the
// wrong type. Only the annotation itself and its appearance are followed.
const PdfArray* direct_array(const PdfDictionary& dict, std::string_view key) {
    const PdfObject* value = dict.find(key);
    return value ? std::get_if<PdfArray>(&value->value) : nullptr;
}

const PdfName* direct_name(const PdfDictionary& dict, std::string_view key) {
    const PdfObject* value = dict.find(key);
    return value ? std::get_if<PdfName>(&value->value) : nullptr;
}

// The kind of a subtype; none for the subtypes that give no record.
std::optional<AnnotationKind> kind_of(std::string_view subtype) {
    // Matching is exact and case-sensitive. A subtype in neither table still gives a record, of
    // kind Other.
    static constexpr std::string_view skipped[] = {"Popup", "Movie", "Sound", "Screen", "TrapNet", "PrinterMark"};
    if (std::find(std::begin(skipped), std::end(skipped), subtype) != std::end(skipped))
        return std::nullopt;
    static constexpr std::pair<std::string_view, AnnotationKind> kinds[] = {
        {"Highlight", AnnotationKind::Highlight}, {"Underline", AnnotationKind::Underline},
        {"StrikeOut", AnnotationKind::StrikeOut}, {"Squiggly", AnnotationKind::Squiggly},
        {"Stamp", AnnotationKind::Stamp},         {"Watermark", AnnotationKind::Watermark},
        {"Link", AnnotationKind::Link},           {"FreeText", AnnotationKind::FreeText},
        {"Ink", AnnotationKind::Ink},
    };
    for (const auto& [name, kind] : kinds)
        if (name == subtype)
            return kind;
    return AnnotationKind::Other;
}

// A component of [0, 1] as a byte, rounded half away from zero; NaN gives 0.
std::uint8_t channel_byte(double component) {
    // 0.5 scales to 127.5 and rounds to 128.
    const double scaled = std::round(component * 255.0);
    if (std::isnan(scaled))
        return 0;
    // NaN had to be dealt with first, since clamp lets it through and converting it to an integer
    // is undefined.
    return static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

// /C as gray, RGB or CMYK; any other length, or a non-number, gives none.
std::optional<AnnotationColor> annotation_color(const PdfDictionary& annotation) {
    const PdfArray* array = direct_array(annotation, "C");
    if (!array)
        return std::nullopt;
    const std::size_t count = array->items.size();
    // An empty array ends here too, so it means no color and not black.
    if (count != 1 && count != 3 && count != 4)
        return std::nullopt;
    double components[4] = {};
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<double> number = number_value(array->items[i]);
        if (!number)
            return std::nullopt;
        components[i] = std::clamp(*number, 0.0, 1.0);  // a NaN passes through
    }
    if (count == 1) {
        const std::uint8_t gray = channel_byte(components[0]);
        return AnnotationColor{gray, gray, gray};
    }
    if (count == 3)
        return AnnotationColor{channel_byte(components[0]), channel_byte(components[1]), channel_byte(components[2])};
    // Each ink is reduced by the black component: [0.2 0 1 0.5] gives red 0.8 * 0.5 = 0.4, or 102,
    // green 0.5, or 128, and blue 0.
    const double white = 1 - components[3];
    return AnnotationColor{channel_byte((1 - components[0]) * white), channel_byte((1 - components[1]) * white),
                           channel_byte((1 - components[2]) * white)};
}

std::vector<double> numbers_of(const PdfArray& array) {
    std::vector<double> numbers;
    numbers.reserve(array.items.size());
    // Items that are not numbers are left out and later ones move up, so [1 /X 2 3] gives 1, 2, 3.
    // The result can be shorter than the array, never longer.
    for (const PdfObject& item : array.items)
        if (std::optional<double> number = number_value(item))
            numbers.push_back(*number);
    return numbers;
}

// Bytes the ink strokes would take: their numbers and one list per stroke.
std::uint64_t ink_bytes(const PdfDictionary& annotation) {
    const PdfArray* list = direct_array(annotation, "InkList");
    if (!list)
        return 0;
    std::uint64_t bytes = 0;
    // Skips the same elements as ink_strokes, so that the charge covers each list built there. An
    // empty inner array still costs one vector, which keeps many empty strokes from being free.
    for (const PdfObject& element : list->items)
        if (const auto* inner = std::get_if<PdfArray>(&element.value))
            bytes += number_bytes(*inner) + sizeof(std::vector<core::Point>);
    return bytes;
}

std::vector<std::vector<core::Point>> ink_strokes(const PdfDictionary& annotation) {
    std::vector<std::vector<core::Point>> strokes;
    const PdfArray* list = direct_array(annotation, "InkList");
    if (!list)
        return strokes;
    for (const PdfObject& element : list->items) {
        const auto* inner = std::get_if<PdfArray>(&element.value);
        if (!inner)
            continue;
        const std::vector<double> numbers = numbers_of(*inner);
        // The reference holds because nothing else is added to strokes until the next round. An
        // empty inner array leaves an empty stroke.
        std::vector<core::Point>& stroke = strokes.emplace_back();
        stroke.reserve(numbers.size() / 2);
        // Testing i + 1 avoids subtracting from a size of zero and drops an unpaired last number:
        // five numbers give two points.
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
            stroke.push_back(core::Point{numbers[i], numbers[i + 1]});
    }
    return strokes;
}

// /BS /W wins over element 2 of /Border; without either, the kind's default.
double border_width(const PdfDictionary& annotation, AnnotationKind kind) {
    // A /BS without a numeric /W does not end the search; /Border is tried next, where [0 0 3]
    // gives 3.
    if (const PdfObject* style = annotation.find("BS"))
        if (const PdfDictionary* dict = dictionary_of(*style))
            if (const PdfObject* width = dict->find("W"))
                if (std::optional<double> number = number_value(*width))
                    return *number;
    if (const PdfArray* border = direct_array(annotation, "Border"); border && border->items.size() >= 3)
        if (std::optional<double> number = number_value(border->items[2]))
            return *number;
    return kind == AnnotationKind::Link ? 0 : 1;
}

void read_appearance(PdfPage& page, const PdfDictionary& annotation, PdfAnnotation& record, DataBudget& budget) {
    // Checked before anything is resolved, so a spent budget also saves the cost of decoding.
    if (!page.resolver || budget.spent)
        return;
    std::optional<ObjRef> ref = normal_appearance_ref(*page.resolver, annotation);
    if (!ref)
        return;
    auto resolved = resolve_object(*page.resolver, *ref);
    if (!resolved.ok())
        return;
    const auto* stream = std::get_if<PdfStream>(&resolved.value().value);
    if (!stream)
        return;
    // These are set before decoding, so the record keeps them even when the content fails to
    // decode or no longer fits.
    record.appearance_bbox = leading_numbers<4>(stream->dict, "BBox");
    record.appearance_matrix = leading_numbers<6>(stream->dict, "Matrix");
    record.appearance_resources = dict_get_dict_or_none(*page.resolver, stream->dict, "Resources");
    auto data = decode_stream_data(*page.resolver, *stream, *ref);
    if (!data.ok()) {
        annotation_warning(page, core::format("failed to decode appearance stream {}: {}", reference_text(*ref),
                                              data.error().text()));
        return;
    }
    const std::vector<std::uint8_t>& bytes = data.value();
    // The decoded size is known only now, so the stream that overruns the budget is decoded once
    // and dropped; later ones stop at the check on entry.
    if (take(page, budget, bytes.size()))
        record.appearance_content.emplace(bytes.begin(), bytes.end());
}

// The record of one annotation dictionary, or none when it is skipped.
std::optional<PdfAnnotation> read_annotation(PdfPage& page, const PdfDictionary& annotation, DataBudget& budget) {
    // Subtype, kind and rectangle are required. They are tested before any budget is taken, so a
    // skipped annotation costs the others nothing.
    const PdfName* subtype = direct_name(annotation, "Subtype");
    if (!subtype)
        return std::nullopt;
    std::optional<AnnotationKind> kind = kind_of(subtype->bytes);
    if (!kind)
        return std::nullopt;
    std::optional<PageRect> rect = annotation_rect(annotation);
    if (!rect)
        return std::nullopt;

    PdfAnnotation record;
    record.kind = *kind;
    record.rect = *rect;
    record.flags = annotation_flags(annotation);
    record.color = annotation_color(annotation);
    // The array is kept whole or not at all. Its presence is tested first, so an annotation
    // without one takes nothing. The charge counts every item, numbers or not.
    if (const PdfArray* quads = direct_array(annotation, "QuadPoints"); quads && take(page, budget, number_bytes(*quads)))
        record.quad_points = numbers_of(*quads);
    record.border_width = border_width(annotation, *kind);
    // The text is not charged to the budget and is still read after the budget is spent.
    if (const PdfObject* contents = annotation.find("Contents"))
        if (const auto* text = std::get_if<PdfString>(&contents->value))
            record.contents = decode_text_string(text->bytes);
    // Charged before the strokes are built. Without an ink list the charge is 0, which succeeds
    // unless the budget is already spent.
    if (take(page, budget, ink_bytes(annotation)))
        record.ink_list = ink_strokes(annotation);
    // Geometry comes first, so the appearance competes only for the room left over.
    read_appearance(page, annotation, record, budget);
    return record;
}

}  // namespace

std::vector<PdfAnnotation> page_annotations(PdfPage& page) {
    std::vector<PdfAnnotation> annotations;
    // Lives outside the loop because the limit is for the page, not for one annotation.
    DataBudget budget;
    std::size_t position = 0;
    for (const PdfObject& element : page_annots(page)) {
        // Every element counts toward the limit, skipped ones included.
        if (position == annotation_limit) {
            // Reached only when an element beyond the limit exists, so a page with exactly that
            // many gives no warning.
            annotation_warning(page,
                               core::format("annotation limit ({}) reached, skipping remaining", annotation_limit));
            break;
        }
        ++position;
        std::optional<PdfAnnotation> record;
        if (const auto* ref = std::get_if<ObjRef>(&element.value)) {
            if (!page.resolver)
                continue;
            // The result holds a pointer, so held must stay in scope until read_annotation has
            // returned.
            SharedObject held;
            auto resolved = resolve_dict_shared(*page.resolver, *ref, held);
            // One unresolvable annotation is reported and passed over; the rest of the page is
            // still read.
            if (!resolved.ok()) {
                annotation_warning(page, core::format("failed to resolve annotation {}: {}", reference_text(*ref),
                                                      resolved.error().text()));
                continue;
            }
            record = read_annotation(page, *resolved.value(), budget);
        } else if (const auto* direct = std::get_if<PdfDictionary>(&element.value)) {
            record = read_annotation(page, *direct, budget);
        }
        // Empty when the annotation was filtered out or the element was neither a reference nor a
        // dictionary; both are passed over silently.
        if (record)
            annotations.push_back(std::move(*record));
    }
    return annotations;
}

}  // namespace zarn::pdf
