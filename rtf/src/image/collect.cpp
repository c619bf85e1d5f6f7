// Collecting a \pict group: its declared format and sizes, and its data
// written as hexadecimal digits, decoded as they arrive.
#include "core/src/hex.h"
#include "rtf/src/limits.h"
#include "rtf/src/parser/parser_state.h"

#include <algorithm>
#include <array>

namespace zarn::rtf {

namespace {

// A missing parameter and a negative one both give 0, the value rtf_read_picture takes as an
// undeclared size, so its fallbacks apply.
std::uint32_t size_of(std::optional<std::int32_t> parameter) {
    return parameter ? std::uint32_t(std::max(*parameter, 0)) : 0;
}

// Two digits make one byte, and the parity of digit_count says which half comes next. An even
// count appends a byte holding the high half, an odd count fills the low half of that byte: 4 then
// 1 gives 0x40, then 0x41. An odd last digit leaves its low half 0. The value must be 0 to 15.
void add_digit(PictureInProgress& picture, std::uint8_t value) {
    if (picture.digit_count >= limits::max_picture_digits)
        return;
    if (picture.digit_count % 2 == 0)
        picture.data.push_back(std::uint8_t(value << 4));
    else
        picture.data.back() |= value;
    ++picture.digit_count;
}

}  // namespace

void start_picture(ParserState& state) {
    // At the limit no collection starts; while state.picture is empty, the other functions here
    // return at once.
    if (state.document.pictures.size() >= limits::max_pictures)
        return;
    state.picture = PictureInProgress{};
}

void picture_word(ParserState& state, std::string_view name, std::optional<std::int32_t> parameter) {
    if (!state.picture)
        return;
    PictureInProgress& picture = *state.picture;
    // A later word overwrites an earlier one, so the last format declared wins.
    if (name == "pngblip")
        picture.format = RtfPictureFormat::Png;
    else if (name == "jpegblip")
        picture.format = RtfPictureFormat::Jpeg;
    else if (name == "emfblip")
        picture.format = RtfPictureFormat::Emf;
    else if (name == "wmetafile")
        picture.format = RtfPictureFormat::Wmf;
    else if (name == "picw")
        picture.width = size_of(parameter);
    else if (name == "pich")
        picture.height = size_of(parameter);
    else if (name == "picwgoal")
        picture.goal_width = size_of(parameter);
    else if (name == "pichgoal")
        picture.goal_height = size_of(parameter);
}

void picture_text(ParserState& state, std::string_view bytes) {
    if (!state.picture)
        return;
    // Writers break the digits into lines; the lexer already dropped CR and
    // LF, so a text token is mostly digits.
    for (char c : bytes) {
        int value = core::hex_digit_value(c);
        if (value >= 0)
            add_digit(*state.picture, std::uint8_t(value));
    }
}

// An escaped byte counts as two digits and shares the running parity: after a lone digit 4, the
// byte 0x1F completes 0x41 and opens 0xF0.
void picture_hex_byte(ParserState& state, std::uint8_t value) {
    if (!state.picture)
        return;
    add_digit(*state.picture, value >> 4);
    add_digit(*state.picture, value & 0x0F);
}

void finish_picture(ParserState& state) {
    if (!state.picture)
        return;
    // Taken out of the state and cleared first, so each path below, the early returns included,
    // ends the collection.
    PictureInProgress picture = std::move(*state.picture);
    state.picture.reset();
    switch (picture.format) {
    case RtfPictureFormat::Emf: add_warning(state, "skipping EMF image (not supported)"); return;
    case RtfPictureFormat::Wmf: add_warning(state, "skipping WMF image (not supported)"); return;
    case RtfPictureFormat::Png:
    case RtfPictureFormat::Jpeg:
    case RtfPictureFormat::Undeclared: break;
    }
    RtfPicture done;
    done.data = std::move(picture.data);
    done.width = picture.width;
    done.height = picture.height;
    done.goal_width = picture.goal_width;
    done.goal_height = picture.goal_height;
    done.format = picture.format;
    state.document.pictures.push_back(std::move(done));
    // The index is that of the picture just appended, so this must follow push_back.
    place_picture(state, state.document.pictures.size() - 1);
}

}  // namespace zarn::rtf
