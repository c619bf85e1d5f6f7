// Installed font files found by family name through the system's font
// configuration library. The library is loaded on first need rather than
// linked, so a program that never asks starts as before and a machine
// without it simply finds no fonts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::render {

// A face on disk: the file, the face's index in it (0 unless the file is a
// collection) and the family the file names.
struct FontFileMatch {
    std::string path;
    std::uint32_t index = 0;
    std::string family;
    bool operator==(const FontFileMatch&) const = default;
};

// The installed face of the family. None when the library cannot be
// loaded, or its best match is another family (it always answers with
// something, usually a Latin face). Safe to call from several threads.
std::optional<FontFileMatch> installed_font_family(std::string_view family);

}  // namespace zarn::render
