#include "pdf/src/content/interpreter/image_xobject.h"

#include "pdf/src/content/interpreter/image_placement.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/stream_data.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/format.h"
#include "core/src/unicode.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace zarn::pdf {

namespace {

const PdfInteger* integer_entry(const PdfDictionary& dict, std::string_view key) {
    const PdfObject* entry = dict.find(key);
    return entry ? std::get_if<PdfInteger>(&entry->value) : nullptr;
}

// /Width or /Height: an integer in 1..2^32-1, else a warning and nothing.
std::optional<std::uint32_t> image_dimension(ContentInterpreter& run, const PdfDictionary& dict,
                                             std::string_view key, std::string_view name) {
    const PdfInteger* value = integer_entry(dict, key);
    if (!value) {
        run_warning(run, core::format("Do: Image XObject /{} missing /{}, skipping", name, key),
                    PdfWarningKind::InvalidImageMetadata);
        return std::nullopt;
    }
    if (value->value < 1 || value->value > std::int64_t(std::numeric_limits<std::uint32_t>::max())) {
        run_warning(run, core::format("Do: Image XObject /{} has invalid /{} {}, skipping", name, key, value->value),
                    PdfWarningKind::InvalidImageMetadata);
        return std::nullopt;
    }
    return std::uint32_t(value->value);
}

// The /ColorSpace value, one reference followed (a failure counts as none).
std::optional<PdfObject> color_space_value(PdfResolver& resolver, const PdfDictionary& dict) {
    const PdfObject* entry = dict.find("ColorSpace");
    if (!entry)
        return std::nullopt;
    if (const auto* ref = std::get_if<ObjRef>(&entry->value)) {
        auto resolved = resolve_object(resolver, *ref);
        if (!resolved.ok())
            return std::nullopt;
        return std::move(resolved).value();
    }
    return *entry;
}

// The name a colour space is known by: its name, or the family name at the
// head of its array.
std::string color_space_name(const std::optional<PdfObject>& value) {
    if (!value)
        return "DeviceGray";
    if (const auto* name = std::get_if<PdfName>(&value->value))
        return core::to_valid_utf8(name->bytes);
    if (const auto* array = std::get_if<PdfArray>(&value->value)) {
        const auto* family = array->items.empty() ? nullptr : std::get_if<PdfName>(&array->items[0].value);
        return family ? core::to_valid_utf8(family->bytes) : std::string("Unknown");
    }
    return "DeviceGray";
}

// The kind of /Filter: its last filter decides, except that a filter list
// given through a reference may hide anything and is taken as indirect.
ImageFilterKind filter_kind(PdfResolver& resolver, const PdfDictionary& dict) {
    const PdfObject* entry = dict.find("Filter");
    if (!entry)
        return ImageFilterKind::Decoded;
    if (const auto* ref = std::get_if<ObjRef>(&entry->value)) {
        auto resolved = resolve_object(resolver, *ref);
        if (!resolved.ok())
            return ImageFilterKind::Decoded;
        const PdfObject& value = resolved.value();
        if (const auto* name = std::get_if<PdfName>(&value.value)) {
            ImageFilterKind kind = image_filter_kind(name->bytes);
            return kind == ImageFilterKind::Decoded ? ImageFilterKind::Indirect : kind;
        }
        if (std::holds_alternative<PdfArray>(value.value))
            return ImageFilterKind::Indirect;
        return ImageFilterKind::Decoded;
    }
    if (const auto* name = std::get_if<PdfName>(&entry->value))
        return image_filter_kind(name->bytes);
    if (const auto* array = std::get_if<PdfArray>(&entry->value)) {
        const auto* last = array->items.empty() ? nullptr : std::get_if<PdfName>(&array->items.back().value);
        return last ? image_filter_kind(last->bytes) : ImageFilterKind::Decoded;
    }
    return ImageFilterKind::Decoded;
}

std::uint64_t color_components(std::string_view color_space) {
    if (color_space == "RGB" || color_space == "Lab" || color_space == "CalRGB" || color_space == "DeviceRGB")
        return 3;
    if (color_space == "CMYK" || color_space == "DeviceCMYK")
        return 4;
    return 1;
}

// A JBIG2 or CCITT stream the bi-level decoder has decoded holds at least
// its full sample count; one it passed through undecoded holds less.
bool holds_decoded_samples(std::uint64_t length, std::uint32_t width, std::uint32_t height,
                           std::string_view color_space) {
    const std::uint64_t pixels = std::uint64_t(width) * height;
    const std::uint64_t components = color_components(color_space);
    if (pixels > std::numeric_limits<std::uint64_t>::max() / components)
        return false;
    return length >= pixels * components;
}

// The lookup table of an indexed colour space: a string, or a string or
// stream through a reference (a stream that fails to decode gives an empty
// table). Nothing for any other value.
std::optional<std::vector<std::uint8_t>> lookup_table(PdfResolver& resolver, const PdfObject& entry) {
    if (const auto* string = std::get_if<PdfString>(&entry.value))
        return std::vector<std::uint8_t>(string->bytes.begin(), string->bytes.end());
    const auto* ref = std::get_if<ObjRef>(&entry.value);
    if (!ref)
        return std::nullopt;
    auto resolved = resolve_object(resolver, *ref);
    if (!resolved.ok())
        return std::nullopt;
    if (const auto* string = std::get_if<PdfString>(&resolved.value().value))
        return std::vector<std::uint8_t>(string->bytes.begin(), string->bytes.end());
    if (const auto* stream = std::get_if<PdfStream>(&resolved.value().value)) {
        auto decoded = decode_stream_data(resolver, *stream, *ref);
        return decoded.ok() ? std::move(decoded).value() : std::vector<std::uint8_t>{};
    }
    return std::nullopt;
}

// The base colour space of an indexed one and its component count: a name
// or a CIE-based family as written, an ICC-based space as the device space
// of its component count (/N, else its /Alternate). Nothing for anything
// else.
struct IndexedBase {
    std::uint64_t components = 3;
    std::string name;
};

std::optional<IndexedBase> device_base(std::string_view name) {
    if (name == "DeviceGray" || name == "G" || name == "CalGray")
        return IndexedBase{1, "DeviceGray"};
    if (name == "DeviceRGB" || name == "RGB" || name == "CalRGB" || name == "Lab")
        return IndexedBase{3, "DeviceRGB"};
    if (name == "DeviceCMYK" || name == "CMYK")
        return IndexedBase{4, "DeviceCMYK"};
    return std::nullopt;
}

std::optional<IndexedBase> indexed_base(PdfResolver& resolver, const PdfObject& entry, int depth = 0) {
    if (depth > 4)
        return std::nullopt;
    if (const auto* ref = std::get_if<ObjRef>(&entry.value)) {
        auto resolved = resolve_object(resolver, *ref);
        return resolved.ok() ? indexed_base(resolver, resolved.value(), depth + 1) : std::nullopt;
    }
    if (const auto* name = std::get_if<PdfName>(&entry.value)) {
        // Named as written; a name of no known family counts three components.
        auto known = device_base(name->bytes);
        return IndexedBase{known ? known->components : 3, core::to_valid_utf8(name->bytes)};
    }
    const auto* array = std::get_if<PdfArray>(&entry.value);
    const auto* family = array && !array->items.empty() ? std::get_if<PdfName>(&array->items[0].value) : nullptr;
    if (!family)
        return std::nullopt;
    if (family->bytes != "ICCBased") {
        auto known = device_base(family->bytes);
        return known ? std::optional<IndexedBase>(IndexedBase{known->components, core::to_valid_utf8(family->bytes)})
                     : std::nullopt;
    }
    if (array->items.size() < 2)
        return std::nullopt;
    std::optional<PdfDictionary> profile;
    if (const auto* ref = std::get_if<ObjRef>(&array->items[1].value)) {
        auto stream = resolve_stream(resolver, *ref);
        if (stream.ok())
            profile = std::move(stream.value().dict);
    }
    if (!profile)
        return std::nullopt;
    if (const PdfInteger* n = integer_entry(*profile, "N")) {
        if (n->value == 1)
            return IndexedBase{1, "DeviceGray"};
        if (n->value == 3)
            return IndexedBase{3, "DeviceRGB"};
        if (n->value == 4)
            return IndexedBase{4, "DeviceCMYK"};
    }
    if (const PdfObject* alternate = profile->find("Alternate"))
        return indexed_base(resolver, *alternate, depth + 1);
    return std::nullopt;
}

// Whether /Decode begins with a pair that runs down, as [1 0] does.
bool reversed_decode(const PdfDictionary& dict) {
    const PdfObject* decode = dict.find("Decode");
    const auto* array = decode ? std::get_if<PdfArray>(&decode->value) : nullptr;
    return array && array->items.size() >= 2 &&
           number_value(array->items[0]).value_or(0.0) > number_value(array->items[1]).value_or(1.0);
}

bool is_bilevel(ImageFilterKind filter) {
    return filter == ImageFilterKind::Jbig2 || filter == ImageFilterKind::Ccitt;
}

// A decoded bi-level image is one byte per pixel, 0x00 black and 0xFF
// white: 8-bit samples, whatever /BitsPerComponent said of the coded data.
void mark_decoded_bilevel(PdfImage& image, std::uint64_t decoded_length) {
    if (is_bilevel(image.filter) &&
        holds_decoded_samples(decoded_length, image.width, image.height, image.color_space)) {
        image.filter = ImageFilterKind::Decoded;
        image.bits_per_component = 8;
    }
}

// Places an image with no data: its samples are not read, so neither its
// soft mask nor an indexed expansion is made, and it holds none of the run's
// image bytes. Only a bi-level image asked for its format is decoded, and
// dropped: whether it decodes decides the format it is reported in, and an
// undecodable one is skipped with the warning a decoding run gives.
void place_without_samples(ContentInterpreter& run, PdfImage image, std::string_view name, ObjRef ref,
                           const PdfStream& stream, core::ImageSamples samples) {
    if (samples == core::ImageSamples::FormatOnly && is_bilevel(image.filter)) {
        auto decoded = decode_stream_data(*run.environment.resolver, stream, ref);
        if (!decoded.ok()) {
            run_warning(run,
                        core::format("Do: failed to decode Image XObject /{}: {}", name, decoded.error().text()),
                        PdfWarningKind::DecodeError);
            return;
        }
        mark_decoded_bilevel(image, decoded.value().size());
    }
    append_image(run, std::move(image), 0);
}

void warn_budget_spent(ContentInterpreter& run) {
    run_warning(run, core::format("image bytes exceeded per-stream budget ({} bytes), skipping XObject",
                                  limits::max_image_bytes_per_run));
}

}  // namespace

