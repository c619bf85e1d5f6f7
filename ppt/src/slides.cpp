/*
 * Builds the slides of a presentation from its stream. `ppt_extract_slides` runs fixed steps: find
 * the document container through the persist directory, read its slide and notes lists, fill
 * entries without text from their drawings, order the slides, then attach the notes. The order
 * matters, because notes are matched to positions in the final vector. `DrawingTexts` and
 * `NotesResolver` each cache their result by stream offset, so persist IDs that share a container
 * cost one walk. A record walk that fails in the document container or its lists fails the
 * extraction, while one in a drawing or notes page costs a warning.
 */
#include "ppt/src/slides.h"

#include "core/src/byte_reader.h"
#include "core/src/checked.h"
#include "core/src/format.h"
#include "ppt/src/ppt_common.h"
#include "ppt/src/records.h"
#include "ppt/src/shape_tree.h"
#include "ppt/src/slide_list.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace zarn::ppt {
namespace {

// Lists are told apart by rec_instance alone; one with another value is skipped.
inline constexpr std::uint16_t slide_list_instance_slides = 0;
inline constexpr std::uint16_t slide_list_instance_notes = 2;

core::Error malformed(std::string message) { return core::Error(std::move(message), core::ErrorKind::Malformed); }

// The data range of the DocumentContainer.
core::Result<PptDataRange> locate_document_container(std::span<const std::uint8_t> stream,
                                                     const PersistDirectory& directory) {
    const auto found = directory.offsets.find(directory.doc_persist_id);
    if (found == directory.offsets.end())
        return core::error_add_context(
            malformed(core::format("persist ID {} (DocumentContainer) not found in persist directory",
                                   directory.doc_persist_id)),
            "locating DocumentContainer");
    const std::uint64_t offset = found->second;
    if (offset >= stream.size())
        return core::error_add_context(
            malformed(core::format("DocumentContainer offset {} exceeds stream length {}", offset, stream.size())),
            "locating DocumentContainer");
    auto header = ppt_read_record_header(stream, offset);
    if (!header.ok())
        return core::error_add_context(std::move(header).error(), "reading DocumentContainer header");
    if (header.value().rec_type != record_document)
        return malformed(core::format("expected DocumentContainer (0x{:04X}) at offset {}, found 0x{:04X}",
                                      record_document, offset, header.value().rec_type));
    if (header.value().rec_ver != container_rec_ver)
        return malformed(core::format("DocumentContainer at offset {} is not a container record (rec_ver={})",
                                      offset, header.value().rec_ver));
    const std::optional<std::uint64_t> start = core::checked_add(offset, record_header_size);
    if (!start)
        return malformed("DocumentContainer data start overflow");
    const std::optional<std::uint64_t> end = core::checked_add(*start, header.value().rec_len);
    if (!end)
        return malformed("DocumentContainer data end overflow");
    // A rec_len past the end of the stream is cut, not refused: in a stream of 1000 bytes, a
    // container at offset 100 claiming 5000 bytes gives start 108 and length 892.
    return PptDataRange{*start, std::min<std::uint64_t>(*end, stream.size()) - *start};
}

// A document may hold several lists of one kind; their entries are joined in record order.
struct SlideLists {
    std::vector<SlideListEntry> slides;
    std::vector<SlideListEntry> notes;
};

// The data of a SlideListWithText met in the walk of `range`, cut at the
// range's end.
core::Result<std::span<const std::uint8_t>> slide_list_data(std::span<const std::uint8_t> stream,
                                                            PptDataRange range, const PptWalkRecord& record) {
    // `record.offset` counts from the start of the range, not of the stream. For a range at 100
    // with 80 bytes, a record at offset 40 has its data at 148; a rec_len of 50 would end at 198
    // and is cut at 180, which leaves 32 bytes.
    const std::optional<std::uint64_t> at = core::checked_add(range.start, record.offset);
    const std::optional<std::uint64_t> start = at ? core::checked_add(*at, record_header_size) : std::nullopt;
    if (!start)
        return malformed("SLWT data start overflow");
    const std::optional<std::uint64_t> end = core::checked_add(*start, record.header.rec_len);
    if (!end)
        return malformed("SLWT data end overflow");
    // The range lies inside the stream, so its end does not wrap.
    const std::uint64_t stop = std::min(*end, range.start + range.length);
    if (*start >= stop)
        return std::span<const std::uint8_t>();
    return stream.subspan(*start, stop - *start);
}

core::Result<SlideLists> read_slide_lists(std::span<const std::uint8_t> stream, PptDataRange range,
                                          core::DiagnosticsSink& sink) {
    SlideLists lists;
    PptRecordWalk walk = ppt_record_walk(stream, range);
    for (;;) {
        auto next = walk.next();
        // Unlike in a drawing walk, a broken record here fails the whole extraction, and the lists
        // read before it are lost.
        if (!next.ok())
            return core::error_add_context(std::move(next).error(), "iterating DocumentContainer children");
        if (!next.value())
            break;
        const PptWalkRecord& record = *next.value();
        if (record.header.rec_type != record_slide_list_with_text)
            continue;
        const std::uint16_t instance = record.header.rec_instance;
        if (instance != slide_list_instance_slides && instance != slide_list_instance_notes)
            continue;  // master slides carry no slide text
        const char* context =
            instance == slide_list_instance_slides ? "processing slide SLWT" : "processing notes SLWT";
        auto data = slide_list_data(stream, range, record);
        if (!data.ok())
            return core::error_add_context(std::move(data).error(), context);
        auto entries = ppt_parse_slide_list(data.value(), sink);
        if (!entries.ok())
            return core::error_add_context(std::move(entries).error(), context);
        std::vector<SlideListEntry>& into = instance == slide_list_instance_slides ? lists.slides : lists.notes;
        into.insert(into.end(), std::make_move_iterator(entries.value().begin()),
                    std::make_move_iterator(entries.value().end()));
    }
    return lists;
}

// The drawing text of slides and notes whose list entry holds none. Each
// container is walked once and its blocks kept by offset, since many entries
// may name one container; every hand-out is charged to the shared budget, so
// the copies are bounded as well as the walks.
class DrawingTexts {
public:
    DrawingTexts(std::span<const std::uint8_t> stream, const PersistDirectory& directory,
                 core::DiagnosticsSink& sink)
        : m_stream(stream), m_directory(directory), m_sink(sink), m_budget(ppt_drawing_budget(stream)) {}

