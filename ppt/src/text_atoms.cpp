#include "ppt/src/text_atoms.h"

#include "core/src/codepage.h"
#include "core/src/format.h"
#include "ppt/src/ppt_common.h"

namespace zarn::ppt {
namespace {

// The encoding a leading byte-order mark selects, and the bytes after it;
// without a mark, `fallback` and all the bytes.
struct Marked {
    std::span<const std::uint8_t> bytes;
    core::CodePage page;
};

Marked strip_byte_order_mark(std::span<const std::uint8_t> bytes, core::CodePage fallback) {
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return {bytes.subspan(3), core::CodePage::Utf8};
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return {bytes.subspan(2), core::CodePage::Utf16Le};
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return {bytes.subspan(2), core::CodePage::Utf16Be};
    return {bytes, fallback};
}

// Slides separate paragraphs with CR and soft breaks with VT; the rest of the
// system knows only LF. Any other control character but tab (C0, DEL, C1:
// padding NULs, stray marks, bytes of damaged text) must not reach the
// output and becomes a space. Each replacement is one character for one, a
// single UTF-16 unit either way, so the character runs keep their positions;
// a C1 character shrinks from two bytes to one, so the text is compacted in
// place.
void clean_controls(std::string& text) {
    std::size_t out = 0;
    for (std::size_t in = 0; in < text.size(); ++in) {
        const auto byte = static_cast<unsigned char>(text[in]);
        if (byte == '\r' || byte == '\v') {
            text[out++] = '\n';
        } else if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) {
            text[out++] = ' ';
        } else if (byte == 0xC2 && in + 1 < text.size() && static_cast<unsigned char>(text[in + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[in + 1]) < 0xA0) {
            text[out++] = ' ';
            ++in;
        } else {
            text[out++] = text[in];
        }
    }
    text.resize(out);
}

struct AtomNames {
    std::string_view too_long_message;
    std::string_view decode_kind;
    std::string_view decode_message;
};

std::string decode_atom(std::span<const std::uint8_t> data, core::CodePage encoding, const AtomNames& names,
                        core::DiagnosticsSink& sink) {
    const bool cut = data.size() > max_text_atom_bytes;
    if (cut) {
        sink.warning(ppt_warning("TextTooLong", core::format(names.too_long_message, data.size(), max_text_atom_bytes)));
        data = data.first(max_text_atom_bytes);
    }
    const Marked marked = strip_byte_order_mark(data, encoding);
    core::DecodedText decoded = core::decode_code_page(marked.bytes, marked.page);
    if (decoded.had_errors && !cut)
        sink.warning(ppt_warning(names.decode_kind, names.decode_message));
    clean_controls(decoded.text);
    return std::move(decoded.text);
}

}  // namespace

PptTextType ppt_text_type(std::uint32_t text_type) {
    switch (text_type) {
    case 0: return PptTextType::Title;
    case 1: return PptTextType::Body;
    case 2: return PptTextType::Notes;
    case 5: return PptTextType::CenterBody;
    case 6: return PptTextType::CenterTitle;
    case 7: return PptTextType::HalfBody;
    }
    return PptTextType::Other;
}

std::string ppt_decode_text_chars(std::span<const std::uint8_t> data, core::DiagnosticsSink& sink) {
    if (data.size() % 2 != 0) {
        sink.warning(ppt_warning(
            "OddTextCharsLength",
            core::format("TextCharsAtom has odd byte count ({}), truncating last byte", data.size())));
        data = data.first(data.size() - 1);
    }
    static constexpr AtomNames names{"TextCharsAtom exceeds max length ({} > {}), truncating",
                                     "TextCharsDecodeError", "TextCharsAtom contained invalid UTF-16LE sequences"};
    return decode_atom(data, core::CodePage::Utf16Le, names, sink);
}

std::string ppt_decode_text_bytes(std::span<const std::uint8_t> data, core::DiagnosticsSink& sink) {
    static constexpr AtomNames names{"TextBytesAtom exceeds max length ({} > {}), truncating",
                                     "TextBytesDecodeError", "TextBytesAtom contained invalid CP1252 sequences"};
    return decode_atom(data, core::CodePage::Windows1252, names, sink);
}

std::uint64_t ppt_utf16_length(std::string_view text) {
    std::uint64_t units = 0;
    for (char c : text) {
        const auto byte = std::uint8_t(c);
        if ((byte & 0xC0) != 0x80)
            ++units;  // a lead byte or ASCII starts a character
        if (byte >= 0xF0)
            ++units;  // four-byte characters lie above U+FFFF: a surrogate pair
    }
    return units;
}

}  // namespace zarn::ppt
