/*
 * Turns a colour-space value into an immutable, shareable record and converts colours through such
 * records to RGB. Loading is recursive: load follows a reference and takes names directly,
 * load_array picks a reader by family, and the ICC, Indexed and tint readers call load again, one
 * level deeper, for the space they stand on. Conversion walks the same chain, from an Indexed
 * table to its base or from a tint transform to its alternate, until a device or Lab space gives
 * the bytes. The loaders check the counts and ranges that the conversion then uses as array sizes,
 * indexes and clamp limits without checking again.
 */
#include "pdf/src/content/color_space.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/content/color/color_space_components.h"
#include "pdf/src/content/shading/shading_objects.h"
#include "pdf/src/resolve/stream_data.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/format.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zarn::pdf {

namespace {

// How deeply spaces may nest: an Indexed base, a tint transform's
// alternate, an ICC profile's alternate. Real files need two.
constexpr int max_color_space_depth = 4;

// An Indexed table has at most 256 entries.
constexpr std::int64_t max_hival = 255;

using SpaceResult = core::Result<std::shared_ptr<const ColorSpace>, std::string>;

core::Failure<std::string> fail(std::string message) { return core::Failure{std::move(message)}; }

// The record is filled while still mutable and handed out as const, so one space can serve as the
// base or alternate of several others without any of them changing it.
std::shared_ptr<const ColorSpace> make_space(std::uint8_t components, decltype(ColorSpace::kind) kind) {
    auto space = std::make_shared<ColorSpace>();
    space->components = components;
    space->kind = std::move(kind);
    return space;
}

SpaceResult load(const PdfObject& value, PdfResolver& resolver, int depth);

// Null past the end, so that a short array becomes a message from the loader instead of a read out
// of bounds.
const PdfObject* item(const PdfArray& array, std::size_t index) {
    return index < array.items.size() ? &array.items[index] : nullptr;
}

// Absent for a missing, unresolvable or non-numeric object. 3.0 counts as 3 and 3.5 as nothing;
// the magnitude bound keeps the cast of a real to an integer in range.
std::optional<std::int64_t> integer_of(const PdfObject* object, PdfResolver& resolver) {
    if (!object)
        return std::nullopt;
    PdfObject storage;
    // A resolved object may live in `storage`, so `storage` has to stay in scope as long as the
    // pointer is used. The loaders below follow the same pattern.
    const PdfObject* value = follow_reference(*object, resolver, storage);
    if (!value)
        return std::nullopt;
    if (const auto* integer = std::get_if<PdfInteger>(&value->value))
        return integer->value;
    // A whole real stands for the integer.
    if (const auto* real = std::get_if<PdfReal>(&value->value); real && std::floor(real->value) == real->value &&
                                                                  std::abs(real->value) < 1e9)
        return std::int64_t(real->value);
    return std::nullopt;
}

// Has no failing path: a Lab array without a usable dictionary or /Range keeps the default a* and
// b* ranges.
SpaceResult load_lab(const PdfArray& array, PdfResolver& resolver) {
    LabSpace lab;
    PdfObject storage;
    const PdfObject* entry = item(array, 1);
    const PdfObject* value = entry ? follow_reference(*entry, resolver, storage) : nullptr;
    if (const PdfDictionary* dictionary = value ? dictionary_of(*value) : nullptr) {
        auto range = read_number_array(dictionary->find("Range"), resolver);
        // Both pairs must be ordered, because lab_rgb hands them to std::clamp, which requires low
        // <= high. One reversed pair discards the whole entry, not just that pair.
        if (range && range->size() >= 4 && (*range)[0] <= (*range)[1] && (*range)[2] <= (*range)[3])
            lab.range = {(*range)[0], (*range)[1], (*range)[2], (*range)[3]};
    }
    return make_space(3, lab);
}

// The profile data itself is not read. A usable /Alternate wins, then the device space with /N
// components.
SpaceResult load_icc(const PdfArray& array, PdfResolver& resolver, int depth) {
    PdfObject storage;
    const PdfObject* entry = item(array, 1);
    const PdfObject* value = entry ? follow_reference(*entry, resolver, storage) : nullptr;
    const PdfDictionary* dictionary = value ? dictionary_of(*value) : nullptr;
    if (!dictionary)
        return fail("ICCBased profile is not a stream");
    const std::optional<std::int64_t> n = integer_of(dictionary->find("N"), resolver);
    // The alternate stands for the profile when it has the profile's count.
    if (const PdfObject* alternate = dictionary->find("Alternate")) {
        // An alternate that fails to load is no error, since /N may still settle the space. With
        // /N 4 and a three-component alternate the counts differ, and the result is device CMYK.
        // Without /N, whatever alternate loads is taken.
        auto loaded = load(*alternate, resolver, depth + 1);
        if (loaded.ok() && (!n || *n == loaded.value()->components))
            return std::move(loaded).value();
    }
    if (!n)
        return fail("ICCBased profile without /N");
    // Must come before the cast to one byte and before device_color_space, which answers RGB for a
    // count it does not know.
    if (*n != 1 && *n != 3 && *n != 4)
        return fail(core::format("ICCBased profile with /N {} and no usable /Alternate", *n));
    return device_color_space(std::uint8_t(*n));
}

// The table of an Indexed space: a string, or a stream decoded, cut or
// padded with zeros to `size` bytes.
core::Result<std::vector<std::uint8_t>, std::string> read_lookup(const PdfObject* entry, PdfResolver& resolver,
                                                                 std::size_t size) {
    if (!entry)
        return fail("Indexed space without a table");
    PdfObject storage;
    const PdfObject* value = follow_reference(*entry, resolver, storage);
    std::vector<std::uint8_t> table;
    if (const auto* string = value ? std::get_if<PdfString>(&value->value) : nullptr) {
        // A string longer than the table is cut here; a shorter one is filled up at the end,
        // together with short streams.
        const std::size_t used = std::min(size, string->bytes.size());
        table.assign(string->bytes.begin(), string->bytes.begin() + std::ptrdiff_t(used));
    } else if (const auto* stream = value ? std::get_if<PdfStream>(&value->value) : nullptr) {
        const auto* ref = std::get_if<ObjRef>(&entry->value);
        auto data = decode_stream_data(resolver, *stream, ref ? std::optional<ObjRef>(*ref) : std::nullopt);
        if (!data.ok())
            return fail("Indexed table stream cannot be decoded");
        table = std::move(data).value();
        if (table.size() > size)
            table.resize(size);
    } else {
        return fail("Indexed table is neither a string nor a stream");
    }
    // A short table is tolerated: the missing entries are zeros.
    table.resize(size, 0);
    return table;
}

// The base is loaded first, since its component count gives the table its size: hival 15 over a
// CMYK base takes 16 * 4 = 64 bytes.
SpaceResult load_indexed(const PdfArray& array, PdfResolver& resolver, int depth) {
    const PdfObject* base_entry = item(array, 1);
    if (!base_entry)
        return fail("Indexed space without a base");
    ZARN_TRY_ASSIGN(std::shared_ptr<const ColorSpace> base, load(*base_entry, resolver, depth + 1));
    // Table bytes become 0..1 for a base other than Lab, which could reach only entries 0 and 1 of
    // an inner table.
    if (std::holds_alternative<IndexedSpace>(base->kind))
        return fail("Indexed space over another Indexed space");
    const std::optional<std::int64_t> hival = integer_of(item(array, 2), resolver);
    if (!hival || *hival < 0)
        return fail("Indexed space without a usable hival");
    IndexedSpace indexed;
    // A hival of 300 is taken as 255. The negative case was refused above, so the cast keeps the
    // value, and read_lookup makes the table long enough for each index up to this one.
    indexed.hival = std::uint32_t(std::min(*hival, max_hival));
    ZARN_TRY_ASSIGN(indexed.lookup, read_lookup(item(array, 3), resolver, (indexed.hival + 1) * base->components));
    // Moved only now, because the table size above still needed the base's component count.
    indexed.base = std::move(base);
    return make_space(1, std::move(indexed));
}

// [/Separation name alternate tint] and [/DeviceN [names] alternate tint ...].
SpaceResult load_tint(const PdfArray& array, PdfResolver& resolver, int depth, bool device_n) {
    PdfObject names_storage;
    const PdfObject* names_entry = item(array, 1);
    const PdfObject* names = names_entry ? follow_reference(*names_entry, resolver, names_storage) : nullptr;
    std::size_t count = 1;
    TintColorants colorants = TintColorants::Named;
    if (device_n) {
        const auto* list = names ? std::get_if<PdfArray>(&names->value) : nullptr;
        if (!list || list->items.empty())
            return fail("DeviceN space without colourant names");
        // color_space_rgb copies components into arrays of max_color_components, so a larger count
        // must not get into a record.
        if (list->items.size() > max_color_components)
            return fail(core::format("DeviceN space with {} colourants, more than {}", list->items.size(),
                                     max_color_components));
        count = list->items.size();
        // One other name, or an element that is not a name written directly, is enough to keep the
        // space Named: [/None /Cyan] still paints through its transform.
        const bool all_none = std::all_of(list->items.begin(), list->items.end(), [](const PdfObject& name) {
            const auto* n = std::get_if<PdfName>(&name.value);
            return n && n->bytes == "None";
        });
        if (all_none)
            colorants = TintColorants::None;
    } else {
        const auto* name = names ? std::get_if<PdfName>(&names->value) : nullptr;
        if (!name)
            return fail("Separation space without a colourant name");
        if (name->bytes == "All")
            colorants = TintColorants::All;
        else if (name->bytes == "None")
            colorants = TintColorants::None;
    }
    const PdfObject* alternate_entry = item(array, 2);
    if (!alternate_entry)
        return fail("tint space without an alternate space");
    ZARN_TRY_ASSIGN(std::shared_ptr<const ColorSpace> alternate, load(*alternate_entry, resolver, depth + 1));
    const PdfObject* transform = item(array, 3);
    if (!transform)
        return fail("tint space without a tint transform");
    // One 0..1 interval per colourant. It stands in for a missing /Domain, and when the transform
    // is an array of functions its length is also the input count each of them must have.
    std::vector<Interval> domain(count, Interval{0, 1});
    auto function = read_function(*transform, resolver, domain);
    if (!function.ok())
        return fail("tint transform cannot be read");
    // Fewer inputs than colourants are accepted, because evaluate_function ignores surplus values.
    // With more inputs each evaluation would fail and the space would show only black.
    if (function.value().inputs() > count)
        return fail(core::format("tint transform takes {} inputs for {} colourants", function.value().inputs(), count));
    TintSpace tint;
    tint.transform = std::move(function).value();
    tint.alternate = std::move(alternate);
    tint.colorants = colorants;
    return make_space(std::uint8_t(count), std::move(tint));
}

// The family name may itself be a reference, so it is followed before the comparison.
SpaceResult load_array(const PdfArray& array, PdfResolver& resolver, int depth) {
    const PdfObject* first = item(array, 0);
    PdfObject storage;
    const PdfObject* family_value = first ? follow_reference(*first, resolver, storage) : nullptr;
    const auto* family = family_value ? std::get_if<PdfName>(&family_value->value) : nullptr;
    if (!family)
        return fail("colour space array without a family name");
    const std::string& name = family->bytes;
    // Lab has to be tested before color_space_of_name, which also knows the name but gives the
    // default ranges and would drop the array's own /Range.
    if (name == "Lab")
        return load_lab(array, resolver);
    if (auto space = color_space_of_name(name))
        return space;  // [/DeviceRGB], [/CalRGB << ... >>]: the entries change nothing here
    if (name == "ICCBased")
        return load_icc(array, resolver, depth);
    if (name == "Indexed" || name == "I")
        return load_indexed(array, resolver, depth);
    if (name == "Separation")
        return load_tint(array, resolver, depth, false);
    if (name == "DeviceN")
        return load_tint(array, resolver, depth, true);
    if (name == "Pattern")
        return fail("a pattern space has no colours");
    return fail(core::format("unknown colour space family /{}", name));
}

// The outermost value has depth 0, so five levels can load and a sixth fails. The bound also ends
// cycles: an ICC space whose /Alternate leads back to itself fails at depth 5, and the level above
// falls back to its /N.
SpaceResult load(const PdfObject& value, PdfResolver& resolver, int depth) {
    if (depth > max_color_space_depth)
        return fail("colour space nested too deeply");
    PdfObject storage;
    const PdfObject* object = follow_reference(value, resolver, storage);
    if (!object)
        return fail("colour space reference cannot be resolved");
    // A name is looked up among the family names only; a resource name has to be replaced by its
    // value before it gets here.
    if (const auto* name = std::get_if<PdfName>(&object->value)) {
        if (auto space = color_space_of_name(name->bytes))
            return space;
        return fail(core::format("unknown colour space /{}", name->bytes));
    }
    if (const auto* array = std::get_if<PdfArray>(&object->value))
        return load_array(*array, resolver, depth);
    return fail(core::format("colour space is a {}", object_type_name(*object)));
}

// sRGB's transfer curve over a linear channel.
double srgb_encode(double linear) {
    // Near black a straight line replaces the power curve; the two meet at an encoded value of
    // about 0.04.
    if (linear <= 0.0031308)
        return 12.92 * linear;
    return 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// Undoes the cube root of the Lab definition, with a straight line at and below 6/29. For the
// lightness term the switch lies at L* 8, where (8 + 16) / 116 = 6/29.
double lab_inverse(double t) {
    constexpr double delta = 6.0 / 29.0;
    return t > delta ? t * t * t : 3 * delta * delta * (t - 4.0 / 29.0);
}

// L* a* b* to sRGB. The colour is taken relative to the space's white and
// shown relative to the display's (D50 to sRGB with Bradford adaptation),
// so the space's white is paper white whatever its white point.
core::Color lab_rgb(const LabSpace& lab, std::span<const double> c) {
    // The a* and b* limits come from the record, where load_lab has made sure they are ordered.
    const double l = std::clamp(c[0], 0.0, 100.0);
    const double a = std::clamp(c[1], lab.range[0], lab.range[1]);
    const double b = std::clamp(c[2], lab.range[2], lab.range[3]);
    // L* 100 with a* = b* = 0 gives fy = 1 and so x = 0.9642, y = 1, z = 0.8249, the D50 white.
    // The matrix below takes that to about 1, 1, 1, which is white.
    const double fy = (l + 16) / 116;
    const double x = 0.9642 * lab_inverse(fy + a / 500);
    const double y = lab_inverse(fy);
    const double z = 0.8249 * lab_inverse(fy - b / 200);
    const double r = 3.1338561 * x - 1.6168667 * y - 0.4906146 * z;
    const double g = -0.9787684 * x + 1.9161415 * y + 0.0334540 * z;
    const double bl = 0.0719453 * x - 0.2289914 * y + 1.4052427 * z;
    // Colours outside sRGB are cut channel by channel while still linear, before the transfer
    // curve is applied.
    return {unit_to_byte(srgb_encode(std::clamp(r, 0.0, 1.0))), unit_to_byte(srgb_encode(std::clamp(g, 0.0, 1.0))),
            unit_to_byte(srgb_encode(std::clamp(bl, 0.0, 1.0)))};
}

// An Indexed table byte as a component of the base space: 0..255 spread
// over the component's range (L* 0..100 and a*, b* over their ranges for
// Lab; 0..1 otherwise).
double table_component(const ColorSpace& base, std::size_t index, std::uint8_t byte) {
    // Byte 51 gives 0.2: L* 20 as the first Lab component, a* -60 as the second with the default
    // range, or simply 0.2 in a device base.
    const double unit = byte / 255.0;
    if (const auto* lab = std::get_if<LabSpace>(&base.kind)) {
        if (index == 0)
            return unit * 100;
        // Component 1 takes range[0] and range[1], component 2 takes range[2] and range[3].
        const double low = lab->range[2 * (index - 1)];
        const double high = lab->range[2 * (index - 1) + 1];
        return low + unit * (high - low);
    }
    return unit;
}

}  // namespace

std::shared_ptr<const ColorSpace> device_color_space(std::uint8_t components) {
    // Built once on first use and shared from then on, so selecting a device space allocates
    // nothing after that.
    static const std::shared_ptr<const ColorSpace> gray = make_space(1, DeviceSpace{});
    static const std::shared_ptr<const ColorSpace> rgb = make_space(3, DeviceSpace{});
    static const std::shared_ptr<const ColorSpace> cmyk = make_space(4, DeviceSpace{});
    // The caller must pass 1, 3 or 4; another count would end up as RGB.
    return components == 1 ? gray : components == 4 ? cmyk : rgb;
}

std::shared_ptr<const ColorSpace> color_space_of_name(std::string_view name) {
    if (name == "Lab") {
        static const std::shared_ptr<const ColorSpace> lab = make_space(3, LabSpace{});
        return lab;
    }
    const std::uint8_t count = color_space_components(name);
    // A count of 0 marks a name that is no space by itself, and the callers turn the null into an
    // error or go on to the other families.
    if (count == 0)
        return nullptr;
    return device_color_space(count);
}

core::Result<std::shared_ptr<const ColorSpace>, std::string> load_color_space(const PdfObject& value,
                                                                               PdfResolver& resolver) {
    return load(value, resolver, 0);
}

std::optional<core::Color> color_space_rgb(const ColorSpace& space, std::span<const double> components) {
    // Starts as zeros, so missing components count 0; components beyond the space's own count are
    // not copied.
    std::array<double, max_color_components> c{};
    std::copy_n(components.begin(), std::min<std::size_t>(components.size(), space.components), c.begin());
    return std::visit(
        [&](const auto& kind) -> std::optional<core::Color> {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, DeviceSpace>) {
                return components_to_rgb(std::span<const double>(c.data(), space.components));
            } else if constexpr (std::is_same_v<Kind, LabSpace>) {
                return lab_rgb(kind, c);
            } else if constexpr (std::is_same_v<Kind, IndexedSpace>) {
                const ColorSpace& base = *kind.base;
                // The index is rounded, then held to the table: with hival 3, 1.5 picks entry 2
                // and 7.6 picks entry 3. NaN is replaced first, as std::clamp would let it through
                // to the integer cast.
                const double wanted = std::isnan(c[0]) ? 0.0 : std::round(c[0]);
                const std::size_t index = std::size_t(std::clamp(wanted, 0.0, double(kind.hival)));
                std::array<double, max_color_components> entry{};
                // Entries lie one after another: index 2 over an RGB base reads bytes 6, 7 and 8.
                for (std::size_t i = 0; i < base.components; ++i)
                    entry[i] = table_component(base, i, kind.lookup[index * base.components + i]);
                return color_space_rgb(base, std::span<const double>(entry.data(), base.components));
            } else {
                // An absent colour is not black: it tells the caller that nothing is painted.
                if (kind.colorants == TintColorants::None)
                    return std::nullopt;
                if (kind.colorants == TintColorants::All) {
                    // Neither transform nor alternate is used here; tint 0 is white, 1 is black,
                    // and 0.25 gives a gray of 0.75.
                    const std::uint8_t level = unit_to_byte(1 - std::clamp(c[0], 0.0, 1.0));
                    return core::Color{level, level, level};
                }
                const ColorSpace& alternate = *kind.alternate;
                std::array<double, max_color_components> out{};
                for (std::size_t i = 0; i < space.components; ++i)
                    c[i] = std::isnan(c[i]) ? 0.0 : std::clamp(c[i], 0.0, 1.0);
                // As many outputs are asked for as the alternate has components, whatever number
                // the transform was written for.
                if (!evaluate_function(kind.transform, std::span<const double>(c.data(), space.components),
                                       std::span<double>(out.data(), alternate.components)))
                    return core::Color{0, 0, 0};
                // The alternate may be a tint or Indexed space again; the depth bound at loading
                // also limits this recursion.
                return color_space_rgb(alternate, std::span<const double>(out.data(), alternate.components));
            }
        },
        space.kind);
}

void initial_components(const ColorSpace& space, std::span<double> out) {
    const std::size_t n = std::min<std::size_t>(out.size(), space.components);
    // Zero is black for gray, RGB and Lab and entry 0 for Indexed, while a tint of 1 is full
    // colourant. If a Lab range leaves out 0, the conversion clips the value, not this function.
    const double fill = std::holds_alternative<TintSpace>(space.kind) ? 1.0 : 0.0;
    std::fill_n(out.begin(), n, fill);
    // CMYK with four zeros would be white, so black ink is set. This also covers ICC spaces that
    // were loaded as four-component device spaces.
    if (std::holds_alternative<DeviceSpace>(space.kind) && space.components == 4 && n == 4)
        out[3] = 1.0;
}

}  // namespace zarn::pdf
