#include "core/src/codepage.h"

#include "core/src/unicode.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <cstring>

namespace zarn::core {

namespace {

constexpr char32_t replacement_character = 0xFFFD;
constexpr std::size_t code_page_count = std::size_t(CodePage::MacRoman) + 1;

void append_replacement(std::string& out) { out += replacement_character_utf8; }

bool is_ascii(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    const std::uint8_t* end = p + bytes.size();
    for (; end - p >= 8; p += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080u)
            return false;
    }
    for (; p < end; ++p) {
        if (*p & 0x80)
            return false;
    }
    return true;
}

std::string bytes_as_text(std::span<const std::uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// ---- UTF-8 ----

struct Utf8Step {
    std::size_t length;  // of the sequence, or of the ill-formed part to replace
    bool valid;
};

// Classifies the sequence starting with a non-ASCII byte at p. An ill-formed
// sequence is replaced by one U+FFFD per maximal subpart (the longest prefix
// that could still have begun a well-formed sequence), the usual practice,
// so a truncated character costs one replacement and the next one survives.
Utf8Step utf8_step(const std::uint8_t* p, std::size_t remaining) {
    std::uint8_t lead = p[0];
    std::size_t trail_count = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail_count = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail_count = 2;
        if (lead == 0xE0)
            low = 0xA0;  // overlong forms
        else if (lead == 0xED)
            high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail_count = 3;
        if (lead == 0xF0)
            low = 0x90;  // overlong forms
        else if (lead == 0xF4)
            high = 0x8F;  // above U+10FFFF
    } else {
        return {1, false};
    }
    if (remaining < 2 || p[1] < low || p[1] > high)
        return {1, false};
    for (std::size_t i = 2; i <= trail_count; ++i) {
        if (i >= remaining || (p[i] & 0xC0) != 0x80)
            return {i, false};
    }
    return {trail_count + 1, true};
}

DecodedText decode_utf8(std::span<const std::uint8_t> bytes) {
    DecodedText out;
    out.text.reserve(bytes.size());
    const std::uint8_t* p = bytes.data();
    const std::uint8_t* end = p + bytes.size();
    // Well-formed runs are copied whole; only ill-formed parts are rewritten.
    const std::uint8_t* run = p;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        Utf8Step step = utf8_step(p, std::size_t(end - p));
        if (!step.valid) {
            out.text.append(reinterpret_cast<const char*>(run), std::size_t(p - run));
            append_replacement(out.text);
            out.had_errors = true;
            run = p + step.length;
        }
        p += step.length;
    }
    out.text.append(reinterpret_cast<const char*>(run), std::size_t(end - run));
    return out;
}

// ---- UTF-16 ----

enum class ByteOrder { Little, Big };

template <ByteOrder order>
char32_t utf16_unit(const std::uint8_t* p) {
    if constexpr (order == ByteOrder::Little)
        return char32_t(p[0]) | char32_t(p[1]) << 8;
    else
        return char32_t(p[0]) << 8 | char32_t(p[1]);
}

template <ByteOrder order>
DecodedText decode_utf16(std::span<const std::uint8_t> bytes) {
    DecodedText out;
    std::size_t units = bytes.size() / 2;
    // A unit becomes at most three bytes (a surrogate pair four for two
    // units); an odd last byte becomes one three-byte replacement.
    out.text.resize(units * 3 + 3);
    char* begin = out.text.data();
    char* o = begin;
    const std::uint8_t* p = bytes.data();
    const std::uint8_t* end = p + units * 2;
    while (p < end) {
        char32_t unit = utf16_unit<order>(p);
        p += 2;
        if (unit < 0x80) {
            *o++ = char(unit);
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF && p < end) {
            char32_t next = utf16_unit<order>(p);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                p += 2;
                o += encode_utf8(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), o);
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            // An unpaired surrogate has no scalar value to write.
            unit = replacement_character;
            out.had_errors = true;
        }
        o += encode_utf8(unit, o);
    }
    if (bytes.size() % 2 != 0) {
        o += encode_utf8(replacement_character, o);
        out.had_errors = true;
    }
    out.text.resize(std::size_t(o - begin));
    return out;
}

// ---- single-byte pages ----

// The UTF-8 form of every byte of a single-byte page, so decoding is two
// table lookups per byte.
struct ByteTable {
    std::array<std::array<char, 4>, 256> utf8{};
    std::array<std::uint8_t, 256> length{};
    std::array<bool, 256> undefined{};
};

