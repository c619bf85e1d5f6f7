// Whole presentations for the opening tests: a "PowerPoint Document" stream
// with its DocumentContainer, persist directory and UserEditAtom, a Current
// User stream naming the edit, and the compound file around them.
#pragma once

#include "containers/tests/cfb/cfb_builder.h"
#include "ppt/tests/record_builder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::ppt::test {

inline constexpr std::uint32_t token_plain = 0xE391C05F;
inline constexpr std::uint32_t token_encrypted = 0xF3D1C4DF;
inline constexpr std::uint32_t token_powerpoint95 = 0xE391C9BF;

// A DocumentContainer whose slide list holds one slide per entry, each with
// one text block of the given text type (0 title, 1 body, 6 centred title).
inline Bytes document_container(const std::vector<std::pair<std::uint32_t, std::u16string>>& slides) {
    Bytes list;
    std::uint32_t slide_id = 256;
    for (const auto& [text_type, text] : slides) {
        list = concat({list, slide_persist_atom(slide_id - 156, slide_id), text_header_atom(text_type),
                       text_chars_atom(text)});
        ++slide_id;
    }
    return container(0x03E8, {container_body(0x0FF0, list)});
}

struct Presentation {
    Bytes stream;
    std::uint32_t user_edit_offset = 0;
};

// DocumentContainer (persist ID 1) at 0, then its PersistDirectoryAtom, then
// the UserEditAtom that names both.
inline Presentation presentation(const std::vector<std::pair<std::uint32_t, std::u16string>>& slides) {
    Presentation out;
    out.stream = document_container(slides);
    const auto directory_offset = std::uint32_t(out.stream.size());
    out.stream = concat({out.stream, persist_directory_atom({persist_entry(1, {0})})});
    out.user_edit_offset = std::uint32_t(out.stream.size());
    out.stream = concat({out.stream, user_edit_atom(0, directory_offset, 1)});
    return out;
}

// A Current User stream: an optional CurrentUserAtom header, then size,
// headerToken and offsetToCurrentEdit, then the rest of a usual atom.
inline Bytes current_user(std::uint32_t offset, std::uint32_t token = token_plain, bool with_header = true,
                          std::uint32_t size = 20) {
    Bytes data;
    put_u32(data, size);
    put_u32(data, token);
    put_u32(data, offset);
    data.resize(24, 0);
    return with_header ? atom(0x0FF6, data) : data;
}

// A compound file with the named streams; a stream whose bytes are absent is
// left out.
inline Bytes compound_file(const std::vector<std::pair<std::string, std::optional<Bytes>>>& streams) {
    containers::testing::CfbBuilder builder;
    for (const auto& [name, bytes] : streams)
        if (bytes)
            builder.add_stream(name, *bytes);
    return builder.build();
}

inline Bytes ppt_file(const Bytes& document_stream, std::optional<Bytes> user_stream) {
    return compound_file({{"PowerPoint Document", document_stream}, {"Current User", std::move(user_stream)}});
}

}  // namespace zarn::ppt::test
