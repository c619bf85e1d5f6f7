/*
 * Reads one w:r into a run record: its text, its formatting, and the pictures, note and comment it
 * refers to. Each start tag is sent on by namespace and by whether w:rPr is open, to the drawing,
 * property or content reader, all of which write into one shared walk state. Text arrives in later
 * events and is taken only while a w:t is open. The caller then moves the comment id to the
 * paragraph, adds the link target and settles hiding by style.
 */
#include "docx/src/run.h"

#include "core/src/document/keywords.h"
#include "core/src/format.h"
#include "core/src/unicode.h"
#include "docx/src/alternate_content.h"
#include "docx/src/attribute_values.h"
#include "docx/src/docx_common.h"
#include "docx/src/limits.h"

#include <variant>

namespace zarn::docx {
namespace {

using containers::attr_value;
using containers::XmlStartElement;

// Called only for an element that is present, so it never gives Unset. Unset is left for runs that
// do not name the property at all.
DocxToggle toggle(const XmlStartElement& element) {
    return docx_toggle_on(attr_value(element.attributes, "val")) ? DocxToggle::On : DocxToggle::Off;
}

struct RunWalk {
    DocxRun run;
    bool in_properties = false;
    // Character data outside w:t is ignored, which keeps field instructions (w:instrText) and
    // deleted text (w:delText) out of the run.
    bool in_text = false;
    bool preserve = false;
    // The description of the drawing being read, for the picture inside it.
    std::optional<std::string> drawing_description;
    // Holds the warning to one per run, however many pictures follow.
    bool image_limit_warned = false;
};

// Elements are told apart by namespace URI, not prefix, as a file may bind any prefix. DrawingML
// and the relationships namespace each have a transitional and a strict URI, and both are
// accepted.
constexpr std::string_view drawingml_uri = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::string_view drawingml_strict_uri = "http://purl.oclc.org/ooxml/drawingml/main";
constexpr std::string_view word_drawing_uri = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr std::string_view word_drawing_strict_uri = "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing";
constexpr std::string_view vml_uri = "urn:schemas-microsoft-com:vml";
constexpr std::string_view relationships_uri = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view relationships_strict_uri = "http://purl.oclc.org/ooxml/officeDocument/relationships";

// The value of the relationship attribute r:`name`, whatever prefix binds
// the relationships namespace; empty when there is none.
std::string_view relationship_attribute(const XmlStartElement& element, std::string_view name) {
    // The namespace is compared as well as the name, so a plain id attribute is not taken for
    // r:id. The returned view points into the element's attributes and must be copied before the
    // event goes away.
    for (const containers::XmlAttribute& attribute : element.attributes)
        if (attribute.name == name &&
            (attribute.namespace_uri == relationships_uri || attribute.namespace_uri == relationships_strict_uri))
            return attribute.value;
    return {};
}

void add_image(RunWalk& walk, std::string_view relationship_id, DocxParseContext& context) {
    // A blip with no r:embed, such as one that only links to its picture, adds nothing.
    if (relationship_id.empty())
        return;
    if (walk.run.extras->images.size() >= limits::max_run_images) {
        if (!walk.image_limit_warned)
            context.sink.warning(docx_warning(
                "DocxMaxRunImages", core::format("picture limit ({}) reached in run", limits::max_run_images)));
        walk.image_limit_warned = true;
        return;
    }
    // The last field records where the picture stands, as a byte offset into the UTF-8 text read
    // so far: after "ab" it is 2, and after a single "é" it is also 2.
    walk.run.extras.edit().images.push_back(
        DocxRunImage{std::string(relationship_id), walk.drawing_description, walk.run.text.size()});
}

// The drawing elements that carry a picture: wp:docPr gives the description
// of the drawing it opens, a:blip (DrawingML) and v:imagedata (VML) the
// relationship of the picture.
void read_drawing_element(const XmlStartElement& element, RunWalk& walk, DocxParseContext& context) {
    const std::string_view uri = element.namespace_uri;
    if ((uri == word_drawing_uri || uri == word_drawing_strict_uri) && element.name == "docPr") {
        auto description = attr_value(element.attributes, "descr");
        // A docPr without a description clears the stored one, so a picture does not take the text
        // of the drawing before it.
        walk.drawing_description =
            description && !description->empty() ? std::optional<std::string>(*description) : std::nullopt;
    } else if ((uri == drawingml_uri || uri == drawingml_strict_uri) && element.name == "blip") {
        add_image(walk, relationship_attribute(element, "embed"), context);
    } else if (uri == vml_uri && element.name == "imagedata") {
        add_image(walk, relationship_attribute(element, "id"), context);
    }
}

// The first of the four font attributes present; an empty one counts.
std::optional<std::string_view> font_attribute(const XmlStartElement& element) {
    // Theme attributes such as asciiTheme are not among these, so a w:rFonts with nothing else
    // leaves the font name unset.
    for (std::string_view name : {"ascii", "hAnsi", "cs", "eastAsia"}) {
        if (auto value = attr_value(element.attributes, name))
            return value;
    }
    return std::nullopt;
}

void read_property(const XmlStartElement& element, DocxRun& run, DocxParseContext& context) {
    const std::string_view name = element.name;
    if (name == "b") {
        run.bold = toggle(element);
    } else if (name == "i") {
        run.italic = toggle(element);
    } else if (name == "u") {
        // A w:u without a value counts as underlined, since an absent attribute differs from
        // "none".
        run.underline = attr_value(element.attributes, "val") != std::optional<std::string_view>("none");
    } else if (name == "strike") {
        run.strike = toggle(element) == DocxToggle::On;
    } else if (name == "dstrike") {
        // Both kinds of strike share one flag, so an Off here must not undo a w:strike read before
        // it.
        if (toggle(element) == DocxToggle::On)
            run.strike = true;
    } else if (name == "vanish") {
        run.vanish = toggle(element);
        // Hidden is set at once for a run that decides for itself; the toggle is kept beside it so
        // that the style pass knows to leave such a run alone.
        run.hidden = run.vanish == DocxToggle::On;
    } else if (name == "rStyle") {
        if (auto value = attr_value(element.attributes, "val"))
            run.style_id = std::string(*value);
    } else if (name == "sz") {
        // Sizes are written in half points: "24" gives 12, "21" gives 10.5. An unreadable value
        // leaves the size unset.
        if (auto value = attr_value(element.attributes, "val"))
            if (auto half_points = docx_read_number(*value))
                run.font_size = *half_points * 0.5;
    } else if (name == "rFonts") {
        if (auto font = font_attribute(element))
            run.font_name = std::string(*font);
    } else if (name == "color") {
        if (auto value = attr_value(element.attributes, "val"))
            if (auto color = core::parse_hex_color(*value))
                run.color = *color;
        if (attr_value(element.attributes, "themeColor") && !context.theme_color_warned) {
            // The flag lives in the shared context, so it silences later runs of the same part as
            // well. The direct colour above has already been taken by then.
            context.theme_color_warned = true;
            context.sink.warning(docx_warning("DocxThemeColor",
                                              "w:themeColor attributes present but theme color resolution is not "
                                              "yet supported; direct w:val colors are used when available"));
        }
    } else if (name == "highlight") {
        auto value = attr_value(element.attributes, "val");
        // Leaving "none" out also avoids creating the extras record for a run that needs nothing
        // else in it.
        if (value && *value != "none")
            run.extras.edit().highlight = std::string(*value);
    }
}

void read_content(const XmlStartElement& element, RunWalk& walk) {
    const std::string_view name = element.name;
    std::string& text = walk.run.text;
    if (name == "t") {
        walk.in_text = true;
        // Set again for each w:t, so one element's preserve does not carry over to the next.
        walk.preserve = attr_value(element.attributes, "space") == std::optional<std::string_view>("preserve");
    } else if (name == "tab") {
        text += '\t';
    } else if (name == "br" || name == "cr") {
        // The break's type is not read, so page and column breaks become a newline too.
        text += '\n';
    } else if (name == "sym") {
        // Symbol-font codes such as F0B7 stay private-use characters: the
        // font is not read, so there is nothing to map them by.
        if (auto value = attr_value(element.attributes, "char"))
            if (auto code = docx_read_hex32(*value); code && core::is_scalar_value(*code))
                core::append_utf8(text, static_cast<char32_t>(*code));
    } else if (name == "softHyphen") {
        core::append_utf8(text, U'\u00AD');
    } else if (name == "noBreakHyphen") {
        core::append_utf8(text, U'\u2011');
    } else if (name == "footnoteReference" || name == "endnoteReference") {
        // The prefix keeps the two kinds apart, as a footnote and an endnote may share an id: "2"
        // becomes "fn:2" or "en:2". A second reference in the same run replaces the first.
        if (auto id = attr_value(element.attributes, "id"))
            walk.run.extras.edit().note_ref = std::string(name == "footnoteReference" ? "fn:" : "en:") + std::string(*id);
    } else if (name == "commentReference") {
        // Held here only until the paragraph walk moves it to its own list.
        if (auto id = attr_value(element.attributes, "id"))
            walk.run.extras.edit().comment_ref = std::string(*id);
    }
}

}  // namespace

core::Result<DocxRun> parse_docx_run(containers::XmlReader& reader, DocxParseContext& context) {
    RunWalk walk;
    AlternateContentFilter alternates;
    // Starts at 1 for the w:r already open, so the end tag met at that depth closes the run.
    std::size_t depth = 1;
    while (true) {
        // Blank text matters inside w:t with xml:space="preserve".
        ZARN_TRY_ASSIGN(containers::XmlEvent event, docx_context_error(containers::next_event(reader), "parsing w:r"));
        if (const auto* start = std::get_if<XmlStartElement>(&event.value)) {
            ++depth;
            // The depth has been raised already, which keeps the count balanced for elements the
            // filter turns away.
            if (!alternates.admits(*start, depth))
                continue;
            if (!is_wordml_namespace(start->namespace_uri)) {
                // Other namespaces matter only for pictures. Their children still come through the
                // loop, which is how a blip deep inside a drawing is reached.
                if (!walk.in_properties)
                    read_drawing_element(*start, walk, context);
                continue;
            }
            if (start->name == "rPr")
                walk.in_properties = true;
            else if (walk.in_properties)
                read_property(*start, walk.run, context);
            else
                read_content(*start, walk);
        } else if (const auto* end = std::get_if<containers::XmlEndElement>(&event.value)) {
            alternates.end(depth);
            if (depth < 2)
                return std::move(walk.run);
            --depth;
            if (is_wordml_namespace(end->namespace_uri)) {
                // A text box puts whole paragraphs inside this run, and their text is joined into
                // it: "One" and "Two" give "One\nTwo\n". Empty paragraphs add no blank lines,
                // because a newline is added only after text that does not already end in one.
                if (end->name == "t")
                    walk.in_text = false;
                else if (end->name == "rPr")
                    walk.in_properties = false;
                else if (end->name == "p" && !walk.run.text.empty() && walk.run.text.back() != '\n')
                    walk.run.text += '\n';  // a text box's paragraph ends its line
            }
        } else if (const auto* text = std::get_if<containers::XmlText>(&event.value)) {
            // Without preserve, white space at both ends is removed, so " a " adds "a".
            if (walk.in_text)
                walk.run.text += walk.preserve ? text->text : core::trim_white_space(text->text);
        } else if (const auto* cdata = std::get_if<containers::XmlCData>(&event.value)) {
            // CDATA is added as it stands, whatever the preserve flag says.
            if (walk.in_text)
                walk.run.text += cdata->text;
        } else {
            // Reaching the end of the input is no error here: the run read so far is returned.
            return std::move(walk.run);
        }
    }
}

}  // namespace zarn::docx
