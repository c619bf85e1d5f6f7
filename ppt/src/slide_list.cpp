/*
 * Turns the flat record sequence of one slide list into entries with their text. A single pass
 * reads the records in order, and `ListState` remembers what they refer to: the open entry, the
 * type waiting for the next text, and the length of the last text for the runs that follow. A
 * SlidePersistAtom closes the open entry and starts another. Text met before the first one waits
 * among the orphans and joins the first entry at the end.
 */
#include "ppt/src/slide_list.h"

#include "core/src/checked.h"
#include "core/src/format.h"
#include "ppt/src/ppt_common.h"
#include "ppt/src/records.h"

#include <iterator>

namespace zarn::ppt {
namespace {

// Where the parse stands between two records of the list.
struct ListState {
    std::vector<SlideListEntry> entries;
    std::optional<SlideListEntry> open;
    std::optional<PptTextType> pending;
    // Zero when there is no text to style: at the start, after a SlidePersistAtom and after an
    // empty text atom.
    std::uint64_t last_text_units = 0;  // UTF-16 length of the last text atom
    std::vector<PptTextBlock> orphans;  // text before the first SlidePersistAtom
    std::uint64_t persist_atoms = 0;

    // Where text goes: the open entry, or the orphans before any entry.
    std::vector<PptTextBlock>& blocks() { return open ? open->text_blocks : orphans; }

    void close_entry() {
        if (open)
            entries.push_back(std::move(*open));
        // Moving the entry out leaves the optional engaged, so without the reset a second close
        // would add an emptied entry.
        open.reset();
    }
};

// The data of a record of the list, cut at the list's end.
core::Result<std::span<const std::uint8_t>> child_data(std::span<const std::uint8_t> data,
                                                       const PptWalkRecord& record) {
    const std::optional<std::uint64_t> start = core::checked_add(record.offset, record_header_size);
    if (!start)
        return core::Error("SLWT child data start overflow", core::ErrorKind::Malformed);
    const std::optional<std::uint64_t> end = core::checked_add(*start, record.header.rec_len);
    if (!end)
        return core::Error("SLWT child data end overflow", core::ErrorKind::Malformed);
    // Keeps the subtraction below from wrapping. With 100 bytes of list data, a record at offset
    // 90 with a rec_len of 20 starts its data at 98 and is cut from 118 to 100, which leaves 2
    // bytes.
    if (*start >= data.size())
        return std::span<const std::uint8_t>();
    return data.subspan(*start, std::min<std::uint64_t>(*end, data.size()) - *start);
}

enum class Continue : bool { No, Yes };

core::Result<Continue> read_slide_persist_atom(ListState& state, std::span<const std::uint8_t> atom,
                                               core::DiagnosticsSink& sink) {
    // Counted before the size check, so the atom past the limit ends the list even when it is too
    // short. The entry open at that point is kept; the caller closes it.
    if (++state.persist_atoms > max_slides_per_list) {
        sink.warning(ppt_warning("TooManySlides",
                                 core::format("exceeded {} slides, stopping SLWT parse", max_slides_per_list)));
        return Continue::No;
    }
    if (atom.size() < 4)
        return core::error_add_context(
            core::Error(core::format("SlidePersistAtom too short: {} bytes, need at least 4", atom.size()),
                        core::ErrorKind::Malformed),
            "parsing SlidePersistAtom");
    state.close_entry();
    // The slide ID ends at byte 16, so an atom of 4 to 15 bytes gets ID 0, which the slide
    // ordering takes as no ID.
    state.open = SlideListEntry{*core::read_u32_at(atom, 0), core::read_u32_at(atom, 12).value_or(0), {}};
    // A type announced under the previous entry must not reach the text of this one.
    state.pending.reset();
    state.last_text_units = 0;
    return Continue::Yes;
}

void read_style_text_prop(ListState& state, std::span<const std::uint8_t> atom, core::DiagnosticsSink& sink) {
    // Runs describe the text atom before them; with none, there is nothing
    // to style.
    if (state.last_text_units == 0)
        return;
    // One unit more than the text, for the paragraph end that the runs also cover: a text of 5
    // units passes 6.
    auto runs = parse_style_text_prop(atom, state.last_text_units + 1, sink);
    if (!runs.ok()) {
        sink.warning(ppt_warning("StyleTextPropParseError",
                                 core::format("failed to parse StyleTextPropAtom: {}", runs.error().text())));
        return;
    }
    // The length is not cleared here, so a second StyleTextPropAtom after the same text replaces
    // these runs.
    std::vector<PptTextBlock>& blocks = state.blocks();
    if (!blocks.empty())
        blocks.back().runs = std::move(runs).value();
}

}  // namespace

core::Result<std::vector<SlideListEntry>> ppt_parse_slide_list(std::span<const std::uint8_t> data,
                                                               core::DiagnosticsSink& sink) {
    ListState state;
    PptRecordWalk walk = ppt_record_walk(data, PptDataRange{0, data.size()});
    bool reading = true;
    while (reading) {
        ZARN_TRY_ASSIGN(const std::optional<PptWalkRecord> next, walk.next());
        if (!next)
            break;
        const PptRecordHeader& header = next->header;
        ZARN_TRY_ASSIGN(const std::span<const std::uint8_t> atom, child_data(data, *next));
        switch (header.rec_type) {
        case record_slide_persist_atom: {
            ZARN_TRY_ASSIGN(const Continue go_on, read_slide_persist_atom(state, atom, sink));
            reading = go_on == Continue::Yes;
            break;
        }
        case record_text_header_atom:
            if (atom.size() < 4) {
                sink.warning(ppt_warning("TruncatedTextHeader",
                                         core::format("TextHeaderAtom at offset {} has only {} bytes, need 4",
                                                      next->offset, atom.size())));
                break;
            }
            state.pending = ppt_text_type(*core::read_u32_at(atom, 0));
            break;
        case record_text_chars_atom:
        case record_text_bytes_atom: {
            std::string text = header.rec_type == record_text_chars_atom ? ppt_decode_text_chars(atom, sink)
                                                                         : ppt_decode_text_bytes(atom, sink);
            state.last_text_units = ppt_utf16_length(text);
            state.blocks().push_back(
                PptTextBlock{std::move(text), std::nullopt, state.pending.value_or(PptTextType::Body)});
            state.pending.reset();
            break;
        }
        case record_style_text_prop_atom:
            read_style_text_prop(state, atom, sink);
            break;
        default:
            break;
        }
    }
    // No SlidePersistAtom follows the last entry to close it.
    state.close_entry();

    if (!state.orphans.empty()) {
        if (state.entries.empty()) {
            sink.warning(ppt_warning(
                "OrphanTextBlocks",
                core::format("found {} text blocks before any SlidePersistAtom with no slides to attach to",
                             state.orphans.size())));
        } else {
            sink.warning(ppt_warning(
                "OrphanTextBlocks",
                core::format("found {} text blocks before first SlidePersistAtom, prepending to first slide",
                             state.orphans.size())));
            std::vector<PptTextBlock>& first = state.entries.front().text_blocks;
            first.insert(first.begin(), std::make_move_iterator(state.orphans.begin()),
                         std::make_move_iterator(state.orphans.end()));
        }
    }
    // A member is not moved implicitly on return; without the move the entries would be copied.
    return std::move(state.entries);
}

}  // namespace zarn::ppt