std::optional<ImageSoftMask> load_soft_mask(PdfResolver& resolver, ObjRef ref) {
    auto resolved = resolve_stream(resolver, ref);
    if (!resolved.ok())
        return std::nullopt;
    const PdfStream& stream = resolved.value();
    const PdfInteger* width_entry = integer_entry(stream.dict, "Width");
    const PdfInteger* height_entry = integer_entry(stream.dict, "Height");
    const auto width = width_entry ? std::uint32_t(width_entry->value) : 0u;
    const auto height = height_entry ? std::uint32_t(height_entry->value) : 0u;
    if (width == 0 || height == 0)
        return std::nullopt;
    const bool invert = reversed_decode(stream.dict);

    auto decoded = decode_stream_data(resolver, stream, ref);
    if (!decoded.ok() || decoded.value().empty())
        return std::nullopt;
    ImageSoftMask mask{std::move(decoded).value(), width, height};
    if (mask.data.size() < std::uint64_t(width) * height)
        mask.rows = std::max<std::uint32_t>(1, std::uint32_t(mask.data.size()) / width);
    if (invert)
        for (std::uint8_t& alpha : mask.data)
            alpha = std::uint8_t(~alpha);
    return mask;
}

IndexedResult expand_indexed_image(ContentInterpreter& run, const PdfObject& color_space,
                                   const std::vector<std::uint8_t>& data, std::uint32_t width, std::uint32_t height,
                                   std::string_view name, std::uint64_t byte_room) {
    const auto* array = std::get_if<PdfArray>(&color_space.value);
    if (!array || array->items.size() < 4)
        return {};
    const std::optional<IndexedBase> base = indexed_base(*run.environment.resolver, array->items[1]);
    if (!base)
        return {};
    const std::uint64_t components = base->components;
    auto table = lookup_table(*run.environment.resolver, array->items[3]);
    if (!table)
        return {};
    const std::uint64_t pixels = std::uint64_t(width) * height;
    if (pixels > limits::max_indexed_expansion_bytes / components) {
        run_info(run, core::format("Indexed image /{}: expanded size {}*{} exceeds cap", name, pixels, components));
        return {};
    }
    if (data.size() < pixels) {
        run_info(run, core::format("Indexed image /{}: data ({}) < pixels ({})", name, data.size(), pixels));
        return {};
    }
    // Checked before the one allocation: an expansion the run cannot keep
    // would be dropped after costing its full size.
    const std::uint64_t size = pixels * components;
    if (size > byte_room)
        return IndexedResult{std::nullopt, true};
    IndexedExpansion expansion{std::vector<std::uint8_t>(size), base->name};
    std::uint8_t* out = expansion.data.data();
    for (std::uint64_t i = 0; i < pixels; ++i, out += components) {
        const std::uint64_t start = std::uint64_t(data[i]) * components;
        if (start + components <= table->size())
            std::copy_n(table->data() + start, components, out);
    }
    return IndexedResult{std::move(expansion), false};
}

