/*
 * Turns content stream bytes into operator calls: lexer tokens become operands on the run's stack,
 * and a keyword is charged to the budgets, dispatched, and followed by clearing that stack.
 * Content in several parts is run part by part, with an open comment or a cut token carried over
 * to what follows. A spent budget is a flag in the run's guards that stays set, so nested runs and
 * later parts stop as well. The operator functions call back into the helpers here to take
 * numbers, charge work and report warnings.
 */
#include "pdf/src/content/interpreter/content_interpreter.h"

#include "pdf/src/content/interpreter/color_operators.h"
#include "pdf/src/content/interpreter/inline_image.h"
#include "pdf/src/content/interpreter/marked_content.h"
#include "pdf/src/content/interpreter/operand_reader.h"
#include "pdf/src/content/interpreter/path_ops/path_operators.h"
#include "pdf/src/content/interpreter/shading_operator.h"
#include "pdf/src/content/interpreter/state_operators.h"
#include "pdf/src/content/interpreter/text_operators.h"
#include "pdf/src/content/interpreter/xobject_operator.h"
#include "pdf/src/parse/lexer.h"

#include "core/src/format.h"

#include <optional>
#include <string>
#include <utility>

namespace zarn::pdf {

namespace {

// Two keyword bytes as one switch label.
constexpr unsigned two_bytes(char first, char second) {
    // The casts to an unsigned byte keep values above 0x7F from sign-extending over the other
    // half. For 'B' (0x42) and 'T' (0x54) the label is 0x4254.
    return unsigned(std::uint8_t(first)) << 8 | std::uint8_t(second);
}

// The lexer ends a word at its first digit, so the glyph-width operators d0
// and d1 arrive as "d" followed by the integer 0 or 1. A digit right after
// "d" that ends the word is taken back into the keyword.
std::string_view glue_glyph_width_operator(std::string_view keyword, PdfLexer& lexer) {
    // Any other keyword passes through unchanged, and so does a "d" that really is the dash
    // operator.
    if (keyword.size() != 1 || keyword[0] != 'd')
        return keyword;
    std::string_view input = lexer.input();
    // The keyword has just been read, so this position is the byte right after the "d". The substr
    // below depends on that.
    std::uint64_t at = lexer.position();
    if (at >= input.size() || (input[at] != '0' && input[at] != '1'))
        return keyword;
    // A digit that is the last byte of the input ends the word by itself. In "d05" the 5 follows
    // the 0 directly, so the keyword stays "d" and the digits are left to be read as a number.
    if (at + 1 < input.size()) {
        char next = input[at + 1];
        bool ends_word = next == '\0' || next == '\t' || next == '\n' || next == '\f' || next == '\r' ||
                         next == ' ' || next == '%' || next == '(' || next == ')' || next == '/' || next == '<' ||
                         next == '>' || next == '[' || next == ']' || next == '{' || next == '}';
        if (!ends_word)
            return keyword;
    }
    // The digit is consumed here. Left in place, it would come back as a number operand for the
    // next operator.
    lexer.set_position(at + 1);
    // The result is a view of the lexer's input, from the "d" through the digit, so nothing is
    // copied.
    return input.substr(at - 1, 2);
}

// Runs one operator keyword. Keywords outside the table (i, ri, BX, EX, MP,
// DP, ID and EI out of place, and any unknown word) do nothing.
void run_operator(ContentInterpreter& run, std::string_view keyword, PdfLexer& lexer) {
    // Sorting by length first guarantees that the bytes indexed below exist. An empty keyword
    // falls to the default.
    switch (keyword.size()) {
    case 1:
        switch (keyword[0]) {
        case 'q': save_graphics_state(run); return;
        case 'Q': restore_graphics_state(run); return;
        case 'w': set_line_width(run); return;
        case 'J': set_line_cap(run); return;
        case 'j': set_line_join(run); return;
        case 'M': set_miter_limit(run); return;
        // Reached when no glyph-width digit was glued on; "d0" and "d1" arrive as two-byte
        // keywords below.
        case 'd': set_dash(run); return;
        case '\'': next_line_show_string(run); return;
        case '"': next_line_show_spaced_string(run); return;
        case 'g': set_gray(run, ColorTarget::Fill); return;
        case 'G': set_gray(run, ColorTarget::Stroke); return;
        case 'k': set_cmyk(run, ColorTarget::Fill); return;
        case 'K': set_cmyk(run, ColorTarget::Stroke); return;
        case 'm': move_to(run); return;
        case 'l': line_to(run); return;
        case 'c': curve_to(run); return;
        case 'v': curve_to_from_current_point(run); return;
        case 'y': curve_to_ending_at_control(run); return;
        case 'h': close_subpath(run); return;
        case 'S': paint_path(run, PaintOperator::Stroke); return;
        case 's': paint_path(run, PaintOperator::CloseStroke); return;
        case 'f': case 'F': paint_path(run, PaintOperator::Fill); return;
        case 'B': paint_path(run, PaintOperator::FillStroke); return;
        case 'b': paint_path(run, PaintOperator::CloseFillStroke); return;
        case 'n': paint_path(run, PaintOperator::EndPath); return;
        case 'W': clip_path(run, core::ClipFillRule::NonZero); return;
        default: return;
        }
    case 2:
        switch (two_bytes(keyword[0], keyword[1])) {
        case two_bytes('B', 'T'): begin_text_object(run); return;
        case two_bytes('E', 'T'): end_text_object(run); return;
        case two_bytes('T', 'c'): set_text_parameter(run, &GraphicsState::char_spacing); return;
        case two_bytes('T', 'w'): set_text_parameter(run, &GraphicsState::word_spacing); return;
        case two_bytes('T', 'z'): set_text_parameter(run, &GraphicsState::horizontal_scaling); return;
        case two_bytes('T', 'L'): set_text_parameter(run, &GraphicsState::leading); return;
        case two_bytes('T', 's'): set_text_parameter(run, &GraphicsState::rise); return;
        case two_bytes('T', 'r'): set_render_mode(run); return;
        case two_bytes('T', 'f'): select_font(run); return;
        case two_bytes('T', 'd'): move_text_position(run); return;
        case two_bytes('T', 'D'): move_text_position_set_leading(run); return;
        case two_bytes('T', 'm'): set_text_matrix(run); return;
        case two_bytes('T', '*'): move_to_next_line(run); return;
        case two_bytes('T', 'j'): show_string(run); return;
        case two_bytes('T', 'J'): show_positioned_strings(run); return;
        case two_bytes('c', 'm'): concat_matrix(run); return;
        case two_bytes('g', 's'): set_graphics_state_parameters(run); return;
        case two_bytes('d', '0'): set_glyph_width(run); return;
        case two_bytes('d', '1'): set_glyph_width_and_box(run); return;
        case two_bytes('D', 'o'): paint_xobject(run); return;
        // The image's dictionary and data follow the keyword in the content itself, so this
        // operator gets the lexer and moves it on. The others work from the operand stack alone.
        case two_bytes('B', 'I'): read_inline_image(run, lexer); return;
        case two_bytes('r', 'g'): set_rgb(run, ColorTarget::Fill); return;
        case two_bytes('R', 'G'): set_rgb(run, ColorTarget::Stroke); return;
        case two_bytes('c', 's'): set_color_space(run, ColorTarget::Fill); return;
        case two_bytes('C', 'S'): set_color_space(run, ColorTarget::Stroke); return;
        // The same function serves "sc" and "scn", so it has to cope with the operands of either
        // form.
        case two_bytes('s', 'c'): set_color(run, ColorTarget::Fill); return;
        case two_bytes('S', 'C'): set_color(run, ColorTarget::Stroke); return;
        case two_bytes('s', 'h'): paint_shading(run); return;
        case two_bytes('r', 'e'): append_rectangle(run); return;
        case two_bytes('f', '*'): paint_path(run, PaintOperator::FillEvenOdd); return;
        case two_bytes('B', '*'): paint_path(run, PaintOperator::FillStrokeEvenOdd); return;
        case two_bytes('b', '*'): paint_path(run, PaintOperator::CloseFillStrokeEvenOdd); return;
        case two_bytes('W', '*'): clip_path(run, core::ClipFillRule::EvenOdd); return;
        default: return;
        }
    case 3:
        if (keyword == "BDC")
            begin_marked_content_with_properties(run);
        else if (keyword == "BMC")
            begin_marked_content(run);
        else if (keyword == "EMC")
            end_marked_content(run);
        else if (keyword == "scn")
            set_color(run, ColorTarget::Fill);
        else if (keyword == "SCN")
            set_color(run, ColorTarget::Stroke);
        return;
    default:
        return;
    }
}

}  // namespace

namespace {

std::string_view budget_name(ContentBudgetKind kind) {
    switch (kind) {
    case ContentBudgetKind::Operators: return "content operators";
    case ContentBudgetKind::Glyphs: return "glyphs";
    case ContentBudgetKind::FormRuns: return "Form XObject runs";
    case ContentBudgetKind::TextBytes: return "bytes of text";
    }
    // Reached only for a value that is none of the enumerators.
    return "content operators";
}

}  // namespace

// Charges `count` units of one kind to the budget shared by the document. A run without such a
// budget is not limited here. A refused charge adds nothing and also stops the run that asked.
bool spend_document(ContentInterpreter& run, ContentBudgetKind kind, std::uint64_t count) {
    ContentBudget* budget = run.guards.document.get();
    if (!budget)
        return true;
    // One flag covers all four kinds: once glyphs run out, a later charge for operators or text
    // fails too. It also keeps the warning to one for the document.
    if (!budget->spent) {
        std::uint64_t* used = &budget->operators;
        std::uint64_t limit = budget->limits.operators;
        switch (kind) {
        case ContentBudgetKind::Operators: break;
        case ContentBudgetKind::Glyphs: used = &budget->glyphs, limit = budget->limits.glyphs; break;
        case ContentBudgetKind::FormRuns: used = &budget->form_runs, limit = budget->limits.form_runs; break;
        case ContentBudgetKind::TextBytes: used = &budget->text_bytes, limit = budget->limits.text_bytes; break;
        }
        // Subtracting from the limit avoids the overflow that `*used + count` could have, and the
        // first test keeps the subtraction from wrapping. With a limit of 100 and 90 used, a count
        // of 10 is accepted and reaches 100, while 11 is refused and leaves 90.
        if (*used <= limit && count <= limit - *used) {
            *used += count;
            return true;
        }
        budget->spent = true;
        run_warning(run,
                    core::format("the document's budget of {} {} is spent; the rest of the document is not read",
                                 limit, budget_name(kind)),
                    PdfWarningKind::ResourceLimit);
    }
    // The run stops as when its own operator budget is spent, without that
    // budget's warning.
    run.guards.operator_budget_spent = true;
    return false;
}

// Charges operators to the run's own budget and to the document's. The run's budget is tested
// first, so a charge it refuses never reaches the document's count.
bool spend_operators(ContentInterpreter& run, std::uint64_t count) {
    if (!run.guards.operator_budget_spent && run.guards.operators_run <= run.guards.operator_budget &&
        count <= run.guards.operator_budget - run.guards.operators_run) {
        // A refusal here has already set the run's spent flag, and operators_run stays as it was.
        if (!spend_document(run, ContentBudgetKind::Operators, count))
            return false;
        run.guards.operators_run += count;
        return true;
    }
    // The flag is tested again so that the warning comes once, and not at all when the document's
    // budget was what stopped the run.
    if (!run.guards.operator_budget_spent) {
        run.guards.operator_budget_spent = true;
        run_warning(run,
                    core::format("content operator count exceeded limit ({}), stopping page",
                                 run.guards.operator_budget),
                    PdfWarningKind::ResourceLimit);
    }
    return false;
}

namespace {

// How a run over one part of a page's content ended. A part read as if the
// next part followed it after one space may end inside a comment, which then
// goes on into the next part, or inside a token (string, array, dictionary,
// inline image), which is not run: it starts at `at`.
struct PartEnd {
    enum class Kind { Done, OpenComment, OpenToken };
    Kind kind = Kind::Done;
    // Byte offset within the part that was run. It has a meaning only with OpenToken and stays 0
    // otherwise.
    std::uint64_t at = 0;
};

// Whether the white space and comments from `from` to the end leave a
// comment open: a "%" after the last end-of-line byte.
bool ends_in_comment(std::string_view content, std::uint64_t from) {
    // Going backwards, the first "%" or end-of-line byte met decides. "%a % b" is open, "%a\n" is
    // closed. The range must hold only white space and comments, since a "%" inside a string would
    // be taken for a comment.
    for (std::uint64_t at = content.size(); at > from; --at) {
        const char c = content[at - 1];
        if (c == '%')
            return true;
        if (c == '\n' || c == '\r')
            return false;
    }
    return false;
}

// Compares end addresses, so `token_bytes` must be a view into `content`. A closed string has its
// closing delimiter after its bytes and therefore stops short of the end; one that reaches the end
// was never closed.
bool ends_at(std::string_view token_bytes, std::string_view content) {
    return token_bytes.data() + token_bytes.size() == content.data() + content.size();
}

// Runs `content`. With `more_follows`, a token the end of the content cuts
// short is left unrun and reported instead, with the operand stack as it was
// before it.
PartEnd run_content(ContentInterpreter& run, std::string_view content, bool more_follows) {
    // Reports Done, so a caller going through several parts passes over the remaining ones without
    // running anything.
    if (run.guards.operator_budget_spent)
        return {};
    // Lexer complaints never reach the run: a malformed token is skipped.
    PdfLexer lexer(content, nullptr);
    for (;;) {
        // Kept for the end of the content: from here to the end the lexer found no token, only
        // white space and comments, which is what ends_in_comment needs.
        const std::uint64_t before = lexer.position();
        Token token = lexer.next_token();
        switch (token.value.index()) {
        case token_index<token::Integer>:
            push_number(run, double(std::get_if<token::Integer>(&token.value)->value));
            break;
        case token_index<token::Real>:
            push_number(run, std::get_if<token::Real>(&token.value)->value);
            break;
        // Booleans share the number representation, so an operator cannot tell `true` from 1 or
        // `false` from 0.
        case token_index<token::True>:
            push_number(run, 1.0);
            break;
        case token_index<token::False>:
            push_number(run, 0.0);
            break;
        case token_index<token::Name>:
            push_name(run, std::get_if<token::Name>(&token.value)->bytes);
            break;
        case token_index<token::LiteralString>: {
            std::string_view bytes = std::get_if<token::LiteralString>(&token.value)->bytes;
            // The offset steps back one byte to the opening parenthesis, so that the joined text
            // starts with a whole token. In "1 (ab" the bytes begin at 3 and the reported offset
            // is 2.
            if (more_follows && ends_at(bytes, content))
                return {PartEnd::Kind::OpenToken, std::uint64_t(bytes.data() - content.data()) - 1};
            push_literal_string(run, bytes);
            break;
        }
        case token_index<token::HexString>: {
            std::string_view bytes = std::get_if<token::HexString>(&token.value)->bytes;
            if (more_follows && ends_at(bytes, content))
                return {PartEnd::Kind::OpenToken, std::uint64_t(bytes.data() - content.data()) - 1};
            push_hex_string(run, bytes);
            break;
        }
        case token_index<token::ArrayStart>:
        case token_index<token::DictStart>: {
            const bool array = token.value.index() == token_index<token::ArrayStart>;
            // Taken before the reader moves the lexer: "[" is one byte long and "<<" is two.
            const std::uint64_t start = lexer.position() - (array ? 1 : 2);
            const std::size_t depth = run.operands.size();
            // When nothing follows, an unclosed array or dictionary is accepted with whatever the
            // reader left on the stack.
            const bool closed = array ? read_array_operand(run, lexer) : read_dictionary_operand(run, lexer);
            if (more_follows && !closed) {
                // Drops only what the unfinished reading pushed. Operands given earlier stay,
                // because the operator that needs them comes in the joined rest.
                run.operands.erase(run.operands.begin() + std::ptrdiff_t(depth), run.operands.end());
                return {PartEnd::Kind::OpenToken, start};
            }
            break;
        }
        case token_index<token::Keyword>: {
            const std::string_view word = std::get_if<token::Keyword>(&token.value)->bytes;
            // Tested before the charge, since the joined rest begins with this same "BI" and is
            // charged for it then.
            if (more_follows && word == "BI" && inline_image_reaches_end(lexer))
                return {PartEnd::Kind::OpenToken, std::uint64_t(word.data() - content.data())};
            // An unknown keyword costs one operator as well, so a long stream of meaningless words
            // still meets the limit.
            if (!spend_operators(run, 1))
                return {};
            std::string_view keyword = glue_glyph_width_operator(word, lexer);
            run_operator(run, keyword, lexer);
            // An operator sees only the operands given since the previous
            // keyword, whatever it did with them.
            run.operands.clear();
            // A nested run inside the operator spent the budget: the whole
            // run stops, this level too.
            if (run.guards.operator_budget_spent)
                return {};
            break;
        }
        case token_index<token::Eof>:
            // Without a following part an open comment simply ends with the content.
            if (more_follows && ends_in_comment(content, before))
                return {PartEnd::Kind::OpenComment};
            return {};
        default:
            break;  // null, "]", ">>", obj, R, ... and lexer errors
        }
    }
}

// Where content goes on after a comment left open by the part before it: just
// past its first end-of-line (a carriage return with its line feed); nothing
// when the comment takes the whole part.
std::optional<std::uint64_t> after_comment(std::string_view part) {
    // For "abc\r\n1 w" the end-of-line is at 3 and the result is 5, past both bytes. The result
    // may equal the part's size, which leaves an empty part to run.
    const std::size_t eol = part.find_first_of("\r\n");
    if (eol == std::string_view::npos)
        return std::nullopt;
    std::uint64_t after = eol + 1;
    if (part[eol] == '\r' && after < part.size() && part[after] == '\n')
        ++after;
    return after;
}

// The view borrows the bytes: the pointer must not be null, and its owner must outlive the view.
std::string_view bytes_view(const SharedBytes& bytes) {
    return {reinterpret_cast<const char*>(bytes->data()), bytes->size()};
}

}  // namespace

// Nothing follows a single piece of content, so a token cut short at its end is run with what it
// has.
void interpret_content(ContentInterpreter& run, std::string_view content) { run_content(run, content, false); }

// Runs the parts as one content with a space at each boundary. Joining is put off until a token
// really crosses a boundary, so parts that end between tokens are never copied.
void interpret_content(ContentInterpreter& run, std::span<const SharedBytes> parts) {
    bool in_comment = false;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        std::string_view part = bytes_view(parts[index]);
        if (in_comment) {
            auto after = after_comment(part);
            // No end-of-line in this part: all of it belongs to the comment, which stays open for
            // the next one.
            if (!after)
                continue;
            part.remove_prefix(*after);
            in_comment = false;
        }
        // Operands left at a part's end stay on the stack, so "1 0 0" in one part and "rg" in the
        // next make one operator. The last part is told that nothing follows and so never reports
        // an open end.
        const PartEnd end = run_content(run, part, index + 1 < parts.size());
        if (end.kind == PartEnd::Kind::OpenComment) {
            in_comment = true;
        } else if (end.kind == PartEnd::Kind::OpenToken) {
            // A token that goes on into the next part: the rest of the
            // content is joined, as rare as it is, and run as one.
            std::string rest(part.substr(end.at));
            for (std::size_t next = index + 1; next < parts.size(); ++next) {
                rest += ' ';
                rest += bytes_view(parts[next]);
            }
            // The lexer reads straight from `rest`, which lives until this call is over. It
            // reaches to the end of the last part, so no further joining can be needed.
            run_content(run, rest, false);
            return;
        }
    }
}

