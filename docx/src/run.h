// DocxRun: one run of a paragraph (w:r), its text with the characters that
// tabs, breaks and symbols stand for, and the character properties the
// reader keeps; and the walk that reads it.
#pragma once

#include "containers/src/xml/reader.h"
#include "core/src/box.h"
#include "core/src/heap_optional.h"
#include "core/src/result.h"
#include "core/src/values.h"
#include "docx/src/parse_context.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::docx {

// Bold and italic keep "not said" apart from "off", so that a consumer can
// fall back on the paragraph style.
enum class DocxToggle : std::uint8_t { Unset, Off, On };

// A picture placed in a run: a DrawingML a:blip (w:drawing) or a VML
// v:imagedata (w:pict), by the relationship id of its image part in the
// part being read.
struct DocxRunImage {
    std::string relationship_id;
    std::optional<std::string> description;  // the descr of the drawing's wp:docPr
    std::size_t text_offset = 0;              // bytes of the run's text that come before it
    bool operator==(const DocxRunImage&) const = default;
};

// What few runs carry: a highlight, the link, note or comment they belong
// to, pictures. Kept behind one pointer, which stays null for the others.
struct DocxRunExtras {
    std::optional<std::string> highlight = {};  // the colour name as written, never "none"
    // The target of the enclosing w:hyperlink: a relationship target as
    // written, or "#" and a bookmark name. Set by the paragraph walk.
    std::optional<std::string> hyperlink = {};
    std::optional<std::string> note_ref = {};  // "fn:{id}" or "en:{id}"
    // The w:id of a w:commentReference in the run; the paragraph walk takes
    // it into the paragraph's comment ids.
    std::optional<std::string> comment_ref = {};
    // In document order, at most limits::max_run_images.
    std::vector<DocxRunImage> images = {};
    bool operator==(const DocxRunExtras&) const = default;
};

// A body may hold a million runs, so the record stays small: the optional
// texts most runs leave empty are held behind a pointer each, and the rarer
// ones share one (extras).
struct DocxRun {
    // The w:t texts and the characters of w:tab (TAB), w:br and w:cr (LINE
    // FEED), w:sym, w:softHyphen and w:noBreakHyphen, in document order.
    std::string text;
    std::optional<double> font_size;  // points
    DocxToggle bold = DocxToggle::Unset;
    DocxToggle italic = DocxToggle::Unset;
    bool underline = false;
    bool strike = false;  // w:strike, or a w:dstrike that is on
    bool hidden = false;  // w:vanish, or a style's when the run sets none
    DocxToggle vanish = DocxToggle::Unset;  // the run's own w:vanish
    std::optional<core::Color> color;
    core::HeapOptional<std::string> style_id = {};  // w:rStyle, a character style id as written
    core::HeapOptional<std::string> font_name = {};
    // Read through ->, which sees empty extras when none were set; written
    // through edit().
    core::LazyBox<DocxRunExtras> extras = {};
    bool operator==(const DocxRun&) const = default;
};

// Reads one run; `reader` stands just after the w:r start tag and is left
// just after its end tag, or at the end of the input, which returns the run
// read so far. Properties count inside w:rPr at any depth (a later value
// wins, so a w:rPrChange's old properties are read too), content outside
// it at any depth, so the text of a text box inside a drawing joins the
// run, each of its paragraphs ending with a line feed; of an
// mc:AlternateContent only the mc:Fallback branch is read. Text outside
// xml:space="preserve" loses its leading and trailing white space.
// Pictures are kept where they stand in the text, with the description of
// the drawing around them; past limits::max_run_images one DocxMaxRunImages
// warning and the rest are left out.
// Warns DocxThemeColor once per context. Fails only on malformed XML
// (context "parsing w:r").
core::Result<DocxRun> parse_docx_run(containers::XmlReader& reader, DocxParseContext& context);

}  // namespace zarn::docx
