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

// Where a chain's sectors put the stream's bytes: `visit(offset, length)` for
// each stretch of `bytes` it takes, in order, up to the entry's size. With
// `sink` set the damage met is reported; the walk is the same without.
// Answers the number of bytes taken.
template <class Visit>
std::uint64_t walk_chain(std::span<const std::uint8_t> bytes, std::uint32_t sector_size, SectorBase base,
                         const std::vector<std::uint32_t>& chain, const CfbEntry& entry, std::string_view kind_stem,
                         core::DiagnosticsSink* sink, Visit&& visit) {
    std::uint64_t taken = 0;
    for (std::uint32_t sector : chain) {
        if (taken >= entry.size)
            break;
        std::uint64_t index = base == SectorBase::AfterHeader ? std::uint64_t(sector) + 1 : sector;
        std::uint64_t offset = index * sector_size;
        if (offset >= bytes.size()) {
            if (sink)
                send_warning(*sink, core::format("Cfb{}OutOfBounds", kind_stem),
                             core::format("sector {} at offset {} beyond end ({}), stopping chain", sector, offset,
                                          bytes.size()));
            break;
        }
        std::uint64_t available = std::min<std::uint64_t>(sector_size, bytes.size() - offset);
        if (available < sector_size && sink)
            send_warning(*sink, core::format("Cfb{}Truncated", kind_stem),
                         core::format("sector {} truncated: expected {} bytes, got {} bytes", sector, sector_size,
                                      available));
        std::uint64_t take = std::min(entry.size - taken, available);
        visit(offset, take);
        taken += take;
    }
    if (taken < entry.size && sink)
        send_warning(*sink, core::format("Cfb{}Short", kind_stem),
                     core::format("'{}' short: expected {} bytes, got {}", entry.name, entry.size, taken));
    return taken;
}

CfbStreamBytes chain_bytes(std::span<const std::uint8_t> bytes, std::uint32_t sector_size, SectorBase base,
                           const std::vector<std::uint32_t>& chain, const CfbEntry& entry,
                           std::string_view kind_stem, core::DiagnosticsSink& sink) {
    // The first walk reports the damage and finds whether the stretches
    // follow each other in `bytes`; only when they do not is a second walk
    // needed to gather them.
    std::uint64_t first = 0;
    std::uint64_t next = 0;
    bool contiguous = true;
    bool started = false;
    const std::uint64_t taken = walk_chain(bytes, sector_size, base, chain, entry, kind_stem, &sink,
                                           [&](std::uint64_t offset, std::uint64_t length) {
                                               if (!started) {
                                                   first = offset;
                                                   started = true;
                                               } else if (offset != next) {
                                                   contiguous = false;
                                               }
                                               next = offset + length;
                                           });
    if (contiguous)
        return CfbStreamBytes{bytes.subspan(std::size_t(first), std::size_t(taken))};
    // The visited set of the chain walk keeps sectors distinct, so the chain
    // holds at most the whole of `bytes`: the copy is no larger.
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(taken));
    walk_chain(bytes, sector_size, base, chain, entry, kind_stem, nullptr,
               [&](std::uint64_t offset, std::uint64_t length) {
                   out.insert(out.end(), bytes.begin() + std::ptrdiff_t(offset),
                              bytes.begin() + std::ptrdiff_t(offset + length));
               });
    return CfbStreamBytes{std::move(out)};
}

CfbStreamStretches chain_stretches(std::span<const std::uint8_t> bytes, std::uint32_t sector_size, SectorBase base,
                                   const std::vector<std::uint32_t>& chain, const CfbEntry& entry,
                                   std::string_view kind_stem, core::DiagnosticsSink& sink) {
    CfbStreamStretches stretches;
    std::uint64_t first = 0;
    std::uint64_t next = 0;
    bool started = false;
    walk_chain(bytes, sector_size, base, chain, entry, kind_stem, &sink,
               [&](std::uint64_t offset, std::uint64_t length) {
                   if (started && offset != next) {
                       stretches.append(bytes.subspan(std::size_t(first), std::size_t(next - first)));
                       started = false;
                   }
                   if (!started) {
                       first = offset;
                       started = true;
                   }
                   next = offset + length;
               });
    if (started)
        stretches.append(bytes.subspan(std::size_t(first), std::size_t(next - first)));
    return stretches;
}

}  // namespace