    // The blocks of the drawing of the container that `persist_id` names;
    // none when it names no readable container or the budget is spent.
    std::vector<PptTextBlock> blocks_for(std::uint32_t persist_id) {
        // Tested before the cache, so even a container walked earlier gives no more text.
        if (m_budget.exhausted)
            return {};
        const auto found = m_directory.offsets.find(persist_id);
        if (found == m_directory.offsets.end())
            return {};
        const std::uint64_t offset = found->second;
        auto walked = m_walked.find(offset);
        if (walked == m_walked.end()) {
            // An unreadable header or a record that is no container has no
            // drawing text: the slide or notes page is kept empty, with a word.
            auto header = ppt_read_record_header(m_stream, offset);
            // The record type is not compared, so slide and notes containers both pass.
            if (!header.ok() || header.value().rec_ver != container_rec_ver) {
                m_sink.warning(ppt_warning(
                    "PersistRecordUnreadable",
                    core::format("persist ID {} at offset {} holds no container record ({}); its drawing text is lost",
                                 persist_id, offset,
                                 header.ok() ? core::format("record type 0x{:04X}", header.value().rec_type)
                                             : header.error().text()),
                    offset));
                // The empty result is kept too: a second entry at this offset finds it and gives
                // no second warning.
                m_walked.emplace(offset, std::vector<PptTextBlock>{});
                return {};
            }
            // The header was read, so offset + 8 lies within the stream.
            const std::uint64_t start = offset + record_header_size;
            const std::uint64_t length = std::min<std::uint64_t>(header.value().rec_len, m_stream.size() - start);
            std::vector<PptTextBlock> blocks;
            // Fresh for each container, so a type announced in one drawing cannot reach text in
            // another.
            std::optional<PptTextType> pending;
            // If the budget runs out during this walk, the blocks gathered so far are kept and
            // still handed out below when they fit; later calls return none.
            ppt_walk_shape_tree(m_stream, PptDataRange{start, length}, m_sink, blocks, pending, 0, m_budget);
            walked = m_walked.emplace(offset, std::move(blocks)).first;
        }
        std::uint64_t size = 0;
        for (const PptTextBlock& block : walked->second)
            size += block.text.size();  // each at most 3 x max_text_atom_bytes
        // Charged on each hand-out, cached or not. With a stream of 1000 bytes and a container
        // holding 400 bytes of text, two entries get it and 200 are left; the third passes the
        // limit, gets nothing and ends the fallback.
        if (size > m_budget.text_bytes_left) {
            ppt_exhaust_drawing_budget(m_budget, m_stream.size(), m_sink);
            return {};
        }
        m_budget.text_bytes_left -= size;
        // Copied, not moved, because later entries may name the same container.
        return walked->second;
    }

private:
    std::span<const std::uint8_t> m_stream;
    const PersistDirectory& m_directory;
    core::DiagnosticsSink& m_sink;
    PptDrawingBudget m_budget;
    // Keyed by offset, not persist ID, since several IDs may lead to one container.
    std::unordered_map<std::uint64_t, std::vector<PptTextBlock>> m_walked;
};

// Sorting by slide ID is sound only when the IDs tell the slides apart.
void order_slides(std::vector<PptSlide>& slides) {
    if (slides.size() == 1)
        return;
    std::unordered_set<std::uint32_t> seen;
    seen.reserve(slides.size());
    // One zero or repeated ID keeps the list order for the whole vector: 258, 256, 257 is sorted
    // to 256, 257, 258, but 258, 0, 257 stays as it is.
    for (const PptSlide& slide : slides)
        if (slide.slide_id == 0 || !seen.insert(slide.slide_id).second)
            return;
    std::stable_sort(slides.begin(), slides.end(),
                     [](const PptSlide& a, const PptSlide& b) { return a.slide_id < b.slide_id; });
}

// What the children of one NotesContainer tell about its slide.
struct NotesLink {
    // At most one of the two fields is set. Neither is set when the container has no NotesAtom or
    // its first one is too short for the reference.
    std::optional<std::uint32_t> slide_id_ref;
    std::optional<std::string> walk_error;
};

// Resolves notes entries to the slides their NotesContainers name. The
// NotesAtom search of a container is kept by offset, so entries sharing a
// container walk its children once.
class NotesResolver {
public:
    // Records positions, so `slides` must be in its final order before this runs and must not be
    // reordered while the resolver is in use.
    NotesResolver(std::span<const std::uint8_t> stream, const PersistDirectory& directory,
                  const std::vector<PptSlide>& slides, core::DiagnosticsSink& sink)
        : m_stream(stream), m_directory(directory), m_sink(sink) {
        m_by_slide_id.reserve(slides.size());
        m_by_persist_id.reserve(slides.size());
        for (std::size_t position = 0; position < slides.size(); ++position) {
            // Zero stands for no ID and would match unrelated slides. When an ID repeats, in this
            // map or the next, the last slide with it wins.
            if (slides[position].slide_id != 0)
                m_by_slide_id[slides[position].slide_id] = position;
            m_by_persist_id[slides[position].persist_id] = position;
        }
    }