using HighHalf = std::array<char32_t, 128>;  // code points of bytes 0x80 to 0xFF

constexpr ByteTable make_byte_table(const HighHalf& high) {
    ByteTable table;
    for (std::size_t byte = 0; byte < 256; ++byte) {
        char32_t cp = byte < 0x80 ? char32_t(byte) : high[byte - 0x80];
        char* begin = table.utf8[byte].data();
        table.length[byte] = std::uint8_t(encode_utf8(cp, begin));
        table.undefined[byte] = cp == replacement_character;
    }
    return table;
}

constexpr HighHalf all_replaced() {
    HighHalf high{};
    for (char32_t& cp : high)
        cp = replacement_character;
    return high;
}

constexpr HighHalf windows_1252_high() {
    // 0x80 to 0x9F; 0x81, 0x8D, 0x8F, 0x90 and 0x9D are undefined.
    constexpr char32_t c1_range[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    };
    HighHalf high{};
    for (std::size_t i = 0; i < 32; ++i)
        high[i] = c1_range[i];
    // 0xA0 to 0xFF agree with Latin-1.
    for (std::size_t i = 32; i < 128; ++i)
        high[i] = char32_t(0x80 + i);
    return high;
}

constexpr ByteTable windows_1252_table = make_byte_table(windows_1252_high());
constexpr ByteTable ascii_only_table = make_byte_table(all_replaced());

// ICU converter names of the single-byte pages taken from ICU's tables, or
// nullptr for the pages that are not single-byte ones read that way.
const char* single_byte_converter_name(CodePage page) {
    switch (page) {
    case CodePage::Windows874: return "windows-874-2000";
    case CodePage::Windows1250: return "windows-1250";
    case CodePage::Windows1251: return "windows-1251";
    case CodePage::Windows1253: return "windows-1253";
    case CodePage::Windows1254: return "windows-1254";
    case CodePage::Windows1255: return "windows-1255";
    case CodePage::Windows1256: return "windows-1256";
    case CodePage::Windows1257: return "windows-1257";
    case CodePage::Windows1258: return "windows-1258";
    case CodePage::MacRoman: return "macos-0_2-10.2";
    case CodePage::Utf8:
    case CodePage::Utf16Le:
    case CodePage::Utf16Be:
    case CodePage::Windows1252:
    case CodePage::ShiftJis:
    case CodePage::Gbk:
    case CodePage::EucKr:
    case CodePage::Big5: return nullptr;
    }
    return nullptr;
}

// Reads the high half of a single-byte page from ICU once, so decoding never
// calls into ICU. A page ICU cannot open keeps ASCII and replaces the rest.
ByteTable byte_table_from_icu(CodePage page) {
    HighHalf high = all_replaced();
    const char* name = single_byte_converter_name(page);
    if (!name)
        return make_byte_table(high);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status))
        return make_byte_table(high);
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    bool windows = page != CodePage::MacRoman;
    for (std::size_t byte = 0x80; byte < 0x100; ++byte) {
        char source = char(byte);
        std::array<UChar, 4> units{};
        status = U_ZERO_ERROR;
        std::int32_t count = ucnv_toUChars(converter, units.data(), std::int32_t(units.size()), &source, 1, &status);
        if (U_FAILURE(status) || count != 1)
            continue;
        char32_t cp = units[0];
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        // ICU fills the gaps of the Windows tables with C1 controls (and, for
        // 874, private-use characters) so they round-trip; Windows leaves
        // these bytes undefined, as the 1252 table above does.
        if (windows && ((cp >= 0x80 && cp <= 0x9F) || (cp >= 0xE000 && cp <= 0xF8FF)))
            continue;
        high[byte - 0x80] = cp;
    }
    ucnv_close(converter);
    return make_byte_table(high);
}

const ByteTable& single_byte_table(CodePage page) {
    static const std::array<ByteTable, code_page_count> tables = [] {
        std::array<ByteTable, code_page_count> built{};
        for (std::size_t i = 0; i < code_page_count; ++i)
            built[i] = byte_table_from_icu(CodePage(i));
        return built;
    }();
    return tables[std::size_t(page)];
}

DecodedText decode_single_byte(std::span<const std::uint8_t> bytes, const ByteTable& table) {
    std::size_t total = 0;
    for (std::uint8_t byte : bytes)
        total += table.length[byte];
    DecodedText out;
    // Three spare bytes let every entry be copied as a fixed four-byte block.
    out.text.resize(total + 3);
    char* o = out.text.data();
    bool undefined = false;
    for (std::uint8_t byte : bytes) {
        std::memcpy(o, table.utf8[byte].data(), 4);
        o += table.length[byte];
        undefined |= table.undefined[byte];
    }
    out.text.resize(total);
    out.had_errors = undefined;
    return out;
}

