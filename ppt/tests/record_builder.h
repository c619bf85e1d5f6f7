// Builds "PowerPoint Document" record streams in memory for the PPT reader's
// tests: headers, atoms and containers laid out as the file format stores
// them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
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

// A container holding `body`, records already laid out one after another.
inline Bytes container_body(std::uint16_t rec_type, const Bytes& body, std::uint16_t rec_instance = 0) {
    Bytes out = header(0xF, rec_instance, rec_type, std::uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// UTF-16LE code units, as a TextCharsAtom holds them.
inline Bytes utf16(std::u16string_view text) {
    Bytes out;
    for (char16_t unit : text)
        put_u16(out, std::uint16_t(unit));
    return out;
}

// A SlidePersistAtom with its usual 20 data bytes: persistIdRef at 0,
// slideId at 12.
inline Bytes slide_persist_atom(std::uint32_t persist_id, std::uint32_t slide_id) {
    Bytes data;
    put_u32(data, persist_id);
    put_u32(data, 0);  // flags
    put_u32(data, 0);  // number of placeholder texts
    put_u32(data, slide_id);
    put_u32(data, 0);
    return atom(0x03F3, data);
}

inline Bytes text_header_atom(std::uint32_t text_type) {
    Bytes data;
    put_u32(data, text_type);
    return atom(0x0F9F, data);
}

inline Bytes text_chars_atom(std::u16string_view text) { return atom(0x0FA0, utf16(text)); }
inline Bytes text_bytes_atom(std::string_view text) { return atom(0x0FA8, ascii(text)); }

// A StyleTextPropAtom with one plain paragraph run and one character run,
// both covering `count` characters; the character run is bold when asked.
inline Bytes style_text_prop_atom(std::uint32_t count, bool bold) {
    Bytes data;
    put_u32(data, count);
    put_u16(data, 0);  // indent level
    put_u32(data, 0);  // no paragraph properties
    put_u32(data, count);
    put_u32(data, 0x1);  // character flags present
    put_u16(data, bold ? 1 : 0);
    return atom(0x0FA1, data);
}

inline Bytes notes_atom(std::uint32_t slide_id_ref) {
    Bytes data;
    put_u32(data, slide_id_ref);
    put_u32(data, 0);
    return atom(0x03F1, data);
}

// A SlideListWithText: instance 0 lists slides, 2 notes.
inline Bytes slide_list(std::uint16_t instance, std::initializer_list<Bytes> children) {
    return container(0x0FF0, children, instance);
}

}  // namespace zarn::ppt::test
