// The lines of one block-parser level. The top level reads the document text
// in place. A nested level (the content of a block quote or list item) keeps
// a view per line that lost a prefix and borrows, as one run, each stretch of
// lines it passed on unchanged, noting which line kinds the stretch holds; a
// block quote's lines are borrowed the same way, their markers stripped as
// they are read (up to max_quote_marks levels at a time). A
// level below that meets such a run where every line would be passed on
// again takes it whole. So lazy continuation lines under 256 nested quotes
// cost one record per level, not one per line per level, in time and memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::markdown {

// Which line kinds (bit = LineKind variant index) occur in a run, and
// whether a line starts with two spaces (which a list item would strip).
using LineTraits = std::uint16_t;
inline constexpr LineTraits unknown_line_traits = 0xFFFF;
inline constexpr LineTraits two_space_indent_trait = LineTraits(1) << 12;
constexpr LineTraits line_kind_trait(std::size_t kind_index) { return LineTraits(LineTraits(1) << kind_index); }

// The most quote markers a run strips as its lines are read; a quote nested
// deeper keeps a view per line once, and strips on from there.
inline constexpr std::uint8_t max_quote_marks = 8;

// Consecutive lines of a level: `text` split at '\n' when `lines` is null,
// otherwise `count` views from `lines`, each line read without its first
// `quote_marks` block-quote markers. The storage belongs to the document
// text or to an enclosing level's LineCollector.
struct LineRun {
    std::string_view text;
    const std::string_view* lines = nullptr;
    std::size_t count = 0;
    LineTraits traits = unknown_line_traits;
    std::uint8_t quote_marks = 0;
};

// A block-quote line without its marker: trimmed, then a leading "> " or
// '>' removed.
std::string_view strip_quote_mark(std::string_view line);
// The line without its first `count` markers, as strip_quote_mark `count` times.
std::string_view strip_quote_marks(std::string_view line, std::uint8_t count);

// The whole text as lines ("a\n" is two lines, the second empty).
LineRun text_lines(std::string_view text);

// Walks the lines of a level, one at a time or a run's rest at once.
class LineCursor {
public:
    explicit LineCursor(std::span<const LineRun> runs);

    bool at_end() const { return m_run >= m_runs.size(); }
    std::string_view line() const { return m_line; }
    // Lines consumed so far: the index of the current line in the level.
    std::size_t position() const { return m_position; }
    void advance();

    // What the run of the current line holds.
    LineTraits run_traits() const { return m_runs[m_run].traits; }
    // The current line and the rest of its run; the cursor moves past them.
    LineRun take_rest_of_run();

    // Where the current line is stored, so an unchanged line can be borrowed.
    const std::string_view* stored_line() const;
    // The current line as stored, before its run's quote markers are stripped.
    std::string_view stored_text() const { return m_stored; }
    std::uint8_t quote_marks() const { return m_runs[m_run].quote_marks; }

private:
    void settle();

    std::span<const LineRun> m_runs;
    std::size_t m_run = 0;
    std::size_t m_index = 0;   // line within the run
    std::size_t m_offset = 0;  // byte offset of the line in a text run
    std::string_view m_line;
    std::string_view m_stored;
    std::size_t m_position = 0;
};

// Gathers the lines of a nested level.
class LineCollector {
public:
    // Forgets every line, keeping the memory for the next level.
    void clear();

    // A line that lost a prefix; the view's bytes belong to an enclosing level.
    void add_changed(std::string_view line);
    // The cursor's current line as it is, of the given kind traits.
    void add_unchanged(const LineCursor& cursor, LineTraits traits);
    // The cursor's current line, a block-quote line, without its marker:
    // borrowed with one more marker to strip, so a quote's lines cost one
    // record per stretch rather than one per line.
    void add_quoted(const LineCursor& cursor);
    // A whole run taken from an enclosing level.
    void add_run(LineRun run);

    // The runs; the collector must outlive their use and take no more lines.
    std::span<const LineRun> runs();
    // The lines joined with "\n".
    std::string joined();

private:
    void borrow(const LineCursor& cursor, std::uint8_t quote_marks, LineTraits traits);

    struct Piece {
        LineRun run;
        std::size_t owned_begin = 0;
        bool owned = false;
    };

    std::vector<std::string_view> m_owned;
    std::vector<Piece> m_pieces;
    std::vector<LineRun> m_runs;
};

}  // namespace zarn::markdown
