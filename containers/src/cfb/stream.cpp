#include "containers/src/cfb/stream.h"

#include "containers/src/cfb/warn.h"
#include "core/src/checked.h"
#include "core/src/format.h"

#include <algorithm>
#include <string_view>

namespace zarn::containers {

using cfb_detail::send_warning;

namespace {

enum class SectorBase : std::uint8_t {
    AfterHeader,  // file sectors: sector n at (n + 1) x size
    AtZero,       // mini sectors: sector n at n x 64
};

std::vector<std::uint8_t> read_chain_data(std::span<const std::uint8_t> bytes, std::uint32_t sector_size,
                                          SectorBase base, const std::vector<std::uint32_t>& chain,
                                          const CfbEntry& entry, std::string_view kind_stem,
                                          core::DiagnosticsSink& sink) {
    // The visited set of the chain walk keeps sectors distinct, so the chain
    // holds at most the whole of `bytes`: reserve no more than that.
    std::uint64_t chain_bytes = core::checked_mul(chain.size(), sector_size).value_or(UINT64_MAX);
    std::uint64_t reserve = std::min({entry.size, chain_bytes, std::uint64_t(bytes.size())});
    std::vector<std::uint8_t> out;
    out.reserve(reserve);
    for (std::uint32_t sector : chain) {
        if (out.size() >= entry.size)
            break;
        std::uint64_t index = base == SectorBase::AfterHeader ? std::uint64_t(sector) + 1 : sector;
        std::uint64_t offset = index * sector_size;
        if (offset >= bytes.size()) {
            send_warning(sink, core::format("Cfb{}OutOfBounds", kind_stem),
                         core::format("sector {} at offset {} beyond end ({}), stopping chain", sector, offset,
                                      bytes.size()));
            break;
        }
        std::uint64_t available = std::min<std::uint64_t>(sector_size, bytes.size() - offset);
        if (available < sector_size)
            send_warning(sink, core::format("Cfb{}Truncated", kind_stem),
                         core::format("sector {} truncated: expected {} bytes, got {} bytes", sector, sector_size,
                                      available));
        std::uint64_t take = std::min(entry.size - out.size(), available);
        out.insert(out.end(), bytes.begin() + std::ptrdiff_t(offset), bytes.begin() + std::ptrdiff_t(offset + take));
    }
    if (out.size() < entry.size)
        send_warning(sink, core::format("Cfb{}Short", kind_stem),
                     core::format("'{}' short: expected {} bytes, got {}", entry.name, entry.size, out.size()));
    return out;
}

}  // namespace

std::vector<std::uint8_t> read_fat_chain_data(std::span<const std::uint8_t> data, std::uint32_t sector_size,
                                              const SectorTable& fat, const CfbEntry& entry,
                                              core::DiagnosticsSink& sink) {
    std::vector<std::uint32_t> chain = follow_sector_chain(fat, entry.start_sector, sink, "FAT");
    return read_chain_data(data, sector_size, SectorBase::AfterHeader, chain, entry, "Stream", sink);
}

std::vector<std::uint8_t> read_mini_chain_data(std::span<const std::uint8_t> mini_stream,
                                               const SectorTable& mini_fat, const CfbEntry& entry,
                                               core::DiagnosticsSink& sink) {
    std::vector<std::uint32_t> chain = follow_sector_chain(mini_fat, entry.start_sector, sink, "MiniFAT");
    return read_chain_data(mini_stream, cfb_mini_sector_size, SectorBase::AtZero, chain, entry, "MiniStream", sink);
}

}  // namespace zarn::containers