    // The position of the slide the entry's NotesContainer names, or none.
    std::optional<std::size_t> resolve(std::uint32_t persist_id) {
        const auto found = m_directory.offsets.find(persist_id);
        if (found == m_directory.offsets.end())
            return std::nullopt;
        const std::uint64_t offset = found->second;
        if (offset >= m_stream.size()) {
            m_sink.warning(ppt_warning("NotesResolveOutOfBounds",
                                       core::format("notes persist ID {} offset {} exceeds stream length {}",
                                                    persist_id, offset, m_stream.size())));
            return std::nullopt;
        }
        auto header = ppt_read_record_header(m_stream, offset);
        if (!header.ok()) {
            m_sink.warning(ppt_warning("NotesResolveHeaderError",
                                       core::format("failed to read record header at offset {} for notes persist ID {}",
                                                    offset, persist_id)));
            return std::nullopt;
        }
        if (header.value().rec_ver != container_rec_ver || header.value().rec_type != record_notes) {
            m_sink.warning(ppt_warning(
                "NotesResolveTypeMismatch",
                core::format("notes persist ID {} at offset {} is not a NotesContainer (recType=0x{:04X}, expected "
                             "0x{:04X})",
                             persist_id, offset, header.value().rec_type, record_notes)));
            return std::nullopt;
        }
        auto link = m_links.find(offset);
        if (link == m_links.end())
            link = m_links.emplace(offset, read_link(offset, header.value())).first;
        // The failure is cached with the link, but each entry that meets it gets a warning with
        // its own persist ID.
        if (link->second.walk_error) {
            m_sink.warning(ppt_warning("NotesResolveRecordError",
                                       core::format("error reading NotesContainer child for persist ID {}: {}",
                                                    persist_id, *link->second.walk_error)));
            return std::nullopt;
        }
        if (!link->second.slide_id_ref)
            return std::nullopt;
        const std::uint32_t target = *link->second.slide_id_ref;
        // The reference is tried as a slide ID first and as a persist ID only when that fails, so
        // with a target of 256 a slide whose slide ID is 256 wins over one whose persist ID is
        // 256.
        if (const auto slide = m_by_slide_id.find(target); slide != m_by_slide_id.end())
            return slide->second;
        if (const auto slide = m_by_persist_id.find(target); slide != m_by_persist_id.end())
            return slide->second;
        return std::nullopt;
    }

private:
    // The slideIdRef of the container's first NotesAtom.
    NotesLink read_link(std::uint64_t offset, const PptRecordHeader& header) {
        // Errors are returned inside the link instead of being raised, so that they can be cached
        // and a repeated entry does not walk again.
        auto range = ppt_container_bounds(m_stream, offset, header);
        if (!range.ok())
            return NotesLink{std::nullopt, range.error().text()};
        PptRecordWalk walk = ppt_record_walk(m_stream, range.value());
        for (;;) {
            auto next = walk.next();
            if (!next.ok())
                return NotesLink{std::nullopt, next.error().text()};
            if (!next.value())
                return NotesLink{};
            if (next.value()->header.rec_type != record_notes_atom)
                continue;
            const auto data = ppt_record_data(m_stream, range.value(), *next.value());
            // The first NotesAtom decides. One under 4 bytes gives an empty reference, and no
            // later atom is tried.
            return NotesLink{core::read_u32_at(data, 0), std::nullopt};
        }
    }

