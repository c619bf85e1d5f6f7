#include "containers/src/zip/decompress.h"

#include "containers/src/limits.h"
#include "containers/src/zip/parse.h"
#include "core/src/checked.h"
#include "core/src/format.h"
#include "core/src/inflate.h"
#include "core/src/values.h"

#include <algorithm>
#include <optional>

namespace zarn::containers {
namespace {

// Output window per decompressor call: the buffer grows by at most this much
// beyond what the stream has produced.
constexpr std::uint64_t inflate_window = 32 * 1024;

template <class Buffer>
std::span<std::uint8_t> writable(Buffer& buffer) {
    return {reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size()};
}

template <class Buffer>
std::span<const std::uint8_t> readable(const Buffer& buffer) {
    return {reinterpret_cast<const std::uint8_t*>(buffer.data()), buffer.size()};
}

// Fails when `produced` bytes of the entry break the ratio limit: only past
// ratio_check_floor, so a small part that compresses well is read.
std::optional<ContainerError> ratio_fault(std::uint64_t produced, const ZipEntry& entry, const ZipLimits& limits) {
    if (produced <= limits::ratio_check_floor || limits.max_ratio == 0 || entry.compressed_size == 0)
        return std::nullopt;
    // A product that would overflow cannot be exceeded by a 64-bit size.
    auto allowed = core::checked_mul(entry.compressed_size, limits.max_ratio);
    if (!allowed || produced <= *allowed)
        return std::nullopt;
    return ContainerError::resource_limit(core::format("compression ratio {}:1 exceeds limit {}:1 for '{}'",
                                                       produced / entry.compressed_size, limits.max_ratio,
                                                       entry.name));
}

// Marks the read as past the archive total when `produced` passes its room.
bool past_archive_room(std::uint64_t produced, ZipReadBudget* budget) {
    if (!budget || produced <= budget->archive_room)
        return false;
    budget->exceeded = true;
    budget->produced = produced;
    return true;
}

// Stands for the archive-total error, which the caller words with the total.
ContainerError archive_room_error() {
    return ContainerError::zip("archive decompressed total exceeds its limit");
}

// Inflates the entry into a buffer; `crc` becomes the CRC-32 of the output,
// taken piece by piece while each piece is still in the cache. Each window is
// cut so that the output passes the declared size, the entry limit or the
// archive's room by at most one byte, and the checks run after every window:
// a hostile stream is stopped within 32 KiB of its first excess byte.
template <class Buffer>
ContainerResult<Buffer> inflate_entry(std::span<const std::uint8_t> compressed, const ZipEntry& entry,
                                      const ZipLimits& limits, ZipReadBudget* budget, std::uint32_t& crc) {
    crc = 0;
    Buffer out;
    // The last window may reach one byte past the declared size; room for
    // it spares a part within the first reserve a copy at its very end.
    out.reserve(static_cast<std::size_t>(std::min(entry.uncompressed_size, limits::max_inflate_reserve) + 1));
    core::Inflater inflater(core::DeflateWrapper::Raw);
    std::uint64_t produced = 0;
    std::size_t consumed = 0;
    const std::uint64_t room = budget ? budget->archive_room : UINT64_MAX;
    while (true) {
        if (produced >= limits.max_entry_size)
            return ContainerError::resource_limit(
                core::format("decompressed size exceeds limit {} during inflation", limits.max_entry_size));
        // One byte past the declared size or the archive's room is enough to
        // know the stream goes on beyond it.
        const std::uint64_t window =
            std::min({limits.max_entry_size - produced, inflate_window,
                      core::saturating_add(entry.uncompressed_size - std::min(produced, entry.uncompressed_size), 1),
                      core::saturating_add(room - std::min(produced, room), 1)});
        // Once the data has filled the first reserve, the declared size is
        // believed: growing to it at once spares the copies of doubling,
        // which would hold a large part twice. It was checked against the
        // entry limit and the compression ratio.
        // The last window reaches past the declared end, so it is counted in.
        const std::uint64_t declared = std::min(entry.uncompressed_size, limits.max_entry_size) + inflate_window;
        if (produced + window > out.capacity() && declared > out.capacity())
            out.reserve(static_cast<std::size_t>(declared));
        out.resize(static_cast<std::size_t>(produced + window));
        core::InflateStep step =
            inflater.inflate(compressed.subspan(consumed), writable(out).subspan(static_cast<std::size_t>(produced)));
        if (step.status == core::InflateStatus::DataError)
            // Raw DEFLATE has no dictionary request; every fault is corrupt data.
            return ContainerError::zip("DEFLATE error: deflate decompression error");
        crc = core::crc32(readable(out).subspan(static_cast<std::size_t>(produced), step.produced), crc);
        produced += step.produced;
        out.resize(static_cast<std::size_t>(produced));
        if (produced > entry.uncompressed_size)
            return ContainerError::zip(
                core::format("DEFLATE data inflates past the declared uncompressed size {}", entry.uncompressed_size));
        if (past_archive_room(produced, budget))
            return archive_room_error();
        if (auto fault = ratio_fault(produced, entry, limits))
            return std::move(*fault);
        if (step.status == core::InflateStatus::Finished)
            return out;
        consumed += step.consumed;
        if (step.consumed == 0 && step.produced == 0)
            return ContainerError::zip("DEFLATE decompression stalled");
    }
}

template <class Buffer>
ContainerResult<Buffer> decompress(std::span<const std::uint8_t> data, const ZipEntry& entry,
                                   core::DiagnosticsSink& diagnostics, const ZipLimits& limits,
                                   ZipReadBudget* budget) {
    if (entry.encrypted)
        return ContainerError::zip_encrypted("encrypted ZIP entries are not supported", entry.local_header_offset);
    const std::uint64_t declared = std::max(entry.compressed_size, entry.uncompressed_size);
    if (declared > limits.max_entry_size)
        return ContainerError::resource_limit(
            core::format("entry size {} exceeds limit {}", declared, limits.max_entry_size));

    auto data_start = read_local_header(data, entry.local_header_offset);
    if (!data_start.ok())
        return std::move(data_start).error().with_context("reading local file header");
    auto data_end = core::checked_add(data_start.value(), entry.compressed_size);
    if (!data_end)
        return ContainerError::zip("compressed data offset overflow");
    if (*data_end > data.size())
        return ContainerError::zip(core::format("compressed data extends beyond archive ({} + {} > {})",
                                                data_start.value(), entry.compressed_size, data.size()),
                                   data_start.value());

    // The declared sizes refuse a large bomb before any work; inflation
    // checks the same limit on what the data really gives.
    if (auto fault = ratio_fault(entry.uncompressed_size, entry, limits))
        return std::move(*fault);

    // Bounded above: compressed_size is at most max_entry_size and inside the data.
    auto compressed = data.subspan(static_cast<std::size_t>(data_start.value()),
                                   static_cast<std::size_t>(entry.compressed_size));
    std::uint32_t actual = 0;
    ContainerResult<Buffer> content = std::visit(
        core::Overloaded{
            [&](const ZipStored&) -> ContainerResult<Buffer> {
                // The declared uncompressed size is not compared: the stored bytes are the content.
                if (past_archive_room(compressed.size(), budget))
                    return archive_room_error();
                actual = core::crc32(compressed);
                return Buffer(compressed.begin(), compressed.end());
            },
            [&](const ZipDeflate&) -> ContainerResult<Buffer> {
                auto inflated = inflate_entry<Buffer>(compressed, entry, limits, budget, actual);
                if (!inflated.ok())
                    return std::move(inflated).error().with_context("decompressing DEFLATE data");
                return inflated;
            },
            [&](const ZipOtherMethod& other) -> ContainerResult<Buffer> {
                return ContainerError::zip(core::format("unsupported compression method {}", other.number));
            },
        },
        entry.method);
    ZARN_TRY_ASSIGN(Buffer out, std::move(content));

    if (actual != entry.crc32 && (!budget || !budget->crc_warning || budget->crc_warning())) {
        core::Warning warning =
            core::new_warning("ZipCrcMismatch", core::format("CRC-32 mismatch for '{}': expected {:08X}, got {:08X}",
                                                             entry.name, entry.crc32, actual));
        warning.offset = entry.local_header_offset;
        diagnostics.warning(std::move(warning));
    }
    return out;
}

}  // namespace

ContainerResult<std::vector<std::uint8_t>> decompress_entry(std::span<const std::uint8_t> data, const ZipEntry& entry,
                                                            core::DiagnosticsSink& diagnostics,
                                                            const ZipLimits& limits, ZipReadBudget* budget) {
    return decompress<std::vector<std::uint8_t>>(data, entry, diagnostics, limits, budget);
}

ContainerResult<std::string> decompress_entry_text(std::span<const std::uint8_t> data, const ZipEntry& entry,
                                                   core::DiagnosticsSink& diagnostics, const ZipLimits& limits,
                                                   ZipReadBudget* budget) {
    return decompress<std::string>(data, entry, diagnostics, limits, budget);
}

}  // namespace zarn::containers
