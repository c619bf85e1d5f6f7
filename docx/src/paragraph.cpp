/*
 * Reads w:p elements from a stream of XML events into paragraph records. The paragraph walk keeps
 * its state in one struct, hands start tags to small readers for properties, links and bookmarks,
 * and gives the reader itself to the run parser, which consumes the run through its end tag.
 * Hidden text from styles is settled last, when the runs and the style id are known. Two outer
 * loops find the paragraphs of a whole part or of one element; the first passes a paragraph's
 * error on, the second leaves that paragraph out.
 */
#include "docx/src/paragraph.h"

#include "core/src/format.h"
#include "docx/src/alternate_content.h"
#include "docx/src/attribute_values.h"
#include "docx/src/docx_common.h"
#include "docx/src/limits.h"

#include <variant>

namespace zarn::docx {
namespace {

using containers::attr_value;
using containers::XmlStartElement;

// What has to be remembered between two events of one paragraph; made afresh for each w:p.
struct ParagraphWalk {
    DocxParagraph paragraph;
    // True between the start and end of w:pPr. Runs, links, bookmarks and comment ranges are not
    // looked for while it is set.
    bool in_properties = false;
    // A count rather than a flag, so that the end of an inner w:del does not bring back content
    // that an outer one still covers.
    std::size_t deletion_depth = 0;
    // The target given to each run kept until the w:hyperlink ends; empty outside links and for
    // links that could not be resolved.
    std::optional<std::string> link_target;
    std::size_t runs_left_out = 0;  // past limits::max_paragraph_runs
};

// Twentieths of a point, in points.
std::optional<double> read_twips(const XmlStartElement& element, std::string_view name) {
    // For example "240" gives 12 points. A missing attribute and an unreadable number both give
    // nothing, and the caller cannot tell them apart.
    if (auto value = attr_value(element.attributes, name))
        if (auto twips = docx_read_number(*value))
            return *twips / 20;
    return std::nullopt;
}

// The first attribute present of the two; a present but unreadable one does
// not fall back on the other.
std::optional<double> read_twips_either(const XmlStartElement& element, std::string_view name,
                                        std::string_view fallback) {
    // With left="720" and start="1440" the result is 36 points, from left; start is read only when
    // left is absent.
    return read_twips(element, attr_value(element.attributes, name) ? name : fallback);
}

// Sets a spacing value that was read; a paragraph that gives none keeps its
// spacing record unallocated.
void set_spacing(DocxParagraph& paragraph, std::optional<double> DocxParagraphSpacing::*field,
                 std::optional<double> value) {
    // An absent value changes nothing, so a value set by an earlier element stays.
    if (value)
        paragraph.spacing.edit().*field = value;
}

// Called for WordprocessingML start tags met inside w:pPr, however deep, and matched by name
// alone. That is how w:ilvl and w:numId are reached through their w:numPr parent without a case
// for it. Names not listed are ignored.
void read_property(const XmlStartElement& element, DocxParagraph& paragraph) {
    const std::string_view name = element.name;
    const auto value = attr_value(element.attributes, "val");
    if (name == "pStyle") {
        if (value)
            paragraph.style_id = std::string(*value);
    } else if (name == "jc") {
        if (value)
            paragraph.alignment = std::string(*value);
    } else if (name == "spacing") {
        // The w:spacing of run properties nested in w:pPr shares this name but carries w:val, not
        // before or after, so it sets nothing here.
        set_spacing(paragraph, &DocxParagraphSpacing::before, read_twips(element, "before"));
        set_spacing(paragraph, &DocxParagraphSpacing::after, read_twips(element, "after"));
    } else if (name == "ind") {
        set_spacing(paragraph, &DocxParagraphSpacing::indent_left, read_twips_either(element, "left", "start"));
        set_spacing(paragraph, &DocxParagraphSpacing::indent_right, read_twips_either(element, "right", "end"));
    } else if (name == "ilvl") {
        // w:ilvl and w:numId may come in either order, and each keeps the half the other has set:
        // level 2 followed by id "5" gives {"5", 2}, and so does the reverse.
        if (auto level = value ? docx_read_level(*value) : std::nullopt) {
            // The id must be moved out before the assignment below replaces the record that holds
            // it.
            std::string num_id = paragraph.numbering ? std::move(paragraph.numbering->num_id) : std::string();
            paragraph.numbering = DocxNumberingRef{std::move(num_id), *level};
        }
    } else if (name == "numId") {
        // "0" is the standard's way of switching numbering off.
        if (value && *value == "0")
            paragraph.numbering.reset();
        else if (value) {
            // Read before the record is replaced, for the same reason as the id above; without an
            // earlier w:ilvl the level is 0.
            const std::uint8_t level = paragraph.numbering ? paragraph.numbering->ilvl : 0;
            paragraph.numbering = DocxNumberingRef{std::string(*value), level};
        }
    } else if (name == "outlineLvl") {
        // A value that is missing or not a readable level leaves the outline level as it was.
        if (auto level = value ? docx_read_level(*value) : std::nullopt)
            paragraph.outline_level = *level;
    }
}

// Tries the relationship id first, then the anchor, and warns when neither gives a target. The
// link's runs are read in each case; only their target differs.
void start_hyperlink(const XmlStartElement& element, ParagraphWalk& walk, DocxParseContext& context) {
    // The relationship id goes by the prefix the file writes: WordprocessingML
    // files write it as r:id.
    if (auto id = containers::attr_value_ns(element.attributes, "r", "id"); id && !context.hyperlinks.empty()) {
        // An id that is not in the table does not end the search, as the anchor is still tried.
        // When the id is found, its target is used alone and an anchor on the same element is not
        // added to it.
        if (auto found = context.hyperlinks.find(*id); found != context.hyperlinks.end()) {
            walk.link_target = found->second;
            return;
        }
    }
    if (auto anchor = attr_value(element.attributes, "anchor")) {
        // The "#" marks a place inside the document: the anchor "intro" becomes "#intro".
        std::string target = "#";
        target += *anchor;
        walk.link_target = std::move(target);
        return;
    }
    context.sink.warning(
        docx_warning("DocxUnresolvedHyperlink", "w:hyperlink has neither r:id nor w:anchor, skipping"));
    // Clears a target left by an enclosing link, so that runs of this one do not inherit it.
    walk.link_target.reset();
}

// The list belongs to the caller and may already hold names from earlier paragraphs, so the limit
// counts across them.
void add_bookmark(const XmlStartElement& element, std::vector<std::string>& bookmarks, DocxParseContext& context) {
    if (bookmarks.size() >= limits::max_bookmarks)
        return;
    auto name = attr_value(element.attributes, "name");
    // _GoBack is the editor's own last-edit position, not the author's.
    if (!name || name->empty() || *name == "_GoBack")
        return;
    bookmarks.emplace_back(*name);
    // Tested right after an append, so the warning comes once, at the moment the list fills; later
    // calls return at the top.
    if (bookmarks.size() == limits::max_bookmarks)
        context.sink.warning(
            docx_warning("DocxMaxBookmarks",
                         core::format("bookmark limit ({}) reached, skipping remaining", limits::max_bookmarks)));
}

}  // namespace

// Ids "3", "3", "5", "3" are stored as "3", "5", "3". Ids past the limit are dropped without a
// warning.
void docx_add_comment_id(std::vector<std::string>& ids, std::string_view id) {
    // Only the last id is compared: a range's start and its reference mark
    // usually follow each other, and a search of the whole list would make a
    // paragraph naming thousands of comments quadratic.
    if (ids.size() >= limits::max_comments || (!ids.empty() && ids.back() == id))
        return;
    ids.emplace_back(id);
}

namespace {

// Expects the reader just after the w:r start tag. On success the run's end tag has been consumed,
// whether the run was kept, dropped or skipped, and the caller's depth count relies on that.
core::Result<void> read_run(containers::XmlReader& reader, ParagraphWalk& walk, DocxParseContext& context) {
    // The limit applies to runs kept, and is tested before parsing so that a skipped run costs no
    // record. The count of those left out may thus include runs that would have been dropped as
    // empty.
    if (walk.paragraph.runs.size() >= limits::max_paragraph_runs) {
        ++walk.runs_left_out;
        return docx_skip_element(reader);
    }
    ZARN_TRY_ASSIGN(DocxRun run, parse_docx_run(reader, context));
    // The id moves from the run to the paragraph before the emptiness test below, so a run that
    // held nothing but a comment reference is then dropped while its id survives.
    if (run.extras->comment_ref) {
        docx_add_comment_id(walk.paragraph.comment_ids.edit(), *run.extras->comment_ref);
        run.extras.edit().comment_ref.reset();
    }
    // A run without text is still needed when it carries a note reference or a picture. Other
    // formatting on an empty run does not save it.
    if (run.text.empty() && !run.extras->note_ref && run.extras->images.empty())
        return {};
    // Done after the emptiness test, so a link never keeps an empty run alive.
    if (walk.link_target)
        run.extras.edit().hyperlink = walk.link_target;
    walk.paragraph.runs.push_back(std::move(run));
    return {};
}

}  // namespace

namespace {

// The paragraph as read, once its end (or the input's) is reached: the
// style's hidden text applied, and one warning for the runs past the limit.
DocxParagraph finish_paragraph(ParagraphWalk& walk, DocxParseContext& context);

// Runs that set no w:vanish of their own take it from their character style,
// else from their paragraph's style.
void hide_runs_by_style(DocxParagraph& paragraph, const DocxParseContext& context) {
    // Without styles, hidden stays as the run's own w:vanish left it.
    if (!context.styles || context.styles->empty())
        return;
    // Looked up once, as it is the same for each run of the paragraph.
    const std::optional<bool> paragraph_hidden =
        paragraph.style_id ? docx_style_hidden(*context.styles, *paragraph.style_id) : std::nullopt;
    for (DocxRun& run : paragraph.runs) {
        // A run with an explicit Off stays visible even when its style hides text, which is why
        // Off and Unset are kept apart.
        if (run.vanish != DocxToggle::Unset)
            continue;
        std::optional<bool> hidden = run.style_id ? docx_style_hidden(*context.styles, *run.style_id) : std::nullopt;
        // The character style wins when it says anything: false there beats true in the paragraph
        // style. When both are silent the run is visible.
        run.hidden = hidden.value_or(paragraph_hidden.value_or(false));
    }
}

}  // namespace

namespace {

// Both ways out of the walk go through here, so a paragraph cut short by the end of the input gets
// the same treatment. It moves the paragraph out, and the walk must not be used afterwards.
DocxParagraph finish_paragraph(ParagraphWalk& walk, DocxParseContext& context) {
    hide_runs_by_style(walk.paragraph, context);
    if (walk.runs_left_out > 0)
        context.sink.warning(docx_limit_warning(core::format("run limit ({}) exceeded in paragraph, truncating: {} "
                                                             "more runs left out",
                                                             limits::max_paragraph_runs, walk.runs_left_out)));
    return std::move(walk.paragraph);
}

}  // namespace

core::Result<DocxParagraph> parse_docx_paragraph(containers::XmlReader& reader, DocxParseContext& context,
                                                 std::vector<std::string>& bookmarks) {
    ParagraphWalk walk;
    AlternateContentFilter alternates;
    // Counts open elements, beginning with the w:p whose start tag the caller has read. The end
    // tag met at depth 1 is therefore the paragraph's own.
    std::size_t depth = 1;
    while (true) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event,
                        docx_context_error(containers::next_element(reader), "parsing w:p"));
        if (const auto* start = std::get_if<XmlStartElement>(&event.value)) {
            // Raised before the filter is asked, because a rejected element still sends an end tag
            // that lowers the depth again.
            ++depth;
            // Passing over an element here does not skip its children. They arrive as events of
            // their own, so runs inside a wrapper from another namespace are still found if the
            // filter admits them.
            if (!alternates.admits(*start, depth) || !is_wordml_namespace(start->namespace_uri))
                continue;
            const std::string_view name = start->name;
            const bool in_content = !walk.in_properties && walk.deletion_depth == 0;
            if (name == "pPr") {
                walk.in_properties = true;
            } else if (name == "del") {
                // Tested ahead of the property branch, so a w:del inside w:pPr is counted too; its
                // end tag takes the count back down.
                ++walk.deletion_depth;
            } else if (name == "r" && in_content) {
                ZARN_TRY(read_run(reader, walk, context));
                --depth;  // the run's end tag is consumed
            } else if (name == "hyperlink" && in_content) {
                start_hyperlink(*start, walk, context);
            } else if (name == "bookmarkStart" && !walk.in_properties) {
                // Only properties are ruled out here, not deletions: a bookmark or comment range
                // that starts inside w:del is still recorded.
                add_bookmark(*start, bookmarks, context);
            } else if (name == "commentRangeStart" && !walk.in_properties) {
                if (auto id = attr_value(start->attributes, "id"))
                    docx_add_comment_id(walk.paragraph.comment_ids.edit(), *id);
            } else if (walk.in_properties) {
                read_property(*start, walk.paragraph);
            }
        } else if (const auto* end = std::get_if<containers::XmlEndElement>(&event.value)) {
            // Must run before the depth is lowered, so that the filter gets the same number it was
            // given at the element's start.
            alternates.end(depth);
            if (depth < 2)
                return finish_paragraph(walk, context);
            --depth;
            if (!is_wordml_namespace(end->namespace_uri))
                continue;
            if (end->name == "pPr")
                walk.in_properties = false;
            else if (end->name == "del" && walk.deletion_depth > 0)
                --walk.deletion_depth;
            else if (end->name == "hyperlink")
                walk.link_target.reset();
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            return finish_paragraph(walk, context);
        }
    }
}

