/*
 * Turns XML reader results into core results and reads numeric attributes leniently, so a
 * malformed number never stops a parse while a reader failure does. Parsers pull an event, pass it
 * through odf_event_with_context, then test it with is_element. The functions keep no state of
 * their own; only odf_skip_element advances the caller's reader.
 */
#include "odf/src/odf_common.h"

#include "core/src/decimal.h"

#include <utility>
#include <variant>

namespace zarn::odf {

bool is_element(const containers::XmlStartElement& element, std::string_view ns, std::string_view local_name) {
    return element.name == local_name && element.namespace_uri == ns;
}

bool is_element(const containers::XmlEndElement& element, std::string_view ns, std::string_view local_name) {
    return element.name == local_name && element.namespace_uri == ns;
}

core::Error odf_error_context(core::Error error, std::string context) {
    return std::move(error).with_context(std::move(context));
}

core::Warning odf_warning(std::string_view kind_name, std::string_view message) {
    return core::new_custom_warning(kind_name, message);
}

core::Warning odf_limit_warning(std::string_view message) {
    core::Warning warning = core::new_warning("", message);
    // Replaces the kind left by the empty name above, so the warning carries the shared code and
    // not a custom name.
    warning.kind = core::WarningKind(core::WarningKindCode::ResourceLimit);
    return warning;
}

core::Result<containers::XmlEvent> odf_event_with_context(containers::ContainerResult<containers::XmlEvent> event,
                                                          std::string_view context) {
    if (event.ok())
        return std::move(event).value();
    return core::Failure{
        odf_error_context(containers::container_error_to_error(std::move(event).error()), std::string(context))};
}

core::Result<void> odf_skip_element(containers::XmlReader& reader) {
    // Starts at 1 for the element the caller already opened: in <a><b></b></a> the count goes 1,
    // 2, 1, and the end of a returns.
    std::uint64_t depth = 1;
    for (;;) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event, odf_event_with_context(containers::next_event(reader),
                                                                           "skipping element"));
        if (std::holds_alternative<containers::XmlStartElement>(event.value)) {
            ++depth;
        } else if (std::holds_alternative<containers::XmlEndElement>(event.value)) {
            // The closing tag is consumed here, so callers must not count it in their own depth.
            if (depth == 1)
                return {};
            --depth;
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            return {};
        }
    }
}

std::uint64_t odf_count_attribute(std::span<const containers::XmlAttribute> attributes, std::string_view local_name) {
    const auto value = containers::attr_value(attributes, local_name);
    if (!value)
        return 1;
    // A written "0" comes back as 0, not 1, so callers must handle a zero count.
    return core::parse_unsigned_decimal<std::uint64_t>(*value).value_or(1);
}

std::optional<std::uint8_t> odf_level_attribute(std::span<const containers::XmlAttribute> attributes,
                                                std::string_view local_name) {
    const auto value = containers::attr_value(attributes, local_name);
    if (!value)
        return std::nullopt;
    // "256" gives none here; it is neither clamped to 255 nor replaced by a default.
    return core::parse_unsigned_decimal<std::uint8_t>(*value);
}

}  // namespace zarn::odf
