// A hostile Word 97 file too large to commit: a copy of a real document
// whose piece table holds a million pieces over one large CP range.
#pragma once

#include "containers/src/cfb/archive.h"
#include "containers/tests/cfb/cfb_builder.h"
#include "doc/src/open.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::doc::testing {

// `document` (a Word 97 file with the usual FIB, such as story.doc) with a
// piece table of a million pieces that all lie over one large CP range: the
// CPs alternate between 0 and 2^30 - 1, so every other piece covers the
// whole body and the ones between run backwards. The body is made 1,000
// characters long, the other stories empty, and every piece reads the body
// from the same 1,000 UTF-16 characters appended to the WordDocument
// stream. The compound file is rebuilt around the 12 MB table stream with
// the WordDocument and table streams only. Empty when `document` cannot be
// read.
inline std::vector<std::uint8_t> million_overlapping_pieces(std::span<const std::uint8_t> document) {
    using Bytes = std::vector<std::uint8_t>;
    using containers::testing::put_u32;
    // Where a Word 97 FIB keeps the fields rewritten here.
    constexpr std::size_t at_flags = 0x0A;
    constexpr std::size_t at_ccp_text = 0x4C;
    constexpr std::size_t at_ccp_ftn = 0x50;
    constexpr std::size_t at_ccp_hdd = 0x54;
    constexpr std::size_t at_ccp_edn = 0x60;
    constexpr std::size_t at_clx = 0x1A2;

    auto archive = containers::cfb_open(document, nullptr, max_doc_stream_size, max_doc_directory_entries);
    if (!archive.ok())
        return {};
    auto stream = [&](std::string_view name) {
        const containers::CfbEntry* entry = containers::find_stream(archive.value(), name);
        if (!entry)
            return Bytes{};
        auto bytes = containers::read_stream(archive.value(), *entry);
        return bytes.ok() ? Bytes(bytes.value().begin(), bytes.value().end()) : Bytes{};
    };
    Bytes word = stream("WordDocument");
    if (word.size() < at_clx + 8)
        return {};
    const std::string table_name = (word[at_flags + 1] & 0x02) ? "1Table" : "0Table";
    Bytes table = stream(table_name);

    constexpr std::uint32_t body_cps = 1000;
    const auto text_fc = std::uint32_t(word.size());
    for (std::uint32_t k = 0; k < body_cps; ++k) {
        word.push_back(std::uint8_t('a' + k % 26));
        word.push_back(0);
    }
    put_u32(word, at_ccp_text, body_cps);
    for (std::size_t at : {at_ccp_ftn, at_ccp_hdd, at_ccp_edn})
        put_u32(word, at, 0);

    // A Clx of the Pcdt alone: 0x02, lcbPlcPcd, the CPs, the descriptors
    // (UTF-16 pieces, so the offset is stored as it is).
    constexpr std::size_t pieces = 1'000'000;
    constexpr std::uint32_t large_cp = (1u << 30) - 1;
    const std::size_t clx_fc = table.size();
    const std::size_t plc = 4 * (pieces + 1) + 8 * pieces;
    table.resize(clx_fc + 5 + plc, 0);
    table[clx_fc] = 0x02;
    put_u32(table, clx_fc + 1, std::uint32_t(plc));
    for (std::size_t k = 0; k <= pieces; ++k)
        put_u32(table, clx_fc + 5 + 4 * k, k % 2 ? large_cp : 0);
    const std::size_t descriptors = clx_fc + 5 + 4 * (pieces + 1);
    for (std::size_t k = 0; k < pieces; ++k)
        put_u32(table, descriptors + 8 * k + 2, text_fc);
    put_u32(word, at_clx, std::uint32_t(clx_fc));
    put_u32(word, at_clx + 4, std::uint32_t(5 + plc));

    containers::testing::CfbBuilder builder(4);
    builder.add_stream("WordDocument", word);
    builder.add_stream(table_name, table);
    return builder.build();
}

}  // namespace zarn::doc::testing