    std::span<const std::uint8_t> m_stream;
    const PersistDirectory& m_directory;
    core::DiagnosticsSink& m_sink;
    std::unordered_map<std::uint32_t, std::size_t> m_by_slide_id;
    std::unordered_map<std::uint32_t, std::size_t> m_by_persist_id;
    std::unordered_map<std::uint64_t, NotesLink> m_links;
};

// Each entry goes to the slide its container names, or else to the slide at its own index: entry
// 2, when it does not resolve, goes to the third slide in the final order.
void attach_notes(std::span<const std::uint8_t> stream, const PersistDirectory& directory,
                  std::vector<SlideListEntry>& notes, std::vector<PptSlide>& slides, core::DiagnosticsSink& sink) {
    NotesResolver resolver(stream, directory, slides, sink);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        std::optional<std::size_t> position = resolver.resolve(notes[i].persist_id);
        if (!position) {
            // Tested only for an entry that did not resolve, so a notes list longer than the slide
            // list is fine while its entries name their slides. The return leaves the rest
            // unattached and keeps this to one warning.
            if (i >= slides.size()) {
                sink.warning(ppt_warning("UnmatchedNotesText",
                                         core::format("notes SLWT has more entries ({}) than slide SLWT ({})", i + 1,
                                                      slides.size())));
                return;
            }
            position = i;
        }
        // Replaces instead of appending: when two entries reach one slide, the later one's blocks
        // remain.
        slides[*position].notes = std::move(notes[i].text_blocks);
    }
}

}  // namespace