void do_image_xobject(ContentInterpreter& run, std::string_view name, ObjRef ref, PdfStream stream) {
    PdfResolver& resolver = *run.environment.resolver;
    const PdfDictionary& dict = stream.dict;
    auto width = image_dimension(run, dict, "Width", name);
    if (!width)
        return;
    auto height = image_dimension(run, dict, "Height", name);
    if (!height)
        return;

    PdfImage image;
    image.width = *width;
    image.height = *height;
    const std::optional<PdfObject> color_space = color_space_value(resolver, dict);
    image.color_space = color_space_name(color_space);
    const PdfObject* image_mask = dict.find("ImageMask");
    const auto* mask_flag = image_mask ? std::get_if<PdfBoolean>(&image_mask->value) : nullptr;
    image.is_mask = mask_flag && mask_flag->value;

    const core::ImageSamples samples = run.collect.image_samples;
    const PdfObject* soft_mask_entry = dict.find("SMask");
    const auto* soft_mask_ref = soft_mask_entry ? std::get_if<ObjRef>(&soft_mask_entry->value) : nullptr;
    std::optional<ImageSoftMask> soft_mask = soft_mask_ref && samples == core::ImageSamples::Kept
                                                 ? load_soft_mask(resolver, *soft_mask_ref)
                                                 : std::nullopt;

    if (const PdfInteger* bits = integer_entry(dict, "BitsPerComponent")) {
        image.bits_per_component = std::uint8_t(std::clamp<std::int64_t>(bits->value, 1, 32));
    } else {
        run_info(run, core::format("Do: Image XObject /{} missing /BitsPerComponent, defaulting to 8", name));
        image.bits_per_component = 8;
    }
    image.filter = filter_kind(resolver, dict);

    // Before the data is decoded: a page of very many images stops decoding
    // them here.
    if (image_count_spent(run))
        return;
    if (samples != core::ImageSamples::Kept) {
        place_without_samples(run, std::move(image), name, ref, stream, samples);
        return;
    }
    auto decoded = decode_stream_data(resolver, stream, ref);
    if (!decoded.ok()) {
        run_warning(run, core::format("Do: failed to decode Image XObject /{}: {}", name, decoded.error().text()),
                    PdfWarningKind::DecodeError);
        return;
    }
    image.data = std::move(decoded).value();
    const std::uint64_t mask_bytes = soft_mask ? soft_mask->data.size() : 0;

    if (image.color_space == "Indexed" && color_space) {
        const std::uint64_t used = image_bytes_with(run, mask_bytes);
        const std::uint64_t room =
            used < limits::max_image_bytes_per_run ? limits::max_image_bytes_per_run - used : 0;
        IndexedResult expanded =
            expand_indexed_image(run, *color_space, image.data, image.width, image.height, name, room);
        if (expanded.over_budget) {
            warn_budget_spent(run);
            return;
        }
        if (expanded.expansion) {
            image.data = std::move(expanded.expansion->data);
            image.color_space = std::move(expanded.expansion->base);
        }
    }
    mark_decoded_bilevel(image, image.data.size());
    if (reversed_decode(dict))
        invert_decoded_mask(image);

    const std::uint64_t bytes = mask_bytes > std::numeric_limits<std::uint64_t>::max() - image.data.size()
                                    ? std::numeric_limits<std::uint64_t>::max()
                                    : image.data.size() + mask_bytes;
    if (image_bytes_with(run, bytes) > limits::max_image_bytes_per_run) {
        warn_budget_spent(run);
        return;
    }
    if (soft_mask) {
        image.soft_mask = std::move(soft_mask->data);
        image.soft_mask_width = soft_mask->width;
        image.soft_mask_height = soft_mask->rows;
    }
    append_image(run, std::move(image), bytes);
}

}  // namespace zarn::pdf
