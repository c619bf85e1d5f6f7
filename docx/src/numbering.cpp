/*
 * Turns the numbering XML into a DocxNumbering and answers list questions from it. The parser
 * walks the events once and hands the reader to a nested reader for a definition; that one reads
 * through its own end tag, so the outer loop resumes on the element after it. Values travel up by
 * return or reference, and a definition enters the map only when it has been read whole. The
 * queries start from an instance id and a level, look up the instance's override and the abstract
 * level side by side, and let the override win field by field. They return plain values and change
 * nothing, so they can be called in any order once parsing is done.
 */
#include "docx/src/numbering.h"

#include "containers/src/error.h"
#include "containers/src/xml/reader.h"
#include "core/src/error.h"
#include "core/src/format.h"
#include "docx/src/decimal.h"
#include "docx/src/docx_common.h"

#include <utility>
#include <variant>

namespace zarn::docx {
namespace {

using containers::XmlEndElement;
using containers::XmlEof;
using containers::XmlEvent;
using containers::XmlReader;
using containers::XmlStartElement;

// What a handler did with a start element: left it open, so its contents are
// read on at the next depth, or read it through its end tag itself.
enum class Child : std::uint8_t { Open, Consumed };

// Reads the contents of the element whose start tag was just read, through
// its end tag or the end of the input, handing every start element inside,
// at any depth, to `on_start`.
template <class OnStart>
core::Result<void> read_contents(XmlReader& reader, std::string_view context, OnStart on_start) {
    // Counts the open elements, the one being read included. For w:abstractNum it is 1; an unknown
    // child raises it to 2 and its end tag brings it back to 1, so the next end tag is the one of
    // w:abstractNum.
    std::size_t depth = 1;
    while (true) {
        ZARN_TRY_ASSIGN(XmlEvent event, docx_context_error(containers::next_element(reader), context));
        if (const auto* start = std::get_if<XmlStartElement>(&event.value)) {
            ZARN_TRY_ASSIGN(Child child, on_start(*start));
            // A consumed child leaves the depth alone, since its end tag has already been read;
            // counting it would make the loop run on past the end of this element.
            if (child == Child::Open)
                ++depth;
        } else if (std::holds_alternative<XmlEndElement>(event.value)) {
            // At depth 1 the end tag belongs to the element itself, so the read stops there and
            // leaves its siblings to the caller.
            if (depth < 2)
                return {};
            --depth;
        } else if (std::holds_alternative<XmlEof>(event.value)) {
            return {};
        }
    }
}

// Gives a view of the attribute, not a copy, so handlers that keep the text build a std::string
// from it.
std::optional<std::string_view> val(const XmlStartElement& element) {
    return containers::attr_value(element.attributes, "val");
}

// Leaves `field` untouched when the attribute is absent or does not parse, so a default set
// beforehand survives: a w:start without a usable value keeps DocxLevel's start of 1.
void set_number(std::uint64_t& field, const XmlStartElement& element) {
    if (auto value = val(element))
        if (auto number = parse_docx_u64(*value))
            field = *number;
}

// Expects the w:lvl start tag to be read already, and leaves the reader behind its end tag. A
// repeated child overwrites the earlier one, so the last readable value counts.
core::Result<DocxLevel> read_level(XmlReader& reader, std::uint8_t ilvl) {
    DocxLevel level;
    level.ilvl = ilvl;
    ZARN_TRY(read_contents(reader, "parsing w:lvl", [&](const XmlStartElement& element) -> core::Result<Child> {
        if (is_wordml_element(element, "start")) {
            set_number(level.start, element);
        } else if (is_wordml_element(element, "numFmt")) {
            if (auto value = val(element))
                level.num_fmt = std::string(*value);
        } else if (is_wordml_element(element, "lvlText")) {
            if (auto value = val(element))
                level.lvl_text = std::string(*value);
        }
        // Recognized elements stay open as well: only their attributes matter here, and
        // read_contents then passes over their end tags by depth.
        return Child::Open;
    }));
    return level;
}

// Fills a definition whose id the caller has already set; levels are appended in document order,
// which find_level relies on to take the first match.
core::Result<void> read_abstract_num(XmlReader& reader, DocxAbstractNum& abstract_num) {
    return read_contents(reader, "parsing w:abstractNum", [&](const XmlStartElement& element) -> core::Result<Child> {
        if (is_wordml_element(element, "numStyleLink")) {
            if (auto value = val(element))
                abstract_num.num_style_link = std::string(*value);
            return Child::Open;
        }
        // The cap counts stored levels, not ilvl values, so two levels with the same ilvl take two
        // of the nine places. A level over the cap is opened like an unknown element and its
        // format and start are ignored.
        if (!is_wordml_element(element, "lvl") || abstract_num.levels.size() >= max_numbering_levels)
            return Child::Open;
        auto ilvl = containers::attr_value(element.attributes, "ilvl");
        auto number = ilvl ? parse_docx_u8(*ilvl) : std::nullopt;
        // A level without a usable number could not be looked up, so it is passed over before
        // read_level is called and takes no place under the cap.
        if (!number)
            return Child::Open;
        ZARN_TRY_ASSIGN(DocxLevel level, read_level(reader, *number));
        abstract_num.levels.push_back(std::move(level));
        // read_level has read through the end tag of w:lvl, which is what Consumed promises to
        // read_contents.
        return Child::Consumed;
    });
}

// Both fields stay absent unless the XML sets them, which lets the lookups fall back for one and
// not the other. Since elements are seen at any depth, the w:numFmt of a w:lvl nested in the
// override is found too.
core::Result<DocxLevelOverride> read_level_override(XmlReader& reader) {
    DocxLevelOverride level_override;
    ZARN_TRY(read_contents(reader, "parsing w:lvlOverride", [&](const XmlStartElement& element) -> core::Result<Child> {
        if (is_wordml_element(element, "startOverride")) {
            if (auto value = val(element))
                if (auto number = parse_docx_u64(*value))
                    level_override.start_override = *number;
        } else if (is_wordml_element(element, "numFmt")) {
            if (auto value = val(element))
                level_override.num_fmt = std::string(*value);
        }
        return Child::Open;
    }));
    return level_override;
}

// Reads the reference to the abstract definition as text only; it is resolved at lookup, so the
// instance may come before or after the definition it names.
core::Result<void> read_num(XmlReader& reader, DocxNum& num) {
    return read_contents(reader, "parsing w:num", [&](const XmlStartElement& element) -> core::Result<Child> {
        if (is_wordml_element(element, "abstractNumId")) {
            if (auto value = val(element))
                num.abstract_num_id = std::string(*value);
            return Child::Open;
        }
        if (!is_wordml_element(element, "lvlOverride"))
            return Child::Open;
        auto ilvl = containers::attr_value(element.attributes, "ilvl");
        auto number = ilvl ? parse_docx_u8(*ilvl) : std::nullopt;
        if (!number)
            return Child::Open;
        ZARN_TRY_ASSIGN(DocxLevelOverride level_override, read_level_override(reader));
        // A later override for the same level replaces the earlier one whole, without merging: one
        // with a start of 5 followed by one with only a format leaves no start override. This
        // differs from abstract levels, where the first wins.
        num.level_overrides.insert_or_assign(*number, std::move(level_override));
        return Child::Consumed;
    });
}

// The level that instance `num_id` defines for `level`: its override, its
// abstract definition's first level with that ilvl, or either or both absent.
struct LevelLookup {
    // Both pointers refer into the DocxNumbering that was searched, so they hold only while it
    // lives and its maps and levels are unchanged.
    const DocxLevelOverride* level_override = nullptr;
    const DocxLevel* level = nullptr;
};

// The two halves are found independently: an override is returned even when the abstract
// definition is unknown or lacks the level, and a level even without an override.
LevelLookup find_level(const DocxNumbering& numbering, std::string_view num_id, std::uint8_t ilvl) {
    LevelLookup lookup;
    auto num = numbering.nums.find(num_id);
    if (num == numbering.nums.end())
        return lookup;
    if (auto found = num->second.level_overrides.find(ilvl); found != num->second.level_overrides.end())
        lookup.level_override = &found->second;
    auto abstract_num = numbering.abstract_nums.find(num->second.abstract_num_id);
    if (abstract_num == numbering.abstract_nums.end())
        return lookup;
    for (const DocxLevel& level : abstract_num->second.levels) {
        if (level.ilvl == ilvl) {
            lookup.level = &level;
            break;
        }
    }
    return lookup;
}

// The comparison is exact, and a level that gave no format carries "decimal", so it counts as
// ordered.
DocxListKind list_kind_of_format(std::string_view num_fmt) {
    return num_fmt == "bullet" || num_fmt == "none" ? DocxListKind::Unordered : DocxListKind::Ordered;
}

// Meaningful only for ordered formats: "bullet" would come out as Decimal too, so the caller
// checks list_kind_of_format first.
core::ListNumbering list_numbering_of_format(std::string_view num_fmt) {
    if (num_fmt == "lowerLetter")
        return core::ListNumbering::LowerLetter;
    if (num_fmt == "upperLetter")
        return core::ListNumbering::UpperLetter;
    if (num_fmt == "lowerRoman")
        return core::ListNumbering::LowerRoman;
    if (num_fmt == "upperRoman")
        return core::ListNumbering::UpperRoman;
    return core::ListNumbering::Decimal;
}

// find_level, and where the instance's definition lacks the level but links
// to a numbering style, the level of the instance that style names.
LevelLookup find_linked_level(const DocxNumbering& numbering, const DocxStyleMap& styles, std::string_view num_id,
                              std::uint8_t ilvl) {
    LevelLookup lookup = find_level(numbering, num_id, ilvl);
    // The instance's own level settles the matter; the style link is tried only when it is absent.
    if (lookup.level)
        return lookup;
    auto num = numbering.nums.find(num_id);
    if (num == numbering.nums.end())
        return lookup;
    auto abstract_num = numbering.abstract_nums.find(num->second.abstract_num_id);
    if (abstract_num == numbering.abstract_nums.end() || abstract_num->second.num_style_link.empty())
        return lookup;
    std::optional<DocxStyleNumbering> linked = docx_style_numbering(styles, abstract_num->second.num_style_link);
    // A style that names this same instance would only repeat the lookup that has just found no
    // level.
    if (!linked || linked->num_id == num_id)
        return lookup;
    // Calls find_level and not this function again, so links that point at each other cannot loop.
    LevelLookup target = find_level(numbering, linked->num_id, ilvl);
    lookup.level = target.level;
    // The choice is between whole overrides: if the instance overrides just the start, the
    // target's override is ignored, its format included, and the format comes from the target's
    // level.
    if (!lookup.level_override)
        lookup.level_override = target.level_override;
    return lookup;
}

}  // namespace

core::Result<DocxNumbering> parse_docx_numbering(std::span<const std::uint8_t> bytes, core::DiagnosticsSink& sink) {
    auto created = containers::xml_reader_new(bytes);
    if (!created.ok())
        return core::Failure{core::error_add_context(containers::container_error_to_error(std::move(created).error()),
                                                     "initializing XML parser for numbering.xml")};
    XmlReader reader = std::move(created).value();
    DocxNumbering numbering;
    while (true) {
        ZARN_TRY_ASSIGN(XmlEvent event, docx_context_error(containers::next_element(reader), "parsing numbering.xml"));
        // The end of the input is the one successful way out; an error on the way returns early
        // and drops what was gathered.
        if (std::holds_alternative<XmlEof>(event.value))
            return numbering;
        const auto* start = std::get_if<XmlStartElement>(&event.value);
        if (!start)
            continue;
        if (is_wordml_element(*start, "abstractNum")) {
            // The size counts distinct ids, since a redefinition replaces its entry. Once the map
            // is full even a known id is skipped, so its earlier definition stays.
            if (numbering.abstract_nums.size() >= max_abstract_nums) {
                sink.warning(docx_warning("DocxMaxAbstractNums",
                                          core::format("abstract numbering limit ({}) exceeded", max_abstract_nums)));
                // Skipping the whole subtree keeps this loop from meeting the elements inside the
                // dropped definition.
                ZARN_TRY(docx_skip_element(reader));
                continue;
            }
            // Without an id nothing can point to the definition; its
            // contents are read on as unknown elements.
            auto id = containers::attr_value(start->attributes, "abstractNumId");
            if (!id)
                continue;
            DocxAbstractNum abstract_num;
            abstract_num.abstract_num_id = std::string(*id);
            ZARN_TRY(read_abstract_num(reader, abstract_num));
            // The key is copied out first because the same call moves the definition that holds
            // it.
            std::string key = abstract_num.abstract_num_id;
            numbering.abstract_nums.insert_or_assign(std::move(key), std::move(abstract_num));
        } else if (is_wordml_element(*start, "num")) {
            if (numbering.nums.size() >= max_nums) {
                sink.warning(
                    docx_warning("DocxMaxNums", core::format("numbering definition limit ({}) exceeded", max_nums)));
                ZARN_TRY(docx_skip_element(reader));
                continue;
            }
            auto id = containers::attr_value(start->attributes, "numId");
            // Paragraphs refer to an instance by this id, so one without it is not stored and its
            // contents pass through this loop.
            if (!id)
                continue;
            DocxNum num;
            num.num_id = std::string(*id);
            ZARN_TRY(read_num(reader, num));
            std::string key = num.num_id;
            numbering.nums.insert_or_assign(std::move(key), std::move(num));
        }
    }
}

// Looks only at the instance's own definition and does not follow a style link, so it can be
// absent where docx_list_level_format finds a format. An override that sets only the start does
// not decide the kind.
std::optional<DocxListKind> docx_list_kind(const DocxNumbering& numbering, std::string_view num_id,
                                           std::uint8_t level) {
    LevelLookup lookup = find_level(numbering, num_id, level);
    if (lookup.level_override && lookup.level_override->num_fmt)
        return list_kind_of_format(*lookup.level_override->num_fmt);
    if (lookup.level)
        return list_kind_of_format(lookup.level->num_fmt);
    return std::nullopt;
}

std::uint64_t docx_list_start(const DocxNumbering& numbering, std::string_view num_id, std::uint8_t level) {
    LevelLookup lookup = find_level(numbering, num_id, level);
    // Tests for presence, not for a nonzero value, so an override of 0 gives a list that starts at
    // 0.
    if (lookup.level_override && lookup.level_override->start_override)
        return *lookup.level_override->start_override;
    if (lookup.level)
        return lookup.level->start;
    return 1;
}

// With a level of "upperRoman" starting at 1 and an override that sets only the start to 5, the
// result is ordered, UpperRoman, starting at 5.
core::ListLevelFormat docx_list_level_format(const DocxNumbering& numbering, const DocxStyleMap& styles,
                                             std::string_view num_id, std::uint8_t level) {
    LevelLookup lookup = find_linked_level(numbering, styles, num_id, level);
    core::ListLevelFormat format;
    // A view into `numbering`, used only within this call, so the format text need not be copied.
    std::optional<std::string_view> num_fmt;
    if (lookup.level_override && lookup.level_override->num_fmt)
        num_fmt = *lookup.level_override->num_fmt;
    else if (lookup.level)
        num_fmt = lookup.level->num_fmt;
    // Without a format, or with an unordered one, the kind and numbering keep the defaults of
    // ListLevelFormat.
    if (num_fmt && list_kind_of_format(*num_fmt) == DocxListKind::Ordered) {
        format.kind = core::ListKind::Ordered;
        format.numbering = list_numbering_of_format(*num_fmt);
    }
    if (lookup.level_override && lookup.level_override->start_override)
        format.start = *lookup.level_override->start_override;
    else if (lookup.level)
        format.start = lookup.level->start;
    return format;
}

}  // namespace zarn::docx
