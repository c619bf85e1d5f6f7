// Collecting a \pict group: its declared format and sizes, and its data
// written as hexadecimal digits, decoded once when the group closes.
#include "rtf/src/parser/parser_state.h"

#include <algorithm>
#include <array>

namespace zarn::rtf {

namespace {

constexpr std::array<std::int8_t, 256> hex_digit_values = [] {
    std::array<std::int8_t, 256> values{};
    for (auto& value : values)
        value = -1;
    for (int c = '0'; c <= '9'; ++c)
        values[std::size_t(c)] = std::int8_t(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[std::size_t(c)] = std::int8_t(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        values[std::size_t(c)] = std::int8_t(c - 'A' + 10);
    return values;
}();

std::uint32_t size_of(std::optional<std::int32_t> parameter) {
    return parameter ? std::uint32_t(std::max(*parameter, 0)) : 0;
}

void add_digit(std::string& digits, char digit) {
    if (digits.size() < max_picture_digits)
        digits += digit;
}

}  // namespace

void start_picture(ParserState& state) {
    if (state.document.pictures.size() >= max_pictures)
        return;
    state.picture = PictureInProgress{};
}

void picture_word(ParserState& state, std::string_view name, std::optional<std::int32_t> parameter) {
    if (!state.picture)
        return;
    PictureInProgress& picture = *state.picture;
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
    std::string& digits = state.picture->digits;
    // Writers break the digits into lines; the lexer already dropped CR and
    // LF, so a text token is mostly digits.
    std::size_t room = max_picture_digits - std::min(digits.size(), max_picture_digits);
    if (room == 0)
        return;
    std::size_t start = digits.size();
    digits.resize(start + std::min(bytes.size(), room));
    char* out = digits.data() + start;
    char* end = digits.data() + digits.size();
    for (char c : bytes) {
        if (out == end)
            break;
        if (hex_digit_values[std::uint8_t(c)] >= 0)
            *out++ = c;
    }
    digits.resize(std::size_t(out - digits.data()));
}

void picture_hex_byte(ParserState& state, std::uint8_t value) {
    if (!state.picture)
        return;
    static constexpr char digits[] = "0123456789abcdef";
    add_digit(state.picture->digits, digits[value >> 4]);
    add_digit(state.picture->digits, digits[value & 0x0F]);
}

void finish_picture(ParserState& state) {
    if (!state.picture)
        return;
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
    const std::string& digits = picture.digits;
    done.data.resize((digits.size() + 1) / 2);
    for (std::size_t i = 0, o = 0; i < digits.size(); i += 2, ++o) {
        int high = hex_digit_values[std::uint8_t(digits[i])];
        int low = i + 1 < digits.size() ? hex_digit_values[std::uint8_t(digits[i + 1])] : 0;
        done.data[o] = std::uint8_t(high << 4 | low);
    }
    picture.digits = std::string();
    done.width = picture.width;
    done.height = picture.height;
    done.goal_width = picture.goal_width;
    done.goal_height = picture.goal_height;
    done.format = picture.format;
    state.document.pictures.push_back(std::move(done));
    place_picture(state, state.document.pictures.size() - 1);
}

}  // namespace zarn::rtf
