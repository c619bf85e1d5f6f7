// Builds "PowerPoint Document" record streams in memory for the PPT reader's
// tests: headers, atoms and containers laid out as the file format stores
// them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace zarn::ppt::test {

using Bytes = std::vector<std::uint8_t>;

inline void put_u16(Bytes& out, std::uint16_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

inline void put_u32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t(value >> shift));
}

// An 8-byte header with these fields.
inline Bytes header(std::uint8_t rec_ver, std::uint16_t rec_instance, std::uint16_t rec_type, std::uint32_t rec_len) {
    Bytes out;
    put_u16(out, std::uint16_t(rec_ver | rec_instance << 4));
    put_u16(out, rec_type);
    put_u32(out, rec_len);
    return out;
}

// A record whose rec_len is its payload's size.
inline Bytes atom(std::uint16_t rec_type, const Bytes& payload, std::uint16_t rec_instance = 0) {
    Bytes out = header(0, rec_instance, rec_type, std::uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A container (rec_ver 0xF) holding the given records one after another.
inline Bytes container(std::uint16_t rec_type, std::initializer_list<Bytes> children, std::uint16_t rec_instance = 0) {
    Bytes body;
    for (const Bytes& child : children)
        body.insert(body.end(), child.begin(), child.end());
    Bytes out = header(0xF, rec_instance, rec_type, std::uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A UserEditAtom with its usual 28 data bytes; the fields the reader does not
// use are zero.
inline Bytes user_edit_atom(std::uint32_t offset_last_edit, std::uint32_t offset_persist_directory,
                            std::uint32_t doc_persist_id_ref) {
    Bytes data(8, 0);
    put_u32(data, offset_last_edit);
    put_u32(data, offset_persist_directory);
    put_u32(data, doc_persist_id_ref);
    data.resize(28, 0);
    return atom(0x0FF5, data);
}

// One persist directory entry: IDs first_id, first_id + 1, ... at `offsets`.
inline Bytes persist_entry(std::uint32_t first_id, std::initializer_list<std::uint32_t> offsets) {
    Bytes out;
    put_u32(out, first_id | std::uint32_t(offsets.size()) << 20);
    for (std::uint32_t offset : offsets)
        put_u32(out, offset);
    return out;
}

// A PersistDirectoryAtom holding the given entries (or any raw bytes).
inline Bytes persist_directory_atom(std::initializer_list<Bytes> entries) { return atom(0x1772, concat(entries)); }

// Overwrites the 32-bit value at `offset`, for links that point forward.
inline void patch_u32(Bytes& out, std::size_t offset, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out[offset++] = std::uint8_t(value >> shift);
}

}  // namespace zarn::ppt::test