// ---- multi-byte pages through ICU ----

// The Microsoft tables of the East Asian Windows code pages. Windows 949 is
// a superset of EUC-KR, so EUC-KR text decodes the same through it.
constexpr std::array<const char*, 4> multi_byte_converter_names = {
    "ibm-943_P15A-2003",  // Shift_JIS as Windows 932
    "windows-936-2000",   // GBK
    "windows-949-2000",   // EUC-KR and its Windows extension
    "windows-950-2000",   // Big5
};

std::size_t multi_byte_index(CodePage page) {
    switch (page) {
    case CodePage::ShiftJis: return 0;
    case CodePage::Gbk: return 1;
    case CodePage::EucKr: return 2;
    case CodePage::Big5: return 3;
    case CodePage::Utf8:
    case CodePage::Utf16Le:
    case CodePage::Utf16Be:
    case CodePage::Windows874:
    case CodePage::Windows1250:
    case CodePage::Windows1251:
    case CodePage::Windows1252:
    case CodePage::Windows1253:
    case CodePage::Windows1254:
    case CodePage::Windows1255:
    case CodePage::Windows1256:
    case CodePage::Windows1257:
    case CodePage::Windows1258:
    case CodePage::MacRoman: break;
    }
    return 0;
}

// Substitutes U+FFFD for every illegal, incomplete or unassigned sequence and
// notes that it did. The context is the cache's flag.
void substitute_replacement(const void* context, UConverterToUnicodeArgs* args, const char*, std::int32_t,
                            UConverterCallbackReason reason, UErrorCode* status) {
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
        return;  // reset, close and clone carry nothing to replace
    *static_cast<bool*>(const_cast<void*>(context)) = true;
    *status = U_ZERO_ERROR;
    static const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

// Opening a converter costs a table lookup and an allocation, too much for
// each short run of text a reader flushes, so each thread keeps its own
// (ICU converters are not thread-safe) and closes them when it ends.
class ConverterCache {
public:
    ConverterCache() = default;
    ConverterCache(const ConverterCache&) = delete;
    ConverterCache& operator=(const ConverterCache&) = delete;
    ~ConverterCache() {
        for (UConverter* converter : m_pages) {
            if (converter)
                ucnv_close(converter);
        }
        if (m_utf8)
            ucnv_close(m_utf8);
    }

    UConverter* utf8() {
        if (!m_utf8_tried) {
            m_utf8_tried = true;
            UErrorCode status = U_ZERO_ERROR;
            m_utf8 = ucnv_open("UTF-8", &status);
            if (U_FAILURE(status))
                m_utf8 = nullptr;
        }
        return m_utf8;
    }

    // The page's converter with the replacing callback installed, or nullptr
    // when ICU lacks its table.
    UConverter* page(std::size_t index) {
        if (!m_tried[index]) {
            m_tried[index] = true;
            UErrorCode status = U_ZERO_ERROR;
            UConverter* converter = ucnv_open(multi_byte_converter_names[index], &status);
            if (U_SUCCESS(status))
                ucnv_setToUCallBack(converter, substitute_replacement, &m_had_errors, nullptr, nullptr, &status);
            if (U_FAILURE(status)) {
                if (converter)
                    ucnv_close(converter);
                converter = nullptr;
            }
            m_pages[index] = converter;
        }
        return m_pages[index];
    }

    // Set by the callback of every cached converter.
    bool& had_errors() { return m_had_errors; }

private:
    std::array<UConverter*, multi_byte_converter_names.size()> m_pages{};
    std::array<bool, multi_byte_converter_names.size()> m_tried{};
    UConverter* m_utf8 = nullptr;
    bool m_utf8_tried = false;
    bool m_had_errors = false;
};

ConverterCache& converter_cache() {
    thread_local ConverterCache cache;
    return cache;
}

// ICU's Shift_JIS table is IBM's, which moves the controls 1A, 1C and 7F
// around (to U+001C, U+007F and U+001A); Windows keeps them in place, as the
// ASCII fast path does. The three are single bytes in UTF-8, so a byte-wise
// exchange cannot touch a longer character.
void restore_moved_controls(std::string& text) {
    for (char& c : text) {
        if (c == 0x1C)
            c = 0x1A;
        else if (c == 0x7F)
            c = 0x1C;
        else if (c == 0x1A)
            c = 0x7F;
    }
}

DecodedText decode_multi_byte(std::span<const std::uint8_t> bytes, CodePage page) {
    ConverterCache& cache = converter_cache();
    UConverter* source = cache.page(multi_byte_index(page));
    UConverter* target = cache.utf8();
    if (!source || !target)
        return decode_single_byte(bytes, ascii_only_table);

    DecodedText out;
    cache.had_errors() = false;
    // A two-byte character becomes at most three bytes; the buffer grows if
    // replacements of single bytes need more.
    out.text.resize(bytes.size() + bytes.size() / 2 + 16);
    std::array<UChar, 1024> pivot{};
    UChar* pivot_source = pivot.data();
    UChar* pivot_target = pivot.data();
    const char* in = reinterpret_cast<const char*>(bytes.data());
    const char* in_end = in + bytes.size();
    char* written = out.text.data();
    UBool reset = true;
    UErrorCode status = U_ZERO_ERROR;
    for (;;) {
        status = U_ZERO_ERROR;
        ucnv_convertEx(target, source, &written, out.text.data() + out.text.size(), &in, in_end, pivot.data(),
                       &pivot_source, &pivot_target, pivot.data() + pivot.size(), reset, true, &status);
        reset = false;
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
        std::size_t length = std::size_t(written - out.text.data());
        out.text.resize(out.text.size() * 2);
        written = out.text.data() + length;
    }
    out.text.resize(std::size_t(written - out.text.data()));
    out.had_errors = cache.had_errors();
    if (U_FAILURE(status)) {
        // The callback clears every conversion error, so this is ICU failing
        // outright; mark the loss rather than return silently short text.
        append_replacement(out.text);
        out.had_errors = true;
    }
    if (page == CodePage::ShiftJis)
        restore_moved_controls(out.text);
    return out;
}

}  // namespace