CfbStreamStretches::CfbStreamStretches(std::span<const std::uint8_t> bytes) { append(bytes); }

void CfbStreamStretches::append(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return;
    m_stretches.push_back(bytes);
    m_starts.push_back(m_size);
    m_size += bytes.size();
}

std::span<const std::uint8_t> CfbStreamStretches::run_at(std::uint64_t offset, std::uint64_t length) const {
    if (offset >= m_size)
        return {};
    // The last stretch starting at or before `offset`.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    const std::size_t index = std::size_t(after - m_starts.begin()) - 1;
    const std::span<const std::uint8_t> stretch = m_stretches[index];
    const std::uint64_t within = offset - m_starts[index];
    return stretch.subspan(std::size_t(within), std::size_t(std::min<std::uint64_t>(length, stretch.size() - within)));
}

std::span<const std::uint8_t> CfbStreamStretches::range(std::uint64_t offset, std::uint64_t length,
                                                        std::vector<std::uint8_t>& scratch) const {
    const std::span<const std::uint8_t> first = run_at(offset, length);
    if (first.size() == length)
        return first;
    scratch.assign(first.begin(), first.end());
    while (scratch.size() < length) {
        const std::span<const std::uint8_t> next = run_at(offset + scratch.size(), length - scratch.size());
        if (next.empty())
            break;
        scratch.insert(scratch.end(), next.begin(), next.end());
    }
    return scratch;
}

std::span<const std::uint8_t> CfbStreamBytes::bytes() const {
    if (const auto* view = std::get_if<std::span<const std::uint8_t>>(&storage))
        return *view;
    return *std::get_if<std::vector<std::uint8_t>>(&storage);
}

CfbStreamStretches fat_chain_stretches(std::span<const std::uint8_t> data, std::uint32_t sector_size,
                                       const SectorTable& fat, const CfbEntry& entry, core::DiagnosticsSink& sink) {
    std::vector<std::uint32_t> chain = follow_sector_chain(fat, entry.start_sector, sink, "FAT");
    return chain_stretches(data, sector_size, SectorBase::AfterHeader, chain, entry, "Stream", sink);
}

CfbStreamStretches mini_chain_stretches(std::span<const std::uint8_t> mini_stream, const SectorTable& mini_fat,
                                        const CfbEntry& entry, core::DiagnosticsSink& sink) {
    std::vector<std::uint32_t> chain = follow_sector_chain(mini_fat, entry.start_sector, sink, "MiniFAT");
    return chain_stretches(mini_stream, cfb_mini_sector_size, SectorBase::AtZero, chain, entry, "MiniStream", sink);
}

std::vector<std::uint8_t> into_vector(CfbStreamBytes stream) {
    if (auto* copy = std::get_if<std::vector<std::uint8_t>>(&stream.storage))
        return std::move(*copy);
    const std::span<const std::uint8_t> view = stream.bytes();
    return std::vector<std::uint8_t>(view.begin(), view.end());
}

CfbStreamBytes fat_chain_bytes(std::span<const std::uint8_t> data, std::uint32_t sector_size,
                               const SectorTable& fat, const CfbEntry& entry, core::DiagnosticsSink& sink) {
    std::vector<std::uint32_t> chain = follow_sector_chain(fat, entry.start_sector, sink, "FAT");
    return chain_bytes(data, sector_size, SectorBase::AfterHeader, chain, entry, "Stream", sink);
}

CfbStreamBytes mini_chain_bytes(std::span<const std::uint8_t> mini_stream, const SectorTable& mini_fat,
                                const CfbEntry& entry, core::DiagnosticsSink& sink) {
    std::vector<std::uint32_t> chain = follow_sector_chain(mini_fat, entry.start_sector, sink, "MiniFAT");
    return chain_bytes(mini_stream, cfb_mini_sector_size, SectorBase::AtZero, chain, entry, "MiniStream", sink);
}

}  // namespace zarn::containers
