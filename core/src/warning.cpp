/*
 * Makes warning kinds and warnings, compares kinds, and turns kinds into names and keys and some
 * names back into codes. One name table in the order of the numeric codes serves both directions:
 * code to name by index, name to code by a linear search. The name functions return views, while
 * the key function returns a string of its own.
 */
#include "core/src/warning.h"

#include "core/src/format.h"

#include <array>
#include <utility>

namespace zarn::core {

namespace {

// Indexed by WarningKindCode.
constexpr std::array<std::string_view, warning_kind_count> kind_names = {
    "MalformedXref",
    "MalformedToken",
    "MalformedString",
    "GarbageBytes",
    "UnknownKeyword",
    "UnexpectedToken",
    "UnterminatedCollection",
    "StreamLengthMismatch",
    "StreamExtendsPastEof",
    "UnsupportedFilter",
    "DecodeError",
    "ObjectHeaderMismatch",
    "MissingEndObj",
    "PageTreeCycle",
    "InvalidPageTree",
    "FontError",
    "FontLoaded",
    "FontMetricsDisagreement",
    "FallbackFontSubstitution",
    "InvalidState",
    "InvalidImageMetadata",
    "UnsupportedFeature",
    "UnsupportedShadingType",
    "UnsupportedPatternType",
    "MissingGlyph",
    "TierSelection",
    "ReadingOrder",
    "EncryptedDocument",
    "ResourceLimit",
    "WarningLimitReached",
    "WarningsTruncated",
    "Custom",
};

// Also the exclusive end of the search by name, which holds only while the variants with a payload
// stay last in the enum.
constexpr std::size_t first_data_kind = static_cast<std::size_t>(WarningKindCode::WarningsTruncated);

}  // namespace

WarningKind WarningKind::warnings_truncated(std::uint64_t suppressed_count) {
    WarningKind kind(WarningKindCode::WarningsTruncated);
    kind.suppressed = suppressed_count;
    return kind;
}

WarningKind WarningKind::custom(std::string name) {
    WarningKind kind(WarningKindCode::Custom);
    kind.custom_name = std::move(name);
    return kind;
}

// Looks at a payload only for the variant that owns it, so two FontError kinds are equal even if
// their suppressed counts differ.
bool WarningKind::operator==(const WarningKind& other) const {
    if (code != other.code)
        return false;
    if (code == WarningKindCode::WarningsTruncated)
        return suppressed == other.suppressed;
    if (code == WarningKindCode::Custom)
        return custom_name == other.custom_name;
    return true;
}

std::string_view warning_kind_code_name(WarningKindCode code) {
    auto index = static_cast<std::size_t>(code);
    // Only a cast can make a code past the table; it must not index out of it.
    if (index >= kind_names.size())
        return "Unknown";
    return kind_names[index];
}

// For Custom the view points into `kind`, so it must not outlive that object or a change of its
// name; for other codes it points at static text.
std::string_view warning_kind_name(const WarningKind& kind) {
    if (kind.code == WarningKindCode::Custom)
        return kind.custom_name;
    return warning_kind_code_name(kind.code);
}

std::string warning_kind_key(const WarningKind& kind) {
    // The parentheses keep the two data variants apart from every unit name,
    // and from each other, whatever the payload holds.
    if (kind.code == WarningKindCode::WarningsTruncated)
        return format("WarningsTruncated({})", kind.suppressed);
    if (kind.code == WarningKindCode::Custom)
        return format("Custom({})", kind.custom_name);
    return std::string(warning_kind_code_name(kind.code));
}

// The match is exact and case-sensitive. "WarningsTruncated" and "Custom" are in the table but
// past the end of the search, so both give nothing.
std::optional<WarningKindCode> warning_kind_code_from_name(std::string_view name) {
    for (std::size_t index = 0; index < first_data_kind; ++index) {
        if (kind_names[index] == name)
            return static_cast<WarningKindCode>(index);
    }
    return std::nullopt;
}

Warning new_warning(std::string_view kind_name, std::string_view message) {
    Warning warning;
    warning.message = std::string(message);
    warning.kind = WarningKind::custom(std::string(kind_name));
    warning.level = WarningLevel::Warning;
    return warning;
}

// Works on its own copy, so an object the caller passes without moving it keeps its old location.
Warning set_warning_location(Warning warning, WarningLocation location) {
    warning.location = std::move(location);
    return warning;
}

}  // namespace zarn::core
