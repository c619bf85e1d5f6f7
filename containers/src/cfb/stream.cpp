#include "containers/src/cfb/stream.h"

#include "containers/src/cfb/read.h"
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
std::uint64_t walk_chain(std::uint64_t total, std::uint32_t sector_size, SectorBase base,
                         const std::vector<std::uint32_t>& chain, const CfbEntry& entry, std::string_view kind_stem,
                         core::DiagnosticsSink* sink, Visit&& visit) {
    std::uint64_t taken = 0;
    for (std::uint32_t sector : chain) {
        if (taken >= entry.size)
            break;
        std::uint64_t index = base == SectorBase::AfterHeader ? std::uint64_t(sector) + 1 : sector;
        std::uint64_t offset = index * sector_size;
        if (offset >= total) {
            if (sink)
                send_warning(*sink, core::format("Cfb{}OutOfBounds", kind_stem),
                             core::format("sector {} at offset {} beyond end ({}), stopping chain", sector, offset,
                                          total));
            break;
        }
        std::uint64_t available = std::min<std::uint64_t>(sector_size, total - offset);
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
    const std::uint64_t taken = walk_chain(bytes.size(), sector_size, base, chain, entry, kind_stem, &sink,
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
    walk_chain(bytes.size(), sector_size, base, chain, entry, kind_stem, nullptr,
               [&](std::uint64_t offset, std::uint64_t length) {
                   out.insert(out.end(), bytes.begin() + std::ptrdiff_t(offset),
                              bytes.begin() + std::ptrdiff_t(offset + length));
               });
    return CfbStreamBytes{std::move(out)};
}

// The stretches the chain takes of `total` bytes, sectors that follow each
// other joined: `add(offset, length)` for each, in order.
template <class Add>
void chain_places(std::uint64_t total, std::uint32_t sector_size, SectorBase base,
                  const std::vector<std::uint32_t>& chain, const CfbEntry& entry, std::string_view kind_stem,
                  core::DiagnosticsSink& sink, Add&& add) {
    std::uint64_t first = 0;
    std::uint64_t next = 0;
    bool started = false;
    walk_chain(total, sector_size, base, chain, entry, kind_stem, &sink,
               [&](std::uint64_t offset, std::uint64_t length) {
                   if (started && offset != next) {
                       add(first, next - first);
                       started = false;
                   }
                   if (!started) {
                       first = offset;
                       started = true;
                   }
                   next = offset + length;
               });
    if (started)
        add(first, next - first);
}

CfbStreamStretches chain_stretches(std::span<const std::uint8_t> bytes, std::uint32_t sector_size, SectorBase base,
                                   const std::vector<std::uint32_t>& chain, const CfbEntry& entry,
                                   std::string_view kind_stem, core::DiagnosticsSink& sink) {
    CfbStreamStretches stretches;
    chain_places(bytes.size(), sector_size, base, chain, entry, kind_stem, sink,
                 [&](std::uint64_t offset, std::uint64_t length) {
                     stretches.append(bytes.subspan(std::size_t(offset), std::size_t(length)));
                 });
    return stretches;
}

}  // namespace

CfbStreamStretches::CfbStreamStretches(std::span<const std::uint8_t> bytes) { append(bytes); }

CfbStreamStretches::CfbStreamStretches(core::ByteSource source) : m_source(std::move(source)) {}

void CfbStreamStretches::append(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return;
    m_stretches.push_back(Stretch{bytes.data(), 0, bytes.size()});
    m_starts.push_back(m_size);
    m_size += bytes.size();
}

void CfbStreamStretches::append_place(std::uint64_t offset, std::uint64_t length) {
    if (length == 0)
        return;
    m_stretches.push_back(Stretch{nullptr, offset, length});
    m_starts.push_back(m_size);
    m_size += length;
}

core::Result<std::span<const std::uint8_t>> CfbStreamStretches::run_at(std::uint64_t offset,
                                                                       std::uint64_t length) const {
    if (offset >= m_size)
        return std::span<const std::uint8_t>();
    // The last stretch starting at or before `offset`.
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    const std::size_t index = std::size_t(after - m_starts.begin()) - 1;
    const Stretch& stretch = m_stretches[index];
    const std::uint64_t within = offset - m_starts[index];
    const std::uint64_t wanted = std::min<std::uint64_t>(length, stretch.length - within);
    if (stretch.bytes)
        return std::span<const std::uint8_t>(stretch.bytes + within, std::size_t(wanted));
    // Over a file: from the window when it holds `offset` and enough after
    // it, else the window read again from there. A read takes no more than
    // was asked for (at most read_window), so that reads here and there, as
    // of the formatted-disk pages, cost what they ask and no more, and a
    // walk that asks for the rest of a long slice reads it a window at a
    // time. "Enough" is what was asked for up to window_refill: a window
    // left with a few bytes is read again rather than handed out a few
    // bytes a call.
    const std::uint64_t enough = std::min<std::uint64_t>(wanted, window_refill);
    if (offset < m_window_start || offset - m_window_start + enough > m_window.size()) {
        const std::uint64_t read = std::min<std::uint64_t>(read_window, wanted);
        m_window.clear();
        std::vector<std::uint8_t> scratch;
        scratch.swap(m_window);
        auto bytes = m_source->bytes_at(stretch.place + within, read, scratch);
        if (!bytes.ok())
            return std::move(bytes).error();
        m_window.swap(scratch);
        m_window_start = offset;
    }
    const std::uint64_t in_window = offset - m_window_start;
    return std::span<const std::uint8_t>(m_window).subspan(
        std::size_t(in_window), std::size_t(std::min<std::uint64_t>(wanted, m_window.size() - in_window)));
}

core::Result<std::span<const std::uint8_t>> CfbStreamStretches::range(std::uint64_t offset, std::uint64_t length,
                                                                      std::vector<std::uint8_t>& scratch) const {
    ZARN_TRY_ASSIGN(std::span<const std::uint8_t> first, run_at(offset, length));
    if (first.size() == length)
        return first;
    scratch.assign(first.begin(), first.end());
    while (scratch.size() < length) {
        ZARN_TRY_ASSIGN(std::span<const std::uint8_t> next, run_at(offset + scratch.size(), length - scratch.size()));
        if (next.empty())
            break;
        scratch.insert(scratch.end(), next.begin(), next.end());
    }
    return std::span<const std::uint8_t>(scratch);
}

std::span<const std::uint8_t> CfbStreamBytes::bytes() const {
    if (const auto* view = std::get_if<std::span<const std::uint8_t>>(&storage))
        return *view;
    return *std::get_if<std::vector<std::uint8_t>>(&storage);
}

CfbStreamStretches fat_chain_stretches(const core::ByteSource& source, std::uint32_t sector_size,
                                       const SectorTable& fat, const CfbEntry& entry, core::DiagnosticsSink& sink) {
    std::vector<std::uint32_t> chain = follow_sector_chain(fat, entry.start_sector, sink, "FAT");
    if (std::optional<std::span<const std::uint8_t>> bytes = source.in_memory())
        return chain_stretches(*bytes, sector_size, SectorBase::AfterHeader, chain, entry, "Stream", sink);
    CfbStreamStretches stretches(source);
    chain_places(source.size(), sector_size, SectorBase::AfterHeader, chain, entry, "Stream", sink,
                 [&](std::uint64_t offset, std::uint64_t length) { stretches.append_place(offset, length); });
    return stretches;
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

ContainerResult<CfbStreamBytes> fat_chain_bytes(const core::ByteSource& source, std::uint32_t sector_size,
                                                const SectorTable& fat, const CfbEntry& entry,
                                                core::DiagnosticsSink& sink) {
    if (std::optional<std::span<const std::uint8_t>> bytes = source.in_memory())
        return fat_chain_bytes(*bytes, sector_size, fat, entry, sink);
    // Read from the file a stretch at a time into one copy; the places lie
    // within the file, so the copy is no larger than it.
    CfbStreamStretches stretches = fat_chain_stretches(source, sector_size, fat, entry, sink);
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(stretches.size()));
    while (out.size() < stretches.size()) {
        auto run = stretches.run_at(out.size(), stretches.size() - out.size());
        if (!run.ok())
            return cfb_detail::read_failure(run.error());
        out.insert(out.end(), run.value().begin(), run.value().end());
    }
    return CfbStreamBytes{std::move(out)};
}

CfbStreamBytes mini_chain_bytes(std::span<const std::uint8_t> mini_stream, const SectorTable& mini_fat,
                                const CfbEntry& entry, core::DiagnosticsSink& sink) {
    std::vector<std::uint32_t> chain = follow_sector_chain(mini_fat, entry.start_sector, sink, "MiniFAT");
    return chain_bytes(mini_stream, cfb_mini_sector_size, SectorBase::AtZero, chain, entry, "MiniStream", sink);
}

}  // namespace zarn::containers