DecodedText decode_code_page(std::span<const std::uint8_t> bytes, CodePage page) {
    bool ascii_compatible = page != CodePage::Utf16Le && page != CodePage::Utf16Be;
    // Every page but UTF-16 writes ASCII as itself, and most text is ASCII.
    if (ascii_compatible && is_ascii(bytes))
        return DecodedText{bytes_as_text(bytes), false};
    switch (page) {
    case CodePage::Utf8: return decode_utf8(bytes);
    case CodePage::Utf16Le: return decode_utf16<ByteOrder::Little>(bytes);
    case CodePage::Utf16Be: return decode_utf16<ByteOrder::Big>(bytes);
    case CodePage::Windows1252: return decode_single_byte(bytes, windows_1252_table);
    case CodePage::Windows874:
    case CodePage::Windows1250:
    case CodePage::Windows1251:
    case CodePage::Windows1253:
    case CodePage::Windows1254:
    case CodePage::Windows1255:
    case CodePage::Windows1256:
    case CodePage::Windows1257:
    case CodePage::Windows1258:
    case CodePage::MacRoman: return decode_single_byte(bytes, single_byte_table(page));
    case CodePage::ShiftJis:
    case CodePage::Gbk:
    case CodePage::EucKr:
    case CodePage::Big5: return decode_multi_byte(bytes, page);
    }
    // A value outside the enumeration: keep what is certain, ASCII.
    return decode_single_byte(bytes, ascii_only_table);
}

std::optional<CodePage> code_page_from_windows_number(std::uint32_t number) {
    switch (number) {
    case 874: return CodePage::Windows874;
    case 932: return CodePage::ShiftJis;
    case 936: return CodePage::Gbk;
    case 949: return CodePage::EucKr;
    case 950: return CodePage::Big5;
    case 1200: return CodePage::Utf16Le;
    case 1201: return CodePage::Utf16Be;
    case 1250: return CodePage::Windows1250;
    case 1251: return CodePage::Windows1251;
    case 1252: return CodePage::Windows1252;
    case 1253: return CodePage::Windows1253;
    case 1254: return CodePage::Windows1254;
    case 1255: return CodePage::Windows1255;
    case 1256: return CodePage::Windows1256;
    case 1257: return CodePage::Windows1257;
    case 1258: return CodePage::Windows1258;
    case 10000: return CodePage::MacRoman;
    case 65001: return CodePage::Utf8;
    default: return std::nullopt;
    }
}

}  // namespace zarn::core
