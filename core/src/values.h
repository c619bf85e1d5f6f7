// Small value records shared by the document model and the writers: boxes,
// colours, alignment, image formats and how a requested font was matched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace zarn::core {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// An axis-aligned box in page coordinates.
struct BoundingBox {
    double x_min = 0;
    double y_min = 0;
    double x_max = 0;
    double y_max = 0;
    bool operator==(const BoundingBox&) const = default;
};

// An opaque RGB colour; records that need transparency carry their own alpha.
struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Color&) const = default;
};

enum class Alignment : std::uint8_t { Left, Center, Right, Justify };

// The encoding of image bytes. The numeric codes are part of the interface.
enum class ImageFormat : std::uint8_t {
    Jpeg = 0,
    Jpeg2000 = 1,
    Png = 2,
    Tiff = 3,
    Jbig2 = 4,
    Ccitt = 5,
    Gif = 6,
    Bmp = 7,
    Emf = 8,
    Wmf = 9,
    Raw = 10,
};

// How much of each image a conversion decodes and keeps. Plain text and
// Markdown write only where an image is placed, never its samples, so
// decoding them would be paid for nothing; rendering, extraction, hooks and
// the JSON byte counts read the samples.
enum class ImageSamples : std::uint8_t {
    Kept,        // every image decoded and its samples kept
    FormatOnly,  // no samples kept; a bi-level image is still decoded, since
                 // whether it decodes decides the format it is reported in
    Skipped,     // nothing decoded: placement, size and dictionary facts only
};

// Why a requested font was replaced.
struct NotEmbedded {
    bool operator==(const NotEmbedded&) const = default;
};
struct EmbeddedCorrupt {
    std::string detail;
    bool operator==(const EmbeddedCorrupt&) const = default;
};
struct CidNoToUnicode {
    bool operator==(const CidNoToUnicode&) const = default;
};
struct NameRouted {
    bool operator==(const NameRouted&) const = default;
};
struct UnicodeRangeRouted {
    bool operator==(const UnicodeRangeRouted&) const = default;
};
struct UnknownReason {
    bool operator==(const UnknownReason&) const = default;
};

struct FallbackReason {
    std::variant<NotEmbedded, EmbeddedCorrupt, CidNoToUnicode, NameRouted, UnicodeRangeRouted, UnknownReason>
        value;
    bool operator==(const FallbackReason&) const = default;
};

// The variant's name ("NotEmbedded", "EmbeddedCorrupt", ... "Unknown"); the
// detail of EmbeddedCorrupt is not part of it.
std::string_view fallback_reason_name(const FallbackReason& reason);

// How a requested font was matched.
struct ExactFont {
    bool operator==(const ExactFont&) const = default;
};
struct SubstitutedFont {
    std::string requested;
    std::string resolved;
    FallbackReason reason;
    bool operator==(const SubstitutedFont&) const = default;
};
struct SyntheticFallbackFont {
    std::string requested;
    std::string generic_family;
    FallbackReason reason;
    bool operator==(const SyntheticFallbackFont&) const = default;
};

struct FontResolution {
    std::variant<ExactFont, SubstitutedFont, SyntheticFallbackFont> value;
    bool operator==(const FontResolution&) const = default;
};

}  // namespace zarn::core
