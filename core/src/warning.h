// Warning: a recoverable fault found in the input. Readers hand one to a
// DiagnosticsSink and carry on with a substitute (skip, truncate, clamp,
// default); the collected records end up in the Document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::core {

// The kinds of warning. The numeric codes are the variant order and are part
// of the interface; 0 to 29 carry no data, WarningsTruncated carries a count
// and Custom a reader's own kind name.
enum class WarningKindCode : std::uint8_t {
    MalformedXref = 0,
    MalformedToken = 1,
    MalformedString = 2,
    GarbageBytes = 3,
    UnknownKeyword = 4,
    UnexpectedToken = 5,
    UnterminatedCollection = 6,
    StreamLengthMismatch = 7,
    StreamExtendsPastEof = 8,
    UnsupportedFilter = 9,
    DecodeError = 10,
    ObjectHeaderMismatch = 11,
    MissingEndObj = 12,
    PageTreeCycle = 13,
    InvalidPageTree = 14,
    FontError = 15,
    FontLoaded = 16,
    FontMetricsDisagreement = 17,
    FallbackFontSubstitution = 18,
    InvalidState = 19,
    InvalidImageMetadata = 20,
    UnsupportedFeature = 21,
    UnsupportedShadingType = 22,
    UnsupportedPatternType = 23,
    MissingGlyph = 24,
    TierSelection = 25,
    ReadingOrder = 26,
    EncryptedDocument = 27,
    ResourceLimit = 28,
    WarningLimitReached = 29,
    WarningsTruncated = 30,
    Custom = 31,
};

inline constexpr std::size_t warning_kind_count = 32;

// A warning kind: the code plus the payload of the two variants that carry
// one. Only the payload that belongs to `code` is meaningful; the other field
// is ignored by equality, names and keys. Kept flat rather than as a variant
// of 32 empty records because every producer names a kind by its code.
struct WarningKind {
    WarningKindCode code = WarningKindCode::Custom;
    std::uint64_t suppressed = 0;  // WarningsTruncated only
    std::string custom_name;       // Custom only

    // The default kind is Custom with an empty name, as `new_warning("", ...)`.
    WarningKind() = default;
    // A unit variant; WarningsTruncated and Custom get a zero count or an empty name.
    WarningKind(WarningKindCode kind_code) : code(kind_code) {}

    static WarningKind warnings_truncated(std::uint64_t suppressed_count);
    static WarningKind custom(std::string name);

    // Same variant with equal data.
    bool operator==(const WarningKind& other) const;
};

// The variant's own name ("MalformedXref", ..., "WarningsTruncated", "Custom").
std::string_view warning_kind_code_name(WarningKindCode code);

// The name a kind is read by: the variant's name, or for Custom the reader's
// own kind name.
std::string_view warning_kind_name(const WarningKind& kind);

// The text form used to drop repeated warnings. Two keys are equal exactly
// when the kinds are equal: a unit variant gives its name, WarningsTruncated
// "WarningsTruncated(n)" and Custom "Custom(name)", so a custom kind named
// like a shared variant never meets that variant's key.
std::string warning_kind_key(const WarningKind& kind);

// The data-less kind (codes 0 to 29) with this name, or nothing. Lets a layer
// with kinds of its own hand them on by name.
std::optional<WarningKindCode> warning_kind_code_from_name(std::string_view name);

enum class WarningLevel : std::uint8_t {
    Info = 0,  // progress notes, shown only by the most verbose printing
    Warning = 1,
};

// Where in the document the fault lies; empty when nothing is known.
struct WarningLocation {
    std::optional<std::uint64_t> page_index;  // page, sheet or slide, from 0
    bool operator==(const WarningLocation&) const = default;
};

// Which glyph a font could not draw. The renderer's font cache attaches it to
// MissingGlyph warnings so the fonts audit can read it back.
struct MissingGlyphDetail {
    std::string font;
    std::uint32_t code_point = 0;
    std::uint32_t glyph_id = 0;
    bool operator==(const MissingGlyphDetail&) const = default;
};

struct Warning {
    std::optional<std::uint64_t> offset;  // byte offset in the input file, when known
    WarningLocation location;
    std::string message;  // lower-case, no full stop
    WarningKind kind;
    WarningLevel level = WarningLevel::Warning;
    std::optional<MissingGlyphDetail> missing_glyph;
    bool operator==(const Warning&) const = default;
};

// A warning of kind Custom named `kind_name`, level warning, with no offset
// and an empty location. Never fails.
Warning new_warning(std::string_view kind_name, std::string_view message);

// The same operation under the name the readers use for their own kinds.
inline Warning new_custom_warning(std::string_view kind_name, std::string_view message) {
    return new_warning(kind_name, message);
}

// The warning with its whole location replaced by `location`.
Warning set_warning_location(Warning warning, WarningLocation location);

}  // namespace zarn::core
