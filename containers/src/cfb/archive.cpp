/*
 * Turns a compound file into an archive that answers path lookups and reads stream contents on
 * request. Opening runs in a fixed order: the header leads to the FAT, the FAT is needed for the
 * mini-FAT and the directory, and the directory yields the root entry whose stream holds the mini
 * sectors. Reading then chooses by size between that mini stream, held in memory, and the sectors
 * of the source. The stream size limit given at opening is stored in the archive and applies to
 * later reads too.
 */
#include "containers/src/cfb/archive.h"

#include "containers/src/cfb/stream.h"
#include "containers/src/cfb/read.h"
#include "core/src/format.h"

#include <algorithm>

namespace zarn::containers {

namespace {

ContainerResult<std::vector<std::uint8_t>> read_root_mini_stream(const core::ByteSource& source,
                                                                 const CfbHeader& header, const SectorTable& fat,
                                                                 const CfbEntry& root,
                                                                 std::uint64_t max_stream_size,
                                                                 core::DiagnosticsSink& sink) {
    // The declared size is checked before the chain is followed, so an oversized claim costs no
    // allocation. The root's stream goes through the FAT whatever its size, because it is the very
    // container that mini sectors are looked up in.
    if (root.size > max_stream_size)
        return ContainerError::resource_limit(
            core::format("root stream size {} exceeds limit of {} bytes", root.size, max_stream_size));
    ZARN_TRY_ASSIGN(CfbStreamBytes bytes, fat_chain_bytes(source, header.sector_size, fat, root, sink));
    return into_vector(std::move(bytes));
}

// The error of a stream past the archive's stream size limit.
ContainerError stream_too_large(const CfbArchive& archive, const CfbEntry& entry) {
    return ContainerError::resource_limit(core::format("stream '{}' size {} exceeds limit of {} bytes", entry.name,
                                                       entry.size, archive.max_stream_size))
        .with_context(core::format("reading stream '{}'", entry.name));
}

// Whether the stream's sectors are mini sectors of the root's mini stream.
bool in_mini_stream(const CfbArchive& archive, const CfbEntry& entry) {
    // The comparison is strict: with a cutoff of 4096, a stream of 4095 bytes lies in mini sectors
    // and one of 4096 bytes in ordinary sectors.
    return entry.entry_type != CfbEntryType::Root && entry.size < archive.header.mini_stream_cutoff;
}

}  // namespace

ContainerResult<CfbArchive> cfb_open(std::span<const std::uint8_t> data,
                                     std::shared_ptr<core::DiagnosticsSink> diagnostics,
                                     std::uint64_t max_stream_size, std::uint64_t max_entries) {
    return cfb_open(core::ByteSource::memory(data), std::move(diagnostics), max_stream_size, max_entries);
}

ContainerResult<CfbArchive> cfb_open(const core::ByteSource& source,
                                     std::shared_ptr<core::DiagnosticsSink> diagnostics,
                                     std::uint64_t max_stream_size, std::uint64_t max_entries) {
    // The reading functions dereference the archive's sink without a test, so a null one is
    // replaced here and the stored pointer is never null.
    if (!diagnostics)
        diagnostics = std::make_shared<core::NullDiagnostics>();
    core::DiagnosticsSink& sink = *diagnostics;

    // The header is parsed from the file's first bytes, all of them when
    // the file is too short to hold one, so it fails as it would in memory.
    std::vector<std::uint8_t> header_scratch;
    ZARN_TRY_ASSIGN(std::span<const std::uint8_t> head,
                    push_result_context(cfb_detail::read_bytes(source, 0,
                                                               std::min<std::uint64_t>(source.size(), cfb_header_size),
                                                               header_scratch),
                                        "parsing CFB header"));
    ZARN_TRY_ASSIGN(CfbHeader header, push_result_context(parse_cfb_header(head, sink), "parsing CFB header"));
    ZARN_TRY_ASSIGN(SectorTable fat, push_result_context(build_fat(source, header, sink), "building FAT"));
    ZARN_TRY_ASSIGN(SectorTable mini_fat,
                    push_result_context(build_mini_fat(source, header, fat, sink), "building mini-FAT"));
    ZARN_TRY_ASSIGN(CfbDirectory directory,
                    push_result_context(parse_cfb_directory(source, header, fat, max_entries, sink),
                                        "parsing directory"));

    std::vector<std::uint8_t> mini_stream;
    // The root is searched for by type, since the first entry need not have the Root type in a
    // damaged directory. Only the first match counts. With no root, or one of size 0, the mini
    // stream stays empty and opening still succeeds.
    for (const CfbEntry& entry : directory.entries) {
        if (entry.entry_type != CfbEntryType::Root)
            continue;
        if (entry.size != 0) {
            ZARN_TRY_ASSIGN(mini_stream,
                            push_result_context(
                                read_root_mini_stream(source, header, fat, entry, max_stream_size, sink),
                                "reading mini-stream container"));
        }
        break;
    }

    // Assembled only once every step has succeeded, so a failure above returns its error and no
    // half-filled archive. Moving the sink's shared pointer leaves the sink itself in place.
    CfbArchive archive;
    archive.header = std::move(header);
    archive.fat = std::move(fat);
    archive.mini_fat = std::move(mini_fat);
    archive.entries = std::move(directory.entries);
    archive.by_path = std::move(directory.by_path);
    archive.mini_stream = std::move(mini_stream);
    archive.source = source;
    archive.diagnostics = std::move(diagnostics);
    archive.max_stream_size = max_stream_size;
    archive.max_entries = max_entries;
    return archive;
}

const CfbEntry* find_stream(const CfbArchive& archive, std::string_view path) {
    // The lookup key must be folded by the same function that built the map, or the
    // case-insensitive match fails. The index is checked against the entry list before use, and a
    // path that is not found gives null.
    auto found = archive.by_path.find(cfb_path_key(path));
    if (found == archive.by_path.end() || found->second >= archive.entries.size())
        return nullptr;
    return &archive.entries[found->second];
}

ContainerResult<CfbStreamBytes> read_stream_bytes(const CfbArchive& archive, const CfbEntry& entry) {
    // Tested first, so an empty stream succeeds without its start sector being looked at and
    // without chain warnings. The size limit comes next, before either chain function runs.
    if (entry.size == 0)
        return CfbStreamBytes{};
    if (entry.size > archive.max_stream_size)
        return stream_too_large(archive, entry);
    core::DiagnosticsSink& sink = *archive.diagnostics;
    if (in_mini_stream(archive, entry))
        return mini_chain_bytes(archive.mini_stream, archive.mini_fat, entry, sink);
    return fat_chain_bytes(archive.source, archive.header.sector_size, archive.fat, entry, sink);
}

ContainerResult<CfbStreamStretches> read_stream_stretches(const CfbArchive& archive, const CfbEntry& entry) {
    // The tests and their order mirror read_stream_bytes, so both functions accept and reject the
    // same entries. A change to one belongs in the other.
    if (entry.size == 0)
        return CfbStreamStretches{};
    if (entry.size > archive.max_stream_size)
        return stream_too_large(archive, entry);
    core::DiagnosticsSink& sink = *archive.diagnostics;
    if (in_mini_stream(archive, entry))
        return mini_chain_stretches(archive.mini_stream, archive.mini_fat, entry, sink);
    return fat_chain_stretches(archive.source, archive.header.sector_size, archive.fat, entry, sink);
}

ContainerResult<std::vector<std::uint8_t>> read_stream(const CfbArchive& archive, const CfbEntry& entry) {
    // The size limit and the choice of chain are left to read_stream_bytes; this only turns its
    // result into a vector the caller owns, which no longer depends on the archive.
    ZARN_TRY_ASSIGN(CfbStreamBytes stream, read_stream_bytes(archive, entry));
    return into_vector(std::move(stream));
}

}  // namespace zarn::containers
