/*
 * Gathers the running header and footer paragraphs of a text document from the master pages in its
 * styles part. The main loop tracks whether it is inside a master page, hands a header or footer
 * found there to read_section, and passes the result to add_section, which drops repeated texts
 * and keeps to the limit. Paragraphs are parsed by the same parser as the body's, with one context
 * for all sections whose note and picture lists are scratch space.
 */
#include "odf/src/odt/page_sections.h"

#include "odf/src/limits.h"
#include "odf/src/odf_common.h"
#include "odf/src/odt/paragraph.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <variant>

namespace zarn::odf {
namespace {

using containers::XmlEvent;
using containers::XmlStartElement;

// The key by which two sections count as the same: text alone, so a difference in style or in the
// split into runs does not matter. The line feed after each paragraph keeps their division in the
// key: one paragraph "ab" gives "ab\n", while "a" and "b" give "a\nb\n".
std::string paragraphs_text(const std::vector<OdtParagraph>& paragraphs) {
    std::string text;
    for (const OdtParagraph& paragraph : paragraphs) {
        for (const OdtRun& run : paragraph.runs)
            text += run.text;
        text += '\n';
    }
    return text;
}

// The paragraphs with text of the header or footer whose start was just
// read, through its end tag, at any depth.
core::Result<std::vector<OdtParagraph>> read_section(containers::XmlReader& reader, OdtParagraphContext& context) {
    std::vector<OdtParagraph> paragraphs;
    // The section's own start tag is the 1. A list and its item raise it to 3, their end tags
    // bring it back to 1, and the section's end tag makes it 0.
    std::uint64_t depth = 1;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event,
                        odf_event_with_context(containers::next_element(reader), "parsing page headers and footers"));
        if (const auto* start = std::get_if<XmlStartElement>(&event.value)) {
            const bool heading = is_element(*start, text_ns, "h");
            if (!heading && !is_element(*start, text_ns, "p")) {
                // Only containers are counted. A paragraph is read through its end tag by
                // parse_odt_paragraph, so counting its start would leave the depth one too high
                // and the walk would run past the section.
                ++depth;
                continue;
            }
            std::optional<std::string> style_name;
            if (const auto name = containers::attr_value(start->attributes, "style-name"))
                style_name = std::string(*name);
            // Running text is never a heading, whatever its element.
            ZARN_TRY_ASSIGN(OdtParagraph paragraph, parse_odt_paragraph(reader, std::move(style_name), 0, context));
            // Stricter than odt_paragraph_kept: a paragraph with only a picture or a comment is
            // dropped here.
            bool has_text = false;
            for (const OdtRun& run : paragraph.runs)
                has_text = has_text || !run.text.empty();
            if (has_text)
                paragraphs.push_back(std::move(paragraph));
        } else if (std::holds_alternative<containers::XmlEndElement>(event.value)) {
            if (--depth == 0)
                return paragraphs;
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            // Input that ends inside the section still gives the paragraphs read so far.
            return paragraphs;
        }
    }
}

// Appends a section's paragraphs unless a master page before gave the same.
// Every text kept in `seen` added a paragraph, so it holds at most
// limits::odt_max_page_section_paragraphs texts.
void add_section(std::vector<OdtParagraph>& kept, std::unordered_set<std::string>& seen,
                 std::vector<OdtParagraph> paragraphs) {
    // Tested before the text is put into the set, so an empty section or one that comes after the
    // limit leaves no key behind.
    if (paragraphs.empty() || kept.size() >= limits::odt_max_page_section_paragraphs)
        return;
    if (!seen.insert(paragraphs_text(paragraphs)).second)
        return;
    for (OdtParagraph& paragraph : paragraphs) {
        // The limit may fall inside a section: with room for two more, a section of three
        // paragraphs keeps its first two.
        if (kept.size() >= limits::odt_max_page_section_paragraphs)
            return;
        kept.push_back(std::move(paragraph));
    }
}

}  // namespace

core::Result<OdtPageSections> parse_odt_page_sections(std::span<const std::uint8_t> styles_xml,
                                                      const OdfStyleMap& styles,
                                                      const std::shared_ptr<core::DiagnosticsSink>& sink) {
    auto created = containers::xml_reader_new(styles_xml);
    if (!created.ok())
        return core::Failure{odf_error_context(containers::container_error_to_error(std::move(created).error()),
                                               "initializing XML parser for page headers and footers")};
    containers::XmlReader reader = std::move(created).value();
    OdtNotes notes;  // notes in running text are not kept
    std::vector<std::string> image_refs;
    OdtParagraphContext context{styles, sink, notes, image_refs};
    OdtPageSections sections;
    // One set for each kind, so a footer with the same text as a header is still kept.
    std::unordered_set<std::string> seen_headers;
    std::unordered_set<std::string> seen_footers;
    bool in_master_page = false;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event,
                        odf_event_with_context(containers::next_element(reader), "parsing page headers and footers"));
        if (std::holds_alternative<containers::XmlEof>(event.value))
            return sections;
        if (const auto* end = std::get_if<containers::XmlEndElement>(&event.value)) {
            if (is_element(*end, style_ns, "master-page"))
                in_master_page = false;
            continue;
        }
        const auto* start = std::get_if<XmlStartElement>(&event.value);
        if (!start)
            continue;
        if (is_element(*start, style_ns, "master-page")) {
            in_master_page = true;
            continue;
        }
        // A header or footer element outside a master page is passed over.
        if (!in_master_page)
            continue;
        const bool header = is_element(*start, style_ns, "header");
        if (header || is_element(*start, style_ns, "footer")) {
            // Reads through the section's end tag, so this loop goes on with whatever follows the
            // section.
            ZARN_TRY_ASSIGN(std::vector<OdtParagraph> paragraphs, read_section(reader, context));
            // Emptied after each section, so that its notes and pictures do not use up the
            // parser's limits for the sections after it.
            notes = OdtNotes{};
            image_refs.clear();
            if (header)
                add_section(sections.header, seen_headers, std::move(paragraphs));
            else
                add_section(sections.footer, seen_footers, std::move(paragraphs));
        } else if (is_element(*start, style_ns, "header-left") || is_element(*start, style_ns, "footer-left") ||
                   is_element(*start, style_ns, "header-first") || is_element(*start, style_ns, "footer-first")) {
            // Skipped as a whole, so that the loop does not look at the elements inside.
            ZARN_TRY(odf_skip_element(reader));
        }
    }
}

}  // namespace zarn::odf
