/*
 * Pairs runs of '*' and '_' and turns the pairs into bold and italic flags. Closers are taken left
 * to right, and each walks back through a linked list of possible openers; a match records a range
 * in step arrays instead of touching the inlines. Once pairing is done, running sums of the steps
 * set the flags, used characters are cut from the run texts, and bare empty texts are erased. That
 * order matters, because delimiters refer to inlines by index and erasing shifts them.
 */
#include "markdown/src/inline/emphasis.h"

#include "core/src/values.h"

#include <array>
#include <cstdint>

namespace zarn::markdown {

namespace {

constexpr std::size_t none = SIZE_MAX;

// Closers that fail against the same openers fail alike when they share
// character, can_open and run length modulo 3 (all the rule of three reads).
std::size_t closer_key(const Delimiter& closer) {
    // Gives 0 to 11, which must fit the floor array in resolve_emphasis. A '_' run of 4 that can
    // also open gives 6 + 3 + 1 = 10.
    return (closer.character == '*' ? 0 : 6) + (closer.can_open ? 3 : 0) + closer.run_length % 3;
}

// Applies only if one of the two runs could both open and close. Lengths 1 and 2 are then refused
// as their sum is 3, while 3 and 3 may pair. The full run lengths count here, not what remains of
// them.
bool passes_rule_of_three(const Delimiter& opener, const Delimiter& closer) {
    if (!closer.can_open && !opener.can_close)
        return true;
    if ((opener.run_length + closer.run_length) % 3 != 0)
        return true;
    return opener.run_length % 3 == 0 && closer.run_length % 3 == 0;
}

bool can_pair(const Delimiter& opener, const Delimiter& closer) {
    return opener.active && opener.remaining > 0 && opener.character == closer.character && opener.can_open &&
           passes_rule_of_three(opener, closer);
}

// The delimiters that may still open, as a doubly linked list by index.
class OpenerList {
public:
    // Rewrites every link, so vectors left over from an earlier text can be reused.
    OpenerList(std::size_t count, std::vector<std::size_t>& previous, std::vector<std::size_t>& next)
        : m_previous(previous), m_next(next) {
        m_previous.resize(count);
        m_next.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            m_previous[i] = i == 0 ? none : i - 1;
            m_next[i] = i + 1 == count ? none : i + 1;
        }
    }
    std::size_t previous(std::size_t i) const { return m_previous[i]; }
    // Joins the neighbours and links the entry to itself, a state no listed entry has, so a second
    // removal does nothing.
    void remove(std::size_t i) {
        if (is_removed(i))
            return;
        if (m_previous[i] != none)
            m_next[m_previous[i]] = m_next[i];
        if (m_next[i] != none)
            m_previous[m_next[i]] = m_previous[i];
        m_previous[i] = m_next[i] = i;  // marks it removed
    }

private:
    bool is_removed(std::size_t i) const { return m_previous[i] == i; }

    std::vector<std::size_t>& m_previous;
    std::vector<std::size_t>& m_next;
};

}  // namespace

// Flags are only added, so emphasis already set on a nested text survives.
void apply_emphasis_flags(MarkdownInline& node, bool bold, bool italic) {
    if (auto* text = std::get_if<TextInline>(&node.value)) {
        text->bold = text->bold || bold;
        text->italic = text->italic || italic;
        return;
    }
    if (auto* link = std::get_if<LinkInline>(&node.value)) {
        for (MarkdownInline& child : link->children)
            apply_emphasis_flags(child, bold, italic);
    }
}

void resolve_emphasis(std::vector<MarkdownInline>& inlines, std::vector<Delimiter>& delimiters,
                      EmphasisScratch& scratch) {
    // Without delimiters there is nothing to pair, and the scan made no empty text.
    if (delimiters.empty())
        return;
    const std::size_t count = delimiters.size();
    OpenerList openers(count, scratch.previous, scratch.next);
    // The lowest index worth searching for each closer key.
    std::array<std::size_t, 12> floor{};
    // Range sums of the flags: +1 where a pair's inside starts, -1 after it.
    std::vector<std::int64_t>& bold_steps = scratch.bold_steps;
    std::vector<std::int64_t>& italic_steps = scratch.italic_steps;
    bold_steps.assign(inlines.size() + 1, 0);
    italic_steps.assign(inlines.size() + 1, 0);

    for (std::size_t c = 0; c < count; ++c) {
        Delimiter& closer = delimiters[c];
        if (!closer.active || !closer.can_close || closer.remaining == 0)
            continue;
        std::size_t key = closer_key(closer);
        // One closer can form several pairs: in "***a***" the first uses two characters for bold,
        // the second the last one for italic.
        while (closer.remaining > 0) {
            std::size_t o = openers.previous(c);
            // The nearest candidate comes first. The test for none must be explicit, as its value
            // is above any floor.
            while (o != none && o >= floor[key] && !can_pair(delimiters[o], closer))
                o = openers.previous(o);
            if (o == none || o < floor[key]) {
                // Nothing before c suits this key, so later closers of the same kind stop here.
                // The run at c itself stays searchable if it can open.
                floor[key] = c;
                if (!closer.can_open) {
                    closer.active = false;
                    openers.remove(c);
                }
                break;
            }
            Delimiter& opener = delimiters[o];
            std::size_t used = opener.remaining >= 2 && closer.remaining >= 2 ? 2 : 1;
            auto& steps = used == 2 ? bold_steps : italic_steps;
            // For "*a*" the runs are inlines 0 and 2, so italic rises at 1 and falls at 2,
            // covering just the "a".
            steps[opener.inline_index + 1] += 1;
            steps[closer.inline_index] -= 1;
            opener.remaining -= used;
            closer.remaining -= used;
            // Runs inside the new pair may no longer pair with anything outside, which keeps pairs
            // from crossing. The next index is read before removal overwrites the link.
            for (std::size_t between = openers.previous(c); between != o;) {
                std::size_t next = openers.previous(between);
                delimiters[between].active = false;
                openers.remove(between);
                between = next;
            }
            if (opener.remaining == 0)
                openers.remove(o);
        }
        if (closer.remaining == 0)
            openers.remove(c);
    }

    std::int64_t bold_depth = 0;
    std::int64_t italic_depth = 0;
    for (std::size_t i = 0; i < inlines.size(); ++i) {
        bold_depth += bold_steps[i];
        italic_depth += italic_steps[i];
        if (bold_depth > 0 || italic_depth > 0)
            apply_emphasis_flags(inlines[i], bold_depth > 0, italic_depth > 0);
    }

    // A run repeats one character, so shortening it at the end is enough: in "**a*" the opener
    // keeps one '*'.
    for (const Delimiter& delimiter : delimiters) {
        if (delimiter.remaining == delimiter.run_length)
            continue;
        if (auto* text = std::get_if<TextInline>(&inlines[delimiter.inline_index].value))
            text->text.resize(delimiter.remaining);
    }

    // A used-up run inside an outer pair carries that pair's flag and therefore stays as an empty
    // text.
    std::erase_if(inlines, [](const MarkdownInline& node) {
        const auto* text = std::get_if<TextInline>(&node.value);
        return text && text->text.empty() && !text->bold && !text->italic && !text->strikethrough;
    });
}

}  // namespace zarn::markdown
