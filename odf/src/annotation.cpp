/*
 * Turns one office:annotation element of an XML event stream into a comment with its author, date
 * and text. The read loop tracks element depth, take_start decides which buffer the following text
 * belongs to, and append_within charges that text to the budget. The caller passes the same budget
 * for each annotation of a document, so the limits span all of them and each limit warns once. The
 * annotation's start tag must already have been read when read_odf_annotation is called.
 */
#include "odf/src/annotation.h"

#include "core/src/format.h"
#include "odf/src/limits.h"
#include "odf/src/odf_common.h"

#include <algorithm>
#include <string_view>
#include <variant>

namespace zarn::odf {
namespace {

// Which part of the comment the text being read belongs to.
enum class Target : std::uint8_t { None, Author, Date, Paragraph };

// State of one annotation while its events arrive. The flags record that an element was seen,
// which an empty string alone could not tell.
struct AnnotationRead {
    Target target = Target::None;
    std::uint64_t target_depth = 0;  // depth of the element whose text is taken
    std::string author;
    std::string date;
    std::string paragraph;
    bool has_author = false;
    bool has_date = false;
    OdfComment comment;
};

void warn(const std::shared_ptr<core::DiagnosticsSink>& sink, std::string_view kind, std::string_view message) {
    if (sink)
        sink->warning(odf_warning(kind, message));
}

// Appends what fits in the document's comment budget; a cut falls on a
// character boundary, so the text stays valid UTF-8.
void append_within(std::string& out, std::string_view chunk, OdfCommentBudget& budget,
                   const std::shared_ptr<core::DiagnosticsSink>& sink) {
    // The unsigned subtraction relies on text_bytes not exceeding the limit; cutting each chunk to
    // the room left before charging it keeps that true.
    const std::uint64_t room = limits::max_comment_text_bytes - budget.text_bytes;
    if (chunk.size() > room) {
        std::size_t cut = static_cast<std::size_t>(room);
        // Looks at the first byte to be dropped and steps back while it is a UTF-8 continuation
        // byte. With room for 2 bytes and the chunk 61 C3 A9, index 2 holds A9, so the cut moves
        // to 1 and only "a" is kept. The index is in bounds because the chunk is longer than the
        // room.
        while (cut > 0 && (static_cast<unsigned char>(chunk[cut]) & 0xC0) == 0x80)
            --cut;
        chunk = chunk.substr(0, cut);
        if (!budget.text_warned) {
            budget.text_warned = true;
            warn(sink, "OdfCommentTextLimit",
                 core::format("comment text limit ({} bytes) exceeded, truncating", limits::max_comment_text_bytes));
        }
    }
    out.append(chunk);
    budget.text_bytes += chunk.size();
}

// Moves the gathered paragraph into the comment, with a newline only between paragraphs. Empty
// ones leave no blank line, and clearing the buffer makes a repeated call harmless.
void finish_paragraph(AnnotationRead& read) {
    if (read.paragraph.empty())
        return;
    if (!read.comment.text.empty())
        read.comment.text.push_back('\n');
    read.comment.text.append(read.paragraph);
    read.paragraph.clear();
}

// Null means the text belongs to nothing of interest, such as white space between elements, and
// the caller drops it.
std::string* target_text(AnnotationRead& read) {
    switch (read.target) {
    case Target::Author: return &read.author;
    case Target::Date: return &read.date;
    case Target::Paragraph: return &read.paragraph;
    case Target::None: return nullptr;
    }
    return nullptr;
}

void take_start(const containers::XmlStartElement& start, std::uint64_t depth, AnnotationRead& read,
                OdfCommentBudget& budget, const std::shared_ptr<core::DiagnosticsSink>& sink) {
    // Elements nested in the creator or date do not change the target, so their text still counts
    // as part of it.
    if (read.target == Target::Author || read.target == Target::Date)
        return;
    // Only the annotation's own creator and date name it; a paragraph may
    // hold fields of the same names.
    if (depth == 2 && is_element(start, dc_ns, "creator")) {
        finish_paragraph(read);
        read.target = Target::Author;
        read.target_depth = depth;
        read.has_author = true;
    } else if (depth == 2 && is_element(start, dc_ns, "date")) {
        finish_paragraph(read);
        read.target = Target::Date;
        read.target_depth = depth;
        read.has_date = true;
    } else if (is_element(start, text_ns, "p") || is_element(start, text_ns, "h")) {
        // A paragraph that starts inside another first flushes what was gathered, so the two end
        // up on separate lines.
        finish_paragraph(read);
        read.target = Target::Paragraph;
        read.target_depth = depth;
    } else if (read.target == Target::Paragraph && start.namespace_uri == text_ns) {
        if (start.name == "s") {
            // The count comes from the document, so it is capped before a string of that length is
            // built.
            const std::uint64_t count = std::min(odf_count_attribute(start.attributes, "c"), limits::odt_max_spaces);
            append_within(read.paragraph, std::string(static_cast<std::size_t>(count), ' '), budget, sink);
        } else if (start.name == "tab") {
            append_within(read.paragraph, "\t", budget, sink);
        } else if (start.name == "line-break") {
            append_within(read.paragraph, "\n", budget, sink);
        }
    }
}

}  // namespace

bool is_annotation(const containers::XmlStartElement& element) { return is_element(element, office_ns, "annotation"); }

core::Result<std::optional<OdfComment>> read_odf_annotation(containers::XmlReader& reader, OdfCommentBudget& budget,
                                                             const std::shared_ptr<core::DiagnosticsSink>& sink) {
    if (budget.comments >= limits::max_comments) {
        if (!budget.count_warned) {
            budget.count_warned = true;
            warn(sink, "OdfCommentLimit",
                 core::format("stopped collecting comments at {} limit", limits::max_comments));
        }
        // The element is still consumed, so the reader stands behind it and the caller can go on.
        // Reaching the limit is a success without a comment, not an error.
        ZARN_TRY(odf_skip_element(reader));
        return std::optional<OdfComment>{};
    }
    AnnotationRead read;
    // Starts at 1 for the annotation itself, so its direct children are at depth 2 and its own end
    // tag ends the loop.
    std::uint64_t depth = 1;
    while (depth > 0) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event,
                        odf_event_with_context(containers::next_event(reader), "parsing office:annotation"));
        if (const auto* start = std::get_if<containers::XmlStartElement>(&event.value)) {
            ++depth;
            take_start(*start, depth, read, budget, sink);
        } else if (std::holds_alternative<containers::XmlEndElement>(event.value)) {
            // Compared before the decrement, so an end tag sees the same depth as its start tag. A
            // creator at depth 2 with a child at 3 is closed by the end at 2, not by the child's.
            // With no target the stored depth is 0, which no end tag here can match.
            if (depth == read.target_depth) {
                if (read.target == Target::Paragraph)
                    finish_paragraph(read);
                read.target = Target::None;
                read.target_depth = 0;
            }
            --depth;
        } else if (const auto* text = std::get_if<containers::XmlText>(&event.value)) {
            if (std::string* out = target_text(read))
                append_within(*out, text->text, budget, sink);
        } else if (const auto* cdata = std::get_if<containers::XmlCData>(&event.value)) {
            if (std::string* out = target_text(read))
                append_within(*out, cdata->text, budget, sink);
        } else {
            break;  // the end of the input
        }
    }
    // Keeps the text of a paragraph still open when the input ended early.
    finish_paragraph(read);
    ++budget.comments;
    // Assigned only if the element occurred, so an empty creator yields an empty author rather
    // than leaving the field untouched.
    if (read.has_author)
        read.comment.author = std::move(read.author);
    if (read.has_date)
        read.comment.date = std::move(read.date);
    return std::optional<OdfComment>{std::move(read.comment)};
}

}  // namespace zarn::odf
