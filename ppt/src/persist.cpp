#include "ppt/src/persist.h"

#include "core/src/format.h"
#include "ppt/src/ppt_common.h"
#include "ppt/src/records.h"

#include <algorithm>
#include <unordered_set>

namespace zarn::ppt {
namespace {

// The UserEditAtom fields the reader uses lie in its first 20 data bytes.
constexpr std::uint64_t user_edit_data_needed = 20;

struct UserEditAtom {
    std::uint32_t offset_last_edit = 0;
    std::uint32_t offset_persist_directory = 0;
    std::uint32_t doc_persist_id_ref = 0;
};

core::Result<UserEditAtom> read_user_edit_atom(std::span<const std::uint8_t> stream, std::uint64_t offset) {
    auto header = ppt_read_record_header(stream, offset);
    if (!header.ok())
        return core::error_add_context(std::move(header).error(), "reading UserEditAtom header");
    if (header.value().rec_type != record_user_edit_atom)
        return core::Error(core::format("expected UserEditAtom (0x{:04X}) at offset {}, found 0x{:04X}",
                                        record_user_edit_atom, offset, header.value().rec_type),
                           core::ErrorKind::Malformed);
    // The header was read, so offset + 8 lies within the stream and no sum
    // below wraps. The fields are read from the stream whatever rec_len says.
    const std::uint64_t data = offset + record_header_size;
    const std::uint64_t have = stream.size() - data;
    if (have < user_edit_data_needed)
        return core::Error(core::format("truncated UserEditAtom at offset {}: need {} bytes of data, have {}", offset,
                                        user_edit_data_needed, have),
                           core::ErrorKind::Malformed);
    return UserEditAtom{*core::read_u32_at(stream, data + 8), *core::read_u32_at(stream, data + 12),
                        *core::read_u32_at(stream, data + 16)};
}

// Whether the walk may go on after a directory.
enum class Continue : bool { No, Yes };

// Directories that do not overlap hold at most one 4-byte word per four
// stream bytes, so `words_left` starts at stream length / 4. Only directories
// nested inside one another can spend it: 1,000 of them over one long tail
// would otherwise cost 1,000 passes over the stream.
struct DirectoryWalk {
    std::span<const std::uint8_t> stream;
    core::DiagnosticsSink& sink;
    PersistDirectory& out;
    std::uint64_t words_left = 0;
};

core::Result<Continue> read_persist_directory(DirectoryWalk& walk, std::uint64_t offset) {
    const std::span<const std::uint8_t> stream = walk.stream;
    auto header = ppt_read_record_header(stream, offset);
    if (!header.ok())
        return core::error_add_context(std::move(header).error(), "reading PersistDirectoryAtom header");
    if (header.value().rec_type != record_persist_directory_atom)
        return core::Error(core::format("expected PersistDirectoryAtom (0x{:04X}) at offset {}, found 0x{:04X}",
                                        record_persist_directory_atom, offset, header.value().rec_type),
                           core::ErrorKind::Malformed);
    // offset + 8 is within the stream, so neither sum wraps.
    const std::uint64_t start = offset + record_header_size;
    const std::uint64_t length = std::min<std::uint64_t>(header.value().rec_len, stream.size() - start);

    std::uint64_t position = 0;
    while (length - position >= 4) {
        const std::uint64_t entry = start + position;
        const std::uint32_t word = *core::read_u32_at(stream, entry);
        const std::uint32_t first_id = word & 0xFFFFF;
        const std::uint32_t count = word >> 20;
        const std::uint64_t slots = entry + 4;
        const std::uint64_t needed = std::uint64_t(count) * 4;
        const std::uint64_t follows = length - position - 4;
        const bool truncated = follows < needed;
        const std::uint64_t used = truncated ? follows / 4 : count;

        if (1 + used > walk.words_left) {
            walk.sink.warning(ppt_warning(
                "PersistDirectoryOverlap",
                core::format("persist directories overlap: more than {} entry words read from a {}-byte stream, "
                             "stopping",
                             stream.size() / 4, stream.size()),
                entry));
            return Continue::No;
        }
        walk.words_left -= 1 + used;

        if (truncated)
            walk.sink.warning(ppt_warning(
                "TruncatedPersistEntry",
                core::format("persist directory entry truncated at offset {}: need {} bytes for {} offsets, have {}",
                             slots, needed, count, follows),
                slots));
        for (std::uint32_t k = 0; k < used; ++k) {
            const std::uint32_t persist_id = first_id + k;  // at most 0xFFFFF + 4094
            const std::uint64_t target = *core::read_u32_at(stream, slots + 4 * std::uint64_t(k));
            if (target >= stream.size())
                walk.sink.warning(ppt_warning("InvalidPersistOffset",
                                              core::format("persist ID {} offset {} exceeds stream length {}",
                                                           persist_id, target, stream.size())));
            // The chain runs from the newest edit, so an ID already held
            // keeps the newer offset.
            walk.out.offsets.try_emplace(persist_id, target);
        }
        if (truncated)
            break;
        position += 4 + needed;
    }
    return Continue::Yes;
}

}  // namespace

core::Result<PersistDirectory> parse_persist_directory(std::span<const std::uint8_t> stream,
                                                        std::uint64_t start_offset, core::DiagnosticsSink& sink) {
    PersistDirectory directory;
    if (start_offset == 0)
        return directory;

    DirectoryWalk walk{stream, sink, directory, stream.size() / 4};
    // Both sets hold at most max_user_edit_atoms + 1 offsets.
    std::unordered_set<std::uint64_t> visited;
    // A directory named by several edits gives nothing new the second time:
    // every ID it lists is already held. It is read once.
    std::unordered_set<std::uint64_t> directories_read;
    std::uint64_t atoms_read = 0;
    std::uint64_t offset = start_offset;
    for (;;) {
        if (!visited.insert(offset).second) {
            sink.warning(ppt_warning("CircularEditChain",
                                     core::format("UserEditAtom chain cycle detected at offset {}", offset), offset));
            break;
        }
        if (atoms_read >= max_user_edit_atoms) {
            sink.warning(ppt_warning("EditChainTooLong",
                                     core::format("UserEditAtom chain exceeded {} entries, stopping",
                                                  max_user_edit_atoms),
                                     offset));
            break;
        }
        auto atom = read_user_edit_atom(stream, offset);
        if (!atom.ok())
            return core::error_add_context(std::move(atom).error(),
                                           core::format("parsing UserEditAtom at offset {}", offset));
        const UserEditAtom& edit = atom.value();
        if (atoms_read == 0)
            directory.doc_persist_id = edit.doc_persist_id_ref;

        if (directories_read.insert(edit.offset_persist_directory).second) {
            auto read = read_persist_directory(walk, edit.offset_persist_directory);
            if (!read.ok())
                return core::error_add_context(
                    std::move(read).error(),
                    core::format("parsing PersistDirectoryAtom at offset {}", edit.offset_persist_directory));
            if (read.value() == Continue::No)
                break;
        }

        ++atoms_read;
        if (edit.offset_last_edit == 0)
            break;
        offset = edit.offset_last_edit;
    }
    return directory;
}

}  // namespace zarn::ppt
