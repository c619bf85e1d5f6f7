#include "core/src/unicode.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <limits>
#include <memory>

namespace zarn::core {

namespace {

// Whether `text` is well-formed UTF-8 of code points below U+0300 only: no
// character there decomposes or combines with a neighbour, so such text is
// its own normal form. It covers ASCII and the Latin-1 and Latin Extended
// letters of most Western documents, which then never start the normaliser
// (whose set-up touches data and code a small run otherwise never needs).
bool below_combining_marks(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p != end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        // Lead bytes C2..CB start U+0080..U+02FF; CC 80 is U+0300.
        if (*p < 0xc2 || *p > 0xcb || end - p < 2 || (p[1] & 0xc0) != 0x80)
            return false;
        p += 2;
    }
    return true;
}

}  // namespace

std::string normalize_nfc(std::string_view text) {
    if (below_combining_marks(text))
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    icu::StringByteSink<std::string> sink(&out);
    nfc->normalizeUTF8(0, icu::StringPiece(text.data(), std::int32_t(text.size())), sink, nullptr, status);
    if (U_FAILURE(status))
        return std::string(text);
    return out;
}

bool is_nonspacing_mark(char32_t c) {
    if (c < 0x300 || !is_scalar_value(c))
        return false;
    const std::int8_t type = u_charType(UChar32(c));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

bool is_letter_beyond_ascii(char32_t c) { return is_scalar_value(c) && u_isalpha(UChar32(c)); }

bool is_white_space_beyond_ascii(char32_t c) {
    return c == 0x85 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 ||
           c == 0x202f || c == 0x205f || c == 0x3000;
}

StrongDirection strong_direction(char32_t c) {
    switch (u_charDirection(UChar32(c))) {
    case U_LEFT_TO_RIGHT:
        return StrongDirection::left_to_right;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
        return StrongDirection::right_to_left;
    default:
        return StrongDirection::none;
    }
}

std::vector<BidiRun> display_to_logical_runs(std::span<const char32_t> text, bool right_to_left_paragraph) {
    std::vector<BidiRun> runs;
    if (text.empty())
        return runs;
    // ICU reads UTF-16; `code_point_at` maps each unit back to its code point.
    std::u16string units;
    std::vector<std::size_t> code_point_at;
    units.reserve(text.size());
    code_point_at.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = is_scalar_value(text[i]) ? text[i] : 0xFFFD;
        if (c >= 0x10000) {
            units += char16_t(0xD800 + ((c - 0x10000) >> 10));
            units += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            code_point_at.push_back(i);
        } else {
            units += char16_t(c);
        }
        code_point_at.push_back(i);
    }
    if (units.size() > std::size_t(std::numeric_limits<std::int32_t>::max()))
        return runs;
    std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_open(), &ubidi_close);
    if (!bidi)
        return runs;
    // The text is the display; "reordering" it with the inverse mode yields
    // the order the characters were written in.
    ubidi_setReorderingMode(bidi.get(), UBIDI_REORDER_INVERSE_LIKE_DIRECT);
    UErrorCode status = U_ZERO_ERROR;
    ubidi_setPara(bidi.get(), units.data(), std::int32_t(units.size()),
                  right_to_left_paragraph ? UBIDI_RTL : UBIDI_LTR, nullptr, &status);
    std::int32_t count = U_SUCCESS(status) ? ubidi_countRuns(bidi.get(), &status) : 0;
    if (U_FAILURE(status))
        return runs;
    runs.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t start = 0;
        std::int32_t length = 0;
        UBiDiDirection direction = ubidi_getVisualRun(bidi.get(), i, &start, &length);
        if (length <= 0)
            continue;
        std::size_t first = code_point_at[std::size_t(start)];
        std::size_t end = code_point_at[std::size_t(start + length - 1)] + 1;
        runs.push_back(BidiRun{first, end - first, direction == UBIDI_RTL});
    }
    return runs;
}

char32_t next_multibyte_code_point(std::string_view text, std::size_t& position) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(position);
    std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (length == 0 || lead > 0xf4 || length > text.size() - position) {
        ++position;
        return 0xfffd;
    }
    char32_t c = lead & (0xff >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = byte(position + i);
        if ((next & 0xc0) != 0x80) {
            ++position;
            return 0xfffd;
        }
        c = (c << 6) | (next & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are ill-formed.
    bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    if (overlong || !is_scalar_value(c)) {
        ++position;
        return 0xfffd;
    }
    position += length;
    return c;
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t position = 0;
    while (position < bytes.size()) {
        std::size_t start = position;
        char32_t c = next_code_point(bytes, position);
        std::string_view sequence = bytes.substr(start, position - start);
        // A U+FFFD that the input itself held stays as it was written.
        if (c == 0xfffd && sequence != replacement_character_utf8)
            out += replacement_character_utf8;
        else
            out.append(sequence);
    }
    return out;
}

std::string_view trim_white_space(std::string_view text) {
    // ASCII bytes are whole code points and settle the question at once;
    // only bytes past ASCII are decoded.
    auto ascii_space = [](unsigned char c) { return c == 0x20 || (c >= 0x09 && c <= 0x0d); };
    std::size_t start = 0;
    while (start < text.size()) {
        const auto byte = static_cast<unsigned char>(text[start]);
        if (byte < 0x80) {
            if (!ascii_space(byte))
                break;
            ++start;
            continue;
        }
        std::size_t next = start;
        if (!is_white_space(next_code_point(text, next)))
            break;
        start = next;
    }
    std::size_t end = text.size();
    while (end > start) {
        const auto last = static_cast<unsigned char>(text[end - 1]);
        if (last < 0x80) {
            if (!ascii_space(last))
                break;
            --end;
            continue;
        }
        // Step back to the lead byte of the last code point.
        std::size_t lead = end - 1;
        while (lead > start && (static_cast<unsigned char>(text[lead]) & 0xc0) == 0x80)
            --lead;
        std::size_t probe = lead;
        char32_t c = next_code_point(text, probe);
        if (probe != end || !is_white_space(c))
            break;
        end = lead;
    }
    return text.substr(start, end - start);
}

}  // namespace zarn::core
