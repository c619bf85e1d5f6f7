/*
 * Turns the parsed entries and raw bytes of one inline image into a PdfImage appended to the run.
 * The entries are first folded into one set of facts, which settle the colour space text, filter
 * kind and size. Cheap rejections come before any decoding: a zero dimension, then a spent image
 * count. What is decoded depends on whether the run keeps samples, wants only the format, or
 * neither, and the filter kind is corrected afterwards to match what the data really is. Kept
 * samples must fit the run's byte budget, once as stored and again if indexed samples are expanded
 * into colours.
 */
#include "pdf/src/content/interpreter/image_placement.h"
#include "pdf/src/content/interpreter/image_xobject.h"
#include "pdf/src/content/interpreter/inline_image.h"
#include "pdf/src/content/named_color_space.h"
#include "pdf/src/limits.h"
#include "pdf/src/parse/inline_image_samples.h"

#include "core/src/format.h"
#include "core/src/unicode.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>
#include <variant>

namespace zarn::pdf {

namespace {

// An integer, or a real truncated toward zero (NaN gives 0, the rest
// saturates); nothing for other values.
std::optional<std::int64_t> whole_number(const InlineImageValue& value) {
    if (const auto* integer = std::get_if<InlineImageInteger>(&value.value))
        return integer->value;
    const auto* real = std::get_if<InlineImageReal>(&value.value);
    if (!real)
        return std::nullopt;
    // The range checks below come before the cast because converting a double outside the int64
    // range, or NaN, is undefined behaviour.
    const double truncated = std::trunc(real->value);
    if (std::isnan(truncated))
        return 0;
    // As a double this literal rounds up to 2^63, one past the largest int64, so >= catches the
    // first value that would not fit.
    if (truncated >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (truncated <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(truncated);
}

// Zero and negative values become 0, which place_inline_image rejects; values too large saturate
// instead of wrapping, so 4294967297 gives 4294967295 and not 1.
std::uint32_t clamped_dimension(std::int64_t value) {
    if (value <= 0)
        return 0;
    constexpr std::int64_t largest = std::numeric_limits<std::uint32_t>::max();
    return value >= largest ? std::uint32_t(largest) : std::uint32_t(value);
}

// Writing out "I" matters beyond display: place_inline_image compares the text with "Indexed" to
// decide on expansion. Names other than the four abbreviations pass through, made valid UTF-8.
std::string color_space_from_name(const std::string& name) {
    if (name == "G")
        return "DeviceGray";
    if (name == "RGB")
        return "DeviceRGB";
    if (name == "CMYK")
        return "DeviceCMYK";
    if (name == "I")
        return "Indexed";
    return core::to_valid_utf8(name);
}

// Whether a name is a colour space family's, in full or abbreviated; any
// other name in /CS names a /ColorSpace resource of the page.
bool is_family_name(std::string_view name) {
    constexpr std::string_view families[] = {
        "G",       "RGB",    "CMYK", "I",        "DeviceGray", "DeviceRGB", "DeviceCMYK", "Indexed",
        "CalGray", "CalRGB", "Lab",  "ICCBased", "Separation", "DeviceN",   "Pattern"};
    return std::find(std::begin(families), std::end(families), name) != std::end(families);
}

// The text of a resource's colour space: its name, or the family at the
// head of its array, abbreviations written out.
std::string resource_color_space_text(const PdfObject& space) {
    if (const auto* name = std::get_if<PdfName>(&space.value))
        return color_space_from_name(name->bytes);
    // An array such as [/ICCBased 5 0 R] is reported by its first element; an empty array, or one
    // that does not start with a name, gives "Unknown".
    const auto* array = std::get_if<PdfArray>(&space.value);
    const auto* family = array && !array->items.empty() ? std::get_if<PdfName>(&array->items[0].value) : nullptr;
    return family ? color_space_from_name(family->bytes) : std::string("Unknown");
}

std::string color_space_text(const InlineImageValue& value) {
    if (const auto* name = std::get_if<InlineImageName>(&value.value))
        return color_space_from_name(name->bytes);
    // Of the abbreviations only "I" is written out at the head of an array, so [/I /RGB 1 <...>]
    // gives "Indexed".
    if (const auto* array = std::get_if<InlineImageArray>(&value.value)) {
        const auto* family = array->items.empty() ? nullptr : std::get_if<InlineImageName>(&array->items[0]);
        if (family)
            return family->bytes == "I" ? std::string("Indexed") : core::to_valid_utf8(family->bytes);
    }
    return "Unknown";
}

ImageFilterKind filter_kind(const InlineImageValue& value) {
    if (const auto* name = std::get_if<InlineImageName>(&value.value))
        return image_filter_kind(name->bytes);
    if (const auto* array = std::get_if<InlineImageArray>(&value.value)) {
        // Filters are undone in array order, so the last one says what form the data has once the
        // others are removed: [/A85 /DCT] is classified by DCT.
        const auto* last = array->items.empty() ? nullptr : std::get_if<InlineImageName>(&array->items.back());
        if (last)
            return image_filter_kind(last->bytes);
    }
    return ImageFilterKind::Decoded;
}

// What the dictionary says, each key in its full or abbreviated form; a
// later entry overrides an earlier one.
struct InlineImageFacts {
    // Sizes start at 0, so an image whose /W or /H is missing or not a number is skipped as having
    // invalid dimensions.
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t bits_per_component = 8;
    std::optional<std::string> color_space;
    std::optional<std::string> color_space_resource;  // a /CS that names a resource
    bool has_filter = false;
    ImageFilterKind filter = ImageFilterKind::Decoded;
    bool is_mask = false;
    bool reversed_decode = false;  // /D runs down, as [1 0] does
};

// A number of an array; nothing for a name.
std::optional<double> number_of(const std::variant<InlineImageInteger, InlineImageReal, InlineImageName>& item) {
    if (const auto* integer = std::get_if<InlineImageInteger>(&item))
        return double(integer->value);
    if (const auto* real = std::get_if<InlineImageReal>(&item))
        return real->value;
    return std::nullopt;
}

InlineImageFacts read_facts(std::span<const InlineImageEntry> entries) {
    InlineImageFacts facts;
    for (const InlineImageEntry& entry : entries) {
        const std::string& key = entry.key;
        if (key == "W" || key == "Width") {
            if (auto number = whole_number(entry.value))
                facts.width = *number;
        } else if (key == "H" || key == "Height") {
            if (auto number = whole_number(entry.value))
                facts.height = *number;
        } else if (key == "BPC" || key == "BitsPerComponent") {
            // Held to 1 through 32, so 0 becomes 1 and 40 becomes 32; the later narrowing to a
            // byte relies on this.
            if (auto number = whole_number(entry.value))
                facts.bits_per_component = *number < 2 ? 1 : *number >= 32 ? 32 : *number;
        } else if (key == "CS" || key == "ColorSpace") {
            facts.color_space = color_space_text(entry.value);
            const auto* name = std::get_if<InlineImageName>(&entry.value.value);
            // Set afresh by each /CS, so a later family name also clears a resource name left by
            // an earlier entry. The raw name bytes are kept, since they are the key for the
            // resource lookup.
            facts.color_space_resource =
                name && !is_family_name(name->bytes) ? std::optional<std::string>(name->bytes) : std::nullopt;
        } else if (key == "F" || key == "Filter") {
            facts.has_filter = true;
            facts.filter = filter_kind(entry.value);
        } else if (key == "D" || key == "Decode") {
            const auto* array = std::get_if<InlineImageArray>(&entry.value.value);
            // Only the first pair counts: [1 0] is reversed, [0 1] is not. An element that is a
            // name falls back to the usual bound, 0 or 1, and a value that is not an array resets
            // the flag.
            facts.reversed_decode = array && array->items.size() >= 2 &&
                                    number_of(array->items[0]).value_or(0.0) > number_of(array->items[1]).value_or(1.0);
        } else if (key == "IM" || key == "ImageMask") {
            const auto* flag = std::get_if<InlineImageBoolean>(&entry.value.value);
            // Unlike the other keys this one is sticky: once an entry has said true, a later false
            // does not undo it.
            facts.is_mask = facts.is_mask || (flag && flag->value);
        }
    }
    return facts;
}

// The samples through the image's filters; none, with a warning, when they
// fail to decode.
std::optional<std::vector<std::uint8_t>> decoded_samples(ContentInterpreter& run, std::string_view dictionary,
                                                         std::string_view data) {
    const auto bytes = [](std::string_view text) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    // The filter parameters come from parsing the dictionary bytes again, because the entries hold
    // no nested dictionaries.
    const PdfDictionary dict = inline_image_dictionary(bytes(dictionary));
    auto decoded = decode_inline_image_samples(bytes(data), dict, run.environment.sink,
                                               run.environment.resolver->bilevel_decoders.get());
    if (!decoded.ok()) {
        run_warning(run, core::format("BI: failed to decode inline image data: {}", decoded.error().text()),
                    PdfWarningKind::DecodeError);
        return std::nullopt;
    }
    return std::move(decoded).value();
}

// The indexed space an inline image's samples are looked up in: the page's
// resource its /CS names (where ps2pdf puts it), else the /CS array itself.
std::optional<PdfObject> indexed_space(const InlineImageFacts& facts, std::optional<PdfObject> resource,
                                       std::string_view dictionary) {
    // A named resource that was not found arrives here empty and is returned so; there is no
    // fallback to the dictionary.
    if (facts.color_space_resource)
        return resource;
    if (dictionary.empty())
        return std::nullopt;
    // The entries cannot serve here: their arrays keep only numbers and names, so a lookup table
    // given as a string is lost from them.
    const PdfDictionary dict = inline_image_dictionary(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(dictionary.data()), dictionary.size()));
    const PdfObject* space = dict.find("ColorSpace");
    // Returns a copy, since the pointer leads into the local dictionary.
    return space ? std::optional<PdfObject>(*space) : std::nullopt;
}

}  // namespace

void place_inline_image(ContentInterpreter& run, std::span<const InlineImageEntry> entries, std::string_view data,
                        std::string_view dictionary) {
    InlineImageFacts facts = read_facts(entries);
    std::optional<PdfObject> resource;  // the /ColorSpace resource /CS names
    PdfImage image;
    image.is_inline = true;
    image.is_mask = facts.is_mask;
    image.filter = facts.filter;
    // A mask is always one bit per sample, whatever /BPC says, and its colour space is never
    // looked up among the page's resources.
    if (facts.is_mask) {
        facts.bits_per_component = 1;
        image.color_space = facts.color_space ? std::move(*facts.color_space) : std::string("DeviceGray");
    } else if (facts.color_space) {
        image.color_space = std::move(*facts.color_space);
        if (facts.color_space_resource) {
            resource = named_color_space_object(run, *facts.color_space_resource);
            // When the resource is not found, the name from /CS stays as the text.
            if (resource)
                image.color_space = resource_color_space_text(*resource);
        }
    } else {
        run_info(run, "BI: no /CS specified for non-mask inline image, defaulting to DeviceGray");
        image.color_space = "DeviceGray";
    }
    image.bits_per_component = std::uint8_t(facts.bits_per_component);
    image.width = clamped_dimension(facts.width);
    image.height = clamped_dimension(facts.height);
    if (image.width == 0 || image.height == 0) {
        run_warning(run,
                    core::format("inline image has invalid dimensions (width={}, height={}), skipping", facts.width,
                                 facts.height),
                    PdfWarningKind::InvalidImageMetadata);
        return;
    }
    if (image_count_spent(run))
        return;
    // Without samples, only a CCITT image asked for its format is decoded:
    // whether it decodes decides the format it is reported in.
    const core::ImageSamples samples = run.collect.image_samples;
    // With Kept, CCITT and data whose filter kind is Decoded go through the filters; other kinds,
    // such as JPEG, keep their bytes.
    const bool decode = samples == core::ImageSamples::Kept
                            ? image.filter == ImageFilterKind::Decoded || image.filter == ImageFilterKind::Ccitt
                            : samples == core::ImageSamples::FormatOnly && image.filter == ImageFilterKind::Ccitt;
    std::optional<std::vector<std::uint8_t>> decoded;
    if (facts.has_filter && !dictionary.empty() && decode)
        decoded = decoded_samples(run, dictionary, data);
    if (decoded && image.filter == ImageFilterKind::Ccitt) {
        // A decoded bi-level image is one byte per pixel, 0x00 black and
        // 0xFF white; data the decoder passed on undecoded stays CCITT.
        if (decoded->size() >= std::uint64_t(image.width) * image.height) {
            image.filter = ImageFilterKind::Decoded;
            image.bits_per_component = 8;
        } else {
            // Dropping the short result makes the code below store the original bytes, which still
            // match the CCITT filter kind.
            decoded.reset();
        }
    }
    // Reached when decoding failed, was not asked for, or had no dictionary bytes to work from.
    // Without it, filtered bytes would be labelled as plain samples.
    if (facts.has_filter && image.filter == ImageFilterKind::Decoded && !decoded)
        image.filter = ImageFilterKind::Indirect;  // the samples stay under their filters
    // Only the description is placed, with no data and no bytes charged to the budget.
    if (samples != core::ImageSamples::Kept) {
        append_image(run, std::move(image), 0);
        return;
    }
    const std::uint64_t size = decoded ? decoded->size() : data.size();
    // Checked before the copy, with the size that would be stored: the decoded size if there is
    // one, else the raw size.
    if (image_bytes_with(run, size) > limits::max_image_bytes_per_run) {
        run_warning(run, core::format("image bytes exceeded per-stream budget ({} bytes), skipping",
                                      limits::max_image_bytes_per_run));
        return;
    }
    if (decoded)
        image.data = std::move(*decoded);
    else
        image.data.assign(data.begin(), data.end());
    if (facts.reversed_decode)
        invert_decoded_mask(image);
    if (image.color_space == "Indexed" && image.filter == ImageFilterKind::Decoded && !image.is_mask) {
        if (std::optional<PdfObject> space = indexed_space(facts, std::move(resource), dictionary)) {
            // The colours take the place of the indices: the room is what
            // the run has left before this image.
            const std::uint64_t room = limits::max_image_bytes_per_run - image_bytes_with(run, 0);
            // Expansion can multiply the size: 100 by 50 indices over an RGB base grow from 5000
            // to 15000 bytes, so passing the first budget check is not enough.
            IndexedResult expanded =
                expand_indexed_image(run, *space, image.data, image.width, image.height, "BI", room);
            if (expanded.over_budget) {
                run_warning(run, core::format("image bytes exceeded per-stream budget ({} bytes), skipping",
                                              limits::max_image_bytes_per_run));
                return;
            }
            // With neither an expansion nor a budget overrun, the image is still placed, holding
            // its indices and labelled "Indexed".
            if (expanded.expansion) {
                image.data = std::move(expanded.expansion->data);
                image.color_space = color_space_from_name(expanded.expansion->base);
            }
        }
    }
    // Read after any expansion, so the colours are what is charged, and before the move, which may
    // leave the data empty.
    const std::uint64_t kept = image.data.size();
    append_image(run, std::move(image), kept);
}

}  // namespace zarn::pdf
