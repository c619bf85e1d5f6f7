#include "containers/src/zip/decompress.h"

#include "containers/src/limits.h"
#include "containers/src/zip/parse.h"
#include "core/src/checked.h"
#include "core/src/format.h"
#include "core/src/inflate.h"
#include "core/src/values.h"

#include <algorithm>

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

// Inflates the entry into a buffer; `crc` becomes the CRC-32 of the output,
// taken piece by piece while each piece is still in the cache.
template <class Buffer>
ContainerResult<Buffer> inflate_entry(std::span<const std::uint8_t> compressed, const ZipEntry& entry,
                                      const ZipLimits& limits, std::uint32_t& crc) {
    crc = 0;
    Buffer out;
    out.reserve(static_cast<std::size_t>(std::min(entry.uncompressed_size, limits::max_inflate_reserve)));
    core::Inflater inflater(core::DeflateWrapper::Raw);
    std::uint64_t produced = 0;
    std::size_t consumed = 0;
    while (true) {
        if (produced >= limits.max_entry_size)
            return ContainerError::resource_limit(
                core::format("decompressed size exceeds limit {} during inflation", limits.max_entry_size));
        const std::uint64_t window = std::min(limits.max_entry_size - produced, inflate_window);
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
        if (step.status == core::InflateStatus::Finished)
            return out;
        consumed += step.consumed;
        if (step.consumed == 0 && step.produced == 0)
            return ContainerError::zip("DEFLATE decompression stalled");
    }
}

template <class Buffer>
ContainerResult<Buffer> decompress(std::span<const std::uint8_t> data, const ZipEntry& entry,
                                   core::DiagnosticsSink& diagnostics, const ZipLimits& limits) {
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

    if (limits.max_ratio != 0 && entry.compressed_size != 0) {
        // A product that would overflow cannot be exceeded by a 64-bit size.
        auto allowed = core::checked_mul(entry.compressed_size, limits.max_ratio);
        if (allowed && entry.uncompressed_size > *allowed)
            return ContainerError::resource_limit(
                core::format("compression ratio {}:1 exceeds limit {}:1 for '{}'",
                             entry.uncompressed_size / entry.compressed_size, limits.max_ratio, entry.name));
    }

    // Bounded above: compressed_size is at most max_entry_size and inside the data.
    auto compressed = data.subspan(static_cast<std::size_t>(data_start.value()),
                                   static_cast<std::size_t>(entry.compressed_size));
    std::uint32_t actual = 0;
    ContainerResult<Buffer> content = std::visit(
        core::Overloaded{
            [&](const ZipStored&) -> ContainerResult<Buffer> {
                // The declared uncompressed size is not compared: the stored bytes are the content.
                actual = core::crc32(compressed);
                return Buffer(compressed.begin(), compressed.end());
            },
            [&](const ZipDeflate&) -> ContainerResult<Buffer> {
                auto inflated = inflate_entry<Buffer>(compressed, entry, limits, actual);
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

    if (actual != entry.crc32) {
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
                                                            const ZipLimits& limits) {
    return decompress<std::vector<std::uint8_t>>(data, entry, diagnostics, limits);
}

ContainerResult<std::string> decompress_entry_text(std::span<const std::uint8_t> data, const ZipEntry& entry,
                                                   core::DiagnosticsSink& diagnostics, const ZipLimits& limits) {
    return decompress<std::string>(data, entry, diagnostics, limits);
}

}  // namespace zarn::containers
