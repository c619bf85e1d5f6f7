/*
 * Collects the text held in nested drawing records and bounds the work spent on it. The walk goes
 * through one range record by record, decodes text atoms into `out` and calls itself for
 * containers. `pending` and `budget` pass by reference through the recursion, and the caller
 * reuses one budget across walks so that their cost adds up. Once it is exhausted, nested and
 * later walks stop.
 */
#include "ppt/src/shape_tree.h"

#include "core/src/format.h"
#include "ppt/src/ppt_common.h"

namespace zarn::ppt {
namespace {

// Takes `cost` bytes from the record budget, or ends the fallback.
bool spend_record_bytes(PptDrawingBudget& budget, std::uint64_t cost, std::uint64_t stream_length,
                        core::DiagnosticsSink& sink) {
    if (budget.exhausted)
        return false;
    // A cost equal to what is left still passes; a larger one takes nothing and ends the budget
    // for good.
    if (cost > budget.record_bytes_left) {
        ppt_exhaust_drawing_budget(budget, stream_length, sink);
        return false;
    }
    budget.record_bytes_left -= cost;
    return true;
}

}  // namespace

PptDrawingBudget ppt_drawing_budget(std::span<const std::uint8_t> stream) {
    return PptDrawingBudget{stream.size(), stream.size(), false};
}

void ppt_exhaust_drawing_budget(PptDrawingBudget& budget, std::uint64_t stream_length, core::DiagnosticsSink& sink) {
    if (budget.exhausted)
        return;
    budget.exhausted = true;
    sink.warning(ppt_warning("DrawingTextLimit",
                             core::format("drawing text exceeded the stream length ({} bytes), "
                                          "later drawings are not read",
                                          stream_length)));
}

void ppt_walk_shape_tree(std::span<const std::uint8_t> stream, PptDataRange range, core::DiagnosticsSink& sink,
                         std::vector<PptTextBlock>& out, std::optional<PptTextType>& pending, std::uint32_t depth,
                         PptDrawingBudget& budget) {
    if (depth > max_shape_tree_depth || range.length < record_header_size)
        return;
    PptRecordWalk walk = ppt_record_walk(stream, range);
    for (;;) {
        auto next = walk.next();
        if (!next.ok()) {
            // Only this range is given up: the blocks found so far stay in `out`, and the caller
            // goes on with the next sibling.
            sink.warning(ppt_warning("ShapeTreeRecordError", core::format("error iterating shape tree at depth {}: {}",
                                                                          depth, next.error().text())));
            return;
        }
        if (!next.value())
            return;
        const PptWalkRecord& record = *next.value();
        const PptRecordHeader& header = record.header;
        const std::span<const std::uint8_t> data = ppt_record_data(stream, range, record);
        const bool text_atom =
            header.rec_type == record_text_chars_atom || header.rec_type == record_text_bytes_atom;
        // Charged before decoding. A text atom with 20 bytes of data costs 28, a container of the
        // same size only its 8 byte header, because the records inside are charged when the child
        // walk reads them.
        if (!spend_record_bytes(budget, record_header_size + (text_atom ? data.size() : 0), stream.size(), sink))
            return;

        if (header.rec_type == record_text_header_atom) {
            // An atom under 4 bytes leaves an earlier pending type in force.
            if (const auto text_type = core::read_u32_at(data, 0))
                pending = ppt_text_type(*text_type);
        } else if (text_atom) {
            std::string text = header.rec_type == record_text_chars_atom ? ppt_decode_text_chars(data, sink)
                                                                         : ppt_decode_text_bytes(data, sink);
            out.push_back(PptTextBlock{std::move(text), std::nullopt, pending.value_or(PptTextType::Body)});
            pending.reset();
        } else if (header.rec_ver == container_rec_ver && data.size() >= record_header_size) {
            // The data lies inside the range and the stream (ppt_record_data),
            // so its start needs no further check.
            const PptDataRange child{std::uint64_t(data.data() - stream.data()), data.size()};
            ppt_walk_shape_tree(stream, child, sink, out, pending, depth + 1, budget);
            // The child returns nothing, so the flag is the only sign that this level must stop
            // too.
            if (budget.exhausted)
                return;
        }
    }
}

}  // namespace zarn::ppt