core::Result<std::vector<PptSlide>> ppt_extract_slides(std::span<const std::uint8_t> stream,
                                                       const PersistDirectory& directory,
                                                       core::DiagnosticsSink& sink) {
    ZARN_TRY_ASSIGN(const PptDataRange document, locate_document_container(stream, directory));
    ZARN_TRY_ASSIGN(SlideLists lists, read_slide_lists(stream, document, sink));

    std::vector<PptSlide> slides;
    slides.reserve(lists.slides.size());
    for (SlideListEntry& entry : lists.slides)
        slides.push_back(PptSlide{std::move(entry.text_blocks), {}, entry.persist_id, entry.slide_id});

    // One object serves both loops, so slides and notes draw on one budget and one cache. Slides
    // come first and have the first claim on the text budget.
    DrawingTexts drawings(stream, directory, sink);
    // The test is on blocks, not on characters: an entry with a single empty text atom does not
    // read its drawing.
    for (PptSlide& slide : slides)
        if (slide.text_blocks.empty())
            slide.text_blocks = drawings.blocks_for(slide.persist_id);
    // Some writers keep notes text only in the notes page's drawing.
    for (SlideListEntry& entry : lists.notes)
        if (entry.text_blocks.empty())
            entry.text_blocks = drawings.blocks_for(entry.persist_id);

    order_slides(slides);
    if (!lists.notes.empty())
        attach_notes(stream, directory, lists.notes, slides, sink);
    return slides;
}

// Stands apart from the extraction: it finds the container anew and turns each failure into no
// value, without a warning.
std::optional<PptSlideSize> ppt_slide_size(std::span<const std::uint8_t> stream, const PersistDirectory& directory) {
    // Master units are 576 to the inch: eight to the point.
    constexpr double master_units_per_point = 8;
    auto document = locate_document_container(stream, directory);
    if (!document.ok())
        return std::nullopt;
    PptRecordWalk walk = ppt_record_walk(stream, document.value());
    for (;;) {
        auto next = walk.next();
        if (!next.ok() || !next.value())
            return std::nullopt;
        // The first DocumentAtom settles the result; if its size cannot be used, no later one is
        // tried.
        if (next.value()->header.rec_type != record_document_atom)
            continue;
        const std::span<const std::uint8_t> data = ppt_record_data(stream, document.value(), *next.value());
        const std::optional<std::uint32_t> x = core::read_u32_at(data, 0);
        const std::optional<std::uint32_t> y = core::read_u32_at(data, 4);
        if (!x || !y)
            return std::nullopt;
        // Signed 32-bit extents: a negative one reads as a large unsigned.
        if (*x == 0 || *y == 0 || *x > 0x7fff'ffffu || *y > 0x7fff'ffffu)
            return std::nullopt;
        // Extents of 5760 by 4320 units become 720 by 540 points, or 10 by 7.5 inches.
        return PptSlideSize{*x / master_units_per_point, *y / master_units_per_point};
    }
}

}  // namespace zarn::ppt