// Tells whether some limit has been reached in this run, from warning flags and from live counts.
// The path item test is already true when the count equals the maximum, even if no further item
// was asked for.
bool output_limited(const ContentInterpreter& run) {
    const RunWarned& warned = run.warned;
    return warned.span_limit || warned.glyph_budget || warned.path_limit || warned.clip_budget ||
           warned.polygon_budget || warned.paint_budget || run.guards.page.spans.spent() ||
           run.output.path_items_made >= limits::max_path_items || run.guards.operator_budget_spent;
}

// Takes the last `n` operands, in the order they were written. With 5 1 0 0 on the stack and n =
// 3, `out` gets 1 0 0 and the 5 stays. With fewer than `n` operands it fails and leaves the stack
// alone.
bool pop_numbers(ContentInterpreter& run, double* out, std::size_t n) {
    auto& operands = run.operands;
    if (operands.size() < n)
        return false;
    std::size_t first = operands.size() - n;
    bool all_numbers = true;
    for (std::size_t i = 0; i < n; ++i) {
        // An operand that is not a number leaves its slot in `out` unwritten, so callers may use
        // `out` only after a true result.
        if (const double* value = std::get_if<double>(&operands[first + i].value))
            out[i] = *value;
        else
            all_numbers = false;
    }
    // The operands are removed even when one of them was not a number.
    operands.resize(first);
    return all_numbers;
}

// Adds the run's page index to the message and hands it to the sink, which must be set.
void run_warning(ContentInterpreter& run, std::string message, PdfWarningKind kind) {
    run.environment.sink->warning(PdfWarning{std::nullopt, run.environment.page_index, std::move(message), kind,
                                             core::WarningLevel::Warning});
}

void run_info(ContentInterpreter& run, std::string message, PdfWarningKind kind) {
    run.environment.sink->info(
        PdfWarning{std::nullopt, run.environment.page_index, std::move(message), kind, core::WarningLevel::Info});
}

}  // namespace zarn::pdf
