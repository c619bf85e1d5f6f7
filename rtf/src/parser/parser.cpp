/*
 * Builds an RTF document by applying each lexer token to one shared ParserState. An opening brace
 * saves the group's formatting, destination and code page; the matching closing brace first
 * finishes what the group was collecting, then brings the saved state back. In between, bytes go
 * where the current destination sends them, mostly into a pending buffer that is decoded at a
 * flush, so a flush has to come before a change of group. While skip_depth is above zero, text is
 * dropped but braces are still counted. The opening entry point adds the header check, the test
 * for input cut short and the delivery of warnings.
 */
#include "rtf/src/parser/parser.h"

#include "core/src/format.h"
#include "core/src/values.h"
#include "rtf/src/lexer.h"
#include "rtf/src/limits.h"
#include "rtf/src/parser/parser_state.h"

#include <string>
#include <string_view>

namespace zarn::rtf {

namespace {

void open_group(ParserState& state) {
    // Pending bytes belong to the outer group, so they are decoded before the new group can change
    // the code page or destination.
    if (state.skip_depth == 0)
        flush_text(state);
    ++state.depth;
    if (state.depth <= limits::max_group_depth) {
        // The new group starts as a copy of its parent, destination included, which is why
        // close_group compares the closed destination with the outer one.
        state.stack.push_back(state.group);
        if (state.skip_depth > 0)
            ++state.skip_depth;
        return;
    }
    // The content of a group nested this deep is ignored, so the saved
    // states never exceed the bound.
    ++state.overflow_depth;
    // With a limit of 256, the 257th nested brace leaves depth 257, overflow_depth 1 and
    // skip_depth 1, and saves nothing.
    ++state.skip_depth;
}

void close_group(ParserState& state) {
    // The flush must run before the restore below, while the group's own code page and destination
    // still apply.
    if (state.skip_depth > 0)
        --state.skip_depth;
    else
        flush_text(state);
    if (state.depth > 0)
        --state.depth;
    // Groups past the limit are the innermost, so they close first. They pushed nothing, and
    // popping here would take an outer group's state.
    if (state.overflow_depth > 0) {
        --state.overflow_depth;
        return;
    }
    Destination closed = state.group.destination;
    // A `}` without a matching `{` keeps the current state.
    bool restored = !state.stack.empty();
    // Without a saved state both values are equal, so the tests below also ask for !restored; a
    // stray brace can then still finish a picture, time or story.
    Destination outer = restored ? state.stack.back().destination : closed;
    switch (closed) {
    // Groups inside the table inherit its destination, so an entry's own brace commits it; the
    // table's brace then finds no entry and does nothing.
    case Destination::FontTable: commit_font_entry(state); break;
    case Destination::ColorTable:
        // A semicolon normally commits the colour and clears these flags, so a set flag means the
        // last entry had none. Without the test, a properly ended table would gain an extra auto
        // entry.
        if (state.red_seen || state.green_seen || state.blue_seen)
            commit_color_entry(state);
        break;
    case Destination::Title:
    case Destination::Author:
    case Destination::Subject:
    case Destination::InfoProperty:
    case Destination::AnnotationAuthor: store_info_text(state, closed); break;
    case Destination::InfoTime:
        // The time's own groups are none, but a nested group must not end it.
        if (!restored || outer != Destination::InfoTime)
            store_info_time(state);
        break;
    case Destination::Picture:
        // Only the group that started the picture ends it; groups nested in
        // it (shape properties, say) must not cut its data short.
        if (!restored || outer != Destination::Picture)
            finish_picture(state);
        break;
    case Destination::Header:
    case Destination::Footer:
    case Destination::Footnote:
    case Destination::Annotation:
        // Groups nested in the story are part of it; a skipped one inside it
        // ends nothing.
        if (!restored || !is_story(outer))
            finish_story(state);
        break;
    case Destination::Stylesheet:
        // A style's group ends its entry, whether or not its name ended in ";".
        commit_style_entry(state);
        break;
    case Destination::Body:
    case Destination::Info:
    case Destination::FieldInstruction:
    case Destination::ListText:
    case Destination::Ignored: break;
    }
    if (restored) {
        state.group = state.stack.back();
        state.stack.pop_back();
    }
    // Fallback characters still owed end with the group; otherwise they would swallow text of the
    // outer one.
    state.fallback_remaining = 0;
    // Runs after the restore, because only then does the destination show whether the whole
    // instruction closed or just a group nested in it, whose text must keep accumulating.
    if (closed == Destination::FieldInstruction && state.group.destination != Destination::FieldInstruction)
        take_hyperlink(state);
    // For a field opened at depth 3, closing its instruction group returns to depth 3 and keeps
    // the link for the text that follows; closing the field gives depth 2 and drops it.
    if (state.field_depth != 0 && state.depth < state.field_depth) {
        state.hyperlink.reset();
        state.field_depth = 0;
    }
}

void control_symbol(ParserState& state, std::uint8_t symbol) {
    // Tested before skipping and fallback, so the mark is recorded even there and does not use up
    // a fallback item.
    if (symbol == '*') {
        state.ignorable = true;
        return;
    }
    if (state.skip_depth > 0)
        return;
    // A whole control symbol counts as one fallback character.
    if (state.fallback_remaining > 0) {
        --state.fallback_remaining;
        return;
    }
    switch (symbol) {
    case '\\': append_text(state, "\\"); return;
    case '{': append_text(state, "{"); return;
    case '}': append_text(state, "}"); return;
    case '~': append_text(state, "\u00A0"); return;
    case '_': append_text(state, "\u2011"); return;
    case '\r':
    case '\n':
        // The pending text belongs to the paragraph that ends here, so it must be routed first.
        flush_text(state);
        end_paragraph(state);
        return;
    default: return;
    }
}

void hex_byte(ParserState& state, std::uint8_t value) {
    if (state.skip_depth > 0)
        return;
    if (state.fallback_remaining > 0) {
        --state.fallback_remaining;
        return;
    }
    switch (state.group.destination) {
    case Destination::Body:
    case Destination::Header:
    case Destination::Footer:
    case Destination::Footnote:
    case Destination::Annotation:
    case Destination::FontTable:
    case Destination::Title:
    case Destination::Author:
    case Destination::Subject:
    case Destination::InfoProperty:
    case Destination::AnnotationAuthor:
    case Destination::FieldInstruction:
    case Destination::Stylesheet:
    // Bytes are held, not decoded singly, because a character may span two escapes: \'82\'a0 is
    // one Shift-JIS character.
    case Destination::ListText: state.pending.push_back(value); return;
    case Destination::Picture: picture_hex_byte(state, value); return;
    case Destination::ColorTable:
    case Destination::Info:
    case Destination::InfoTime:
    case Destination::Ignored: return;
    }
}

void text(ParserState& state, std::string_view bytes) {
    if (state.skip_depth > 0)
        return;
    switch (state.group.destination) {
    case Destination::Body:
    case Destination::Header:
    case Destination::Footer:
    case Destination::Footnote:
    case Destination::Annotation:
    // No flush here: the next escape or text piece may complete a character, as in \'83 followed
    // by a plain "A" in Shift-JIS. add_text_bytes counts off the fallback itself.
    case Destination::ListText: add_text_bytes(state, bytes); return;
    case Destination::Stylesheet:
    case Destination::FontTable:
    case Destination::Title:
    case Destination::Author:
    case Destination::Subject:
    case Destination::InfoProperty:
    case Destination::AnnotationAuthor:
    case Destination::FieldInstruction:
        add_text_bytes(state, bytes);
        flush_text(state);
        return;
    case Destination::ColorTable:
        // Each semicolon ends one entry, even an empty one: a leading ";" stores an auto colour at
        // index 0, so the next entry gets index 1.
        for (char c : bytes) {
            if (c == ';')
                commit_color_entry(state);
        }
        return;
    case Destination::Picture: picture_text(state, bytes); return;
    case Destination::Info:
    case Destination::InfoTime:
    case Destination::Ignored: return;
    }
}

}  // namespace

core::Result<RtfDocument> rtf_parse(std::span<const std::uint8_t> bytes) {
    ParserState state;
    state.stack.reserve(64);
    RtfLexer lexer(bytes);
    RtfToken token;
    for (;;) {
        // The loop resumes after a fault, so it relies on the lexer having moved on; a lexer that
        // stayed in place would never let it end.
        if (!rtf_lex_into(lexer, token)) {
            add_warning(state, core::format("lexer error at offset {}: {}", lexer.position(), rtf_lex_error(lexer)));
            continue;
        }
        if (std::get_if<EndOfInput>(&token.value))
            break;
        // Control words are passed on even while skipping, so rtf_control_word has to check
        // skip_depth itself. The empty EndOfInput handler is there because std::visit needs every
        // alternative covered.
        std::visit(core::Overloaded{
                       [&](const ControlWord& word) { rtf_control_word(state, word.name, word.parameter); },
                       [&](const GroupOpen&) { open_group(state); },
                       [&](const GroupClose&) { close_group(state); },
                       [&](const ControlSymbol& symbol) { control_symbol(state, symbol.symbol); },
                       [&](const HexByte& escape) { hex_byte(state, escape.value); },
                       [&](const Text& piece) { text(state, piece.bytes); },
                       [&](const Binary&) {
                           // Binary data is never text; it only counts as one
                           // fallback item.
                           if (state.skip_depth == 0 && state.fallback_remaining > 0)
                               --state.fallback_remaining;
                       },
                       [](const EndOfInput&) {},
                   },
                   token.value);
    }
    // The last text must be routed before finish_body closes the paragraph it belongs to.
    flush_text(state);
    finish_body(state);
    return std::move(state.document);
}

namespace {

// Whether the input begins, after white space and a UTF-8 byte-order mark,
// with the "{\rtf" every RTF document opens with.
bool has_rtf_header(std::span<const std::uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // The npos test comes first because substr would throw on it; empty or blank input therefore
    // gives false.
    return first != std::string_view::npos && text.substr(first).starts_with("{\\rtf");
}

// Titles, properties and styles do not count as content, so a file cut off after its information
// group still counts as having none.
bool has_content(const RtfDocument& document) {
    return !document.paragraphs.empty() || !document.tables.empty() || !document.pictures.empty() ||
           !document.stories.empty();
}

}  // namespace

core::Result<RtfDocument> rtf_open(std::span<const std::uint8_t> bytes, core::DiagnosticsSink& sink) {
    if (!has_rtf_header(bytes))
        return core::Error(bytes.empty() ? std::string("empty file, not an RTF document")
                                         : std::string("not an RTF document: it does not begin with {\\rtf"),
                           core::ErrorKind::Malformed)
            .with_context("parsing RTF document");
    core::Result<RtfDocument> parsed = rtf_parse(bytes);
    if (!parsed.ok())
        return std::move(parsed).error().with_context("parsing RTF document");
    // A document that ends inside its groups before anything was read is a
    // file cut short, not an empty document; one whose groups all close may
    // be empty.
    if (parsed.value().unclosed_groups > 0 && !has_content(parsed.value()))
        return core::Error(core::format("RTF document cut short: it ends with {} group(s) open and no text read",
                                        parsed.value().unclosed_groups),
                           core::ErrorKind::Malformed)
            .with_context("parsing RTF document");
    // Warnings are handed over only once the document is accepted; a failed open sends none to the
    // sink.
    for (const std::string& text : parsed.value().warnings)
        sink.warning(core::new_warning("RtfParse", text));
    return parsed;
}

}  // namespace zarn::rtf