// Needs no depth count, since it reads to the end of the part and takes each w:p wherever it
// stands. Paragraphs nested inside a run, as in a text box, are consumed by the run parser and
// become part of that run's text, not entries of their own.
core::Result<std::vector<DocxParagraph>> parse_docx_ancillary_paragraphs(std::span<const std::uint8_t> part,
                                                                         DocxParseContext& context) {
    auto created = containers::xml_reader_new(part);
    if (!created.ok())
        return core::error_add_context(containers::container_error_to_error(std::move(created).error()),
                                       "initializing XML parser");
    containers::XmlReader& reader = created.value();
    std::vector<DocxParagraph> paragraphs;
    std::vector<std::string> bookmarks;  // a part's bookmarks are not kept
    while (true) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event,
                        docx_context_error(containers::next_element(reader), "parsing XML part"));
        if (std::holds_alternative<containers::XmlEof>(event.value))
            return paragraphs;
        const auto* start = std::get_if<XmlStartElement>(&event.value);
        if (!start || !is_wordml_element(*start, "p"))
            continue;
        // Tested when a further paragraph begins, so a part holding exactly the limit is returned
        // without a warning.
        if (paragraphs.size() >= limits::max_ancillary_paragraphs) {
            context.sink.warning(docx_warning("DocxMaxAncillaryParagraphs",
                                              core::format("ancillary part paragraph limit ({}) exceeded, truncating",
                                                           limits::max_ancillary_paragraphs)));
            return paragraphs;
        }
        // An error here fails the whole part, and the paragraphs already read are not returned.
        ZARN_TRY_ASSIGN(DocxParagraph paragraph, parse_docx_paragraph(reader, context, bookmarks));
        paragraphs.push_back(std::move(paragraph));
    }
}

