/*
 * Turns the workbook XML into a list of sheets and a date flag, and indexes a sheet's hyperlink
 * relationships by Id. The workbook is read in one forward pass over XML events, matching start
 * elements by name alone, whatever element encloses them. Nameless or surplus sheets become
 * warnings and still leave a result, while a failure of the XML reader ends the call with an
 * error. The index is separate from that pass and owns neither Ids nor relationships.
 */
#include "xlsx/src/workbook.h"

#include "containers/src/opc/rel_type.h"
#include "containers/src/xml/reader.h"
#include "core/src/format.h"
#include "xlsx/src/limits.h"
#include "xlsx/src/relationship_types.h"
#include "xlsx/src/xlsx_common.h"

#include <utility>
#include <variant>

namespace zarn::xlsx {

namespace {

// `lower` must already be in lower case, since only `text` is folded: "Hidden" matches "hidden",
// but an upper-case letter in `lower` could never match. Bytes outside A to Z are compared as they
// are.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

SheetVisibility parse_visibility(std::optional<std::string_view> state) {
    if (!state)
        return SheetVisibility::Visible;
    if (equals_ignoring_case(*state, "hidden"))
        return SheetVisibility::Hidden;
    if (equals_ignoring_case(*state, "veryhidden"))
        return SheetVisibility::VeryHidden;
    // An unknown state counts as visible, just like a missing one.
    return SheetVisibility::Visible;
}

}  // namespace

std::string_view sheet_visibility_name(SheetVisibility visibility) {
    switch (visibility) {
    case SheetVisibility::Hidden:
        return "Hidden";
    case SheetVisibility::VeryHidden:
        return "VeryHidden";
    // Leaves the switch for the final return, which also serves a value outside the enumerators.
    case SheetVisibility::Visible:
        break;
    }
    return "Visible";
}

core::Result<XlsxWorkbook> xlsx_read_workbook(std::span<const std::uint8_t> bytes, core::DiagnosticsSink& sink) {
    auto created = containers::xml_reader_new(bytes);
    if (!created.ok())
        return core::error_add_context(containers::container_error_to_error(std::move(created).error()),
                                       "creating XML reader for workbook");
    containers::XmlReader& reader = created.value();
    XlsxWorkbook workbook;
    for (;;) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event,
                        xlsx_context_error(containers::next_event(reader), "reading workbook XML"));
        if (std::holds_alternative<containers::XmlEof>(event.value))
            break;
        const auto* start = std::get_if<containers::XmlStartElement>(&event.value);
        if (!start)
            continue;
        if (start->name == "workbookPr") {
            // Without the attribute the flag keeps its value: false, unless an earlier workbookPr
            // set it.
            if (auto date1904 = containers::attr_value(start->attributes, "date1904"))
                workbook.date1904 = xlsx_bool_text(*date1904);
            continue;
        }
        if (start->name != "sheet")
            continue;
        auto name = containers::attr_value(start->attributes, "name");
        if (!name) {
            sink.warning(xlsx_warning("XlsxMalformedWorkbook", "sheet element missing name attribute, skipping"));
            continue;
        }
        // Tested after the name, so skipped sheets do not use up the limit. Exactly max_sheets
        // named sheets pass without a warning; the next named one ends the loop.
        if (workbook.sheets.size() >= limits::max_sheets) {
            // Stop at once: nothing after the excess sheet is read, not even
            // a later workbookPr.
            sink.warning(xlsx_limit_warning(
                core::format("workbook has more than {} sheets, truncating", limits::max_sheets)));
            break;
        }
        SheetEntry entry;
        entry.name = std::string(*name);
        entry.rel_id = std::string(containers::attr_value(start->attributes, "id").value_or(""));
        entry.sheet_id = parse_xlsx_u32(containers::attr_value(start->attributes, "sheetId").value_or(""))
                             .value_or(0);
        entry.visibility = parse_visibility(containers::attr_value(start->attributes, "state"));
        workbook.sheets.push_back(std::move(entry));
    }
    return workbook;
}

std::unordered_map<std::string_view, const containers::Relationship*> xlsx_hyperlink_rels(
    std::span<const containers::Relationship> rels) {
    std::unordered_map<std::string_view, const containers::Relationship*> links;
    for (const containers::Relationship& relationship : rels) {
        // Keys view the Ids and values point at elements of `rels`, so that array must outlive the
        // map and stay unchanged. For a repeated Id the pointer moves to the later element, while
        // the key still views the equal Id of the first.
        if (containers::rel_type_matches(relationship.rel_type, hyperlink_relationship_type))
            links.insert_or_assign(std::string_view(relationship.id), &relationship);
    }
    return links;
}

}  // namespace zarn::xlsx
