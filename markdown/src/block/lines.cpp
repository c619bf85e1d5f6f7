/*
 * Reads and gathers the lines of nested block levels without copying their text. A LineCursor
 * steps through a list of runs, each either raw text split at line breaks or an array of views,
 * and settle works out the current line after each move. A LineCollector takes lines from such a
 * cursor, joins neighbours where it can, and hands out a run list that another cursor can walk.
 * Runs point into storage held elsewhere, so that storage must outlive them.
 */
#include "markdown/src/block/lines.h"

#include "markdown/src/text/white_space.h"

#include <algorithm>

namespace zarn::markdown {

std::string_view strip_quote_mark(std::string_view line) { return strip_quote_marks(line, 1); }

std::string_view strip_quote_marks(std::string_view line, std::uint8_t count) {
    if (count == 0)
        return line;
    // Once trimmed, the line ends in no white space, so each further marker
    // needs only its start trimmed, and not even that when '>' comes first.
    std::string_view text = trim(line);
    // With count 2, ">   > a" becomes "  > a", is trimmed to "> a" and ends as "a". A line with
    // fewer markers than count just loses those it has.
    for (std::uint8_t i = 0; i < count; ++i) {
        if (i > 0 && !text.starts_with('>'))
            text = trim_start(text);
        if (text.starts_with("> "))
            text.remove_prefix(2);
        else if (text.starts_with('>'))
            text.remove_prefix(1);
    }
    return text;
}

LineRun text_lines(std::string_view text) {
    // Empty text still gives one empty line. The traits have every bit set because no line has
    // been classified yet.
    std::size_t count = 1 + std::size_t(std::count(text.begin(), text.end(), '\n'));
    return LineRun{text, nullptr, count, unknown_line_traits, 0};
}

LineCursor::LineCursor(std::span<const LineRun> runs) : m_runs(runs) { settle(); }

void LineCursor::settle() {
    // A loop, since runs without lines may follow one another. Afterwards the cursor is either at
    // the end or on a real line.
    while (m_run < m_runs.size() && m_index >= m_runs[m_run].count) {
        ++m_run;
        m_index = 0;
        m_offset = 0;
    }
    if (at_end()) {
        m_line = std::string_view();
        m_stored = std::string_view();
        return;
    }
    const LineRun& run = m_runs[m_run];
    if (run.lines) {
        m_stored = run.lines[m_index];
    } else {
        // When the text ends in '\n', m_offset equals its size for the last line, which substr
        // accepts and gives as empty.
        std::size_t end = run.text.find('\n', m_offset);
        if (end == std::string_view::npos)
            end = run.text.size();
        m_stored = run.text.substr(m_offset, end - m_offset);
    }
    m_line = run.quote_marks == 0 ? m_stored : strip_quote_marks(m_stored, run.quote_marks);
}

void LineCursor::advance() {
    if (at_end())
        return;
    ++m_position;
    // Uses the stored length, not the stripped one, so the offset lands just past the '\n'.
    m_offset += m_stored.size() + 1;
    ++m_index;
    settle();
}

// Must not be called at the end, as it reads the current run. The traits are those of the whole
// run, so they may name kinds found only in lines already passed.
LineRun LineCursor::take_rest_of_run() {
    const LineRun& run = m_runs[m_run];
    LineRun rest;
    rest.count = run.count - m_index;
    rest.traits = run.traits;
    rest.quote_marks = run.quote_marks;
    if (run.lines)
        rest.lines = run.lines + m_index;
    else
        rest.text = run.text.substr(m_offset);
    m_position += rest.count;
    m_index = run.count;
    settle();
    return rest;
}

const std::string_view* LineCursor::stored_line() const {
    const LineRun& run = m_runs[m_run];
    return run.lines ? run.lines + m_index : nullptr;
}

void LineCollector::clear() {
    m_owned.clear();
    m_pieces.clear();
    m_runs.clear();
}

void LineCollector::add_changed(std::string_view line) {
    // The piece keeps an index, not a pointer, because push_back may move m_owned; runs makes the
    // pointer later.
    if (m_pieces.empty() || !m_pieces.back().owned)
        m_pieces.push_back(Piece{LineRun{}, m_owned.size(), true});
    ++m_pieces.back().run.count;
    m_owned.push_back(line);
}

void LineCollector::add_unchanged(const LineCursor& cursor, LineTraits traits) {
    borrow(cursor, cursor.quote_marks(), traits);
}

void LineCollector::add_quoted(const LineCursor& cursor) {
    if (cursor.quote_marks() >= max_quote_marks) {
        // The stripped line is a view into the stored one, which outlives this level.
        add_changed(strip_quote_mark(cursor.line()));
        return;
    }
    // The traits become unknown because a line can change kind once its marker is gone.
    borrow(cursor, std::uint8_t(cursor.quote_marks() + 1), unknown_line_traits);
}

void LineCollector::borrow(const LineCursor& cursor, std::uint8_t quote_marks, LineTraits traits) {
    Piece* last = m_pieces.empty() || m_pieces.back().owned || m_pieces.back().run.quote_marks != quote_marks
                      ? nullptr
                      : &m_pieces.back();
    std::string_view line = cursor.stored_text();
    if (const std::string_view* stored = cursor.stored_line()) {
        // The view must sit right after the run in the same array: with 3 lines from p, it has to
        // be at p + 3.
        if (last && last->run.lines && last->run.lines + last->run.count == stored) {
            ++last->run.count;
            last->run.traits |= traits;
            return;
        }
        m_pieces.push_back(Piece{LineRun{{}, stored, 1, traits, quote_marks}});
        return;
    }
    // A line of a text run follows the last borrowed one when only the '\n'
    // lies between them.
    if (last && !last->run.lines && last->run.text.data() + last->run.text.size() + 1 == line.data()) {
        // For "ab\ncd" the view grows from 2 bytes to 2 + 1 + 2 = 5, taking in the '\n' so that a
        // cursor can split it again.
        last->run.text = std::string_view(last->run.text.data(), last->run.text.size() + 1 + line.size());
        ++last->run.count;
        last->run.traits |= traits;
        return;
    }
    m_pieces.push_back(Piece{LineRun{line, nullptr, 1, traits, quote_marks}});
}

void LineCollector::add_run(LineRun run) {
    if (run.count > 0)
        m_pieces.push_back(Piece{run});
}

std::span<const LineRun> LineCollector::runs() {
    m_runs.clear();
    m_runs.reserve(m_pieces.size());
    for (const Piece& piece : m_pieces) {
        LineRun run = piece.run;
        if (piece.owned)
            run.lines = m_owned.data() + piece.owned_begin;
        m_runs.push_back(run);
    }
    return m_runs;
}


std::string LineCollector::joined() {
    std::string out;
    LineCursor cursor(runs());
    bool first = true;
    while (!cursor.at_end()) {
        // A flag, not a test for an empty out, so that a leading empty line keeps its break: ""
        // and "a" give "\na".
        if (!first)
            out += '\n';
        first = false;
        out += cursor.line();
        cursor.advance();
    }
    return out;
}

}  // namespace zarn::markdown