bool parse_docx_element_paragraphs(containers::XmlReader& reader, DocxParseContext& context,
                                   std::vector<std::string>& bookmarks, std::vector<DocxParagraph>& paragraphs) {
    // Starts at 1 for the element the caller has opened. A w:p does not change it, because the
    // paragraph parser consumes the matching end tag; other elements add one and take it off
    // again.
    std::size_t depth = 1;
    while (true) {
        auto event = containers::next_element(reader);
        // Paragraphs appended before the failure stay in the caller's list.
        if (!event.ok())
            return false;
        const auto& value = event.value().value;
        if (std::holds_alternative<containers::XmlEof>(value))
            return true;
        if (std::holds_alternative<containers::XmlEndElement>(value)) {
            if (depth < 2)
                return true;
            --depth;
            continue;
        }
        const auto* start = std::get_if<containers::XmlStartElement>(&value);
        if (!start)
            continue;
        if (!is_wordml_element(*start, "p")) {
            ++depth;
            continue;
        }
        // The paragraph parser consumes the w:p through its end tag.
        auto paragraph = parse_docx_paragraph(reader, context, bookmarks);
        // The error is dropped and the loop goes on from where the reader stands, so the next
        // event decides whether the whole call fails.
        if (paragraph.ok())
            paragraphs.push_back(std::move(paragraph).value());
    }
}

}  // namespace zarn::docx
